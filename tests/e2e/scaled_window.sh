#!/bin/sh
# On a bigger screen the window opens at the largest whole multiple of
# 640 x 480 that fits and stays exact as the game draws into it; a resized
# window keeps the 4:3 picture letterboxed in black, redrawn while the game
# waits for a key.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

replay "Space"
for shot in 0001 0002; do
    convert "$WORK/replay/$shot.png" -sample 200% "$WORK/double$shot.png"
done
convert "$WORK/double0001.png" -bordercolor black -border 60x0 "$WORK/boxed.png"
start_x 1600x1200x24
start_game

expect_window "$WORK/double0001.png" "the title screen at twice the size"
xdotool windowsize "$WINDOW" 1400 960
expect_window "$WORK/boxed.png" "the title screen between black bars"
xdotool windowsize "$WINDOW" 1280 960
expect_window "$WORK/double0001.png" "the title screen back at twice the size"

# The wipe and then the blinking cursor redraw only the rows they change.
press space
expect_window "$WORK/double0002.png" "the playfield at twice the size"
sleep 1.2
expect_window "$WORK/double0002.png" "the playfield after a blink"
echo "ok"
