#!/bin/sh
# The mouse in a window twice the screen's size and letterboxed between
# black bars, recorded with --record and compared pixel for pixel with the
# replay of the keys recorded: a click on the title, a drag that jumps, two
# drags onto full holes that are refused and change nothing, and clicks on
# the panels, the frame, a bar of the letterbox and a right click, which
# give no key at all.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

replay "Space"
RECORDING=$WORK/mouse.keys
start_x 1600x1200x24
start_game --scale 2 --record "$RECORDING"
xdotool windowsize "$WINDOW" 1400 960
SCALE=2 LEFT=60

keys_are() { [ "$(recorded_count "$RECORDING")" = "$1" ]; }
# expect_recorded KEYS WHAT: the recording holds KEYS, and the window shows
# what its replay shows.
expect_recorded() {
    wait_for 5 keys_are "$(echo "$1" | wc -w)" || fail "$2: the keys recorded are $(recorded_keys "$RECORDING"), not $1"
    [ "$(recorded_keys "$RECORDING")" = "$1" ] || fail "$2: the keys recorded are $(recorded_keys "$RECORDING"), not $1"
    replay_recording "$RECORDING" "$WORK/expected.png"
    expect_window "$WORK/expected.png" "$2"
}

as_shown "$(snapshot 1)" "$WORK/title.png"
expect_window "$WORK/title.png" "the title between the bars"
click_at 320 240
as_shown "$(snapshot 2)" "$WORK/playfield.png"
expect_window "$WORK/playfield.png" "the first playfield"

drag 320 140 320 220
expect_recorded "Space Down Enter Down" "the marble below the cursor dragged into the centre"
cp "$WORK/expected.png" "$WORK/jumped.png"

# Onto the full hole beyond the next marble, and onto a full hole out of line.
drag 320 220 320 300
expect_recorded "Space Down Enter Down Enter Down" "the drag onto a full landing hole refused"
expect_window "$WORK/jumped.png" "the board unchanged by the refused drag"
drag 320 220 360 260  # kept even when made during the beep
expect_recorded "Space Down Enter Down Enter Down Enter Space" "the drag out of line refused"
expect_window "$WORK/jumped.png" "the board unchanged by the second refused drag"

for place in "80 150" "560 150" "330 430" "5 5" "200 100"; do
    # shellcheck disable=SC2086  # X and Y
    click_at $place
done
xdotool mousemove --window "$WINDOW" 20 480 click 1  # the bar left of the picture
window_point 320 260
xdotool mousemove --window "$WINDOW" "$WX" "$WY" click 3
sleep 0.5
expect_recorded "Space Down Enter Down Enter Down Enter Space" "the board after clicks beside the holes"
expect_window "$WORK/jumped.png" "the board unchanged by clicks beside the holes"
echo "ok"
