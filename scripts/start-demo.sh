#!/usr/bin/env bash
# Builds the program and starts it on a demo installation.
# Environment: WZ_BUILD_DIR (default REPO/build-demo).
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${WZ_BUILD_DIR:-$REPO/build-demo}

"$REPO/scripts/install-deps.sh"
cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the demo runs: the test programs are the test command's business.
cmake --build "$BUILD" --target wzelbor wzdb wzdemo

DEMO=${WZ_DEMO_DIR:-$BUILD/demo}
if [[ ! -f "$DEMO/wzelbor.dbf" ]]; then
    "$BUILD/tools/demo/wzdemo" "$DEMO"
fi
# The user manual, which "Dokumentáció megtekintése" opens from the main directory.
if [[ ! -f "$DEMO/kezikonyv.html" ]]; then
    cp -r "$REPO/docs/kezikonyv/." "$DEMO/"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat <<MSG
Demo installation: $DEMO
There is no display to show the program on. Start it on one with
    (cd $DEMO && $BUILD/src/app/wzelbor)
or photograph every screen under a virtual display: $REPO/scripts/screenshot.sh
MSG
    exit 0
fi

# The program works in its main directory, the current directory at start.
cd "$DEMO"
exec "$BUILD/src/app/wzelbor"
