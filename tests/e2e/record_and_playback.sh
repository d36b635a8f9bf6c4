#!/bin/sh
# A whole game won in the window, recorded with --record up to the rating
# and ended there with SIGTERM: pelligran-replay plays the recording to the
# same rating screen, and so does --playback in the window, with the keys
# typed meanwhile ignored. A game killed outright still leaves its keys. A
# disk that fills up under the recording leaves its whole lines, which play
# back to the screen of their last key, also after half a line more.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

play_script "$(cat "$(dirname "$0")/../scripts/win.keys")"
RATING=$(snapshot $((KEY_COUNT - 3)))
start_x 640x480x24
start_game --record "$WORK/won.keys"
play_next $((KEY_COUNT - 4))
expect_next "the rating \"You Are Intelligent !\""
kill -TERM "$GAME_PID"
wait_exit 5
[ "$STATUS" = 143 ] || fail "status $STATUS after SIGTERM, not 143"
recorded=$(grep -c '^@[0-9]* ' "$WORK/won.keys")
[ "$recorded" = $((KEY_COUNT - 4)) ] || fail "$recorded keys recorded, not $((KEY_COUNT - 4))"

"$REPLAY" --final "$WORK/replayed.png" "$WORK/won.keys" 2>"$WORK/replayed.err" || [ $? = 3 ] ||
    fail "pelligran-replay failed: $(cat "$WORK/replayed.err")"
[ "$(digest "$WORK/replayed.png")" = "$(digest "$RATING")" ] ||
    fail "the replayed recording ends elsewhere: $(differing_pixels "$WORK/replayed.png" "$RATING") pixels differ"
echo "ok: $recorded keys recorded and replayed to the rating"

last_ms=$(tail -n 1 "$WORK/won.keys" | sed 's/^@\([0-9]*\) .*/\1/')
start_game --playback "$WORK/won.keys"
press Escape Escape  # the keyboard is not the game's while the recording plays
expect_window "$RATING" "the rating at the end of the playback" $((last_ms / 1000 + 10))
kill -TERM "$GAME_PID"
wait_exit 5
echo "ok: played back in the window in $last_ms ms"

start_game --record "$WORK/killed.keys"
expect_window "$(snapshot 1)" "the title screen"
press space
expect_window "$(snapshot 2)" "the playfield"
kill -KILL "$GAME_PID"
wait_exit 2
grep -q '^@[0-9]* Space$' "$WORK/killed.keys" || fail "a killed game left no key: $(cat "$WORK/killed.keys")"
echo "ok: a killed game's key was already written"

# A disk of 512 bytes (the file size limit, SIGXFSZ ignored) under the
# recording, for the game alone: told at the key that fills it, the game
# plays on past it, and the file keeps only whole lines.
trap '' XFSZ
ulimit -S -f 1
start_game --record "$WORK/full.keys"
ulimit -S -f "$(ulimit -H -f)"
trap - XFSZ
NEXT=1
until [ -s "$WORK/stderr" ]; do
    [ "$NEXT" -le $((KEY_COUNT - 4)) ] || fail "the disk never filled: $(wc -c <"$WORK/full.keys") bytes recorded"
    play_next 1
done
play_next 1
kill -TERM "$GAME_PID"
wait_exit 5
[ "$(cat "$WORK/stderr")" = "pelligran: cannot record to $WORK/full.keys: File too large" ] ||
    fail "a full disk under the recording: $(cat "$WORK/stderr")"
[ "$(tail -c 1 "$WORK/full.keys" | od -An -c | tr -d ' ')" = '\n' ] ||
    fail "the recording ends in half a line: $(tail -n 1 "$WORK/full.keys")"
kept=$(recorded_count "$WORK/full.keys")
"$REPLAY" --final "$WORK/full.png" "$WORK/full.keys" 2>"$WORK/replayed.err" || [ $? = 3 ] ||
    fail "pelligran-replay refused the recording of a full disk: $(cat "$WORK/replayed.err")"
printf '%s\n' "$KEYS" | head -n "$kept" >"$WORK/first.keys"
"$REPLAY" --final "$WORK/first.png" "$WORK/first.keys" 2>/dev/null || [ $? = 3 ] ||
    fail "the script's first keys did not replay"
[ "$(digest "$WORK/full.png")" = "$(digest "$WORK/first.png")" ] ||
    fail "the recording of a full disk does not replay as the script's first $kept keys do"
echo "ok: a full disk left $kept keys in whole lines, replayed to the last"

# Half a line more, as a recording through a pipe onto a full disk ends:
# --playback leaves it out and plays the keys before it in the window.
{ cat "$WORK/full.keys" && sed -n "$((kept + 3))p" "$WORK/won.keys" | cut -c 1-3 | tr -d '\n'; } >"$WORK/cut.keys"
last_ms=$(tail -n 1 "$WORK/full.keys" | sed 's/^@\([0-9]*\) .*/\1/')
start_game --playback "$WORK/cut.keys"
expect_window "$WORK/full.png" "the screen of the last whole line's key" $((last_ms / 1000 + 10))
kill -TERM "$GAME_PID"
wait_exit 5
grep -q "^pelligran: $WORK/cut.keys:$((kept + 3)): .*; the last line, which has no line end, is left out\$" "$WORK/stderr" ||
    fail "a playback cut off in half a line: $(cat "$WORK/stderr")"
echo "ok: a playback cut off in half a line played up to it"
