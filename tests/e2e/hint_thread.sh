#!/bin/sh
# F1 never stops the game. On a board of 48 marbles on all 49 holes, which
# the search works through to its bound, F1 comes as a refused jump beeps:
# the cursor comes back, and the title says "Hint: thinking…" while keys act
# as always, five quick F1 among them; then the answer comes, and F1 again
# gives it at once. A jump meanwhile puts the title back, the answer for the board gone
# being dropped; F1 on the new board starts its search, and SIGTERM ends
# the game while it runs.
# Usage: hint_thread.sh PELLIGRAN PELLIGRAN-REPLAY
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/replayed" "$WORK/played"
printf '%s\n' ooooooo ooooooo ooooooo ooo.ooo ooooooo ooooooo ooooooo | write_board "$WORK/played/grid"
cp "$WORK/played/grid" "$WORK/replayed/grid"
cd "$WORK/replayed"
# The grid loaded; d1 picked and refused with x; the cursor left and back;
# the cursor down; b4 jumped over c4 into d4; c2 jumped over c3 into c4.
play_script "
Space
L g r i d Enter
Enter x
Left Right Right Left
Down
Down Down Left Left Enter Right
Up Up Left Enter Down
Esc"
cd "$WORK/played"

thinking="Hint: thinking…"
not_known="Not known: the search stopped at its bound of 2000000 positions."
expect_thinking() { title_is "$thinking" || fail "the title says '$(title)' $1, not '$thinking'"; }

start_x 640x480x24
start_game
play Space L g r i d Enter
expect_next "the grid loaded"
# F1 as the refused jump beeps: the beep ends, the cursor comes back.
play Enter
next_key x
press x F1
expect_next "the jump refused, its beep over and the cursor back"
wait_for 5 title_is "$thinking" || fail "F1 on the grid left the title '$(title)'"
# The search takes a second or more: a key meanwhile acts at once.
play Left
expect_next "the cursor on c1 while the search runs"
expect_thinking "once the cursor moved"
press F1 F1 F1 F1 F1
play Right Right Left
expect_next "the cursor back on d1 after five F1"
wait_for 120 title_is "$not_known" || fail "the search's answer did not come: the title says '$(title)'"
[ "$(grep -c . "$WORK/stderr")" = 0 ] || fail "the game said: $(cat "$WORK/stderr")"

# A key puts the title back; F1 on the same board answers at once, never
# thinking again.
next_key Down
press "$XKEY"
wait_for 5 title_is Pelligran || fail "the title stayed '$(title)' after a key"
press F1
answer_again() {
    [ "$(title)" != "$thinking" ] || fail "F1 on a board answered before searched again"
    title_is "$not_known"
}
wait_for 5 answer_again || fail "F1 again on the grid brought '$(title)'"

play Down Down Left Left Enter Right
expect_next "the jump from b4 into d4"
press F1
wait_for 5 title_is "$thinking" || fail "F1 after the jump left the title '$(title)'"
play Up Up Left Enter Down
expect_next "the jump from c2 into c4, while the search ran"
wait_for 5 title_is Pelligran || fail "the board changed and the title stayed '$(title)'"
press F1
wait_for 5 title_is "$thinking" || fail "F1 on the new board left the title '$(title)'"
stop_with TERM 143
