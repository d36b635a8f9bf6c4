#!/bin/sh
# The game at the edges of its files: playback scripts that never end, cannot
# be read or are cut off in half a line, record files that cannot be written
# or are no files, control bytes in a message, answers to a pipe whose reader
# has gone; then in the window a recording that keeps an old file until its
# first key, the game playing on to its end with nobody reading its credits,
# Print Screen with a FIFO or /dev/zero as user-dirs.dirs, and a record file
# on a full disk told once.
# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh"

mkfifo "$WORK/fifo" "$WORK/comments"
printf 'Space \033[31mred\n' >"$WORK/escape.keys"
echo '@5 Esc' >"$WORK/old.keys"
printf '@700 Space\n@5625 Up\n@563' >"$WORK/cut.keys"  # as a full disk left it
mkdir "$WORK/folder"

# A writer for the next reader of $WORK/comments: a script of comments that
# never ends, which stops once its reader has gone.
feed_comments() {
    yes '# a comment, again and again' >"$WORK/comments" 2>/dev/null &
    PIDS="$PIDS $!"
}

# The refusals come before any window, and the graphics fail without a
# display.
unset DISPLAY WAYLAND_DISPLAY
CASE_PROGRAM=$GAME
# shellcheck source=tests/cases.sh
. "$(dirname "$0")/../cases.sh"
pipe_without_reader

check 2 '^pelligran: /dev/zero: more than 8 MiB, the most a key script may hold$' --playback /dev/zero
feed_comments
check 2 "^pelligran: $WORK/comments: more than 8 MiB" --playback "$WORK/comments"
feed_comments
check -i "$WORK/comments" 2 '^pelligran: standard input: more than 8 MiB' --playback -
check 2 "^pelligran: $WORK/folder: Is a directory\$" --playback "$WORK/folder"
check 2 "^pelligran: $WORK/missing.keys: No such file or directory\$" --playback "$WORK/missing.keys"
check 2 "escape.keys:1: unknown key '\\\\x1b\\[31mred'\$" --playback "$WORK/escape.keys"
check_unknown_options
check -u 2 "^pelligran: --scale takes a whole number from 1 to 16, not '\\\\x1b\\[31m'\$" "--scale=$(printf '\033[31m')"
check -u 2 "^pelligran: unexpected argument '\\\\x1b]0;title\\\\x07'\$" "$(printf '\033]0;title\007')"
# A playback cut off in half a line is not refused: the line is left out,
# said in one line, and the game goes on (here to the graphics' failure).
check 1 "^pelligran: $WORK/cut.keys:3: time goes backwards; the last line, which has no line end, is left out\$" \
    --playback "$WORK/cut.keys"
check 2 "^pelligran: $WORK/fifo: is a FIFO, not a file\$" --record "$WORK/fifo"
check 2 "^pelligran: $WORK/folder: Is a directory\$" --record "$WORK/folder"
check -u 2 '^pelligran: --record and --playback name the same file$' --record "$WORK/old.keys" --playback "$WORK/./old.keys"
check -o "&4" 1 '^pelligran: cannot write to standard output: Broken pipe$' --help
check -o "&4" 1 '^pelligran: cannot write to standard output: Broken pipe$' --version
check -o /dev/full 1 '^pelligran: cannot write to standard output: No space left on device$' --help
# No graphics: the old recording is kept, and with --record - the recording
# has standard output to itself, the game's own words going to standard error.
check 1 "" --record "$WORK/old.keys"
[ "$(cat "$WORK/old.keys")" = '@5 Esc' ] || fail "graphics that failed emptied the old recording"
check -o "$WORK/out" 1 '^Graphics error: ' --record -
[ ! -s "$WORK/out" ] || fail "--record - had the game's words on standard output: $(cat "$WORK/out")"
echo "ok: the refusals, each in one line"

replay "Space Esc Space"
start_x 640x480x24
mkdir -p "$WORK/home/.config"
mkfifo "$WORK/home/.config/user-dirs.dirs"
pictures() { find "$WORK/home" -maxdepth 1 -name 'pelligran-*.png' | grep -c .; }
pictures_are() { [ "$(pictures)" = "$1" ]; }

# Nobody reads standard output; Print Screen finds a FIFO, then /dev/zero,
# as user-dirs.dirs; the old recording stays until the first key.
HOME=$WORK/home "$GAME" --record "$WORK/old.keys" >&4 2>"$WORK/stderr" &
GAME_PID=$!
PIDS="$PIDS $GAME_PID"
WINDOW=$(timeout 10 xdotool search --sync --name '^Pelligran$' | head -n 1) || true
[ -n "$WINDOW" ] || fail "the game's window did not appear"
expect_window "$WORK/replay/0001.png" "the title screen"
press Print
wait_for 5 pictures_are 1 || fail "Print Screen with a FIFO as user-dirs.dirs saved no picture at home"
rm "$WORK/home/.config/user-dirs.dirs"
ln -s /dev/zero "$WORK/home/.config/user-dirs.dirs"
press Print
wait_for 5 pictures_are 2 || fail "Print Screen with /dev/zero as user-dirs.dirs saved no picture at home"
[ "$(cat "$WORK/old.keys")" = '@5 Esc' ] || fail "the old recording went before the first key"
press space
expect_window "$WORK/replay/0002.png" "the playfield"
recorded() { grep -q '^@[0-9]* Space$' "$WORK/old.keys"; }
wait_for 5 recorded || fail "the first key did not replace the old recording: $(cat "$WORK/old.keys")"
grep -q 'Esc' "$WORK/old.keys" && fail "the old recording was not replaced whole: $(cat "$WORK/old.keys")"
press Escape
expect_window "$WORK/replay/0003.png" "the credits" 15
press_last space
wait_exit 5
[ "$STATUS" = 0 ] || fail "with nobody reading standard output: status $STATUS, $(cat "$WORK/stderr")"
[ "$(grep -vc '^pelligran: saved the screen as ' "$WORK/stderr")" = 0 ] || fail "standard error: $(cat "$WORK/stderr")"
echo "ok: the game plays on with nobody reading, and Print Screen reads no FIFO"

# A record file on a full disk: told at the first key, the game plays on
# to its end, which is then a failure.
start_game --record /dev/full
expect_window "$WORK/replay/0001.png" "the title screen"
press space
expect_window "$WORK/replay/0002.png" "the playfield"
press Escape
expect_window "$WORK/replay/0003.png" "the credits" 15
press_last space
wait_exit 5
[ "$STATUS" = 1 ] || fail "--record /dev/full: status $STATUS, not 1"
[ "$(cat "$WORK/stderr")" = 'pelligran: cannot record to /dev/full: No space left on device' ] ||
    fail "--record /dev/full: standard error: $(cat "$WORK/stderr")"
echo "ok: a full disk under the recording, told once"
