#!/usr/bin/env bash
# Synchronisation and snapshot benchmark, each side a whole process, interleaved on a warm cache:
#   sync_full_<n>        dvview job.ini (a Sync action with the action defaults: Backup and
#                        OverrideIfNewer on) onto an empty target, against cp -a; the bare
#                        engine (dvsync_bench, with the same options) beside it
#   sync_noop_<n>        the same sync again with nothing to do, against rsync -a
#   sync_full_large_<n>  files of 0 to 8 MB (most under 170 KB) onto an empty target, against cp -a;
#                        _unflushed: without the sync before each run, so that the write-back
#                        of the run before falls into the next one, on both sides
#   snapshot_save, snapshot_load against find printing the same fields, snapshot_save_action
#   the save through a Snap action (dvview job.ini); snapshot_with_zip against zip -r
#   bench/sync/run.sh [--full]   (40,000 small files and 200 large; --full: 200,000 and 20,000)
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

files=40000 large=200
[ "${1:-}" = "--full" ] && files=200000 large=20000

[ -x "$bench_bin/dvsync_bench" ] && [ -x "$bench_bin/dvview" ] && [ -x "$bench_bin/dvbench_time" ] || bench_ensure_built

work="$(mktemp -d "${TMPDIR:-/tmp}/dvsync.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$work/runtime"

# job.ini SOURCE TARGET: a Sync action with the defaults the editor gives a new one.
write_job() {
    cat >"$work/$3.ini" <<INI
[Dorvanel]
Version = 2.0
ErrLog = $work/$3.log
EmailFiles = 
ShowEmailWindow = 0
ShowLogOnError = 0

[Action1]
ActionType = Sync
SourcePath = $1
Filter = 
IncludeSubs = 1
SubLevel = 0
Attributes = ARH
DestinationPath = $2
AddMissingFolders = 1
AddMissingFiles = 1
OverrideIfNewer = 1
BackupChanges = 1
INI
}

# The tree pair of one size: SOURCE, our target, the engine's target, the peer's target.
small="$work/small" big="$work/big"
echo "sync: generating $files small files and $large files of up to 8 MB in $work" >&2
"$bench_bin/dvscan_gentrees" "$small" - "$files"
"$bench_bin/dvscan_gentrees" "$big" - "$large" 8388608
write_job "$small" "$work/small.ours" small
write_job "$big" "$work/big.ours" big
find "$small" "$big" -type f -printf '%s\n' >/dev/null

clear_targets() { rm -rf "$work"/*.ours "$work"/*.engine "$work"/*.peer; }
ours_small() { measure "$bench_bin/dvview" "$work/small.ini"; }
engine_small() { measure "$bench_bin/dvsync_bench" sync "$small" "$work/small.engine"; }
cp_small() { measure cp -a "$small" "$work/small.peer"; }
rsync_small() { measure rsync -a "$small/" "$work/small.peer/"; }
ours_big() { measure "$bench_bin/dvview" "$work/big.ini"; }
cp_big() { measure cp -a "$big" "$work/big.peer"; }
ours_big_unflushed() { measure_unflushed "$bench_bin/dvview" "$work/big.ini"; }
cp_big_unflushed() { measure_unflushed cp -a "$big" "$work/big.peer"; }

goal "sync_full_$files" "ratio <= 0.8 against cp -a"
versus "sync_full_$files" cp_a ours_small cp_small clear_targets
versus "sync_full_${files}_engine" cp_a engine_small cp_small clear_targets

# Targets in step for the runs with nothing to do.
clear_targets; ours_small >/dev/null; rsync_small >/dev/null; engine_small >/dev/null
goal "sync_noop_$files" "ratio <= 0.5 against rsync -a"
versus "sync_noop_$files" rsync_a ours_small rsync_small
versus "sync_noop_${files}_engine" rsync_a engine_small rsync_small

goal "sync_full_large_$large" "ratio <= 1.0 against cp -a"
versus "sync_full_large_$large" cp_a ours_big cp_big clear_targets
versus "sync_full_large_${large}_unflushed" cp_a ours_big_unflushed cp_big_unflushed clear_targets
clear_targets

find_fields() { measure env TZ=UTC sh -c 'find "$1" -type f -printf "%h\t%f\t%s\t%TD %TT\t%m\n" > "$2"' sh "$small" "$work/find.txt"; }
save() { measure "$bench_bin/dvsync_bench" save "$small" "$work/small.snp"; }
load() { measure "$bench_bin/dvsync_bench" load "$work/small.snp"; }
versus snapshot_save find save find_fields
cat >"$work/snap.ini" <<INI
[Dorvanel]
Version = 2.0
ErrLog = $work/snap.log
ShowLogOnError = 0

[Action1]
ActionType = Snap
SourcePath = $small
IncludeSubs = 1
Attributes = ARHS
OutputFileName = $work/action.snp
INI
save_action() { measure "$bench_bin/dvview" "$work/snap.ini"; }
versus snapshot_save_action find save_action find_fields
versus snapshot_load find load find_fields
goal snapshot_load "<= 450 bytes a record"
echo "sync: snapshot load: $("$bench_bin/dvsync_bench" load "$work/small.snp")" >&2

remove_zips() { rm -f "$work"/*.zip "$work/zipped.snp"; }
zip_r() { measure sh -c 'cd "$1" && zip -q -r -6 "$2" .' sh "$small" "$work/peer.zip"; }
save_zipped() { measure "$bench_bin/dvsync_bench" save "$small" "$work/zipped.snp" 6; }
bench_runs=1 versus snapshot_with_zip zip_r save_zipped zip_r remove_zips
