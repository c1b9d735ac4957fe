#!/usr/bin/env bash
# Scan-and-compare benchmark: DVCore's scan and compare of two trees, as a whole process,
# against two find passes (one over each tree) and rsync -an --delete between the trees,
# on generated trees like users' own, interleaved on a warm cache.
#   bench/scan/run.sh [--full]     (50,000 files a side; --full: 200,000)
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

files=50000
[ "${1:-}" = "--full" ] && files=200000

[ -x "$bench_bin/dvscan_bench" ] && [ -x "$bench_bin/dvbench_time" ] && [ -e "$bench_bin/libdvcore.so" ] || bench_ensure_built

work="$(mktemp -d "${TMPDIR:-/tmp}/dvscan.XXXXXX")"
trap 'rm -rf "$work"' EXIT
echo "scan: generating two trees of $files files in $work" >&2
"$bench_bin/dvscan_gentrees" "$work/left" "$work/right" "$files"

ours() { measure "$bench_bin/dvscan_bench" "$work/left" "$work/right"; }
find_both() { measure env TZ=UTC sh -c 'find "$1" -type f -printf "%s %T@ %p\n"; find "$2" -type f -printf "%s %T@ %p\n"' sh "$work/left" "$work/right"; }
rsync_dry() { measure rsync -an --delete "$work/left/" "$work/right/"; }

# Warm the cache with one untimed pass of each side.
ours >/dev/null; find_both >/dev/null; rsync_dry >/dev/null

result="$("$bench_bin/dvscan_bench" "$work/left" "$work/right")"
echo "scan: $result" >&2
per_record=$(awk '{ for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] } }
                  END { printf "%.0f", (f["peak_rss_kb"] - f["base_rss_kb"]) * 1024 / f["records"] }' <<<"$result")
echo "scan: $per_record bytes of peak memory per record above start-up (goal <= 450)" >&2
goal "scan_compare_$files" "ratio <= 1.0 against find, <= 0.7 against rsync"
versus "scan_compare_$files" find ours find_both
versus "scan_compare_$files" rsync ours rsync_dry
