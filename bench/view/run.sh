#!/usr/bin/env bash
# Compare-window benchmark, off screen: Go on two generated trees in the real window, as a
# whole process, against two find passes and rsync -an --delete (its scan, compare and grid
# fill parts on standard error), and the grid fill alone for 1,000,000 pairs read from
# generated snapshots (peer: the scan and compare time of those pairs). The Go lines carry the
# peak memory per scanned record above the window's start-up, pairs and grid rows included.
#   bench/view/run.sh [--full]     (50,000 files a side; --full: 50,000, 200,000 and 1,000,000)
# Prints: BENCH <name> ours=<s> <peer>=<s> ratio=<ours/peer> rss_mb=<peak MB> [...] load=<load average>
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
export QT_QPA_PLATFORM=offscreen

sizes=(50000)
[ "${1:-}" = "--full" ] && sizes=(50000 200000 1000000)
pairs=1000000

[ -x "$bench_bin/dvview_bench" ] && [ -x "$bench_bin/dvscan_gentrees" ] && [ -x "$bench_bin/dvbench_time" ] || bench_ensure_built

work="$(mktemp -d "${TMPDIR:-/tmp}/dvview.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$work/runtime"

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

ours() { measure "$bench_bin/dvview_bench" go "$bench_left" "$bench_right"; }
find_both() { measure env TZ=UTC sh -c 'find "$1" -type f -printf "%s %T@ %p\n"; find "$2" -type f -printf "%s %T@ %p\n"' sh "$bench_left" "$bench_right"; }
rsync_dry() { measure rsync -an --delete "$bench_left/" "$bench_right/"; }

for files in "${sizes[@]}"; do
    bench_trees "$files"
    ours >/dev/null; find_both >/dev/null; rsync_dry >/dev/null

    go_out="$("$bench_bin/dvview_bench" go "$bench_left" "$bench_right" 2>/dev/null)"
    echo "view: go $go_out" >&2
    per_record=$(awk -v peak="$(field peak_rss_kb "$go_out")" -v base="$(field base_rss_kb "$go_out")" \
                     -v n="$(field records "$go_out")" 'BEGIN { printf "%.0f", (peak - base) * 1024 / n }')
    goal "view_go_$files" "ratio <= 1.0 against find, <= 0.7 against rsync"
    bench_figure="bytes_per_record=$per_record"
    versus "view_go_$files" find ours find_both
    versus "view_go_$files" rsync ours rsync_dry
    bench_figure=
done
[ -n "${DV_BENCH_TREES:-}" ] || rm -rf "$work/trees"

fill_out="$("$bench_bin/dvview_bench" fill "$pairs" "$work" 2>/dev/null)"
echo "view: fill $fill_out" >&2
fill=$(field fill "$fill_out") compare=$(field compare "$fill_out")
rows=$(field rows "$fill_out")
per_row=$(awk -v k="$(field fill_kb "$fill_out")" -v n="$rows" 'BEGIN { printf "%.0f", k * 1024 / n }')
echo "view: grid fill of $rows pairs: $per_row bytes per row beyond DVCore's records and pairs" >&2
echo "BENCH view_grid_fill_${pairs} ours=$fill snapshot_compare=$compare ratio=$(ratio "$fill" "$compare") rss_mb=$(mb "$(field peak_rss_kb "$fill_out")") load=$(load_average)"
