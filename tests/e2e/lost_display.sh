#!/bin/sh
# When its X server goes away the game ends (Xlib's status 1) instead of
# hanging on the dead display while it shuts down.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

start_x 640x480x24
start_game
sleep 0.3
kill "$X_PID"
wait_exit 3
[ "$STATUS" != 0 ] || fail "status 0 without a display"
echo "ok: ended with status $STATUS"
