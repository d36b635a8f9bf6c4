#!/bin/sh
# Without a display the game says why on standard output and ends with
# status 1; what SDL's libraries say while they look for a screen (Wayland
# without XDG_RUNTIME_DIR) stays off the terminal.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

STATUS=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR \
    timeout 10 "$GAME" >"$WORK/stdout" 2>"$WORK/stderr" </dev/null || STATUS=$?

[ "$STATUS" = 1 ] || fail "exit status $STATUS, expected 1"
[ "$(wc -l <"$WORK/stdout")" = 1 ] || fail "standard output is not one line: $(cat "$WORK/stdout")"
grep -q '^Graphics error: .' "$WORK/stdout" || fail "no graphics error line: $(cat "$WORK/stdout")"
[ ! -s "$WORK/stderr" ] || fail "standard error is not empty: $(cat "$WORK/stderr")"
echo "ok: $(cat "$WORK/stdout")"
