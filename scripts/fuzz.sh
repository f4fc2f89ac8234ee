#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each one for the given number of seconds (default 60) over a
# corpus that starts from the test fixtures. Fails when a target finds a crash, a hang or a
# sanitizer report; the input that did it is left in build-fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS [QUIET] [TARGET...]]
#
# With QUIET, a target also stops once it has found no new path for QUIET seconds, so
# SECONDS is then the most it may run: "scripts/fuzz.sh 1200 180" runs each target until it
# stops finding new paths. TARGETs pick some of the targets (all by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
quiet=${2:-0}
shift $(($# > 2 ? 2 : $#))
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fuzz_index fuzz_rtf fuzz_container fuzz_jpeg fuzz_restore fuzz_search fuzz_mealmaster fuzz_webpage
    fuzz_carried fuzz_xmlrecipes fuzz_textrecipes)
build="$root/build-fuzz"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPANELUME_FUZZ=ON -DBUILD_TESTING=OFF -DPANELUME_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzzers -- -j"$(nproc)"

seeds() {
    case "$1" in
    fuzz_index) find "$root/tests/data" -name '*.rdg' ;;
    fuzz_search) find "$root/fuzz/seeds" -name '*.search' ;;
    fuzz_rtf) find "$root/tests/data" -name '*.rtf' ;;
    fuzz_container | fuzz_restore) find "$root/fuzz/seeds" -name '*.bkr' ;;
    fuzz_mealmaster) find "$root/tests/data/import" -name '*.mmf' ;;
    fuzz_webpage) find "$root/tests/data/import" -name '*.htm*' ;;
    fuzz_carried) find "$root/fuzz/seeds" "$root/tests/data/import/notebooks" -name '*.bkr' -o -name '*.exe' ;;
    fuzz_xmlrecipes) find "$root/tests/data/import" \( -name '*.xml' -o -name '*.mx2' \
        -o -name '*.kreml' -o -name '*.grmt' \) ;;
    fuzz_textrecipes) find "$root/tests/data/import" \( -name '*.mxp' -o -name '*.rk' \
        -o -path '*nowyourecooking*' \) ;;
    fuzz_jpeg) find "$root/fuzz/seeds" "$root/tests/data" -name '*.jpg' -size -200k ;;
    esac
}

mkdir -p "$build/findings"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
# Runs one target in the background; with QUIET, interrupts it once its log has shown no
# new path ("NEW") for that long.
run() {
    local target=$1 corpus=$2 log=$3
    (cd "$build/findings" && exec "$build/bin/$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 "$corpus" \
        2>"$log") &
    local pid=$!
    if ((quiet > 0)); then
        local found=0 now last=$SECONDS
        while kill -0 "$pid" 2>/dev/null; do
            sleep 2
            now=$(grep -c $'\tNEW ' "$log" || true)
            if ((now != found)); then
                found=$now
                last=$SECONDS
            elif ((SECONDS - last >= quiet)); then
                kill -INT "$pid" 2>/dev/null || true
                echo "   no new path for ${quiet}s after $((SECONDS - start))s"
                break
            fi
        done
    fi
    local rc=0
    wait "$pid" || rc=$?
    # libFuzzer ends an interrupted run with 72; that is the quiet stop, not a finding.
    ((rc == 0 || (quiet > 0 && rc == 72)))
}

for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    seeds "$target" | while read -r seed; do cp -n "$seed" "$corpus/" 2>/dev/null || true; done
    echo "== $target (${seconds}s)"
    log="$build/findings/$target.log"
    start=$SECONDS
    if ! run "$target" "$corpus" "$log"; then
        tail -40 "$log"
        status=1
    else
        grep -E "stat::number_of_executed_units|stat::new_units_added" "$log" || true
    fi
done
exit $status
