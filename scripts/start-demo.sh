#!/usr/bin/env bash
# Builds the program and starts it on a demo installation.
# Environment: WZ_BUILD_DIR (default REPO/build-demo).
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${WZ_BUILD_DIR:-$REPO/build-demo}

"$REPO/scripts/install-deps.sh"
cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the demo runs: the test programs are the test command's business.
targets=()
[[ -f "$REPO/tools/wzdb/main.cpp" ]] && targets+=(wzdb)
cmake --build "$BUILD" ${targets[@]:+--target "${targets[@]}"}

cat <<MSG

The desktop program is not built yet: its main menu and screens come next.
What works today is the table store under it (dBase tables, Hungarian-ordered
index tags, locks, transactions) and the service tool over the store:
MSG
if [[ -x "$BUILD/tools/wzdb" ]]; then
    echo "    $BUILD/tools/wzdb --help"
else
    echo "    wzdb (not built yet in $BUILD/tools)"
fi
echo "Tests: $REPO/scripts/run-tests.sh"
