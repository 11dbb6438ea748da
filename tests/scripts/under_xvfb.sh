#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own with the openbox window manager, so
# what only a real display shows (window activation, frames, painting) can be checked.
# Exits 77 (skipped) where Xvfb or openbox is missing.
# Usage: tests/scripts/under_xvfb.sh PROGRAM [ARG...]
set -euo pipefail

command -v Xvfb >/dev/null && command -v openbox >/dev/null || exit 77

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "${work:?}"
}
trap cleanup EXIT

# Xvfb picks a free display number itself, so tests run side by side do not collide.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"${work:?}/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [[ -s "${work:?}/display" ]] && break
    sleep 0.05
done
[[ -s "${work:?}/display" ]] || { echo "under_xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "${work:?}/display")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
# openbox owns the screen once it has set its supporting window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
# A moment more: windows mapped while openbox still starts are not managed.
sleep 0.3
export QT_QPA_PLATFORM=xcb
"$@"
