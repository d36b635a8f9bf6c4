#!/bin/sh
# The Windows game's figures of `make bench`, under Wine beside the Linux
# window, in one run and by one measure: from the start of the process to
# its window being mapped on Xvfb (xdotool), the median of 5 starts (Wine's
# server kept running, as between two games) and a first start with no Wine
# server; and the CPU the game takes while the cursor blinks on the
# playfield for 10 s, from /proc/PID/schedstat, with Wine's own processes of its prefix
# (the server, the desktop) counted in.
# Usage: bench/windows-figures.sh LINUX_BUILD WINDOWS_BUILD
set -eu
linux=$1/pelligran
windows=$2/pelligran-under-wine
prefix=$(cd "$2" && pwd)/wine-prefix-window
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
work=$(mktemp -d "${TMPDIR:-/tmp}/pelligran-windows-figures.XXXXXX")
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
x=$!
trap 'kill $x 2>/dev/null; WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
while [ ! -s "$work/display" ]; do sleep 0.05; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
"$windows" --version >/dev/null 2>&1  # the prefix made, if it was not

now_ns() { date +%s%N; }
# map_ms PROGRAM FILE: adds the ms from exec to the window mapped to FILE;
# the game is left running as $game, its window $window.
map_ms() {
    start=$(now_ns)
    "$1" >/dev/null 2>&1 &
    game=$!
    # Looked for every 10 ms: xdotool's own --sync looks every half second.
    window=
    while [ -z "$window" ]; do
        window=$(xdotool search --onlyvisible --name '^Pelligran$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] || sleep 0.01
    done
    echo $((($(now_ns) - start) / 1000000)) >>"$2"
}
end_game() {
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    while xdotool search --name '^Pelligran$' >/dev/null 2>&1; do sleep 0.05; done
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# cpu_ns PID...: the CPU time they have run, in ns, added up (the scheduler's own count).
cpu_ns() { for pid in "$@"; do cut -d' ' -f1 "/proc/$pid/schedstat" 2>/dev/null || echo 0; done | awk '{ s += $1 } END { printf "%.0f", s }'; }
# The processes of the Windows game: it, and Wine's of its prefix.
wine_processes() {
    for environ in /proc/[0-9]*/environ; do
        { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && basename "$(dirname "$environ")"
    done
    pgrep -f "^$wineserver" 2>/dev/null | while read -r pid; do
        [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$(readlink -f "$prefix")" ] || continue
        echo "$pid"
    done
}
# idle_percent PIDS...: their CPU over 10 s of the blinking cursor, in % of one core.
idle_percent() {
    xdotool key --window "$window" space 2>/dev/null
    sleep 3
    before=$(cpu_ns "$@")
    sleep 10
    after=$(cpu_ns "$@")
    awk -v before="$before" -v after="$after" 'BEGIN { printf "%.3f", 100 * (after - before) / 1e10 }'
}

WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
map_ms "$windows" "$work/cold.map"
cold=$(cat "$work/cold.map")
end_game
WINEPREFIX=$prefix "$wineserver" -p 2>/dev/null || true
for side in linux windows; do
    eval program=\$$side
    for run in 1 2 3 4 5; do
        map_ms "$program" "$work/$side.map"
        [ "$run" = 5 ] || end_game
    done
    if [ "$side" = linux ]; then
        idle_percent "$game" >"$work/idle"
    else
        # shellcheck disable=SC2046  # one PID a word
        idle_percent $(wine_processes | sort -u) >"$work/idle"
    fi
    idle=$(cat "$work/idle")
    end_game
    eval "${side}_map=\$(median <\"\$work/\$side.map\")"
    eval "${side}_idle=\$idle"
done
# shellcheck disable=SC2154  # set by the eval above
{
    echo "The Windows game under Wine beside the Linux window (Xvfb 1024x768x24, one run)"
    echo "  start to window, median of 5:  Linux ${linux_map} ms, Wine ${windows_map} ms (first start, no Wine server: ${cold} ms)"
    echo "  CPU while the cursor blinks:   Linux ${linux_idle} %, Wine ${windows_idle} % of one core (the game and Wine's server and desktop)"
}
