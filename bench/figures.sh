#!/bin/sh
# The figures of `make bench`: the game measured in its real window under a
# private Xvfb by bench/window-probe (map time, wipes, blink, idle CPU, its
# system calls and wakes through strace, peak memory, and the refusal beep
# through a private PulseAudio; in a second run the game while F1's hint
# searches a board to its bound), then the frame conversion against a plain
# copy of its output, both benchmarks in one run. Prints a table with the
# targets; a missed target is reported as MISSED, and the script still ends
# with status 0.
#
# Usage: bench/figures.sh [BUILD_DIR]
# PELLIGRAN_GAME names another game to measure in the window, such as an
# older build to compare with.
set -u

build=${1:-build}
cd "$(dirname "$0")/.." || exit 1

game=${PELLIGRAN_GAME:-$build/pelligran}
probe=$build/bench/window-probe
bench=$build/bench/pelligran_bench
log=$build/bench/window-probe.log
hint_log=$build/bench/window-probe-hint.log

for f in "$game" "$probe" "$bench"; do
    if [ ! -x "$f" ]; then
        echo "figures: $f is missing; build $build first (make build)" >&2
        exit 1
    fi
done
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "figures: Xvfb is missing (make deps)" >&2
    exit 1
fi

tmp=$(mktemp -d)
xvfb_pid=""
pulse_pid=""
cleanup() {
    if [ -n "$pulse_pid" ]; then
        kill "$pulse_pid" 2>/dev/null
        wait "$pulse_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display of our own, from :93 up past any that is taken; Xvfb writes
# the number it got to fd 3 once it accepts clients.
n=93
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset \
    3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
i=0
while [ ! -s "$tmp/display" ] && [ $i -lt 100 ] && kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
done
if [ ! -s "$tmp/display" ]; then
    echo "figures: Xvfb did not start on :$n:" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
fi
display=":$(head -n 1 "$tmp/display")"

# A sound server of our own, as players have one: PulseAudio with a null sink
# whose monitor the probe records, at the real-time priority a desktop's
# server has by default. Its socket, runtime dir, cookie, client
# configuration and home are all in $tmp, so nothing of the user's is
# touched, and no client starts a server of its own.
pulse=$tmp/pulse
sound_options=""
if command -v pulseaudio >/dev/null 2>&1 && command -v parec >/dev/null 2>&1; then
    mkdir -p "$pulse/home"
    cat >"$pulse/default.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$pulse/native
load-module module-null-sink sink_name=probe rate=44100 channels=1
set-default-sink probe
EOF
    echo "autospawn = no" >"$pulse/client.conf"
    XDG_RUNTIME_DIR=$pulse PULSE_SERVER=unix:$pulse/native PULSE_COOKIE=$pulse/cookie
    PULSE_CLIENTCONFIG=$pulse/client.conf SDL_AUDIODRIVER=pulse
    export XDG_RUNTIME_DIR PULSE_SERVER PULSE_COOKIE PULSE_CLIENTCONFIG SDL_AUDIODRIVER
    HOME=$pulse/home XDG_CONFIG_HOME=$pulse/home/.config pulseaudio -n -F "$pulse/default.pa" \
        --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr >"$pulse/log" 2>&1 &
    pulse_pid=$!
    i=0
    until pactl info >/dev/null 2>&1 || [ $i -ge 50 ] || ! kill -0 "$pulse_pid" 2>/dev/null; do
        sleep 0.1
        i=$((i + 1))
    done
    if pactl info >/dev/null 2>&1; then
        sound_options="--refusals 20 --record-source probe.monitor --server-pid $pulse_pid"
    else
        echo "figures: PulseAudio did not start:" >&2
        cat "$pulse/log" >&2
    fi
else
    echo "figures: pulseaudio or parec is missing (make deps); the beep goes unmeasured" >&2
fi

trace_options=""
if command -v strace >/dev/null 2>&1; then
    trace_options="--trace-seconds 10"
else
    echo "figures: strace is missing (make deps); the system calls go unmeasured" >&2
fi

echo "Measuring $game in a 640x480 window on Xvfb $display (about 45 s) ..."
# shellcheck disable=SC2086
DISPLAY=$display timeout 150 "$probe" --idle-seconds 10 $trace_options $sound_options \
    --game-output "$tmp/credits.txt" "$game" >"$log" 2>&1
probe_status=$?

# F1 while its search runs: a board of 48 marbles on all 49 holes, the
# centre empty, which the search works through to its bound.
echo "Measuring F1 on a board of 49 holes (about 15 s) ..."
mkdir -p "$tmp/hint"
cells=""
for cell in $(seq 0 48); do
    if [ "$cell" = 24 ]; then cells="$cells\\000\\000"; else cells="$cells\\001\\000"; fi
done
# shellcheck disable=SC2059  # the octal escapes are the board's bytes
printf "$cells" >"$tmp/hint/grid"
DISPLAY=$display timeout 120 "$probe" --hint-board "$tmp/hint/grid" "$game" >"$hint_log" 2>&1
hint_status=$?

# The value of a "result NAME VALUE" line of the probes, or nothing.
value() {
    awk -v name="$1" '$1 == "result" && $2 == name { print $3; exit }' "$log" "$hint_log"
}

# One line of the table: the figure, its value and unit, the target, the mark.
line() {
    printf '  %-40s %14s %-24s %s\n' "$1" "$2" "$3" "$4"
}

# A measured time against the time it should take, within 5 %.
against() { # LABEL NAME EXPECTED_S
    m=$(value "$2")
    if [ -z "$m" ]; then
        line "$1" "-" "$(printf '%.3f s +-5%%' "$3")" "MISSED (not measured)"
        return
    fi
    awk -v label="$1" -v m="$m" -v e="$3" 'BEGIN {
        d = (m - e) / e * 100
        mark = (d <= 5 && d >= -5) ? "ok" : "MISSED"
        printf "  %-40s %10.3f %-3s %-24s %+.1f %%  %s\n", label, m, "s", sprintf("%.3f s +-5%%", e), d, mark
    }'
}

