#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: once in a normal build and once
# with AddressSanitizer and UndefinedBehaviorSanitizer. Fails when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)

echo "== build and test"
"$root/scripts/build.sh" "$root/build" Release -DPROJECT_WERROR=ON
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
"$root/scripts/build.sh" "$root/build-sanitize" Debug -DPROJECT_WERROR=ON -DPANELUME_SANITIZE=ON -DPANELUME_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-sanitize" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

echo "== fuzz targets, a short run each"
"$root/scripts/fuzz.sh" 10
