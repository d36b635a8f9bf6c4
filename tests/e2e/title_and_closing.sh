#!/bin/sh
# The whole run in a 640 x 480 window, against the headless replay of the
# same keys: the title screen, the playfield, the closing with the credits on
# standard output, and the last key ending it with status 0.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

replay "Space Esc Space"
start_x 640x480x24
start_game

expect_window "$WORK/replay/0001.png" "the title screen"
[ "$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: //p')" = 640x480 ] ||
    fail "the window is not 640 x 480 on a 640 x 480 screen"

# The window's own keys never reach the game: the title stays.
press F11
press F11
press alt+Return
press alt+Return
sleep 0.3
expect_window "$WORK/replay/0001.png" "the title screen after F11 and Alt+Enter"

press space
expect_window "$WORK/replay/0002.png" "the playfield"

press Escape
wait_for 10 test -s "$WORK/stdout" || fail "no credits on standard output"
expect_window "$WORK/replay/0003.png" "the credits in text mode"
cmp -s "$WORK/stdout" "$WORK/replay.stdout" || fail "the credits differ: $(cat "$WORK/stdout")"

press_last space
wait_exit 5
[ "$STATUS" = 0 ] || fail "exit status $STATUS after the last key"
echo "ok"
