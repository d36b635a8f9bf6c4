#!/bin/sh
# SIGTERM and SIGINT end the game at once, without the wipes and the
# credits, whether it waits for a key or blinks the cursor, and then by the
# same signal, as a shell sees it: 143 and 130. Closing the window, as the
# window manager's close does it, ends the game with status 0.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

replay "Space"
start_x 640x480x24

start_game
expect_window "$WORK/replay/0001.png" "the title screen"
stop_with TERM 143

start_game
expect_window "$WORK/replay/0001.png" "the title screen"
press space
expect_window "$WORK/replay/0002.png" "the playfield"
stop_with INT 130

command -v evilwm >/dev/null 2>&1 || { echo "SKIP: evilwm is not installed"; exit $SKIP; }
evilwm -fn cursor >"$WORK/wm.log" 2>&1 &
PIDS="$PIDS $!"
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 5 wm_ready || fail "evilwm did not start: $(cat "$WORK/wm.log")"
start_game
expect_window "$WORK/replay/0001.png" "the title screen"
xdotool mousemove --window "$WINDOW" 100 100
xdotool key ctrl+alt+Escape  # evilwm's close of the window under the pointer
wait_exit 2
[ "$STATUS" = 0 ] || fail "exit status $STATUS after the window was closed"
echo "ok: closing the window ended the game with status 0"
