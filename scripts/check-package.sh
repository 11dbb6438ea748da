#!/usr/bin/env bash
# check-package.sh BUILD_DIR: makes the Debian package from a finished build (cpack, no
# compile) and checks it without installing it on this machine:
#   - dpkg-deb --info and --contents list the control fields and the files expected;
#   - lintian finds no errors (its warnings are printed);
#   - the package unpacked with dpkg-deb -x into a temporary root: its wzdemo writes a demo
#     installation, its wzelbor starts in a home folder with the demo as the remembered main
#     directory on the offscreen platform, gets through the start-up to the menu and is ended;
#   - every library ldd finds for the unpacked programs belongs to a package that the
#     package's Depends pull in (directly or through their own Depends), and none is missing.
set -euo pipefail

BUILD=${1:?usage: check-package.sh BUILD_DIR}
BUILD=$(cd "$BUILD" && pwd)
[[ -f "$BUILD/CMakeCache.txt" && -x "$BUILD/src/app/wzelbor" ]] || {
    echo "check-package: $BUILD holds no finished build (run the gcc phase first)" >&2
    exit 1
}

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0
problem() {
    echo "check-package: $*" >&2
    fail=1
}

(cd "$BUILD" && cpack -G DEB -B "$WORK/out" >/dev/null)
debs=("$WORK"/out/wzelbor_*.deb)
DEB=${debs[0]}
[[ -f "$DEB" ]] || { echo "check-package: cpack wrote no package" >&2; exit 1; }
echo "package: $(basename "$DEB")"

info=$(dpkg-deb --info "$DEB")
for field in "Package: wzelbor" "Section: database" "Maintainer: " "Depends: .*libqt6widgets6" \
    "Depends: .*libicu72"; do
    grep -q "^ $field" <<<"$info" || problem "control data lack \"$field\""
done

contents=$(dpkg-deb --contents "$DEB" | awk '{print $NF}')
expected=(./usr/bin/wzelbor ./usr/bin/wzdb ./usr/bin/wzdemo
    ./usr/share/applications/wzelbor.desktop ./usr/share/man/man1/wzdb.1.gz
    ./usr/share/man/man1/wzelbor.1.gz ./usr/share/man/man1/wzdemo.1.gz
    ./usr/share/doc/wzelbor/copyright ./usr/share/doc/wzelbor/changelog.gz
    ./usr/share/doc/wzelbor/README.md)
for size in 16 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/wzelbor.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || problem "the package lacks $path"
done
# Nothing from the build tree or the tests may slip in.
if grep -E '/(test_|bench|fuzz)|/usr/local/|build' <<<"$contents"; then
    problem "the package holds files it should not (listed above)"
fi

set +e
findings=$(lintian --fail-on error "$DEB" 2>&1)
rc=$?
set -e
grep -v 'running with root privileges' <<<"$findings" || true
((rc == 0)) || problem "lintian found errors"

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
grep -qx 'Exec=wzelbor' "$ROOT/usr/share/applications/wzelbor.desktop" ||
    problem "the desktop entry does not start wzelbor"

# The program from the package on a demo installation written by the package's wzdemo. It
# runs until its menu is closed, so it is ended once it has been at the menu for a while:
# timeout's status 124 says it was still running, and the work folders that start-up makes
# just before the menu say it got there.
DEMO=$WORK/demo
"$ROOT/usr/bin/wzdemo" "$DEMO" >/dev/null || problem "the packaged wzdemo failed"
# Started as from the desktop's menu: in the home folder, with the demo as the main directory
# the workstation remembers.
mkdir -p "$WORK/home" "$WORK/config/wzelbor"
printf '[General]\nfokonyvtar=%s\n' "$DEMO" >"$WORK/config/wzelbor/wzelbor.ini"
set +e
(cd "$WORK/home" && HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config QT_QPA_PLATFORM=offscreen \
    timeout -s TERM 8 "$ROOT/usr/bin/wzelbor" >"$WORK/run.log" 2>&1)
rc=$?
set -e
if ((rc != 124)); then
    cat "$WORK/run.log" >&2
    problem "the packaged wzelbor ended by itself with status $rc instead of waiting in its menu"
elif [[ ! -d "$DEMO/tbfelad" || ! -f "$DEMO/cegek.dbf" ]]; then
    problem "the packaged wzelbor did not get through the start-up on the demo installation"
else
    echo "the packaged wzelbor started on the demo installation and waited in its menu"
fi

# Depends against ldd: the closure of the Depends over the packages of this machine.
depends=$(dpkg-deb --field "$DEB" Depends)
declare -A pulled=()
queue=()
enqueue() {
    local list=$1 alt name
    # "a (>= 1), b | c" -> a b c: an alternative counts when any of it is chosen.
    for alt in $(sed -E 's/\([^)]*\)//g; s/[,|]/ /g; s/:any//g' <<<"$list"); do
        name=${alt%%:*}
        [[ -n "$name" && -z "${pulled[$name]:-}" ]] || continue
        pulled[$name]=1
        queue+=("$name")
    done
}
enqueue "$depends"
while ((${#queue[@]} > 0)); do
    pkg=${queue[0]}
    queue=("${queue[@]:1}")
    enqueue "$(dpkg-query -W -f='${Depends}, ${Pre-Depends}' "$pkg" 2>/dev/null || true)"
done
for prog in "$ROOT"/usr/bin/*; do
    while read -r lib; do
        [[ -n "$lib" ]] || continue
        if [[ "$lib" == "not found:"* ]]; then
            problem "$(basename "$prog"): library ${lib#not found:} not found"
            continue
        fi
        owner=$(dpkg -S "$(realpath "$lib")" 2>/dev/null || dpkg -S "$lib" 2>/dev/null || true)
        owner=${owner%%:*}
        if [[ -z "$owner" ]]; then
            problem "$(basename "$prog"): $lib belongs to no package"
        elif [[ -z "${pulled[$owner]:-}" ]]; then
            problem "$(basename "$prog"): $lib is in $owner, which the Depends do not pull in"
        fi
    done < <(ldd "$prog" | awk '/=> not found/ {print "not found:" $1; next}
                                /=> \// {print $3}')
done
echo "Depends: $depends"
echo "the Depends pull in ${#pulled[@]} packages, among them every library the programs load"

if ((fail)); then
    echo "check-package: FAILED" >&2
    exit 1
fi
echo "check-package: all checks passed"
