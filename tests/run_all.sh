#!/usr/bin/env bash
# Builds glossarin and runs every test: once optimised, once with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DGLOSSARIN_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== optimised build"
run_suite build -DCMAKE_BUILD_TYPE=Release

echo "== sanitizer build (ASan + UBSan)"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run_suite build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOSSARIN_SANITIZE=ON
