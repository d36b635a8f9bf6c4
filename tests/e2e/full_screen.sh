#!/bin/sh
# F11 and Alt+Enter switch the window to desktop full screen and back, under
# a window manager (evilwm). The 2000 x 960 screen makes the full-screen
# picture exactly twice the size, between black bars.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

command -v evilwm >/dev/null 2>&1 || { echo "SKIP: evilwm is not installed"; exit $SKIP; }
replay ""
convert "$WORK/replay/0001.png" -sample 200% "$WORK/double.png"
convert "$WORK/double.png" -bordercolor black -border 360x0 "$WORK/boxed.png"
start_x 2000x960x24
evilwm -fn cursor >"$WORK/wm.log" 2>&1 &
PIDS="$PIDS $!"
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 5 wm_ready || fail "evilwm did not start: $(cat "$WORK/wm.log")"
start_game

size() { [ "$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: //p')" = "$1" ]; }

expect_window "$WORK/double.png" "the title screen at twice the size"
for key in F11 alt+Return; do
    press "$key"
    wait_for 5 size 2000x960 || fail "$key did not make the window full screen"
    expect_window "$WORK/boxed.png" "the full-screen title between black bars after $key"
    press "$key"
    wait_for 5 size 1280x960 || fail "$key did not bring the window back"
    expect_window "$WORK/double.png" "the title screen in the window again after $key"
done
echo "ok"