# A figure with an upper bound: NAME UNIT LIMIT, passing when at most (or
# under, with "<") the limit.
bounded() { # LABEL NAME FORMAT UNIT RELATION LIMIT
    m=$(value "$2")
    if [ -z "$m" ]; then
        line "$1" "-" "$5 $6 $4" "MISSED (not measured)"
        return
    fi
    awk -v label="$1" -v m="$m" -v fmt="$3" -v unit="$4" -v rel="$5" -v lim="$6" 'BEGIN {
        ok = (rel == "<") ? (m < lim) : (m <= lim)
        printf "  %-40s %10s %-3s %-24s %s\n", label, sprintf(fmt, m), unit, rel " " lim " " unit, ok ? "ok" : "MISSED"
    }'
}

# A figure that should come out at EXPECTED, within TOLERANCE either way.
within() { # LABEL NAME EXPECTED TOLERANCE UNIT
    m=$(value "$2")
    if [ -z "$m" ]; then
        line "$1" "-" "$3 +-$4 $5" "MISSED (not measured)"
        return
    fi
    awk -v label="$1" -v m="$m" -v e="$3" -v tol="$4" -v unit="$5" 'BEGIN {
        d = m - e
        printf "  %-40s %10.1f %-3s %-24s %s\n", label, m, unit, e " +-" tol " " unit, (d <= tol && d >= -tol) ? "ok" : "MISSED"
    }'
}

