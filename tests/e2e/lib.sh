# shellcheck shell=sh
# The harness of the end-to-end tests: a private X server, the real game in
# it, keys sent with xdotool, screenshots taken with ImageMagick's import and
# compared with the headless replay of the same keys.
#
# A test sources this with the game and pelligran-replay as $1 and $2. Every
# process started here is ended by the exit trap, and every wait has a limit.

set -eu

GAME=$1
REPLAY=$2
SKIP=77  # ctest's skip status for a machine without the X tools

# Under the sanitizers, leaks of the system's libraries are not the game's,
# nor is their list on standard error, which the tests read.
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelligran-e2e.XXXXXX")
PIDS=""
GAME_PID=""
WINDOW=""

# ended PID: the process is gone or only waits to be reaped.
ended() {
    [ ! -e "/proc/$1" ] || [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)" = Z ]
}

# Ends what the test started, newest first, so that the game goes before its
# X server; whatever ignores SIGTERM for 2 s is killed.
cleanup() {
    for pid in $PIDS; do STARTED="$pid ${STARTED:-}"; done
    for pid in ${STARTED:-}; do
        kill "$pid" 2>/dev/null || true
        wait_for 2 ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_for SECONDS COMMAND...: retries the command until it succeeds.
wait_for() {
    limit=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$limit" ] || return 1
        sleep 0.05
    done
}

need_x_tools() {
    for tool in Xvfb xdotool import compare convert; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit $SKIP; }
    done
}

# start_x WxHxDEPTH: an X server on a display number it picks itself, so
# that tests can run side by side; DISPLAY points at it, X_PID is the server.
start_x() {
    need_x_tools
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    X_PID=$!
    PIDS="$PIDS $X_PID"
    wait_for 10 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    DISPLAY=:$(cat "$WORK/display")
    export DISPLAY
}

# start_game [OPTION...]: the game with its standard output and error kept;
# WINDOW is its window once mapped.
# shellcheck disable=SC2120  # the options are the test's, not the script's
start_game() {
    "$GAME" "$@" >"$WORK/stdout" 2>"$WORK/stderr" &
    GAME_PID=$!
    PIDS="$PIDS $GAME_PID"
    WINDOW=$(timeout 10 xdotool search --sync --name '^Pelligran$' | head -n 1) || true
    [ -n "$WINDOW" ] || fail "the game's window did not appear"
}

# wait_exit SECONDS: waits for the game to end and sets STATUS to its exit
# status; a game still running after SECONDS is killed and fails the test.
# shellcheck disable=SC2034  # STATUS is for the test that sourced this
wait_exit() {
    wait_for "$1" ended "$GAME_PID" || { kill -KILL "$GAME_PID"; fail "the game did not end within $1 s"; }
    STATUS=0
    wait "$GAME_PID" || STATUS=$?
    PIDS=$(echo " $PIDS " | sed "s/ $GAME_PID / /")
}

# stop_with SIGNAL STATUS: sends it and checks the quick, quiet end.
stop_with() {
    sent=$(now_ms)
    kill -"$1" "$GAME_PID"
    wait_exit 2
    took=$(($(now_ms) - sent))
    [ "$STATUS" = "$2" ] || fail "exit status $STATUS after $1, not $2"
    [ "$took" -lt 500 ] || fail "$1 took $took ms to end the game"
    [ ! -s "$WORK/stdout" ] || fail "output after $1: $(cat "$WORK/stdout")"
    echo "ok: $1 ended the game in $took ms"
}

press() { xdotool key --window "$WINDOW" "$@"; }

# A key that ends the game closes the window before its release could reach it.
press_last() { xdotool keydown --window "$WINDOW" "$1"; }

# replay SCRIPT: the headless run of SCRIPT; its snapshots at each key and
# at the end are $WORK/replay/0001.png ..., its standard output is
# $WORK/replay.stdout. A script may run out while the game waits (status 3).
replay() {
    mkdir -p "$WORK/replay"
    printf '%s\n' "$1" >"$WORK/replay.keys"
    replayed=0
    "$REPLAY" --snapshots "$WORK/replay" "$WORK/replay.keys" >"$WORK/replay.stdout" 2>"$WORK/replay.stderr" ||
        replayed=$?
    [ "$replayed" = 0 ] || [ "$replayed" = 3 ] || fail "pelligran-replay failed: $(cat "$WORK/replay.stderr")"
}

