#!/usr/bin/env bash
# Builds the Debian package of the program (wzelbor_VERSION_ARCH.deb) and checks it with
# lintian. Install it with: apt install ./wzelbor_*.deb
# Environment: WZ_BUILD_DIR (default REPO/build-package), WZ_JOBS (default: number of CPUs).
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${WZ_BUILD_DIR:-$REPO/build-package}
JOBS=${WZ_JOBS:-$(nproc)}

"$REPO/scripts/install-deps.sh"
cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the package holds: the test programs are the test command's business.
cmake --build "$BUILD" --parallel "$JOBS" --target wzelbor wzdb wzdemo wzelbor_icons \
    wzelbor_package_docs
(cd "$BUILD" && cpack -G DEB)

deb=$(ls "$BUILD"/wzelbor_*.deb)
# lintian also remarks that it runs as root; its findings are what counts. Errors fail.
set +e
findings=$(lintian --fail-on error "$deb" 2>&1)
rc=$?
set -e
grep -v 'running with root privileges' <<<"$findings" || true
if ((rc != 0)); then
    echo "lintian found errors in $deb" >&2
    exit 1
fi
echo
echo "Package: $deb"
echo "Install it with: apt install $deb"
