#!/usr/bin/env bash
# Installs the dependencies, builds the programs (the tests and benchmarks are left to
# scripts/test.sh), and starts DVView with the given arguments (without any: on a desktop
# the sample folders are compared).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${DV_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" programs
# Without a display, run the sample action INI file unattended and show its run log.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    [ $# -gt 0 ] && exec "$build/bin/dvview" "$@"
    temp="${XDG_RUNTIME_DIR:+$XDG_RUNTIME_DIR/dorvanel}"
    temp="${temp:-${TMPDIR:-/tmp}/dorvanel-$(id -u)}"
    status=0
    (cd "$here" && "$build/bin/dvview" samples/sample.ini) || status=$?
    cat "$temp/sample-run.log"
    exit "$status"
fi
# On a desktop, the compare window: on the given paths, else on the two sample folders.
[ $# -eq 0 ] && set -- "$here/samples/left" "$here/samples/right"
exec "$build/bin/dvview" "$@"