# differing_pixels A B: how many pixels of two pictures differ.
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# digest PICTURE: a digest of the picture's pixels as 8-bit RGB, the same
# for the same pixels whatever the file's format; - for the window. "none"
# when there are no pixels to read.
digest() {
    if [ "$1" = - ]; then
        import -window "$WINDOW" -depth 8 rgb:- 2>/dev/null
    else
        convert "$1" -depth 8 rgb:- 2>/dev/null
    fi | md5sum | sed 's/ .*//; s/^d41d8cd98f00b204e9800998ecf8427e$/none/'
}

shows() { [ "$(digest -)" = "$WANT" ]; }

# expect_window PICTURE WHAT [SECONDS]: the window comes to show PICTURE
# pixel for pixel within SECONDS, 5 by default (the cursor blinks, so a single
# shot may miss it).
expect_window() {
    WANT=$(digest "$1")
    [ "$WANT" != none ] || fail "no picture $1 to show $2"
    wait_for "${3:-5}" shows && return
    import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || true
    size=$(identify -format %wx%h "$1")
    shot=$(identify -format %wx%h "$WORK/shot.png" 2>/dev/null || true)
    [ "$shot" = "$size" ] || fail "the window does not show $2: a picture of $shot, not $size"
    fail "the window does not show $2: $(differing_pixels "$WORK/shot.png" "$1") pixels differ"
}

# Playing a key script in the window, key for key against its replay.
#
# play_script TEXT replays the script and keeps its keys, one a line as the
# replay counts them for its snapshots; play KEY... then sends the script's
# next keys, each once the window shows the replay's screen before it. The
# screen is the pacing: a key sent while a jump is drawn could be lost to the
# game's keyboard flush, as on a PC. Each character typed is a key of its
# own, so scripts hold no quoted texts.
play_script() {
    KEYS=$(printf '%s\n' "$1" | sed 's/^[[:blank:]]*#.*//' | awk '{
        for (i = 1; i <= NF; i++) {
            key = $i; n = 1
            if (match(key, /.[*][0-9]+$/)) { n = substr(key, RSTART + 2); key = substr(key, 1, RSTART) }
            while (n-- > 0) print key
        }
    }')
    case $KEYS in *'"'*) fail "type texts key by key in the script" ;; esac
    KEY_COUNT=$(printf '%s\n' "$KEYS" | grep -c .)
    NEXT=1
    replay "$1"
}

# snapshot N: the replay's screen before its key N, or at its end.
snapshot() { printf '%s/replay/%04d.png' "$WORK" "$1"; }

# expect_next WHAT [SECONDS]: the window shows the screen before the next key.
expect_next() { expect_window "$(snapshot "$NEXT")" "$1" "${2:-10}"; }

# x_key KEY: the X name of a script's key, in XKEY.
x_key() {
    case $1 in
    Space) XKEY=space ;;
    Enter) XKEY=Return ;;
    Esc) XKEY=Escape ;;
    Backspace) XKEY=BackSpace ;;
    Del) XKEY=Delete ;;
    Up | Down | Left | Right) XKEY=$1 ;;
    +) XKEY=plus ;;
    -) XKEY=minus ;;
    [[:alnum:]]) XKEY=$1 ;;
    *) fail "no X key for the script's key '$1'" ;;
    esac
}

# next_key [WANTED]: the script's next key, which must be WANTED if given,
# in KEY and XKEY once the window is ready for it; moves on.
next_key() {
    [ "$NEXT" -le "$KEY_COUNT" ] || fail "the script has no key $NEXT"
    KEY=$(printf '%s\n' "$KEYS" | sed -n "${NEXT}p")
    [ -z "${1:-}" ] || [ "$KEY" = "$1" ] || fail "key $NEXT of the script is $KEY, not $1"
    x_key "$KEY"
    expect_next "the screen before key $NEXT ($KEY)"
    NEXT=$((NEXT + 1))
}

play() {
    for wanted in "$@"; do
        next_key "$wanted"
        press "$XKEY"
    done
}

# play_next COUNT: sends the script's next COUNT keys, whatever they are.
play_next() {
    played=0
    while [ "$played" -lt "$1" ]; do
        next_key
        press "$XKEY"
        played=$((played + 1))
    done
}

# play_last KEY: the key that ends the game, sent as play sends one.
play_last() {
    next_key "$1"
    press_last "$XKEY"
}

# The mouse on the game's screen, at the screen's pixels: the window shows
# each of them as SCALE x SCALE, the picture LEFT and TOP from its corner.
SCALE=1
LEFT=0
TOP=0

# window_point X Y: the window's point in the middle of the screen's pixel, in WX and WY.
window_point() {
    WX=$((LEFT + $1 * SCALE + SCALE / 2))
    WY=$((TOP + $2 * SCALE + SCALE / 2))
}

