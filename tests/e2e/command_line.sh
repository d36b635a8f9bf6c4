#!/bin/sh
# The command line: --help and --version answer on standard output with
# status 0, a wrong command line gets one line and a pointer to --help on
# standard error with status 2, all without a display (a window would have
# failed with status 1); then --scale opens the window at the size asked
# for, even beyond the screen, and --fullscreen starts in full screen.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

# run_without_display ARGUMENT...: STATUS, $WORK/out and $WORK/err.
run_without_display() {
    STATUS=0
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$GAME" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null || STATUS=$?
}

for help in --help -h; do
    run_without_display "$help"
    [ "$STATUS" = 0 ] || fail "$help: status $STATUS"
    head -n 1 "$WORK/out" | grep -qx 'Usage: pelligran \[OPTION\]\.\.\.' || fail "$help: $(cat "$WORK/out")"
    for option in --fullscreen --scale --record --playback --help --version; do
        grep -q -- "$option" "$WORK/out" || fail "$help does not mention $option"
    done
    [ ! -s "$WORK/err" ] || fail "$help wrote to standard error: $(cat "$WORK/err")"
done
for version in --version -V; do
    run_without_display "$version"
    [ "$STATUS" = 0 ] || fail "$version: status $STATUS"
    [ "$(cat "$WORK/out")" = "pelligran 1.0.0" ] || fail "$version: $(cat "$WORK/out")"
done

# An answer that cannot be written is an error, as for the GNU tools.
for answer in --help --version; do
    STATUS=0
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$GAME" "$answer" >/dev/full 2>"$WORK/err" </dev/null || STATUS=$?
    [ "$STATUS" = 1 ] || fail "$answer on a full disk: status $STATUS, not 1"
    [ "$(grep -c '^pelligran: ' "$WORK/err")" = 1 ] || fail "$answer on a full disk: $(cat "$WORK/err")"
done

for wrong in --bogus -x stray "--scale 0" "--scale" "--fullscreen=1" "--playback $WORK/missing.keys"; do
    # shellcheck disable=SC2086  # the words are the arguments
    run_without_display $wrong
    [ "$STATUS" = 2 ] || fail "'$wrong': status $STATUS, not 2"
    [ ! -s "$WORK/out" ] || fail "'$wrong' wrote to standard output: $(cat "$WORK/out")"
    head -n 1 "$WORK/err" | grep -q '^pelligran: ' || fail "'$wrong': no one-line error: $(cat "$WORK/err")"
done
run_without_display --bogus
[ "$(cat "$WORK/err")" = "pelligran: unknown option '--bogus'
Try 'pelligran --help' for more information." ] || fail "a wrong option: $(cat "$WORK/err")"
printf 'Space\nFoo\n' >"$WORK/bad.keys"
run_without_display --playback "$WORK/bad.keys"
if [ "$STATUS" != 2 ] || ! grep -q "bad.keys:2: unknown key 'Foo'" "$WORK/err"; then
    fail "a bad script: status $STATUS, $(cat "$WORK/err")"
fi
echo "ok: the answers and the errors"

size() { [ "$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: //p')" = "$1" ]; }

replay ""
start_x 640x480x24
start_game --scale 2
wait_for 5 size 1280x960 || fail "--scale 2 did not open a window of 1280 x 960 on a screen of 640 x 480"
kill "$GAME_PID"
wait_exit 2

kill "$X_PID"
PIDS=$(echo " $PIDS " | sed "s/ $X_PID / /")
command -v evilwm >/dev/null 2>&1 || { echo "SKIP: evilwm is not installed"; exit $SKIP; }
start_x 1000x600x24
evilwm -fn cursor >"$WORK/wm.log" 2>&1 &
PIDS="$PIDS $!"
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 5 wm_ready || fail "evilwm did not start: $(cat "$WORK/wm.log")"
start_game --fullscreen --scale 1
wait_for 5 size 1000x600 || fail "--fullscreen did not fill the screen"
press F11
wait_for 5 size 640x480 || fail "F11 did not bring back the window at --scale 1"
expect_window "$WORK/replay/0001.png" "the title screen in the window"
echo "ok: --scale and --fullscreen"
