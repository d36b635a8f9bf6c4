#!/bin/sh
# Print Screen saves the screen as a 640 x 480 PNG named after the time in
# the XDG pictures folder, or at home without one, never over another file,
# and the game goes on without seeing the key.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

replay "Space"
mkdir -p "$WORK/home/.config" "$WORK/home/Bilder"
# shellcheck disable=SC2016  # the file holds $HOME unexpanded
echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$WORK/home/.config/user-dirs.dirs"
HOME=$WORK/home
export HOME
unset XDG_CONFIG_HOME
start_x 640x480x24

pictures() { find "$1" -maxdepth 1 -name 'pelligran-*.png' | sort; }
count_is() { [ "$(pictures "$1" | grep -c .)" = "$2" ]; }

start_game
expect_window "$WORK/replay/0001.png" "the title screen"
press Print Print
wait_for 5 count_is "$HOME/Bilder" 2 || fail "two presses did not make two pictures: $(pictures "$HOME/Bilder")"
for picture in $(pictures "$HOME/Bilder"); do
    case ${picture##*/} in
    pelligran-[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9].png) ;;
    pelligran-[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9]-2.png) ;;
    *) fail "a picture named $picture" ;;
    esac
    [ "$(identify -format %wx%h "$picture")" = 640x480 ] || fail "$picture is not 640 x 480"
    [ "$(digest "$picture")" = "$(digest "$WORK/replay/0001.png")" ] || fail "$picture is not the title screen"
done
press space
expect_window "$WORK/replay/0002.png" "the playfield after Space: Print Screen was no key of the game's"

rm "$HOME/.config/user-dirs.dirs"
press Print
wait_for 5 count_is "$HOME" 1 || fail "without a pictures folder the picture is not at home: $(pictures "$HOME")"
echo "ok: $(pictures "$HOME/Bilder" | sed 's|.*/||' | tr '\n' ' ')and one at home"