# click_at X Y: the left button pressed and let go over the screen's pixel.
click_at() {
    window_point "$1" "$2"
    xdotool mousemove --window "$WINDOW" "$WX" "$WY" click 1
}

# drag X1 Y1 X2 Y2: pressed over one pixel, let go over the other.
drag() {
    window_point "$1" "$2"
    xdotool mousemove --window "$WINDOW" "$WX" "$WY" mousedown 1
    window_point "$3" "$4"
    xdotool mousemove --window "$WINDOW" "$((WX - SCALE))" "$WY" mousemove --window "$WINDOW" "$WX" "$WY" mouseup 1
}

# as_shown PICTURE OUT: the replay's picture as the window shows it.
as_shown() { convert "$1" -sample "$((SCALE * 100))%" -bordercolor black -border "${LEFT}x${TOP}" "$2"; }

# The keys a game ran with --record got, one a line: "@MS KEY".
recorded_count() { grep -c '^@' "$1" || true; }
recorded_keys() { sed -n 's/^@[0-9]* //p' "$1" | tr '\n' ' ' | sed 's/ $//'; }

# recorded_jumps RECORDING: how many jumps were asked for, an Enter and the
# arrow right after it.
recorded_jumps() {
    awk '/^@/ { if (last == "Enter" && $2 ~ /^(Up|Down|Left|Right)$/) n++; last = $2 } END { print n + 0 }' "$1"
}

# replay_recording RECORDING PICTURE: the screen the replay of a recording
# ends on, as the window shows it, once the keys run out.
replay_recording() {
    replayed=0
    "$REPLAY" --final "$WORK/recording.png" "$1" >/dev/null 2>"$WORK/replay.stderr" || replayed=$?
    [ "$replayed" = 0 ] || [ "$replayed" = 3 ] || fail "pelligran-replay failed: $(cat "$WORK/replay.stderr")"
    as_shown "$WORK/recording.png" "$2"
}

# Boards as the game saves them, from seven rows of seven on standard input,
# top to bottom: ' ' no hole, '.' an empty hole, 'o' a marble.
# write_board FILE
write_board() {
    bytes=$(awk '{ for (c = 1; c <= 7; c++) cell[c, NR] = substr($0, c, 1) }
        END {
            for (c = 1; c <= 7; c++) for (r = 1; r <= 7; r++)
                printf "%s", cell[c, r] == "o" ? "\\001\\000" : cell[c, r] == "." ? "\\000\\000" : "\\377\\377"
        }')
    # shellcheck disable=SC2059  # the octal escapes are the bytes
    printf "$bytes" >"$1"
    [ "$(wc -c <"$1")" -eq 98 ] || fail "the rows for $1 are no board"
}

# random_position SEED JUMPS: the rows of the cross JUMPS random jumps from
# the start, fewer where no jump is left.
random_position() {
    awk -v seed="$1" -v jumps="$2" 'BEGIN {
        srand(seed)
        for (r = 0; r < 7; r++) for (c = 0; c < 7; c++)
            b[c, r] = (c >= 2 && c <= 4) || (r >= 2 && r <= 4) ? (c == 3 && r == 3 ? "." : "o") : " "
        split("1 0 -1 0 0 1 0 -1", step, " ")
        for (j = 0; j < jumps; j++) {
            n = 0
            for (r = 0; r < 7; r++) for (c = 0; c < 7; c++) for (k = 1; k < 8; k += 2) {
                dx = step[k]; dy = step[k + 1]
                if (b[c, r] == "o" && ((c + 2 * dx, r + 2 * dy) in b) && b[c + dx, r + dy] == "o" &&
                    b[c + 2 * dx, r + 2 * dy] == ".") { n++; fc[n] = c; fr[n] = r; fx[n] = dx; fy[n] = dy }
            }
            if (n == 0) break
            p = int(rand() * n) + 1
            b[fc[p], fr[p]] = "."; b[fc[p] + fx[p], fr[p] + fy[p]] = "."; b[fc[p] + 2 * fx[p], fr[p] + 2 * fy[p]] = "o"
        }
        for (r = 0; r < 7; r++) { row = ""; for (c = 0; c < 7; c++) row = row b[c, r]; print row }
    }'
}

# The window's title, and waits on it.
title() { xdotool getwindowname "$WINDOW"; }
title_is() { [ "$(title)" = "$1" ]; }
title_is_not() { [ "$(title)" != "$1" ]; }
