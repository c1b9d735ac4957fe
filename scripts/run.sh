#!/usr/bin/env bash
# Installs the dependencies, builds, and starts DVView with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${DV_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
# Without a display, run the sample action INI file unattended and show its run log.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    temp="${XDG_RUNTIME_DIR:+$XDG_RUNTIME_DIR/dorvanel}"
    temp="${temp:-${TMPDIR:-/tmp}/dorvanel-$(id -u)}"
    status=0
    (cd "$here" && "$build/bin/dvview" samples/sample.ini) || status=$?
    cat "$temp/sample-run.log"
    exit "$status"
fi
exec "$here/bench/scan/run.sh"
