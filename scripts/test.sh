#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the tests. Fails when any test fails.
#
#   scripts/test.sh          the Release build and every test, then the tests of the
#                            libraries that read outside files (text, store, container,
#                            richtext, the import readers) built alone with AddressSanitizer and
#                            UndefinedBehaviorSanitizer
#   scripts/test.sh --full   what CI runs (.ci/run): the above, then every test under the
#                            sanitizers and a short run of each fuzz target
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
full=0
case "${1:-}" in
--full) full=1 ;;
"") ;;
*)
    echo "usage: scripts/test.sh [--full]" >&2
    exit 2
    ;;
esac
"$root/scripts/install-deps.sh"
# The cache serves any clone of the project, wherever it lies, debug builds included.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
jobs=$(nproc)

echo "== build and test"
"$root/scripts/build.sh" "$root/build" Release -DPROJECT_WERROR=ON
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

sanitize_build="$root/build-sanitize"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== the readers of outside files with AddressSanitizer and UndefinedBehaviorSanitizer"
# Only these test programs and the libraries under them are built: the file formats come
# from outside (other machines, old notebooks, backups, files to import), so that is where memory faults
# would be found first.
readers=(text_tests store_tests container_tests richtext_tests notebook_import_tests)
cmake -S "$root" -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPROJECT_WERROR=ON \
    -DPANELUME_SANITIZE=ON -DPANELUME_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$sanitize_build" --target "${readers[@]}"
for test in "${readers[@]}"; do
    echo "-- $test"
    (cd "$sanitize_build" && QT_QPA_PLATFORM=offscreen "bin/$test")
done

if ((full)); then
    echo "== every test with AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake --build "$sanitize_build"
    (cd "$sanitize_build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

    echo "== fuzz targets, a short run each"
    "$root/scripts/fuzz.sh" 10
fi
