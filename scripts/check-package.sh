#!/usr/bin/env bash
# check-package.sh BUILD_DIR: makes the Debian package from a finished build (cpack, no
# compile; scripts/package.sh makes the build as Debian would) and checks it without
# installing it on this machine:
#   - dpkg-deb --info and --contents list the control fields and the files expected: the
#     programs, the helpers the program starts, the user manual, a manual page for each;
#   - every program in it is hardened: PIE, full RELRO with BIND_NOW, the stack protector,
#     fortified libc calls (readelf);
#   - lintian finds no errors (its warnings are printed);
#   - the package unpacked with dpkg-deb -x into a temporary root: its wzdemo writes a demo
#     installation; its wzelbor starts under a virtual X display in a home folder with the
#     demo as the remembered main directory, gets through the start-up to the menu, and its
#     "Dokumentáció" opens the packaged manual (a stand-in xdg-open records what it is given);
#     the helpers are where the program looks for them, and run from there;
#   - every library ldd finds for the unpacked programs belongs to a package that the
#     package's Depends pull in (directly or through their own Depends), and none is missing.
set -euo pipefail

BUILD=${1:?usage: check-package.sh BUILD_DIR}
BUILD=$(cd "$BUILD" && pwd)
[[ -f "$BUILD/CMakeCache.txt" && -x "$BUILD/src/app/wzelbor" ]] || {
    echo "check-package: $BUILD holds no finished build (run scripts/package.sh first)" >&2
    exit 1
}

WORK=$(mktemp -d)
pids=() # the virtual display, its window manager and the program, while they run
stop_all() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; rm -rf "${WORK:?}"' EXIT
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
    "Depends: .*libicu72" "Recommends: .*p7zip-full" "Recommends: .*xorriso"; do
    grep -q "^ $field" <<<"$info" || problem "control data lack \"$field\""
done

contents=$(dpkg-deb --contents "$DEB" | awk '{print $NF}')
PROGRAMS=(usr/bin/wzelbor usr/bin/wzdb usr/bin/wzdemo usr/bin/wzsign usr/lib/wzelbor/createcd
    usr/lib/wzelbor/wzupdate)
MANUAL=usr/share/wzelbor/kezikonyv/kezikonyv.html
expected=(./usr/share/applications/wzelbor.desktop ./usr/share/doc/wzelbor/copyright
    ./usr/share/doc/wzelbor/changelog.gz ./usr/share/doc/wzelbor/README.md "./$MANUAL"
    ./usr/share/wzelbor/kezikonyv/kepek/menu.png)
for prog in "${PROGRAMS[@]}"; do
    expected+=("./$prog" "./usr/share/man/man1/$(basename "$prog").1.gz")
done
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

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"

# Hardening, as Debian's hardening-check judges it, from the ELF headers and the imports.
# Fortification counts when a fortified libc function is imported, or when none of the
# functions that have one is.
FORTIFIABLE='^(memcpy|memmove|memset|mempcpy|stpcpy|stpncpy|strcpy|strncpy|strcat|strncat|sprintf|snprintf|vsprintf|vsnprintf|printf|fprintf|vprintf|vfprintf|dprintf|fgets|fread|read|pread|pread64|recv|recvfrom|readlink|realpath|getcwd|wcscpy|wmemcpy|poll|ppoll|fdelt|longjmp)$'
# Every unit the build compiled, with the flags that fortify and protect it (an -O level is
# needed for _FORTIFY_SOURCE to act).
unfortified_units=$(/usr/bin/python3 - "$BUILD/compile_commands.json" <<'PY'
import json, re, shlex, sys
bad = 0
for unit in json.load(open(sys.argv[1])):
    args = shlex.split(unit["command"])
    opt = [a for a in args if re.fullmatch(r"-O[0-9s]?", a)]
    if not any(a.startswith("-D_FORTIFY_SOURCE=") and a[-1] in "23" for a in args) \
            or "-fstack-protector-strong" not in args or not opt or opt[-1] == "-O0":
        print("check-package: built without fortification or stack protector: " + unit["file"],
              file=sys.stderr)
        bad += 1
print(bad)
PY
)
((unfortified_units == 0)) || problem "$unfortified_units units were built without the hardening flags"
for prog in "${PROGRAMS[@]}"; do
    file=$ROOT/$prog
    [[ -f "$file" ]] || continue
    name=$(basename "$prog")
    readelf -h "$file" | grep -q 'Type:[[:space:]]*DYN' || problem "$name is not PIE"
    readelf -lW "$file" | grep -q GNU_RELRO || problem "$name has no RELRO"
    readelf -dW "$file" | grep -Eq '\(BIND_NOW\)|\(FLAGS_1\).*NOW|\(FLAGS\).*BIND_NOW' ||
        problem "$name is not linked with BIND_NOW"
    imports=$(readelf --dyn-syms -W "$file" | awk '$7 == "UND" {sub(/@.*/, "", $8); print $8}')
    grep -qx '__stack_chk_fail' <<<"$imports" || problem "$name has no stack protector"
    if ! grep -Eq '^__.*_chk$' <<<"$imports" && grep -Eq "$FORTIFIABLE" <<<"$imports"; then
        # A program whose every call has a size the compiler cannot see keeps the plain
        # functions even when fortified; the compile commands say whether it was.
        if ((unfortified_units == 0)); then
            echo "$name: no call the compiler could fortify (every unit built with _FORTIFY_SOURCE)"
        else
            problem "$name calls libc functions unfortified (no _FORTIFY_SOURCE)"
        fi
    fi
