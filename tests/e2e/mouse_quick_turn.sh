#!/bin/sh
# The clicks, drags and keys of quick.deeds in the window, made a second
# apart and then a tenth of a second apart, each while the game may still
# be busy with the one before (a refusal's beep, a jump, a cursor's walk):
# both times the game gets the keys of quick.keys, and the window ends on
# the board their replay ends on.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

SCRIPTS=$(dirname "$0")/../scripts
play_script "$(cat "$SCRIPTS/quick.keys")"
WANTED=$(printf '%s\n' "$KEYS" | tr '\n' ' ' | sed 's/ $//')
start_x 640x480x24

# hole_point NAME: the middle of the hole named as pelligran-solve names it
# ("d2": the fourth column from the left, the second row from the top) in
# HX and HY.
hole_point() {
    HX=$((200 + 40 * ($(printf '%d' "'$1") - $(printf '%d' "'a"))))
    HY=$((100 + 40 * (${1#?} - 1)))
}

# quick_deeds GAP: xdotool's commands for the deeds, GAP seconds apart, into
# $WORK/deeds.xdo; a drag is let go half a gap after it went down.
quick_deeds() {
    sed 's/#.*//' "$SCRIPTS/quick.deeds" >"$WORK/deeds"
    : >"$WORK/deeds.xdo"
    while read -r kind first second; do
        case $kind in
        "") continue ;;
        click)
            hole_point "$first"
            echo "mousemove --window $WINDOW $HX $HY click 1"
            ;;
        drag)
            hole_point "$first"
            echo "mousemove --window $WINDOW $HX $HY mousedown 1 sleep $(awk -v gap="$1" 'BEGIN { print gap / 2 }')"
            hole_point "$second"
            echo "mousemove --window $WINDOW $((HX - 1)) $HY mousemove --window $WINDOW $HX $HY mouseup 1"
            ;;
        key)
            x_key "$first"
            echo "key --window $WINDOW $XKEY"
            ;;
        *) fail "no deed: $kind $first $second" ;;
        esac >>"$WORK/deeds.xdo"
        echo "sleep $1" >>"$WORK/deeds.xdo"
    done <"$WORK/deeds"
}

keys_are() { [ "$(recorded_count "$RECORDING")" = "$1" ]; }

# play_deeds GAP WHAT: a game from the title on, the deeds GAP seconds apart.
play_deeds() {
    RECORDING=$WORK/$1.keys
    start_game --record "$RECORDING"
    expect_window "$(snapshot 1)" "the title screen"
    click_at 320 240
    expect_window "$(snapshot 2)" "the first playfield"
    quick_deeds "$1"
    # shellcheck disable=SC2046  # the commands are xdotool's words
    xdotool $(cat "$WORK/deeds.xdo")
    wait_for 10 keys_are "$KEY_COUNT" || fail "$2: the keys recorded are $(recorded_keys "$RECORDING")"
    [ "$(recorded_keys "$RECORDING")" = "$WANTED" ] || fail "$2: the keys recorded are $(recorded_keys "$RECORDING")"
    expect_window "$(snapshot $((KEY_COUNT + 1)))" "$2: the board of the deeds"
    kill "$GAME_PID"
    wait_exit 5
}

play_deeds 1 "a second apart"
play_deeds 0.1 "a tenth of a second apart"
echo "ok: $KEY_COUNT keys either way"
