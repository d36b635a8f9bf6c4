#!/bin/sh
# pelligran-replay's command line and its files: each case's exit status and
# what it says on standard error, scripts that never end or cannot be read,
# outputs that cannot be written, and a run that writes its snapshots.
# Usage: replay_tool.sh PELLIGRAN_REPLAY
set -u
CASE_PROGRAM=$1
# shellcheck source=tests/cases.sh
. "$(dirname "$0")/cases.sh"
WORK=$(mktemp -d)
trap 'kill $FEEDERS 2>/dev/null; rm -rf "$WORK"' EXIT
FEEDERS=""
failures=0
printf 'Space\n' >"$WORK/title.keys"
printf 'Space Esc Space\n' >"$WORK/to-the-end.keys"  # through the credits
printf 'Space Enter Left\n' >"$WORK/beep.keys"  # a jump off the board, refused with a beep
printf 'Space Florp\n' >"$WORK/bad.keys"
# A recording a full disk cut off in half a line, and the lines before it.
printf '# recorded\n@700 Space\n@2500 Down\n@2900 Enter\n' >"$WORK/whole.keys"
{ cat "$WORK/whole.keys" && printf '@29'; } >"$WORK/cut.keys"
printf 'Space Esc Space' >"$WORK/unended.keys"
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

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The command line.
check -u 2 "unknown option '--frobnicate'" --frobnicate "$WORK/title.keys"
check -u 2 "--at takes MS=FILE, not '10'" --at 10 "$WORK/title.keys"
check -u 2 'no script given'
check -u 2 'one script at a time' "$WORK/title.keys" "$WORK/title.keys"
check_unknown_options
check -u 2 "--at takes MS=FILE, not '\\\\x1b\\[31m'$" --at "$(printf '\033[31m')" "$WORK/title.keys"
check 2 'no folder the snapshots' --snapshots "$WORK/missing" "$WORK/title.keys"
check 2 'no folder the snapshots' --snapshots "$WORK/a-file" "$WORK/title.keys"

# Scripts: the system's reason for one that cannot be read, a size limit for
# one that never ends, and its own bytes shown printable in a message.
check 2 'missing.keys: No such file or directory$' "$WORK/missing.keys"
check 2 "$WORK: Is a directory\$" "$WORK"
check 2 'bad.keys:1: unknown key .Florp.$' "$WORK/bad.keys"
check 2 '/dev/zero: more than 8 MiB, the most a key script may hold$' --final "$WORK/zero.png" /dev/zero
feed_comments
check 2 'comments: more than 8 MiB' "$WORK/comments"
feed_comments
check -i "$WORK/comments" 2 '^pelligran-replay: standard input: more than 8 MiB' -
check 2 "escape.keys:1: unknown key '\\\\x1b\\[31mred'$" "$WORK/escape.keys"
check 2 "nul.keys:1: no key types '\\\\x00'$" "$WORK/nul.keys"
[ -e "$WORK/zero.png" ] && fail "a refused script still wrote its picture"

# A last line without its line end: played when it reads; left out and
# named when it does not, the lines before it played to the same screen.
check 0 "" --final "$WORK/unended.png" "$WORK/unended.keys"
check 3 'the script ran out' --final "$WORK/whole.png" "$WORK/whole.keys"
check -n 2 3 "cut.keys:5: time goes backwards; the last line, which has no line end, is left out$" \
    --final "$WORK/cut.png" "$WORK/cut.keys"
cmp -s "$WORK/cut.png" "$WORK/whole.png" || fail "a cut recording did not play up to where it was cut"

# Outputs: a FIFO or a socket is refused before the run, standard output
# takes one of them, and a picture that cannot be written says so in the
# program's words alone.
check 2 'fifo: is a FIFO, not a file$' --final "$WORK/fifo" "$WORK/title.keys"
check 2 'fifo: is a FIFO, not a file$' --at "10=$WORK/fifo" "$WORK/title.keys"
check 2 'fifo: is a FIFO, not a file$' --tones "$WORK/fifo" "$WORK/title.keys"
check 2 'only one picture or tone log can go to standard output$' --final - --tones - "$WORK/title.keys"
check -n 2 1 '^pelligran-replay: cannot write /dev/full: No space left on device$' --final /dev/full "$WORK/title.keys"
check -n 2 1 '^pelligran-replay: cannot write /dev/full: No space left on device$' --tones /dev/full "$WORK/beep.keys"
check -o "$WORK/final.png" 3 'the script ran out' --final - "$WORK/title.keys"
[ "$(head -c 8 "$WORK/final.png" | od -An -c | tr -d ' ')" = '211PNG\r\n032\n' ] ||
    fail "--final - wrote no PNG to standard output"
check -o "$WORK/tones" 3 'the script ran out' --tones - "$WORK/beep.keys"
[ "$(cat "$WORK/tones")" = "1649 800 100" ] || fail "--tones - wrote no tone log: $(cat "$WORK/tones")"
check -o /dev/full 1 '^pelligran-replay: cannot write to standard output: No space left on device$' --help
check -o /dev/full 1 '^pelligran-replay: cannot write to standard output: No space left on device$' --version
# A pipe whose reader has gone fails as a full disk does, never by SIGPIPE;
# the game's credits to it are a courtesy, and the run ends as it would.
pipe_without_reader
check -o "&4" 1 '^pelligran-replay: cannot write to standard output: Broken pipe$' --help
check -o "&4" -n 2 1 '^pelligran-replay: cannot write standard output: Broken pipe$' --final - "$WORK/title.keys"
check -o "&4" 0 "" "$WORK/to-the-end.keys"

# A run.
mkdir "$WORK/shots"
check 3 'the script ran out' --snapshots "$WORK/shots" "$WORK/title.keys"
check -i "$WORK/title.keys" 3 'the script ran out' -
for shot in 0001.png 0002.png; do
    [ -s "$WORK/shots/$shot" ] || fail "no $shot"
done

check -o "$WORK/out" 0 "" --help
head -n 1 "$WORK/out" | grep -q '^Usage: pelligran-replay ' || fail "--help: $(head -n 1 "$WORK/out")"

[ "$failures" = 0 ] && echo "replay tool: all cases pass"
exit "$failures"
