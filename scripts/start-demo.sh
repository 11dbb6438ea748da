#!/usr/bin/env bash
# Builds the program and starts it on a demo installation.
# Environment: WZ_BUILD_DIR (default REPO/build-demo).
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${WZ_BUILD_DIR:-$REPO/build-demo}

"$REPO/scripts/install-deps.sh"
cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the demo runs: the test programs are the test command's business.
cmake --build "$BUILD" --target wzdb wzdemo

DEMO=${WZ_DEMO_DIR:-$BUILD/demo}
if [[ ! -f "$DEMO/wzelbor.dbf" ]]; then
    "$BUILD/tools/demo/wzdemo" "$DEMO"
fi

cat <<MSG

Demo installation: $DEMO
  DATA (fund master, product source table, code tables), D123456 and D654321.

The desktop program is not built yet: its main menu and screens come next, and
this command will then start it on the demo installation above. What works today
is the table store with its service tool, for example:
    $BUILD/tools/wzdb info $DEMO/DATA/oep.dbf
    $BUILD/tools/wzdb dump $DEMO/D123456/cikkek.dbf --order cikknev | head
Tests: $REPO/scripts/run-tests.sh
MSG
