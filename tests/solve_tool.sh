#!/bin/sh
# pelligran-solve's command line and its files: each case's exit status and
# the line it says on standard error, answers that cannot be written, key
# scripts written whole or not at all, the board never written over, and the
# search's bound.
# Usage: solve_tool.sh PELLIGRAN_SOLVE BOARDS_DIR
set -u
SOLVE=$1
BOARDS=$2
CASE_PROGRAM=$SOLVE
# shellcheck source=tests/cases.sh
. "$(dirname "$0")/cases.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
cd "$WORK" || exit 1
cp "$BOARDS/cross.board" my.board
cp "$BOARDS/central.board" central.board
: >empty.board
mkfifo fifo
echo 'an older key script' >old.keys
# Every hole of the grid, every one but the centre with a marble: far too
# many positions for any search.
i=0
while [ "$i" -lt 49 ]; do
    if [ "$i" = 24 ]; then printf '\000\000'; else printf '\001\000'; fi
    i=$((i + 1))
done >full.board

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The command line: one line naming each fault.
check -u 2 "^pelligran-solve: --threads takes a whole number from 1 to 1024, not '0'$" --census --threads 0
check -u 2 "^pelligran-solve: --threads takes a whole number from 1 to 1024, not '2000'$" --census --threads 2000
check -u 2 '^pelligran-solve: no board given$' --target=d4
check -u 2 "^pelligran-solve: 'z9' is no hole" --target z9 my.board
check -u 2 "^pelligran-solve: --census takes no board, not 'my.board'$" --census my.board
check -u 2 '^pelligran-solve: --json, --target, --keys and --max-positions are for a board' --census --json
check -u 2 '^pelligran-solve: --json, --target, --keys and --max-positions are for a board' --census --target d4
check -u 2 '^pelligran-solve: --threads and --table are for --census$' --threads 2 my.board
check -u 2 '^pelligran-solve: --threads and --table are for --census$' --table out my.board
check -u 2 "^pelligran-solve: one board at a time, not 'central.board' too$" my.board central.board
check -u 2 '^pelligran-solve: --keys needs a value$' --keys "" my.board
check -u 2 '^pelligran-solve: --keys needs a value$' --keys= my.board
check -u 2 "^pelligran-solve: --max-positions takes a whole number from 1 to" --max-positions 0 my.board
check -u 2 '^pelligran-solve: --keys needs the board.s file name, not standard input$' --keys out.keys - <my.board
check_unknown_options
check -u 2 "^pelligran-solve: '\\\\x1b\\[31m' is no hole" --target "$(printf '\033[31m')" my.board
check -u 2 "^pelligran-solve: --threads takes a whole number from 1 to 1024, not '\\\\x07'$" --census --threads "$(printf '\007')"
check -u 2 "^pelligran-solve: one board at a time, not '\\\\x1b\\[2J' too$" my.board "$(printf '\033[2J')"
check -o out 0 "" --version
[ "$(cat out)" = "pelligran-solve 1.0.0" ] || fail "--version: $(cat out)"
cp my.board ./-x
check 0 "" -- -x

# The board: the system's reason for a file that cannot be opened, one line
# for a file that is no board, both refused as a wrong command line, and -
# for standard input.
check 2 '^pelligran-solve: missing.board: No such file or directory$' missing.board
check 2 '^pelligran-solve: empty.board is no saved board' empty.board
check 2 "^pelligran-solve: $WORK is no saved board" "$WORK"
check -i empty.board 2 '^pelligran-solve: standard input is no saved board' -
check -i my.board -o out 0 "" -
grep -q '^-: 6 marbles' out || fail "a board from standard input: $(cat out)"

# The answers to standard output: one that cannot take them is a failure.
check -o /dev/full 1 '^pelligran-solve: cannot write to standard output: No space left on device$' my.board
check -o /dev/full 1 '^pelligran-solve: cannot write to standard output: No space left on device$' --json my.board
check -o /dev/full 1 '^pelligran-solve: cannot write to standard output: No space left on device$' --help
# A pipe whose reader has gone, as a full disk, never by SIGPIPE.
pipe_without_reader
check -o "&4" 1 '^pelligran-solve: cannot write to standard output: Broken pipe$' my.board
check -o "&4" 1 '^pelligran-solve: cannot write to standard output: Broken pipe$' --version
check -o "&4" -n 12 1 '^pelligran-solve: cannot write the key script to standard output: Broken pipe$' --keys - my.board

# Outputs: a FIFO refused at once, the board never written over, a key
# script written whole or not at all, - for standard output.
check 2 '^pelligran-solve: fifo: is a FIFO, not a file$' --keys fifo my.board
check 2 '^pelligran-solve: fifo: is a FIFO, not a file$' --census --table fifo
check -u 2 '^pelligran-solve: --keys would write over the board my.board$' --keys my.board my.board
check -u 2 '^pelligran-solve: --keys would write over the board my.board$' --keys ./my.board my.board
ln -s my.board link.board
check -u 2 '^pelligran-solve: --keys would write over the board my.board$' --keys link.board my.board
cmp -s my.board "$BOARDS/cross.board" || fail "the board was written over"
check 1 '^pelligran-solve: cannot write the key script to /dev/full: No space left on device$' --keys /dev/full my.board
check 1 '^pelligran-solve: cannot write the key script to missing/out.keys: No such file or directory$' \
    --keys missing/out.keys my.board
# A disk that fills up halfway through: the file size limit makes the write
# fail (EFBIG) after its first 512 bytes.
status=0
(trap '' XFSZ && ulimit -f 1 && exec "$SOLVE" --keys old.keys central.board) >/dev/null 2>err || status=$?
[ "$status" = 1 ] && grep -q '^pelligran-solve: cannot write the key script to old.keys: File too large$' err ||
    fail "a key script cut short: status $status, $(cat err)"
[ "$(cat old.keys)" = 'an older key script' ] || fail "a key script cut short replaced the old one"
[ -z "$(find . -name '.pelligran-*')" ] || fail "a temporary file was left: $(find . -name '.pelligran-*')"
check 0 "" --keys old.keys central.board
head -n 1 old.keys | grep -q '^# pelligran-solve central.board: 28 moves that leave 1' || fail "no key script: $(head -n 1 old.keys)"
check -o out -n 11 0 '^my.board: 6 marbles' --keys - my.board
head -n 1 out | grep -q '^# pelligran-solve my.board: ' || fail "--keys - wrote no key script: $(head -n 1 out)"
grep -q 'marbles' out && fail "--keys - mixed the answers into the key script"

# The bound: a board past it is "not known", at once.
check -o out 0 "" full.board
grep -qx 'Fewest marbles that can be left: not known' out && grep -qx 'One marble can be left: not known' out &&
    grep -q '^The search stopped at its bound of 2000000 positions; --max-positions raises it.$' out ||
    fail "a board past the bound: $(cat out)"
check -o out 0 "" --json --max-positions 1000 full.board
grep -q '"fewest":null,"one_marble":null,"one_marble_in_centre":false,"line":null,"bound_reached":true,"hint":"Not known: the search stopped at its bound of 1000 positions."}$' out ||
    fail "a board past the bound in JSON: $(cat out)"
check 1 '^pelligran-solve: no line to write to out.keys: the search stopped at its bound first$' \
    --keys out.keys --max-positions 1000 full.board

[ "$failures" = 0 ] && echo "solve tool: all cases pass"
exit "$failures"
