#!/usr/bin/env bash
# The project's test command: installs what is missing, then (warnings are errors in every
# build: WZ_WERROR)
#   gcc     the plain Release build a user makes (-O3), all tests
#   core    the parts without Qt alone (WZ_CORE_ONLY, Qt kept out of reach), Release, their tests
#   asan    GCC build with address and undefined-behaviour sanitizers, all tests but the walk
#           of every screen over the whole demo (slow under the sanitizers; the gcc phase runs it);
#           on two CPUs the parts without Qt only (see WZ_ASAN_SCREENS)
#   clang   Clang build (warnings are errors, libFuzzer targets too), its tests
#   package the Debian package as Debian builds it (scripts/package.sh: dpkg-buildflags with
#           every hardening feature, BUILD_TESTING=OFF, so without GoogleTest), checked without
#           installing it (scripts/check-package.sh): its control data and files, the hardening
#           of every program in it, lintian, the program started from the unpacked package on a
#           demo installation opening the packaged manual, its helpers, Depends against ldd
#   format  clang-format check of every C++ source, and the check of the layers' includes
# Every phase runs even when an earlier one failed; the exit status is non-zero when any failed.
#
# Environment:
#   WZ_BUILD_PREFIX  build directories are PREFIX, PREFIX-package, PREFIX-core, PREFIX-asan,
#                    PREFIX-clang (default REPO/build-ci)
#   WZ_PHASES        the phases to run, default "gcc package core asan clang format"
#   WZ_CLANG_TESTS   0 to only compile the Clang build, 1 to run its tests too (default: 1 on
#                    a machine with more than two CPUs; on two, compiling it keeps the whole
#                    command within its time, the gcc and asan phases running the same tests)
#   WZ_ASAN_SCREENS  0 to build the sanitizer phase without the screens (WZ_CORE_ONLY, Qt kept
#                    out of reach, so it does the core phase's job too and that phase is left
#                    out), 1 for the whole tree (default: 1 on a machine with more than two
#                    CPUs; on two, the store, the rules and the readers of outside files keep
#                    their sanitizer run and the command stays within its time)
#   WZ_JOBS          parallel jobs (default: number of CPUs)
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PREFIX=${WZ_BUILD_PREFIX:-$REPO/build-ci}
PHASES=${WZ_PHASES:-gcc package core asan clang format}
JOBS=${WZ_JOBS:-$(nproc)}
if ((JOBS > 2)); then CLANG_TESTS=${WZ_CLANG_TESTS:-1}; else CLANG_TESTS=${WZ_CLANG_TESTS:-0}; fi
if ((JOBS > 2)); then ASAN_SCREENS=${WZ_ASAN_SCREENS:-1}; else ASAN_SCREENS=${WZ_ASAN_SCREENS:-0}; fi
CTEST_EXCLUDE="" # a regular expression of tests a phase leaves out

"$REPO/scripts/install-deps.sh"

failed=()
timings=()
ctest_summaries=()

now() { date +%s; }

# build DIR CMAKE-ARGS...: configures, then builds as much as compiles (ninja -k 0), so that one
# broken file still leaves every other test to run. Status 2 when configuring failed.
build() {
    local dir=$1
    shift
    cmake -S "$REPO" -B "$dir" -G Ninja -DWZ_WERROR=ON "$@" || return 2
    cmake --build "$dir" --parallel "$JOBS" -- -k 0
}

# build_and_test NAME DIR CMAKE-ARGS...: the tests run even when part of the build failed;
# the phase fails when either did.
build_and_test() {
    local name=$1 dir=$2 rc=0
    shift 2
    build "$dir" "$@" || rc=$?
    if ((rc == 2)); then return 1; fi
    run_ctest "$name" "$dir" || rc=1
    return "$rc"
}