done
echo "hardening checked: ${PROGRAMS[*]}"

set +e
findings=$(lintian --fail-on error "$DEB" 2>&1)
rc=$?
set -e
grep -v 'running with root privileges' <<<"$findings" || true
((rc == 0)) || problem "lintian found errors"

grep -qx 'Exec=wzelbor' "$ROOT/usr/share/applications/wzelbor.desktop" ||
    problem "the desktop entry does not start wzelbor"

# The program from the package on a demo installation written by the package's wzdemo,
# started as from the desktop's menu: in the home folder, with the demo as the main directory
# the workstation remembers, which holds no manual of its own. It runs under a virtual X
# display with a window manager, so that keys reach it as a user's do.
DEMO=$WORK/demo
"$ROOT/usr/bin/wzdemo" "$DEMO" >/dev/null || problem "the packaged wzdemo failed"
mkdir -p "$WORK/home" "$WORK/config/wzelbor" "$WORK/fakebin"
printf '[General]\nfokonyvtar=%s\n' "$DEMO" >"$WORK/config/wzelbor/wzelbor.ini"
# The desktop's opener, as the program calls it: it only notes the document.
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$WORK/opened" >"$WORK/fakebin/xdg-open"
chmod +x "$WORK/fakebin/xdg-open"

display=120
while [[ -e /tmp/.X${display}-lock ]]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1 # a window mapped before the window manager runs would never get the focus

# wait_for_window TITLE SECONDS: until the active window's title holds TITLE.
wait_for_window() {
    local title=$1 tries=$(($2 * 10))
    while ((tries-- > 0)); do
        [[ "$(xdotool getactivewindow getwindowname 2>/dev/null || true)" == *"$title"* ]] &&
            return 0
        sleep 0.1
    done
    return 1
}

(cd "$WORK/home" && HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config PATH=$WORK/fakebin:$PATH \
    exec "$ROOT/usr/bin/wzelbor" >"$WORK/run.log" 2>&1) &
program=$!
pids+=("$program")
# The work folders and the organisation list that start-up makes say it got through.
started_up() { [[ -d "$DEMO/tbfelad" && -f "$DEMO/cegek.dbf" ]]; }
if ! wait_for_window "TB kód" 30; then
    cat "$WORK/run.log" >&2
    problem "the packaged wzelbor did not reach its menu on the demo installation"
elif ! { started_up || { sleep 5 && started_up; }; }; then
    problem "the packaged wzelbor did not get through the start-up on the demo installation"
else
    echo "the packaged wzelbor started on the demo installation and waits in its menu"
    # D opens "Dokumentáció megtekintése" once the menu's opening animation is over; from the
    # document's path, Tab reaches "Megjelenítés".
    sleep 3
    xdotool key --clearmodifiers d
    if ! wait_for_window "Dokumentáció megtekintése" 10; then
        problem "the packaged wzelbor did not open its documentation viewer"
    else
        xdotool key --clearmodifiers Tab space
        for _ in $(seq 50); do
            [[ -s "$WORK/opened" ]] && break
            sleep 0.1
        done
        opened=$(head -n 1 "$WORK/opened" 2>/dev/null || true)
        if [[ "$opened" != "$ROOT/$MANUAL" ]]; then
            problem "the documentation viewer opened \"$opened\", not the packaged $MANUAL"
        else
            echo "the packaged wzelbor opened the packaged manual $MANUAL"
        fi
    fi
fi
kill -0 "$program" 2>/dev/null || problem "the packaged wzelbor ended by itself: $(cat "$WORK/run.log")"
stop_all

# The helpers where the program looks for them beside itself (../lib/wzelbor, as a unit test
# of the lookup shows), each run from there as the program starts it.
for helper in createcd wzupdate; do
    [[ -x "$ROOT/usr/bin/../lib/wzelbor/$helper" ]] ||
        problem "$helper is not beside the packaged program, where it is looked for"
done
mkdir -p "$WORK/helpers"
set +e
(cd "$WORK/helpers" && "$ROOT/usr/lib/wzelbor/createcd" >/dev/null 2>&1)
cd_rc=$?
(cd "$WORK/helpers" && "$ROOT/usr/lib/wzelbor/wzupdate" --help >/dev/null 2>"$WORK/helpers/wzupdate.err")
up_rc=$?
"$ROOT/usr/bin/wzsign" >/dev/null 2>"$WORK/helpers/wzsign.err"
sign_rc=$?
set -e
{ ((cd_rc == 2)) && grep -q '^1 usage:\? createcd' "$WORK/helpers/createcd.sta"; } ||
    problem "the packaged createcd did not answer its usage (status $cd_rc)"
{ ((up_rc == 1)) && grep -q 'no arguments are taken' "$WORK/helpers/wzupdate.err"; } ||
    problem "the packaged wzupdate did not answer (status $up_rc)"
{ ((sign_rc == 2)) && grep -q '^usage: wzsign' "$WORK/helpers/wzsign.err"; } ||
    problem "the packaged wzsign did not answer its usage (status $sign_rc)"
echo "the helpers createcd, wzupdate and wzsign run from the package"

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
for prog in "${PROGRAMS[@]/#/$ROOT/}"; do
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
