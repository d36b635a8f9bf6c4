#!/bin/sh
# On a bigger screen the window opens at the largest whole multiple of
# 640 x 480 that fits, and a resized window keeps the 4:3 picture
# letterboxed in black, redrawn while the game waits for a key.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

replay ""
convert "$WORK/replay/0001.png" -sample 200% "$WORK/double.png"
start_x 1600x1200x24
start_game

expect_window "$WORK/double.png" "the title screen at twice the size"

xdotool windowsize "$WINDOW" 1500 960
convert "$WORK/double.png" -bordercolor black -border 110x0 "$WORK/boxed.png"
expect_window "$WORK/boxed.png" "the title screen between black bars"
echo "ok"
