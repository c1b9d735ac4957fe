#!/usr/bin/env bash
# Configures and builds into build/ (or $DV_BUILD_DIR): the targets given as arguments, else
# everything. CMAKE_BUILD_PARALLEL_LEVEL limits the jobs (default: one per processor).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${DV_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
