#!/usr/bin/env bash
# Scan-and-compare benchmark: DVCore's scan and compare of two trees, as a whole process,
# against two find passes (one over each tree) and rsync -an --delete between the trees,
# on generated trees like users' own, interleaved on a warm cache. Each line carries the
# peak memory per scanned record above start-up, the pairs included.
#   bench/scan/run.sh [--full]     (50,000 files a side; --full: 50,000, 200,000 and 1,000,000)
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

sizes=(50000)
[ "${1:-}" = "--full" ] && sizes=(50000 200000 1000000)

[ -x "$bench_bin/dvscan_bench" ] && [ -x "$bench_bin/dvbench_time" ] && [ -e "$bench_bin/libdvcore.so" ] || bench_ensure_built

work="$(mktemp -d "${TMPDIR:-/tmp}/dvscan.XXXXXX")"
trap 'rm -rf "$work"' EXIT

ours() { measure "$bench_bin/dvscan_bench" "$bench_left" "$bench_right"; }
find_both() { measure env TZ=UTC sh -c 'find "$1" -type f -printf "%s %T@ %p\n"; find "$2" -type f -printf "%s %T@ %p\n"' sh "$bench_left" "$bench_right"; }
rsync_dry() { measure rsync -an --delete "$bench_left/" "$bench_right/"; }

for files in "${sizes[@]}"; do
    bench_trees "$files"

    # Warm the cache with one untimed pass of each side.
    ours >/dev/null; find_both >/dev/null; rsync_dry >/dev/null

    # Memory per record: the median of three runs, as the arenas of the reading threads vary.
    per_record=$(for run in 1 2 3; do
        result="$("$bench_bin/dvscan_bench" "$bench_left" "$bench_right")"
        echo "scan: $result" >&2
        awk '{ for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] } }
             END { printf "%.0f\n", (f["peak_rss_kb"] - f["base_rss_kb"]) * 1024 / f["records"] }' <<<"$result"
    done | sort -n | sed -n 2p)
    echo "scan: $per_record bytes of peak memory per record above start-up (goal <= 450)" >&2
    goal "scan_compare_$files" "ratio <= 1.0 against find, <= 0.7 against rsync; <= 450 bytes a record"
    bench_figure="bytes_per_record=$per_record"
    versus "scan_compare_$files" find ours find_both
    versus "scan_compare_$files" rsync ours rsync_dry
    bench_figure=
done
