# Shared by the benchmark scripts: sourced, not run. Each side of a comparison is timed as a
# whole process (start-up, library loading and exit included), the two sides interleaved over
# several runs, and each side's median reported:
#   BENCH <name> ours=<s> <peer>=<s> ratio=<ours/peer> rss_mb=<our peak MB> [<figure>=<value>] load=<1-min load average>

bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench_build="${DV_BUILD_DIR:-$bench_root/build}"
bench_bin="$bench_build/bin"
bench_runs="${DV_BENCH_RUNS:-5}"

# Builds what is missing; a configured build folder keeps its own build type.
bench_ensure_built() {
    if [ -f "$bench_build/CMakeCache.txt" ]; then
        cmake --build "$bench_build" --parallel "$(nproc)" >/dev/null
    else
        DV_BUILD_DIR="$bench_build" "$bench_root/scripts/build.sh" >/dev/null
    fi
}

# bench_trees FILES: sets bench_left and bench_right to two generated trees of FILES files a
# side, made under $work. Under bench/run (DV_BENCH_TREES set) each size is made once and
# shared by the suites, which saves generating and removing the large trees twice.
bench_trees() {
    local base
    if [ -n "${DV_BENCH_TREES:-}" ]; then
        base=$DV_BENCH_TREES/$1
    else
        base=$work/trees/$1
        rm -rf "$work/trees"
    fi
    bench_left=$base/left bench_right=$base/right
    [ -e "$base/made" ] && return
    echo "bench: generating two trees of $1 files in $base" >&2
    rm -rf "$base" && mkdir -p "$base"
    "$bench_bin/dvscan_gentrees" "$bench_left" "$bench_right" "$1"
    : >"$base/made"
}

# One whole-process run of a command, written data flushed first so that no run pays for
# the write-back of another: "<seconds> <MB>". A failed run stops the benchmark.
measure() {
    sync
    measure_unflushed "$@"
}

# The same without the flush: the write-back of earlier runs may fall into this one, as it
# does for a user's runs.
measure_unflushed() {
    "$bench_bin/dvbench_time" "$@" || { echo "bench: failed: $*" >&2; exit 1; }
}

# The median line of "<seconds> <MB>" lines on standard input, by seconds.
median() {
    sort -g | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# The machine's load average over the last minute, which a busy machine's figures need beside them.
load_average() { cut -d' ' -f1 /proc/loadavg; }

# versus NAME PEER OURS_FN PEER_FN [PREPARE_FN]
# Runs the two functions (each prints one measure line) alternately, $bench_runs times each,
# the side that goes first changing every round; PREPARE_FN runs before every single run.
# A figure in $bench_figure ("<name>=<value>") is printed before the load.
versus() {
    local name=$1 peer=$2 ours_fn=$3 peer_fn=$4 prepare_fn=${5:-true}
    local ours_runs="" peer_runs="" round
    for ((round = 0; round < bench_runs; ++round)); do
        if ((round % 2 == 0)); then
            $prepare_fn; ours_runs+="$($ours_fn)"$'\n'
            $prepare_fn; peer_runs+="$($peer_fn)"$'\n'
        else
            $prepare_fn; peer_runs+="$($peer_fn)"$'\n'
            $prepare_fn; ours_runs+="$($ours_fn)"$'\n'
        fi
    done
    local ours theirs
    ours=$(printf '%s' "$ours_runs" | median)
    theirs=$(printf '%s' "$peer_runs" | median)
    echo "BENCH $name ours=${ours% *} $peer=${theirs% *} ratio=$(ratio "${ours% *}" "${theirs% *}") rss_mb=${ours#* }${bench_figure:+ $bench_figure} load=$(load_average)"
}

# goal NAME TEXT: what a figure is measured against, on standard error.
goal() { echo "bench: $1 goal: $2" >&2; }
