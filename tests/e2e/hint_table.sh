#!/bin/sh
# The census table is taken only when it is the build's. In its place a
# FIFO, then a file of the table's size damaged behind its header: the first
# F1 neither blocks nor loops, the title says "Hint: thinking…" while keys
# act, one line on standard error says why the table was refused, and the
# search answers alone: "not known" for a board of 25 marbles whose fewest
# the table would know. SIGINT and SIGTERM end the game while it searches.
# Usage: hint_table.sh PELLIGRAN PELLIGRAN-REPLAY
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

TABLE=$(dirname "$GAME")/share/pelligran/winnable.table
[ -f "$TABLE" ] || fail "the build put no table beside $GAME"
mkdir -p "$WORK/prefix/bin" "$WORK/prefix/share/pelligran" "$WORK/replayed" "$WORK/played"
cp "$GAME" "$WORK/prefix/bin/pelligran"
GAME=$WORK/prefix/bin/pelligran
PLACE=$WORK/prefix/share/pelligran/winnable.table

printf '%s\n' "  ooo  " "  ooo  " "..o.ooo" "o..oo.o" "ooooo.o" "  o.o  " "  ooo  " | write_board "$WORK/played/wide"
cp "$WORK/played/wide" "$WORK/replayed/wide"
cd "$WORK/replayed"
play_script "
Space
L w i d e Enter
Left Right
Up Enter Down
Esc"
cd "$WORK/played"

thinking="Hint: thinking…"
start_x 640x480x24

# refused_table WHY SIGNAL STATUS: the game with the table of $PLACE, which
# it refuses saying WHY; the search alone answers, then SIGNAL ends a search.
refused_table() {
    NEXT=1
    start_game
    play Space L w i d e Enter
    expect_next "the board of 25 marbles loaded"
    press F1
    wait_for 5 title_is "$thinking" || fail "F1 left the title '$(title)'"
    play Left
    expect_next "the cursor moved while the search runs"
    wait_for 120 title_is_not "$thinking" || fail "the search's answer did not come"
    [ "$(title)" = "Not known: the search stopped at its bound of 2000000 positions." ] ||
        fail "without the table the title says '$(title)'"
    [ "$(cat "$WORK/stderr")" = "pelligran: the census table $PLACE $1; the hint searches without it" ] ||
        fail "the game said: '$(cat "$WORK/stderr")'"
    # The first key restores the title; the board is the same, so the
    # answer stands, and after a jump from d1 to d3 the next F1 searches again.
    play Right
    press F1
    wait_for 5 title_is "Not known: the search stopped at its bound of 2000000 positions." ||
        fail "F1 again brought '$(title)'"
    play Up Enter Down
    expect_next "the jump from d1 into d3"
    wait_for 5 title_is Pelligran || fail "the title stayed '$(title)' after the jump"
    press F1
    wait_for 5 title_is "$thinking" || fail "F1 after the jump left the title '$(title)'"
    stop_with "$2" "$3"
    [ "$(grep -c . "$WORK/stderr")" = 1 ] || fail "the game said more: $(cat "$WORK/stderr")"
}

mkfifo "$PLACE"
refused_table "is no regular file" INT 130

rm "$PLACE"
{
    head -c 12 "$TABLE"
    head -c "$(($(wc -c <"$TABLE") - 12))" /dev/zero
} >"$PLACE"
refused_table "is not the one this game was built with: its SHA-256 differs" TERM 143
