#!/bin/sh
# F1, the hint key, in the window: the solver's answer for the board the game
# shows goes into the window's title, the same sentence pelligran-solve says
# for the board saved from there, from the census table found beside the
# installed game's prefix or, for the game run from its build folder, beside
# it there; the next key puts the title back. F1 never reaches the game: not
# at the title screen, which it does not end and where it says that the hint
# answers during a game, nor with a marble picked up, which still counts on
# its hole. Then the classic problems, a board of 25 marbles and positions a
# few random jumps from the start, loaded one after the other, against
# pelligran-solve.
# Usage: hint.sh PELLIGRAN PELLIGRAN-REPLAY PELLIGRAN-SOLVE BOARDS installed|built
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
SOLVE=$3

mkdir -p "$WORK/replayed" "$WORK/played"
case $5 in
installed)
    # The game as installed: PREFIX/bin/pelligran and PREFIX/share/pelligran.
    mkdir -p "$WORK/prefix/bin" "$WORK/prefix/share/pelligran"
    cp "$GAME" "$WORK/prefix/bin/pelligran"
    cp "$(dirname "$GAME")/share/pelligran/winnable.table" "$WORK/prefix/share/pelligran/"
    GAME=$WORK/prefix/bin/pelligran
    ;;
built) [ -f "$(dirname "$GAME")/share/pelligran/winnable.table" ] || fail "the build put no table beside $GAME" ;;
*) fail "hint.sh: installed or built, not '$5'" ;;
esac

# The first ten jumps of a won game, saved, two more, then a jump that leaves
# two marbles at best, saved.
JUMPS=$(grep -v '^#' "$(dirname "$0")/../scripts/win.keys" | sed -n '2,13p')
TEN=$(printf '%s\n' "$JUMPS" | sed -n '1,10p')
TWO=$(printf '%s\n' "$JUMPS" | sed -n '11,12p')
# Boards under names the keys can type: the classic problems, a board of 25
# marbles whose fewest only the table knows within the search's bound, and
# positions 2 to 9 random jumps from the start.
BOARDS="arrow central cross diamond fireplace plus pyramid wide r2 r3 r4 r5 r6 r7 r8 r9"
for name in arrow central cross diamond fireplace plus pyramid; do cp "$4/$name.board" "$WORK/replayed/$name"; done
printf '%s\n' "  ooo  " "  ooo  " "..o.ooo" "o..oo.o" "ooooo.o" "  o.o  " "  ooo  " | write_board "$WORK/replayed/wide"
for jumps in 2 3 4 5 6 7 8 9; do random_position "$jumps" "$jumps" | write_board "$WORK/replayed/r$jumps"; done
LOADS=""
for name in $BOARDS; do
    cp "$WORK/replayed/$name" "$WORK/played/$name"
    LOADS="$LOADS
L $(printf '%s' "$name" | sed 's/./& /g')Enter"
done
cd "$WORK/replayed"
play_script "
Space
$TEN
s h i n t Enter
$TWO
Up Right Right Enter Left
s l o s t Enter
$LOADS"
cd "$WORK/played"

answered() { title_is_not Pelligran && title_is_not "Hint: thinking…"; }
# hint_shown: F1 pressed; HINT is the answer it brings.
hint_shown() {
    press F1
    wait_for 60 answered || fail "F1 brought no answer: the title says '$(title)'"
    HINT=$(title)
}
# saved NAME: waits for the game's save of NAME, which follows its Enter.
saved() { wait_for 10 test -f "$1" || fail "no board saved as $1"; }
expect_title_back() { wait_for 5 title_is Pelligran || fail "the title stayed '$(title)' after $1"; }
solver_says() { "$SOLVE" "$1" | sed -n 's/^Hint: //p'; }

start_x 640x480x24
start_game

expect_next "the title screen"
hint_shown
[ "$HINT" = "The hint answers during a game." ] || fail "at the title screen F1 says '$HINT'"
sleep 0.5
expect_window "$(snapshot 1)" "the title screen after F1, which is no key that goes on"
play Space
expect_title_back "Space"

play_next "$(printf '%s\n' "$TEN" | wc -w)"
expect_next "the board after ten jumps"
hint_shown
next_key s
press "$XKEY"
expect_title_back "s"
play h i n t Enter
saved hint
[ "$HINT" = "$(solver_says hint)" ] || fail "after ten jumps the title says '$HINT', pelligran-solve '$(solver_says hint)'"
case $HINT in "One marble can still be left, in the centre. Next: "??-??.) ;; *) fail "after ten jumps: '$HINT'" ;; esac

play_next "$(printf '%s\n' "$TWO" | wc -w)"
play Up Right Right
expect_next "the cursor on c4"
hint_shown
before=$HINT
play Enter
expect_next "the marble of c4 picked up"
hint_shown
[ "$HINT" = "$before" ] || fail "with the marble picked up the title says '$HINT', not '$before'"
play Left
expect_title_back "the jump"
play s l o s t Enter
expect_next "the board after the losing jump"
saved lost
hint_shown
[ "$HINT" = "$(solver_says lost)" ] || fail "after the losing jump the title says '$HINT', pelligran-solve '$(solver_says lost)'"
case $HINT in "From here the fewest is 2 marbles. Next: "??-??.) ;; *) fail "after the losing jump: '$HINT'" ;; esac
# A click puts the title back too.
click_at 10 10
expect_title_back "a click"
lost=$HINT

for name in $BOARDS; do
    play L
    play_next "$(printf '%s' "$name" | wc -c)"
    play Enter
    expect_next "$name loaded"
    hint_shown
    [ "$HINT" = "$(solver_says "$name")" ] || fail "on $name the title says '$HINT', pelligran-solve '$(solver_says "$name")'"
done
[ "$(solver_says wide)" = "From here the fewest is 2 marbles. Next: d4-f4." ] ||
    fail "on the board of 25 marbles pelligran-solve says '$(solver_says wide)'"
[ ! -s "$WORK/stderr" ] || fail "the game said: $(cat "$WORK/stderr")"
echo "ok: the $5 game: $lost; the classic problems, a board of 25 marbles and 8 positions of random play"
