#!/usr/bin/env bash
# Installs the dependencies, builds, and starts DVView with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${DV_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
exec "$here/bench/scan/run.sh"
