#!/usr/bin/env bash
# Starts the program on the demo installation under a virtual X display and takes a picture of
# the screen once the main menu is up (for the README).
# Usage: scripts/screenshot.sh [OUTPUT.png]   (default: docs/main-menu.png)
# Environment: WZ_BUILD_DIR (default REPO/build-demo).
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${WZ_BUILD_DIR:-$REPO/build-demo}
OUT=$(realpath -m "${1:-$REPO/docs/main-menu.png}")

"$REPO/scripts/install-deps.sh"
cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" --target wzelbor wzdemo
DEMO=$BUILD/demo
[[ -f "$DEMO/wzelbor.dbf" ]] || "$BUILD/tools/demo/wzdemo" "$DEMO"
mkdir -p "$(dirname "$OUT")"

cd "$DEMO"
xvfb-run -a -s "-screen 0 1024x768x24" sh -c "
    '$BUILD/src/app/wzelbor' & pid=\$!
    sleep 5
    import -window root '$OUT'
    kill \$pid" 
echo "picture: $OUT"
