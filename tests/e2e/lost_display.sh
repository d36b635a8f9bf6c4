#!/bin/sh
# When its X server goes away the game ends with status 1 and one line on
# standard error saying so, instead of hanging on the dead display.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

start_x 640x480x24
start_game
sleep 0.3
kill "$X_PID"
wait_exit 3
[ "$STATUS" = 1 ] || fail "status $STATUS without a display, not 1"
[ "$(wc -l <"$WORK/stderr")" = 1 ] || fail "standard error is not one line: $(cat "$WORK/stderr")"
grep -q '^pelligran: the display .* was lost$' "$WORK/stderr" || fail "no word of the display: $(cat "$WORK/stderr")"
echo "ok: $(cat "$WORK/stderr")"
