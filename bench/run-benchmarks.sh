#!/usr/bin/env bash
# Builds the benchmark programs (release), runs every workload of every program several times
# in a temporary folder and prints the median time and the peak memory of each.
#
#   bench/run-benchmarks.sh [--n N] [--repeat R] [--python-repeat R] [--seed S] [--only NAMES]
#
# --only takes a space-separated list of programs (raw sort icu shapelib xbase64 python store).
# Each workload runs as its own process; the ones after append use the table append wrote, and
# store_bench's seek the orvos tag its index-orvos built (an index build keeps only its own tag).
# Environment: WZ_BENCH_BUILD (default REPO/build-bench), TMPDIR for the data.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${WZ_BENCH_BUILD:-$REPO/build-bench}
N=1000000
REPEAT=3
PY_REPEAT=1 # python3-dbf needs minutes per million records
SEED=1
ONLY="raw sort icu shapelib xbase64 python store"

while (($# > 0)); do
    case $1 in
    --n) N=$2; shift 2 ;;
    --repeat) REPEAT=$2; shift 2 ;;
    --python-repeat) PY_REPEAT=$2; shift 2 ;;
    --seed) SEED=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target bench_records_dump raw_write raw_scan sort_orvos icu_sort_cikknev \
    shapelib_bench xbase64_bench >/dev/null
if [[ -f "$REPO/bench/store_bench.cpp" ]] && ! cmake --build "$BUILD" --target store_bench >/dev/null; then
    echo "store_bench does not build: measuring the baselines only" >&2
fi

B=$BUILD/bench
DATA=$(mktemp -d "${TMPDIR:-/tmp}/wz-bench.XXXXXX")
trap 'rm -rf "$DATA"' EXIT

# Runs a command, prints "SECONDS PEAK_KB" from its result line and its peak resident memory.
measure() {
    /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys
p = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
if p.returncode != 0:
    sys.stderr.write(p.stderr)
    print("error 0")
    sys.exit(0)
line = p.stdout.strip().splitlines()[-1].split()
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
check = [l for l in p.stderr.splitlines() if l.startswith("checksum")]
print(line[2], peak, " ".join(check))
PY
}

# The groups: a program, then its workloads, in the order they depend on each other.
groups=()
for name in $ONLY; do
    case $name in
    raw) groups+=("raw|$B/raw_write append|$B/raw_scan scan") ;;
    sort) groups+=("std::sort|$B/sort_orvos index-orvos|$B/sort_orvos seek") ;;
    icu) groups+=("icu sort keys|$B/icu_sort_cikknev index-cikknev") ;;
    shapelib) [[ -x $B/shapelib_bench ]] &&
        groups+=("shapelib|$B/shapelib_bench append|$B/shapelib_bench scan") ;;
    xbase64) [[ -x $B/xbase64_bench ]] && groups+=("libxbase64|$B/xbase64_bench scan") ;;
    python)
        py="/usr/bin/python3 $REPO/bench/baselines/python_dbf.py --dump $B/bench_records_dump"
        groups+=("python3-dbf|$py append|$py scan|$py index-orvos|$py seek")
        ;;
    store) [[ -x $B/store_bench ]] && groups+=("store|$B/store_bench append|$B/store_bench scan|$B/store_bench index-cikknev|$B/store_bench index-orvos|$B/store_bench seek") ;;
    *) echo "unknown program: $name" >&2; exit 2 ;;
    esac
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

printf '%-14s %-14s %10s %10s %10s %10s  %s\n' program workload median min max "peak MB" checksums
for group in "${groups[@]}"; do
    IFS='|' read -r -a parts <<<"$group"
    label=${parts[0]}
    steps=("${parts[@]:1}")
    reps=$REPEAT
    [[ $label == python3-dbf ]] && reps=$PY_REPEAT
    declare -A times=() peaks=() sums=()
    for ((rep = 0; rep < reps; ++rep)); do
        dir=$DATA/$rep
        rm -rf "$dir"
        mkdir -p "$dir"
        for step in "${steps[@]}"; do
            # shellcheck disable=SC2086
            read -r secs peak check < <(measure $step --n "$N" --dir "$dir" --seed "$SEED")
            times[$step]+="$secs "
            peaks[$step]=$peak
            sums[$step]=$check
        done
        rm -rf "$dir"
    done
    for step in "${steps[@]}"; do
        workload=${step##* }
        # shellcheck disable=SC2206
        t=(${times[$step]})
        if [[ " ${t[*]} " == *" error "* ]]; then
            printf '%-14s %-14s %10s\n' "$label" "$workload" failed
            continue
        fi
        printf '%-14s %-14s %10s %10s %10s %10s  %s\n' "$label" "$workload" "$(median "${t[@]}")" \
            "$(printf '%s\n' "${t[@]}" | sort -g | head -1)" \
            "$(printf '%s\n' "${t[@]}" | sort -g | tail -1)" \
            "$((${peaks[$step]} / 1024))" "${sums[$step]#checksum }"
    done
    unset times peaks sums
done
echo "N = $N records, seed $SEED, $REPEAT runs each ($PY_REPEAT for python3-dbf), times in seconds"
