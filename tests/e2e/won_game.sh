#!/bin/sh
# A whole game won down to one marble in the window, key for key against the
# headless replay of the same script: every jump, the rating "You Are
# Intelligent !", "y" and a fresh board, Esc and the credits, then the last
# key ending the game with status 0 and the credits' line ended.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

play_script "$(cat "$(dirname "$0")/../scripts/win.keys")"
start_x 640x480x24
start_game

# The script ends: the rating's key, y, Esc, the credits' key.
play_next $((KEY_COUNT - 4))
expect_next "the rating \"You Are Intelligent !\""
play Space
expect_next "\"Play Again [y/n] :\""
play y
expect_next "a fresh board of 32 marbles with the cursor where it was"
play Esc
expect_next "the credits in text mode"
cmp -s "$WORK/stdout" "$WORK/replay.stdout" || fail "the credits differ: $(cat "$WORK/stdout")"
play_last Space
wait_exit 5
[ "$STATUS" = 0 ] || fail "exit status $STATUS after the last key"
{ cat "$WORK/replay.stdout"; echo; } | cmp -s - "$WORK/stdout" || fail "the credits' line is not ended at exit"
echo "ok: $KEY_COUNT keys"
