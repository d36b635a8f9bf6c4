#!/bin/sh
# pelligran-replay's command line and its files: each case's exit status and
# what it says on standard error, scripts that never end or cannot be read,
# outputs that cannot be written, and a run that writes its snapshots.
# Usage: replay_tool.sh PELLIGRAN_REPLAY
set -u
REPLAY=$1
WORK=$(mktemp -d)
trap 'kill $FEEDERS 2>/dev/null; rm -rf "$WORK"' EXIT
FEEDERS=""
failures=0
printf 'Space\n' >"$WORK/title.keys"
printf 'Space Enter Left\n' >"$WORK/beep.keys"  # a jump off the board, refused with a beep
printf 'Space Florp\n' >"$WORK/bad.keys"
printf 'Space \033[31mred\n' >"$WORK/escape.keys"
printf 'Space "a\000b"\n' >"$WORK/nul.keys"
: >"$WORK/a-file"
mkfifo "$WORK/fifo" "$WORK/comments"

# A pipe of comments that never ends, for the size limit: a writer for the
# next reader of $WORK/comments, which ends once that reader has gone.
feed_comments() {
    yes '# a comment, again and again' >"$WORK/comments" 2>/dev/null &
    FEEDERS="$FEEDERS $!"
}

# check [-i IN] [-o OUT] STATUS STDERR-PATTERN LINES ARGUMENT...: the
# status, a pattern the standard error must hold, and how many lines it may
# have (- for any); standard input and output are /dev/null unless given.
check() {
    in=/dev/null out=/dev/null
    while :; do
        case $1 in
        -i) in=$2 ;;
        -o) out=$2 ;;
        *) break ;;
        esac
        shift 2
    done
    want_status=$1 pattern=$2 lines=$3
    shift 3
    status=0
    timeout 20 "$REPLAY" "$@" >"$out" 2>"$WORK/err" <"$in" || status=$?
    if [ "$status" != "$want_status" ] || ! grep -q -- "$pattern" "$WORK/err" ||
        { [ "$lines" != - ] && [ "$(wc -l <"$WORK/err")" != "$lines" ]; }; then
        echo "FAIL: $*: status $status (want $want_status), standard error:" >&2
        cat "$WORK/err" >&2
        failures=$((failures + 1))
    fi
}

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The command line.
check 2 "unknown option '--frobnicate'" - --frobnicate "$WORK/title.keys"
check 2 "--at takes MS=FILE, not '10'" - --at 10 "$WORK/title.keys"
check 2 'no script given' -
check 2 'one script at a time' - "$WORK/title.keys" "$WORK/title.keys"
check 2 'no folder the snapshots' 1 --snapshots "$WORK/missing" "$WORK/title.keys"
check 2 'no folder the snapshots' 1 --snapshots "$WORK/a-file" "$WORK/title.keys"

# Scripts: the system's reason for one that cannot be read, a size limit for
# one that never ends, and its own bytes shown printable in a message.
check 2 'missing.keys: No such file or directory$' 1 "$WORK/missing.keys"
check 2 "$WORK: Is a directory\$" 1 "$WORK"
check 2 'bad.keys:1: unknown key .Florp.$' 1 "$WORK/bad.keys"
check 2 '/dev/zero: more than 8 MiB, the most a key script may hold$' 1 --final "$WORK/zero.png" /dev/zero
feed_comments
check 2 'comments: more than 8 MiB' 1 "$WORK/comments"
feed_comments
check -i "$WORK/comments" 2 '^pelligran-replay: standard input: more than 8 MiB' 1 -
check 2 "escape.keys:1: unknown key '\\\\x1b\\[31mred'$" 1 "$WORK/escape.keys"
grep -q "$(printf '\033')" "$WORK/err" && fail "an escape sequence reached the terminal: $(od -c "$WORK/err")"
check 2 "nul.keys:1: no key types '\\\\x00'$" 1 "$WORK/nul.keys"
[ -e "$WORK/zero.png" ] && fail "a refused script still wrote its picture"

# Outputs: a FIFO or a socket is refused before the run, standard output
# takes one of them, and a picture that cannot be written says so in the
# program's words alone.
check 2 'fifo: is a FIFO, not a file$' 1 --final "$WORK/fifo" "$WORK/title.keys"
check 2 'fifo: is a FIFO, not a file$' 1 --at "10=$WORK/fifo" "$WORK/title.keys"
check 2 'fifo: is a FIFO, not a file$' 1 --tones "$WORK/fifo" "$WORK/title.keys"
check 2 'only one picture or tone log can go to standard output$' 1 --final - --tones - "$WORK/title.keys"
check 1 '^pelligran-replay: cannot write /dev/full: No space left on device$' 2 --final /dev/full "$WORK/title.keys"
check 1 '^pelligran-replay: cannot write /dev/full: No space left on device$' 2 --tones /dev/full "$WORK/beep.keys"
check -o "$WORK/final.png" 3 'the script ran out' 1 --final - "$WORK/title.keys"
[ "$(head -c 8 "$WORK/final.png" | od -An -c | tr -d ' ')" = '211PNG\r\n032\n' ] ||
    fail "--final - wrote no PNG to standard output"
check -o "$WORK/tones" 3 'the script ran out' 1 --tones - "$WORK/beep.keys"
[ "$(cat "$WORK/tones")" = "1649 800 100" ] || fail "--tones - wrote no tone log: $(cat "$WORK/tones")"
check -o /dev/full 1 '^pelligran-replay: cannot write to standard output: No space left on device$' 1 --help
check -o /dev/full 1 '^pelligran-replay: cannot write to standard output: No space left on device$' 1 --version

# A run.
mkdir "$WORK/shots"
check 3 'the script ran out' 1 --snapshots "$WORK/shots" "$WORK/title.keys"
check -i "$WORK/title.keys" 3 'the script ran out' 1 -
for shot in 0001.png 0002.png; do
    [ -s "$WORK/shots/$shot" ] || fail "no $shot"
done

if ! timeout 20 "$REPLAY" --help >"$WORK/out" 2>"$WORK/err" || [ -s "$WORK/err" ] ||
    ! head -n 1 "$WORK/out" | grep -q '^Usage: pelligran-replay '; then
    fail "--help"
fi

[ "$failures" = 0 ] && echo "replay tool: all cases pass"
exit "$failures"
