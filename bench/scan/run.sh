#!/usr/bin/env bash
# Scan-and-compare benchmark: DVCore against find (one pass over each tree) and rsync -an
# --delete between the trees, on generated trees, in one run on a warm cache.
#   bench/scan/run.sh [--full]     (50,000 files a side; --full: 200,000)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${DV_BUILD_DIR:-$root/build}"

files=50000
[ "${1:-}" = "--full" ] && files=200000

if [ ! -x "$build/bin/dvscan_bench" ] || [ ! -x "$build/bin/dvscan_gentrees" ] || [ ! -e "$build/bin/libdvcore.so" ]; then
    DV_BUILD_DIR="$build" "$root/scripts/build.sh" >/dev/null
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/dvscan.XXXXXX")"
trap 'rm -rf "$work"' EXIT
echo "scan: generating two trees of $files files in $work" >&2
"$build/bin/dvscan_gentrees" "$work/left" "$work/right" "$files"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Warm the cache with one untimed pass of each tool.
find "$work/left" "$work/right" -type f -printf '%s %T@ %p\n' >/dev/null
rsync -an --delete "$work/left/" "$work/right/" >/dev/null
"$build/bin/dvscan_bench" "$work/left" "$work/right" >/dev/null

start=$(now)
find "$work/left" -type f -printf '%s %T@ %p\n' >/dev/null
find "$work/right" -type f -printf '%s %T@ %p\n' >/dev/null
find_s=$(elapsed "$start" "$(now)")

start=$(now)
rsync -an --delete "$work/left/" "$work/right/" >/dev/null
rsync_s=$(elapsed "$start" "$(now)")

result="$("$build/bin/dvscan_bench" "$work/left" "$work/right")"
echo "scan: $result" >&2
ours_s=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$result")
peak_kb=$(sed -n 's/.*peak_rss_kb=\([0-9]*\).*/\1/p' <<<"$result")
base_kb=$(sed -n 's/.*base_rss_kb=\([0-9]*\).*/\1/p' <<<"$result")
records=$(sed -n 's/.*records=\([0-9]*\).*/\1/p' <<<"$result")
rss_mb=$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k / 1024 }')
per_record=$(awk -v p="$peak_kb" -v b="$base_kb" -v n="$records" 'BEGIN { printf "%.0f", (p - b) * 1024 / n }')
echo "scan: $records records, $per_record bytes of peak memory per record above start-up" >&2

echo "BENCH scan_compare_${files} ours=$ours_s find=$find_s ratio=$(ratio "$ours_s" "$find_s") rss_mb=$rss_mb"
echo "BENCH scan_compare_${files} ours=$ours_s rsync=$rsync_s ratio=$(ratio "$ours_s" "$rsync_s") rss_mb=$rss_mb"
