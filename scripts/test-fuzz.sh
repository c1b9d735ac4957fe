#!/usr/bin/env bash
# Builds every fuzz target with clang into build-fuzz/ (or $DV_FUZZ_BUILD_DIR), only those,
# and runs each briefly over its seed inputs in fuzz/corpus/<name> ($DV_FUZZ_RUNS inputs,
# default 2000). New inputs go to a scratch folder, never into the seeds; a finding fails
# the run and leaves its input in $DV_FUZZ_OUT (default build-fuzz/findings).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${DV_FUZZ_BUILD_DIR:-$here/build-fuzz}"
runs="${DV_FUZZ_RUNS:-2000}"
findings="${DV_FUZZ_OUT:-$build/findings}"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDV_FUZZ=ON \
    -DDV_BUILD_VIEW=OFF -DDV_BUILD_DIFF=OFF -DDV_BUILD_TESTS=OFF -DDV_BUILD_BENCH=OFF >/dev/null
mapfile -t targets <"$build/fuzz-targets.txt"
[ ${#targets[@]} -gt 0 ] || { echo "test-fuzz: no fuzz target found" >&2; exit 1; }
cmake --build "$build" --parallel "${DV_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}"

# The targets read and write settings and temporary files: a private world for them.
world="$(mktemp -d)"
trap 'rm -rf "$world"' EXIT
export XDG_CONFIG_HOME="$world/config" HOME="$world/home" TMPDIR="$world/tmp"
unset XDG_RUNTIME_DIR
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$TMPDIR" "$findings"
for target in "${targets[@]}"; do
    name="${target#fuzz_}"
    corpus="$here/fuzz/corpus/$name"
    [ -d "$corpus" ] || { echo "test-fuzz: $target has no seed inputs in fuzz/corpus/$name" >&2; exit 1; }
    options=(-runs="$runs" -artifact_prefix="$findings/$name-")
    [ -f "$here/fuzz/$name.dict" ] && options+=(-dict="$here/fuzz/$name.dict")
    mkdir -p "$world/new/$name"
    if ! "$build/bin/$target" "${options[@]}" "$world/new/$name" "$corpus" >"$world/$name.log" 2>&1; then
        tail -n 40 "$world/$name.log" >&2
        echo "test-fuzz: $target found a fault; its input is in $findings" >&2
        exit 1
    fi
    echo "test-fuzz: $target ran $runs inputs over $(ls "$corpus" | wc -l) seeds without a finding"
done