# run_ctest NAME DIR: runs the tests and keeps ctest's closing lines for the final summary.
run_ctest() {
    local name=$1 dir=$2 log rc
    log=$(mktemp)
    set +e
    local exclude=()
    [[ -n "$CTEST_EXCLUDE" ]] && exclude=(-E "$CTEST_EXCLUDE")
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$JOBS" "${exclude[@]}" 2>&1 |
        tee "$log"
    rc=${PIPESTATUS[0]}
    set -e
    ctest_summaries+=("ctest of the $name build:")
    while IFS= read -r line; do
        ctest_summaries+=("$line")
    done < <(grep -E 'tests passed|tests failed|Total Test time|No tests were found|The following tests|^[[:space:]]+[0-9]+ - ' "$log" || true)
    rm -f "$log"
    return "$rc"
}

phase_gcc() {
    build_and_test gcc "$PREFIX" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
}

# Qt is installed on this machine, so CMake is told not to find it: a part without Qt that
# came to need it fails here instead of quietly building. (The core-only build never asks for
# Qt, so CMake would call the setting unused.)
CORE_ONLY_ARGS=(--no-warn-unused-cli -DWZ_CORE_ONLY=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)

phase_core() {
    if [[ "$ASAN_SCREENS" == 0 && " $PHASES " == *" asan "* ]]; then
        echo "core: the sanitizer phase builds the parts without Qt alone on this machine"
        return 0
    fi
    build_and_test core "$PREFIX-core" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
        "${CORE_ONLY_ARGS[@]}"
}

phase_asan() {
    local scope=()
    [[ "$ASAN_SCREENS" == 0 ]] && scope=("${CORE_ONLY_ARGS[@]}")
    # -O1 keeps sanitized tests fast enough while the stacks stay readable. Left to the gcc and
    # clang phases: the walk of every screen (slow here), and the tests on a real X display (the
    # focus test, the two-instance walk), where Qt's xcb platform trips the sanitizer inside
    # Debian's libxkbcommon-x11 before any code of ours runs.
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        CTEST_EXCLUDE='^(test_app_screens_legible|test_app_two_instance_walk|test_ui_focus_return)$' \
        build_and_test asan "$PREFIX-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
        -DCMAKE_CXX_COMPILER=g++ -DWZ_SANITIZE=ON "${scope[@]}"
}

phase_clang() {
    local args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DWZ_LIBFUZZER=ON)
    if [[ "$CLANG_TESTS" == 1 ]]; then
        build_and_test clang "$PREFIX-clang" "${args[@]}"
    else
        build "$PREFIX-clang" "${args[@]}"
    fi
}

phase_package() {
    WZ_BUILD_DIR="$PREFIX-package" WZ_JOBS="$JOBS" WZ_WERROR=ON CXX=g++ "$REPO/scripts/package.sh" &&
        "$REPO/scripts/check-package.sh" "$PREFIX-package"
}

phase_format() {
    local files=() bad=() f
    mapfile -d '' files < <(cd "$REPO" && find src tests tools bench fuzz \
        -path fuzz/corpus -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null |
        sort -z)
    for f in "${files[@]}"; do
        if ! (cd "$REPO" && clang-format --dry-run --Werror "$f" >/dev/null 2>&1); then
            bad+=("$f")
        fi
    done
    local rc=0
    echo "clang-format: ${#files[@]} files checked, ${#bad[@]} not formatted"
    if ((${#bad[@]} > 0)); then
        printf '  not formatted: %s\n' "${bad[@]}"
        echo "  fix with: (cd $REPO && clang-format -i ${bad[*]})"
        rc=1
    fi
    /usr/bin/python3 "$REPO/scripts/check-layering.py" "$REPO" || rc=1
    return "$rc"
}

for phase in $PHASES; do
    if ! declare -F "phase_$phase" >/dev/null; then
        echo "unknown phase: $phase" >&2
        exit 2
    fi
    echo
    echo "================ $phase ================"
    start=$(now)
    if "phase_$phase"; then result=ok; else result=FAILED; failed+=("$phase"); fi
    timings+=("$(printf '%-7s %-7s %5ss' "$phase" "$result" "$(($(now) - start))")")
done

echo
echo "================ summary ================"
printf '%s\n' "${timings[@]}"
if ((${#ctest_summaries[@]} > 0)); then
    printf '%s\n' "${ctest_summaries[@]}"
fi
if ((${#failed[@]} > 0)); then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all phases passed"
