#!/usr/bin/env bash
# Builds the Debian package of the program (wzelbor_VERSION_ARCH.deb) as Debian builds its
# packages, and checks it with lintian. Install it with: apt install ./wzelbor_*.deb
#
# The build is the packager's: CMake's build type None with the compiler and linker flags of
# dpkg-buildflags, every hardening feature on (stack protector, _FORTIFY_SOURCE, full RELRO
# with BIND_NOW, PIE), and BUILD_TESTING=OFF, so neither the tests nor GoogleTest are built.
#
# Environment: WZ_BUILD_DIR (default REPO/build-package), WZ_JOBS (default: number of CPUs),
# WZ_WERROR (ON makes warnings errors, as the test command builds it; default OFF).
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${WZ_BUILD_DIR:-$REPO/build-package}
JOBS=${WZ_JOBS:-$(nproc)}

"$REPO/scripts/install-deps.sh"

# Run in the source folder: the flags map its path to "." in the debug information, so the
# package does not depend on where it was built.
flags() { (cd "$REPO" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
CXXFLAGS_DEB="$(flags CPPFLAGS) $(flags CXXFLAGS)"
LDFLAGS_DEB=$(flags LDFLAGS)

cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$CXXFLAGS_DEB" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS_DEB" \
    -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS_DEB" -DWZ_WERROR="${WZ_WERROR:-OFF}"
cmake --build "$BUILD" --parallel "$JOBS"
rm -f "${BUILD:?}"/wzelbor_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)

debs=("$BUILD"/wzelbor_*.deb)
deb=${debs[0]}
[[ -f "$deb" ]] || { echo "package: cpack wrote no package" >&2; exit 1; }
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
