#!/usr/bin/env bash
# Line comparison benchmark: aligns generated text pairs and times GNU diff and
# git diff --patience on the same files. Moderate sizes by default, --full adds 1,000,000 lines.
# Prints: BENCH <name> ours=<s> <peer>=<s> ratio=<ours/peer> rss_mb=<peak MB>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${DV_BUILD_DIR:-$root/build}"
bench="$build/bin/dvdiff_bench"
if [ ! -x "$bench" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target dvdiff_bench >/dev/null
fi

sizes=(10000 100000)
[ "${1:-}" = "--full" ] && sizes=(10000 100000 1000000)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

seconds() {   # runs "$@" with output discarded, prints wall seconds
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}

for kind in changed moved reversed chained; do
    for n in "${sizes[@]}"; do
        left="$work/left.txt" right="$work/right.txt"
        "$bench" generate "$kind" "$n" "$left" "$right"
        start=$(date +%s%N)
        result=$("$bench" align "$left" "$right")
        end=$(date +%s%N)
        ours=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')
        rss=${result##*rss_mb=}
        gnu=$(seconds diff "$left" "$right")
        git=$(seconds git diff --no-index --patience "$left" "$right")
        for peer in gnu_diff:$gnu git_patience:$git; do
            name=${peer%%:*} t=${peer#*:}
            ratio=$(awk -v a="$ours" -v b="$t" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
            echo "BENCH diff_${kind}_${n} ours=$ours $name=$t ratio=$ratio rss_mb=$rss"
        done
    done
done
