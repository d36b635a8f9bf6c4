#!/bin/sh
# Playing in the window, key for key against the headless replay: cursor
# moves and the blocked ones, the letters that move it, the marble colour
# round both ends of its cycle, a refused jump with its beep taken from SDL's
# disk audio driver (800 Hz for 100 ms), a legal jump with the counter
# following, and a silent Enter on an empty hole.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

play_script "
Space
Right Left Left Left Up Down Down K k Left Left M P H h Right Right Up
Down*6 Up*5
+ + + + - - - - -
Enter Up
Enter Down
Up Up Enter"

# The speaker's samples go to a file, opened afresh for each beep.
BEEP=$WORK/beep.raw
RATE=44100
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$BEEP
export SDL_AUDIODRIVER SDL_DISKAUDIOFILE

# beep_written: the driver has closed the file, so every sample is in it.
beep_written() {
    [ -s "$BEEP" ] || return 1
    beep=$(readlink -f "$BEEP")
    for fd in /proc/"$GAME_PID"/fd/*; do
        [ "$(readlink -f "$fd")" != "$beep" ] || return 1
    done
}

# beep_measured: "HZ MS" of the one run of sound among silence in the file,
# the frequency from its whole periods of the square wave; fails when the
# sound is broken by silence.
beep_measured() {
    od -An -v -td2 -w2 "$BEEP" | awk -v rate="$RATE" '
        { n++ }
        $1 != 0 {
            if (!first) first = n
            if (last && last != n - 1) broken = 1
            if (last && ($1 > 0) != (previous > 0)) { if (!flips) first_flip = n; flips++; last_flip = n }
            last = n; previous = $1
        }
        END {
            if (!first || broken || flips < 3) exit 1
            printf "%.1f %.1f\n", (flips - 1) / 2 * rate / (last_flip - first_flip), (last - first + 1) * 1000 / rate
        }'
}

# near VALUE WANTED: within 3 %.
near() { awk -v v="$1" -v w="$2" 'BEGIN { exit !(v >= w * 0.97 && v <= w * 1.03) }'; }

start_x 640x480x24
start_game

play Space
expect_next "the first playfield"
play Right Left Left Left Up Down Down K k Left Left M P H h Right Right Up
expect_next "the cursor back on the column's second hole"
play Down Down Down Down Down Down Up Up Up Up Up
play + + + + - - - - -
expect_next "the board in colour 11"

[ ! -e "$BEEP" ] || fail "a beep before any jump"
play Enter
expect_next "the picked marble in its highlight"
play Up
expect_next "the marble put back after the refused jump"
wait_for 5 beep_written || fail "no beep written by SDL's disk audio driver"
beep=$(beep_measured) || fail "no single tone among silence in the beep's samples"
hz=${beep% *} ms=${beep#* }
near "$hz" 800 || fail "the beep sounds at $hz Hz, not 800"
near "$ms" 100 || fail "the beep lasts $ms ms, not 100"
rm "$BEEP"

play Enter Down
expect_next "the legal jump with the counter at 31"
play Up Up Enter
expect_next "the same board after Enter on an empty hole"
[ ! -e "$BEEP" ] || fail "a beep after the legal jump or Enter on an empty hole"
echo "ok: the beep of $hz Hz for $ms ms"