version=$(git describe --always --dirty 2>/dev/null || echo "unknown version")
echo
echo "Pelligran in its window ($game of $version, Xvfb $display 640x480x24; log: $log)"
echo
printf '  %-40s %14s %-24s %s\n' "figure" "measured" "target" "deviation, mark"
bounded "window mapped after exec (MapNotify)" map_ms "%.1f" ms "<=" 60
bounded "title drawn in the window after exec" title_ms "%.1f" ms "<=" 60
against "title wipe, 321 x 5 ms" title_wipe 1.605
against "closing wipe 1, 221 x 10 ms" closing_wipe_1 2.210
against "closing wipe 2, 221 x 8 ms" closing_wipe_2 1.768
against "blink cycle, 20 ticks of 18.2 Hz" blink_cycle 1.0989
bounded "CPU while the cursor blinks, 10 s" idle_cpu_ns "%.3f" "%" "<=" 0.05
bounded "wakes a second (waits that slept)" wakes_per_s "%.2f" "/s" "<=" 3
bounded "system calls a second" syscalls_per_s "%.1f" "/s" "<=" 30
bounded "  of them blocking waits" waits_per_s "%.1f" "/s" "<=" 6
bounded "peak resident memory (VmHWM)" peak_rss "%.1f" MiB "<" 20
bounded "refused key to its beep, median of 20" beep_latency_median "%.1f" ms "<=" 30
bounded "refused key to its beep, worst" beep_latency_worst "%.1f" ms "<=" 60
within "beep length, shortest" beep_length_shortest 100 5 ms
within "beep length, longest" beep_length_longest 100 5 ms
bounded "Enter to the marble picked, worst" refusal_enter_to_pick_worst "%.1f" ms "<=" 10
bounded "refused key to the cursor back, worst" refusal_key_to_cursor_worst "%.1f" ms "<=" 110
bounded "F1 as a jump is refused: cursor back" hint_refusal_to_cursor "%.1f" ms "<=" 110
bounded "a key while F1 searches: cursor, worst" hint_key_to_cursor_worst "%.1f" ms "<=" 50
bounded "F1 again on its board: the answer" hint_repeat "%.1f" ms "<=" 50
bounded "SIGTERM while F1 searches: the exit" hint_signal_to_exit "%.1f" ms "<=" 50
echo
echo "  Cross-checks and details:"
against "  title wipe, first step to playfield" title_wipe_to_playfield 1.605
against "  closing wipes, first step to text" closing_wipes_to_text 3.978
awk '$1 == "result" {
    if ($2 == "title_wipe_steps_seen") printf "    title wipe: %s frames showed steps %s\n", $3, $4
    if ($2 == "closing_wipe_1_steps_seen") printf "    closing wipe 1: %s frames showed steps %s\n", $3, $4
    if ($2 == "closing_wipe_2_steps_seen") printf "    closing wipe 2: %s frames showed steps %s (those before 121 change nothing)\n", $3, $4
    if ($2 == "blink_cycles") printf "    blink: %s full cycles, each %s %s\n", $3, $4, $5
    if ($2 == "idle_cpu") printf "    idle CPU from /proc stat, in ticks of 10 ms: %.2f %%\n", $3
    if ($2 == "syscalls_by_name") { $1 = ""; $2 = ""; sub(/^ +/, ""); printf "    system calls a second, by name: %s\n", $0 }
    if ($2 == "idle_wakeups") printf "    idle: %.1f context switches a second, ", $3
    if ($2 == "idle_threads") printf "%s threads\n", $3
    if ($2 == "title_key_to_wipe_ms") printf "    key at the title to the first wipe frame: %.1f ms\n", $3
    if ($2 == "closing_key_to_wipe_ms") printf "    Esc to the first closing wipe frame: %.1f ms\n", $3
    if ($2 == "beeps_heard") printf "    beep: %s of %s refusals heard at the null sink of a private PulseAudio, %s tones in all\n", $3, $5, $7
    if ($2 == "beep_hz_median") printf "    beep: %.1f Hz (median)\n", $3
    if ($2 == "beeps_with_gaps") printf "    beeps broken by the server running dry: %s (longest gap %s ms)\n", $3, $5
    if ($2 == "refusal_enter_to_pick_median") printf "    Enter to the marble picked: %.1f ms (median)\n", $3
    if ($2 == "refusal_key_to_put_back_worst") printf "    refused key to the marble put back: %.1f ms (worst)\n", $3
    if ($2 == "refusal_key_to_cursor_median") printf "    refused key to the cursor back, after the 100 ms beep: %.1f ms (median)\n", $3
    if ($2 == "server_idle_cpu_ns") printf "    the sound server while the game idles: %.3f %% of one core\n", $3
    if ($2 == "exit_status") printf "    the game ended with status %s after the last key\n", $3
    if ($2 == "error") printf "    MISSED stage: %s\n", $3
}' "$log"
awk '$1 == "result" {
    if ($2 == "hint_f1_to_thinking") printf "    F1 to \"Hint: thinking...\" in the title: %.1f ms\n", $3
    if ($2 == "hint_keys_during_search") printf "    keys that moved the cursor while the search ran: %s of 10\n", $3
    if ($2 == "hint_key_to_cursor_median") printf "    a key while F1 searches, to its cursor: %.1f ms (median)\n", $3
    if ($2 == "hint_search") printf "    F1 to the answer on the board of 49 holes: %.0f ms, ", $3
    if ($2 == "hint_answer") { $1 = ""; $2 = ""; sub(/^ +/, ""); printf "\"%s\"\n", $0 }
    if ($2 == "error") printf "    MISSED hint stage: %s\n", $3
}' "$hint_log"
if [ "$probe_status" -ne 0 ]; then
    echo "    MISSED: the probe ended with status $probe_status (see $log)"
fi
if [ "$hint_status" -ne 0 ]; then
    echo "    MISSED: the hint's probe ended with status $hint_status (see $hint_log)"
fi
if ! grep -q "Pelligran" "$tmp/credits.txt" 2>/dev/null; then
    echo "    MISSED: the credits did not reach standard output"
fi

# The conversion and the copy it is compared with, in one run.
echo
echo "Frame conversion against a plain copy of its 1.2 MB output ($bench, median of 5)"
"$bench" --benchmark_filter='^BM_(ConvertFrame|CopyConvertedFrame)$' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$tmp/bench.json" 2>"$tmp/bench.err"
# The medians in microseconds, read from Google Benchmark's JSON by jq.
median_us() {
    jq -r --arg name "$1_median" '.benchmarks[] | select(.name == $name) |
        .real_time * ({"ns": 0.001, "us": 1, "ms": 1000, "s": 1000000}[.time_unit])' "$tmp/bench.json" 2>/dev/null
}
convert_us=$(median_us BM_ConvertFrame)
copy_us=$(median_us BM_CopyConvertedFrame)
if [ -z "$convert_us" ] || [ -z "$copy_us" ]; then
    echo "  MISSED (the benchmarks did not run)"
