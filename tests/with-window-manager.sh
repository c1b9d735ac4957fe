#!/usr/bin/env bash
# Runs the command on a screen of its own, 1600 by 1000, under the openbox window manager,
# so that windows get a frame and a title bar. Ends with 77 (skipped) when Xvfb or openbox
# is missing.
set -euo pipefail
if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
    echo "with-window-manager: Xvfb or openbox is missing; skipped"
    exit 77
fi
work="$(mktemp -d)"
cleanup() {
    kill ${wm:-} ${server:-} 2>/dev/null || true
    wait || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
until [ -s "$work/display" ]; do
    kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"
HOME="$work" openbox --startup "touch $work/ready" 2>"$work/openbox.log" &
wm=$!
until [ -e "$work/ready" ]; do
    kill -0 "$wm" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 1; }
    sleep 0.05
done
# Under the sanitizers: the window system's libraries keep memory of their own to the end.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/window-system-leaks.supp"
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
