#!/bin/sh
# Runs each fuzz target for a bounded time, side by side, from the seeds in
# fuzz/corpus/ and what earlier runs learnt (kept in the build folder).
# Fails when a target finds a fault, an input that takes 10 s among them;
# its input is left for a rerun.
#   run.sh BUILD_DIR [SECONDS]
set -u

build=$1
seconds=${2:-30}
seeds=$(dirname "$0")/corpus
artifacts=$build/fuzz-artifacts
targets="board_file board_name key_script winnable_table"

# Inputs longer than these only repeat what shorter ones reach: a board file
# is 98 bytes, a name is cut at 255 characters, a key script a few lines, a
# table of two sets of a few positions some 700 bytes.
max_len() {
    case $1 in
        board_file) echo 256 ;;
        board_name) echo 600 ;;
        winnable_table) echo 4096 ;;
        *) echo 1024 ;;
    esac
}

mkdir -p "$artifacts"
for target in $targets; do
    mkdir -p "$build/fuzz-corpus/$target"
    rm -f "$artifacts/$target-"*
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" "$build/fuzz-corpus/$target" "$seeds/$target" \
        >"$build/fuzz-$target.log" 2>&1 &
done
wait

status=0
for target in $targets; do
    log=$build/fuzz-$target.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    found=$(ls "$artifacts/$target-"* 2>/dev/null | head -n 1)
    if [ -z "$found" ] && grep -q '^Done [0-9]* runs' "$log"; then
        echo "fuzz $target: ${runs:-?} inputs in $seconds s, ${rate:-?} a second; nothing found"
    else
        status=1
        echo "fuzz $target: FAULT FOUND after ${runs:-?} inputs; the log is $log"
        # From what the target or a sanitizer said, through the stack, to the input.
        awk '/^(board file|board name|key script|winnable table):|ERROR:|runtime error/ { on = 1 } on && n++ < 45' "$log"
        [ -n "$found" ] && echo "rerun it with: $build/fuzz/fuzz_$target $found"
    fi
done
exit $status
