#!/bin/sh
# F1, the hint key, in the window: the solver's answer for the board the game
# shows goes into the window's title, the same sentence pelligran-solve says
# for the board saved from there, with the census table installed beside the
# program's prefix; the next key puts the title back. F1 never reaches the
# game: not at the title screen, which it does not end and where it says
# that the hint answers during a game, nor with a marble picked up, which
# still counts on its hole. Then the classic problems, loaded one after the
# other, against pelligran-solve.
# Usage: hint.sh PELLIGRAN PELLIGRAN-REPLAY PELLIGRAN-SOLVE TABLE BOARDS
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
SOLVE=$3

# The game as installed: PREFIX/bin/pelligran and PREFIX/share/pelligran.
mkdir -p "$WORK/prefix/bin" "$WORK/prefix/share/pelligran" "$WORK/replayed" "$WORK/played"
cp "$GAME" "$WORK/prefix/bin/pelligran"
ln -s "$(readlink -f "$4")" "$WORK/prefix/share/pelligran/winnable.table"
GAME=$WORK/prefix/bin/pelligran

# The first ten jumps of a won game, saved, two more, then a jump that leaves
# two marbles at best, saved.
JUMPS=$(grep -v '^#' "$(dirname "$0")/../scripts/win.keys" | sed -n '2,13p')
TEN=$(printf '%s\n' "$JUMPS" | sed -n '1,10p')
TWO=$(printf '%s\n' "$JUMPS" | sed -n '11,12p')
# The classic problems under names the keys can type.
CLASSIC="arrow central cross diamond fireplace plus pyramid"
LOADS=""
for name in $CLASSIC; do
    cp "$5/$name.board" "$WORK/replayed/$name"
    cp "$5/$name.board" "$WORK/played/$name"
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

title() { xdotool getwindowname "$WINDOW"; }
title_is() { [ "$(title)" = "$1" ]; }
title_is_not() { [ "$(title)" != "$1" ]; }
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

for name in $CLASSIC; do
    play L
    play_next "$(printf '%s' "$name" | wc -c)"
    play Enter
    expect_next "$name loaded"
    hint_shown
    [ "$HINT" = "$(solver_says "$name")" ] || fail "on $name the title says '$HINT', pelligran-solve '$(solver_says "$name")'"
done
echo "ok: $lost; and the classic problems"
