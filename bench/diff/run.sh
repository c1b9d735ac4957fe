#!/usr/bin/env bash
# Line comparison benchmark: DVDiff as a user starts it, off screen (start-up, progress
# window, comparison, grids loaded and painted, exit), against GNU diff on generated text
# pairs, each side a whole process, interleaved on a warm cache. The comparison's own peak
# memory against the size of the two files goes to standard error.
#   bench/diff/run.sh [--full]     (10,000 and 100,000 lines; --full adds 1,000,000)
# Prints: BENCH diff_<kind>_<lines> ours=<s> gnu_diff=<s> ratio=<ours/peer> rss_mb=<peak MB>
# and on standard error the same ratio for our time above that on two empty files.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
export QT_QPA_PLATFORM=offscreen

sizes=(10000 100000)
[ "${1:-}" = "--full" ] && sizes=(10000 100000 1000000)
kinds=(changed moved reversed shuffled repeated insert delete edit identical chained)

[ -x "$bench_bin/dvdiff_bench" ] && [ -x "$bench_bin/dvbench_time" ] || bench_ensure_built

work="$(mktemp -d "${TMPDIR:-/tmp}/dvdiff.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$work/runtime"
left="$work/left.txt" right="$work/right.txt"

# Both sides end with 1 when the files differ: a result, not a failure.
ours() { measure sh -c '"$0" window "$1" "$2" 2>/dev/null; [ $? -le 1 ]' "$bench_bin/dvdiff_bench" "$left" "$right"; }
gnu_diff() { measure sh -c 'diff -- "$1" "$2"; [ $? -le 1 ]' diff "$left" "$right"; }

# What the comparison program takes on two empty files, so that the figure is the comparison's own.
: >"$left"; : >"$right"
base=$("$bench_bin/dvdiff_bench" align "$left" "$right")
base=${base##*rss_mb=}
ours >/dev/null
# The median of several runs: a single one moves every figure above it by its own noise.
floor=$(for ((round = 0; round < bench_runs; ++round)); do ours; done | median)
echo "diff: two empty files: $floor (seconds, peak MB) for the program's start-up and exit" >&2
floor=${floor% *}

for n in "${sizes[@]}"; do
    for kind in "${kinds[@]}"; do
        name="diff_${kind}_${n}"
        "$bench_bin/dvdiff_bench" generate "$kind" "$n" "$left" "$right"
        ours >/dev/null   # the files were just written: the cache is warm for the peer too
        files=$(( $(stat -c %s "$left") + $(stat -c %s "$right") ))
        engine=$("$bench_bin/dvdiff_bench" align "$left" "$right")
        awk -v name="$name" -v bytes="$files" -v mb="${engine##*rss_mb=}" -v base="$base" 'BEGIN {
            printf "diff: %s: files %.1f MB, comparison peak %.1f MB, %.1f MB above two empty files = %.2f x the files\n",
                   name, bytes / 1048576, mb, mb - base, (mb - base) * 1048576 / bytes }' >&2
        goal "$name" "ratio <= 1.0 against gnu_diff, comparison memory <= 3 x the two files"
        line=$(versus "$name" gnu_diff ours gnu_diff)
        echo "$line"
        awk -v line="$line" -v floor="$floor" 'BEGIN {
            split(line, f, /[ =]/); ours = f[4]; peer = f[6]
            printf "diff: %s: %.3f s above two empty files = %.2f x gnu_diff\n", f[2], ours - floor, (ours - floor) / peer }' >&2
    done
done
