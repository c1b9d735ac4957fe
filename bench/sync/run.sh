#!/usr/bin/env bash
# Synchronisation and snapshot benchmark on a generated tree, in one run on a warm cache:
#   (a) sync onto an empty target        against cp -a and rsync -a
#   (b) sync again with nothing to do    against rsync -a with nothing to do
#   (c) snapshot save and load           against find printing the same fields
#   (d) snapshot with its zip            against zip -r
#   bench/sync/run.sh [--full]     (40,000 files; --full: 100,000)
# Each side counts its fastest run: two rounds of (a), three of (b) and (c), interleaved.
# Prints: BENCH <name> ours=<s> <peer>=<s> ratio=<ours/peer> rss_mb=<peak MB>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${DV_BUILD_DIR:-$root/build}"
bench="$build/bin/dvsync_bench"

files=40000
[ "${1:-}" = "--full" ] && files=100000

if [ ! -x "$bench" ] || [ ! -e "$build/bin/libdvcore.so" ]; then
    DV_BUILD_DIR="$build" "$root/scripts/build.sh" >/dev/null
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/dvsync.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
echo "sync: generating a tree of $files files in $work" >&2
"$bench" generate "$work/src" "$files"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# Wall seconds of a command, output discarded; written data is flushed first so that
# no run pays for the write-back of another.
timed() {
    local start end
    sync
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    elapsed "$start" "$end"
}
# Wall seconds and peak memory of one of our commands: "<seconds> <MB>".
ours() {
    local start end out
    sync
    start=$(now)
    out=$("$bench" "$@")
    end=$(now)
    echo "$(elapsed "$start" "$end") ${out##*rss_mb=}"
}
# The faster of two results ("<seconds>" or "<seconds> <MB>"; the first may be empty).
faster() {
    if [ -z "$1" ] || awk -v a="${2%% *}" -v b="${1%% *}" 'BEGIN { exit !(a < b) }'; then echo "$2"; else echo "$1"; fi
}
# The fastest of three runs, for the quick steps.
best3() {
    local best=""
    for _ in 1 2 3; do best=$(faster "$best" "$("$@")"); done
    echo "$best"
}
report() { # name "ours-seconds MB" peer-name peer-seconds
    local s=${2% *} mb=${2#* }
    echo "BENCH $1 ours=$s $3=$4 ratio=$(ratio "$s" "$4") rss_mb=$mb"
}

# Warm the cache with one untimed pass.
find "$work/src" -type f -printf '%s\n' >/dev/null

# Two rounds onto fresh targets, each side taking its faster round.
cp_s="" rsync_s="" sync_s=""
for _ in 1 2; do
    rm -rf "$work/cp" "$work/rsync" "$work/dst"
    cp_s=$(faster "$cp_s" "$(timed cp -a "$work/src" "$work/cp")")
    rsync_s=$(faster "$rsync_s" "$(timed rsync -a "$work/src/" "$work/rsync/")")
    sync_s=$(faster "$sync_s" "$(ours sync "$work/src" "$work/dst")")
done
report sync_empty_target "$sync_s" cp_a "$cp_s"
report sync_empty_target "$sync_s" rsync_a "$rsync_s"

# Interleaved, so that both sides see the same machine.
rsync_s="" sync_s=""
for _ in 1 2 3; do
    rsync_s=$(faster "$rsync_s" "$(timed rsync -a "$work/src/" "$work/rsync/")")
    sync_s=$(faster "$sync_s" "$(ours sync "$work/src" "$work/dst")")
done
report sync_nothing_to_do "$sync_s" rsync_a "$rsync_s"

find_s=$(best3 timed sh -c 'find "$1" -type f -printf "%h\t%f\t%s\t%TD %TT\t%m\n" > "$2"' sh "$work/src" "$work/find.txt")
save_s=$(best3 ours save "$work/src" "$work/src.snp")
report snapshot_save "$save_s" find "$find_s"
load_s=$(best3 ours load "$work/src.snp")
report snapshot_load "$load_s" find "$find_s"

zip_s=$(timed sh -c 'cd "$1" && zip -q -r -6 "$2" .' sh "$work/src" "$work/peer.zip")
snapzip_s=$(ours save "$work/src" "$work/zipped.snp" 6)
report snapshot_with_zip "$snapzip_s" zip_r "$zip_s"
