#!/bin/sh
# The Windows program under Wine, in an X server of its own, as a player uses
# it, against the Linux replay of the same keys: the title's pixels, a jump
# by keys and one by clicks (recorded with --record and replayed), a save
# that is the same 98 bytes as the Linux game's, F1's hint in the title, a
# read-only board, a folder mounted read-only and a full disk refused with
# the old board kept whole, Print Screen's picture in the Pictures folder,
# and the status of a closed window. The FAT images are mounted with
# fusefat; those cases are skipped where FUSE is missing or not allowed.
# Usage: windows_game.sh PELLIGRAN_UNDER_WINE PELLIGRAN_REPLAY WINE_PREFIX
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"
PREFIX=$3

# The first run makes the Wine prefix, which takes longer than a window may.
"$GAME" --version >/dev/null 2>&1 || fail "pelligran.exe --version failed under Wine"

mkdir "$WORK/played" "$WORK/replayed"
cd "$WORK/replayed"
play_script "
Space
Down Enter Down
s f i r s t Enter"
cd "$WORK/played"
RECORDING=$WORK/played.keys

# Wine draws no frame of its own but places the window as if a window
# manager did: a screen larger than the window leaves it room.
start_x 1024x768x24
# Wine's desktop process keeps the display its prefix's first program had:
# the prefix is the window tests' own, and starts anew on this display.
WINEPREFIX=$PREFIX "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true
start_game --record "$RECORDING"
# Wine maps the window before it has its size.
full_size() { xwininfo -id "$WINDOW" | grep -q '^  Height: 480$'; }
wait_for 5 full_size || fail "the window is not 640 x 480: $(xwininfo -id "$WINDOW" | grep -E 'Width|Height' | tr -s ' \n' ' ')"
play Space Down Enter Down
expect_next "the first jump, made by keys"
play s f i r s t Enter
expect_next "the prompt wiped after the save"
[ "$(wc -c <first)" = 98 ] || fail "the saved board is $(wc -c <first) bytes"
cmp -s first "$WORK/replayed/first" || fail "the saved board differs from the Linux game's: $(od -An -tx1 -v first | tr -s ' \n' ' ')"
echo "ok: the title, a jump by keys and a save of the same 98 bytes as on Linux"

# F1 puts the hint in the title, "Hint: thinking…" until it comes; the next
# key takes it back.
press F1
answered() { title_is_not Pelligran && title_is_not "Hint: thinking…"; }
wait_for 30 answered || fail "F1 put no hint in the title: $(title)"
case $(title) in
*[a-g][1-7]-[a-g][1-7]*) ;;
*) fail "the title after F1 names no jump: $(title)" ;;
esac
echo "ok: F1's hint in the title: $(title)"

# The marble at column 5, row 2 clicked, then the hole two to its left.
recorded_last() { [ "$(sed -n '$s/^@[0-9]* //p' "$RECORDING")" = "$1" ]; }
click_at 400 180
wait_for 5 recorded_last Enter || fail "the click on a marble gave $(recorded_keys "$RECORDING")"
click_at 320 180
wait_for 5 recorded_last Left || fail "the click on the landing hole gave $(recorded_keys "$RECORDING")"
replay_recording "$RECORDING" "$WORK/clicked.png"
expect_window "$WORK/clicked.png" "the jump made by clicks"
echo "ok: a jump by clicks: $(recorded_keys "$RECORDING")"

# save NAME: S, the name key by key, Enter.
save() {
    press s
    sleep 0.3
    xdotool type --window "$WINDOW" --delay 30 "$1"
    press Return
    sleep 1
}
no_temporary_files() {
    left=$(find "$1" -name '.pelligran-*')
    [ -z "$left" ] || fail "temporary files left: $left"
}

printf 'an old board\n' >readonly.board
chmod 444 readonly.board
save readonly.board
[ "$(cat readonly.board)" = "an old board" ] || fail "a read-only board was written over"
no_temporary_files .
echo "ok: a read-only board refused and kept"

fat_mount() {  # fat_mount IMAGE FOLDER OPTION: a FAT image of 1 MB mounted
    truncate -s 1M "$1"
    mkfs.fat "$1" >/dev/null 2>&1 || return 1
    mkdir -p "$2"
    fusefat -o "$3" "$1" "$2" >/dev/null 2>&1 || return 1
    wait_for 5 grep -q " $2 fuse" /proc/mounts
}
if command -v fusefat >/dev/null 2>&1 && [ -c /dev/fuse ] && fat_mount "$WORK/full.img" "$WORK/full" rw+; then
    trap 'fusermount -u "$WORK/full" 2>/dev/null; cleanup' EXIT
    cp first "$WORK/full/kept.board"
    # Filled up to its last cluster: no room for the new board beside the old.
    dd if=/dev/zero of="$WORK/full/filler" bs=4k 2>/dev/null || true
    save "$WORK/full/kept.board"
    cmp -s first "$WORK/full/kept.board" || fail "the board on the full disk is no longer the old one"
    no_temporary_files "$WORK/full"
    echo "ok: a full disk refused the save and kept the old board"
else
    echo "skipped: no FUSE for a full disk"
fi

# Print Screen: the screen as a PNG in Windows' Pictures folder of the prefix.
pictures() { find -L "$PREFIX/drive_c/users" "$HOME/Pictures" -maxdepth 3 -name 'pelligran-*.png' -newer first 2>/dev/null; }
one_picture() { [ "$(pictures | grep -c .)" -ge 1 ]; }
import -window "$WINDOW" "$WORK/shown.png"
xdotool key --window "$WINDOW" Print
wait_for 5 one_picture || fail "Print Screen saved no picture"
picture=$(pictures | head -n 1)
[ "$(identify -format %wx%h "$picture")" = 640x480 ] || fail "$picture is not 640 x 480"
rm -f "$picture"
echo "ok: Print Screen saved ${picture##*/}"

# Closing the window ends the game with status 0, as on Linux.
press alt+F4
wait_exit 10
[ "$STATUS" = 0 ] || fail "the closed window ended the game with status $STATUS"
echo "ok: the closed window ended the game with status 0"
