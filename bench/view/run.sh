#!/usr/bin/env bash
# Compare-window benchmark, off screen: Go on two generated trees split into scan, compare
# and grid fill (peer: find over both trees), and the grid fill alone for 1,000,000 pairs
# read from generated snapshots (peer: the scan and compare time of those pairs).
#   bench/view/run.sh [--full]     (50,000 files a side; --full: 200,000)
# Prints: BENCH <name> ours=<s> <peer>=<s> ratio=<ours/peer> rss_mb=<peak MB>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${DV_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen

files=50000
[ "${1:-}" = "--full" ] && files=200000
pairs=1000000

if [ ! -x "$build/bin/dvview_bench" ] || [ ! -x "$build/bin/dvscan_gentrees" ]; then
    DV_BUILD_DIR="$build" "$root/scripts/build.sh" >/dev/null
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/dvview.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
now() { date +%s.%N; }

echo "view: generating two trees of $files files in $work" >&2
"$build/bin/dvscan_gentrees" "$work/left" "$work/right" "$files"
find "$work/left" "$work/right" -type f -printf '%s %T@ %p\n' >/dev/null
start=$(now)
find "$work/left" -type f -printf '%s %T@ %p\n' >/dev/null
find "$work/right" -type f -printf '%s %T@ %p\n' >/dev/null
find_s=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')

go="$("$build/bin/dvview_bench" go "$work/left" "$work/right" 2>/dev/null)"
echo "view: go $go" >&2
scan=$(field scan "$go") compare=$(field compare "$go") fill=$(field fill "$go")
total=$(awk -v a="$scan" -v b="$compare" -v c="$fill" 'BEGIN { printf "%.3f", a + b + c }')
scan_compare=$(awk -v a="$scan" -v b="$compare" 'BEGIN { printf "%.3f", a + b }')
rss=$(mb "$(field peak_rss_kb "$go")")
echo "BENCH view_go_${files} ours=$total find=$find_s ratio=$(ratio "$total" "$find_s") rss_mb=$rss"
echo "BENCH view_go_${files}_scan ours=$scan find=$find_s ratio=$(ratio "$scan" "$find_s") rss_mb=$rss"
echo "BENCH view_go_${files}_compare ours=$compare find=$find_s ratio=$(ratio "$compare" "$find_s") rss_mb=$rss"
echo "BENCH view_go_${files}_grid_fill ours=$fill scan_compare=$scan_compare ratio=$(ratio "$fill" "$scan_compare") rss_mb=$rss"

fill_out="$("$build/bin/dvview_bench" fill "$pairs" "$work" 2>/dev/null)"
echo "view: fill $fill_out" >&2
fill=$(field fill "$fill_out") compare=$(field compare "$fill_out")
rows=$(field rows "$fill_out")
per_row=$(awk -v k="$(field fill_kb "$fill_out")" -v n="$rows" 'BEGIN { printf "%.0f", k * 1024 / n }')
echo "view: grid fill of $rows pairs: $per_row bytes per row beyond DVCore's records and pairs" >&2
echo "BENCH view_grid_fill_${pairs} ours=$fill snapshot_compare=$compare ratio=$(ratio "$fill" "$compare") rss_mb=$(mb "$(field peak_rss_kb "$fill_out")")"
