#!/bin/sh
# The Windows solver under Wine answers every classic board byte for byte as
# the Linux one does, in words and in JSON, and writes the same key script.
# Usage: windows_solve.sh WINE_RUN WINE_PREFIX PELLIGRAN_SOLVE_EXE PELLIGRAN_SOLVE BOARDS_DIR
set -eu
wine_run=$1 prefix=$2 windows=$3 linux=$4 boards=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/pelligran-solve-wine.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
cd "$boards"
for board in *.board; do
    for options in "" "--json" "--keys $work/windows.keys"; do
        # shellcheck disable=SC2086  # the options are words
        "$wine_run" "$prefix" "$windows" $options "$board" >"$work/windows.out" 2>&1 || echo "status $?" >>"$work/windows.out"
        # shellcheck disable=SC2086
        "$linux" $(echo "$options" | sed "s|windows.keys|linux.keys|") "$board" >"$work/linux.out" 2>&1 ||
            echo "status $?" >>"$work/linux.out"
        if ! cmp -s "$work/windows.out" "$work/linux.out"; then
            echo "FAIL: $board $options: the answers differ"
            diff "$work/linux.out" "$work/windows.out" | head -n 5
            failed=1
        fi
    done
    if ! cmp -s "$work/windows.keys" "$work/linux.keys"; then
        echo "FAIL: $board: the key scripts differ"
        failed=1
    fi
done
[ "$failed" = 0 ] || exit 1
echo "ok: $(ls -- *.board | wc -l) boards answered as on Linux, in words, in JSON and as key scripts"