else
    awk -v c="$convert_us" -v m="$copy_us" 'BEGIN {
        printf "  %-40s %10.1f us\n", "BM_ConvertFrame", c
        printf "  %-40s %10.1f us\n", "BM_CopyConvertedFrame (memcpy)", m
        r = c / m
        printf "  %-40s %10.2f x   %-24s %s\n", "conversion / copy", r, "<= 2 x", r <= 2 ? "ok" : "MISSED"
    }'
fi

# The solver: the census against the same search written plainly (a
# std::unordered_set a level, symmetry by moving marble after marble), in one
# run, and the time to answer boards. The plain census takes a few minutes.
solve_figures=$build/bench/solve-figures
if [ -x "$solve_figures" ]; then
    echo
    echo "pelligran-solve ($solve_figures, about five minutes)"
    "$solve_figures" all >"$tmp/solve.log" 2>&1
    awk '$1 == "result" { v[$2] = $3 }
    END {
        one = v["census_1_thread_s"]; plain = v["census_plain_s"]
        if (one == "" || plain == "") { print "  MISSED (the solver figures did not run)"; exit }
        printf "  %-40s %10.1f s\n", "census, one core", one
        printf "  %-40s %10.1f s\n", "the same census written plainly", plain
        r = plain / one
        printf "  %-40s %10.1f x   %-24s %s\n", "plain / census", r, ">= 10 x", (r >= 10) ? "ok" : "MISSED"
        mb = v["census_peak_mib"] * 1.048576
        printf "  %-40s %10.0f MB  %-24s %s\n", "census peak memory, one core", mb, "<= 400 MB", mb <= 400 ? "ok" : "MISSED"
        for (t = 2; t <= v["cores"]; t++) if (("census_" t "_threads_s") in v)
            printf "  %-40s %10.1f s   %.1f x one core\n", "census, " t " threads", v["census_" t "_threads_s"], one / v["census_" t "_threads_s"]
        printf "  %-40s %10.3f ms\n", "reached boards: median of " v["reached_boards"], v["reached_median_ms"]
        w = v["reached_worst_ms"]
        printf "  %-40s %10.1f ms  %-24s %s\n", "reached boards: worst (" v["reached_worst_level"] " jumps in)", w, "<= 50 ms", w <= 50 ? "ok" : "MISSED"
        printf "  %-40s %10d\n", "reached boards over 50 ms", v["reached_over_50_ms"]
        n = v["reached_not_known"]
        printf "  %-40s %10d  %-24s %s\n", "reached boards not known", n, "none", n == 0 ? "ok" : "MISSED"
        printf "  %-40s %10.1f ms\n", "classic problems: worst", v["classic_worst_ms"]
        printf "  %-40s %10.1f ms\n", "random boards (" v["unreached_boards"] "): median", v["unreached_median_ms"]
        printf "  %-40s %10.1f ms\n", "random boards: worst", v["unreached_worst_ms"]
        printf "  %-40s %10d\n", "random boards not known within the bound", v["unreached_not_known"]
        printf "  %-40s %10.2f s\n", "a board past the bound (" v["bound_positions"] ")", v["bound_s"]
        mb = v["bound_peak_mib"] * 1.048576
        printf "  %-40s %10.0f MB  %-24s %s\n", "its peak memory", mb, "<= 64 MB", mb <= 64 ? "ok" : "MISSED"
        # F1 in the window: its code, without the title it is put in.
        printf "  %-40s %10.1f ms\n", "hint: the table read and checked", v["hint_table_read_ms"]
        printf "  %-40s %10.1f ms\n", "  of which its SHA-256, about", v["hint_table_sha256_ms"]
        f = v["hint_first_ms"]
        printf "  %-40s %10.1f ms  %-24s %s\n", "hint: first, with the table read", f, "<= 2000 ms", f <= 2000 ? "ok" : "MISSED"
        printf "  %-40s %10.3f ms\n", "hint: later, median of " v["hint_boards"], v["hint_median_ms"]
        w = v["hint_worst_ms"]
        printf "  %-40s %10.1f ms  %-24s %s\n", "hint: later, worst", w, "<= 100 ms", w <= 100 ? "ok" : "MISSED"
        n = v["hint_not_known"]
        printf "  %-40s %10d  %-24s %s\n", "hint: not known", n, "none", n == 0 ? "ok" : "MISSED"
    }' "$tmp/solve.log"
fi
exit 0
