#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each one for the given number of seconds (default 60) over a
# corpus that starts from the test fixtures. Fails when a target finds a crash, a hang or a
# sanitizer report; the input that did it is left in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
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
    fuzz_jpeg) find "$root/fuzz/seeds" "$root/tests/data" -name '*.jpg' -size -200k ;;
    esac
}

mkdir -p "$build/findings"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in fuzz_index fuzz_rtf fuzz_container fuzz_jpeg fuzz_restore fuzz_search; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    seeds "$target" | while read -r seed; do cp -n "$seed" "$corpus/" 2>/dev/null || true; done
    echo "== $target (${seconds}s)"
    if ! (cd "$build/findings" && "$build/bin/$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 "$corpus" \
        2>"$build/findings/$target.log"); then
        tail -40 "$build/findings/$target.log"
        status=1
    else
        grep -E "stat::number_of_executed_units|stat::new_units_added" "$build/findings/$target.log" || true
    fi
done
exit $status
