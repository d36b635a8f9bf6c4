#!/bin/sh
# Saving and loading in the window, the names typed at the "File name: "
# prompt key by key, against the headless replay of the same keys: the
# starting position saves to its 98 bytes, the board after the first jump to
# its own (saved with Del, a typo taken back with Backspace), and loading the
# first file brings the starting position back with the counter at 32.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

# Each side saves into a folder of its own, its working directory.
mkdir "$WORK/replayed" "$WORK/played"
cd "$WORK/replayed"
play_script "
Space
s s t a r t Enter
Down Enter Down
Del j u m p e d x Backspace Enter
L s t a r t Enter"
cd "$WORK/played"

# bytes HEX...: the bytes written in hexadecimal.
bytes() {
    for byte in "$@"; do
        # shellcheck disable=SC2059  # the format is the octal escape of the byte
        printf "\\$(printf %o "0x$byte")"
    done
}
corner_column="FF FF FF FF 01 00 01 00 01 00 FF FF FF FF"
full_column="01 00 01 00 01 00 01 00 01 00 01 00 01 00"
# board COLUMN3: a whole board file, the cross full but for column 3 as given.
board() {
    # shellcheck disable=SC2086  # the columns are lists of bytes
    bytes $corner_column $corner_column $full_column "$@" $full_column $corner_column $corner_column
}
board 01 00 01 00 01 00 00 00 01 00 01 00 01 00 >"$WORK/start.expected"
board 01 00 00 00 00 00 01 00 01 00 01 00 01 00 >"$WORK/jumped.expected"

# saved NAME: the file the game saved as NAME holds the expected bytes, as
# the replay's does.
saved() {
    [ -f "$1" ] || fail "no file $1 saved: $(ls)"
    cmp "$WORK/$1.expected" "$1" >&2 || fail "$1 is not the board expected: $(od -An -tx1 -v "$1" | tr -s " \n" " ")"
    cmp -s "$1" "$WORK/replayed/$1" || fail "$1 differs from the replay's"
}

start_x 640x480x24
start_game

play Space s
expect_next "the prompt \"File name: \""
play s t a r t Enter
expect_next "the prompt wiped after the save"
saved start
play Down Enter Down Del
expect_next "the prompt after Del"
play j u m p e d x Backspace Enter
expect_next "the prompt wiped after the second save"
saved jumped
play L s t a r t Enter
expect_next "the starting position loaded with the counter at 32"
[ "$(ls)" = "$(printf 'jumped\nstart')" ] || fail "other files than the two saved: $(ls)"
echo "ok"
