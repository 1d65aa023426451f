#!/usr/bin/env bash
# Installs any missing Debian package (as root), builds glossarin and runs
# every test:
#   1. the CTest suite, optimised;
#   2. the CTest suite with AddressSanitizer and UndefinedBehaviorSanitizer,
#      halting on the first report;
#   3. the end-to-end cases once more, each run of the binary under valgrind
#      memcheck (any error or leak fails the run);
#   4. both libFuzzer targets (clang), FUZZ_SECONDS each (default 60), from
#      the seed corpus in tests/fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tests/install_deps.sh
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
started=$SECONDS
passed=0

# Counts the tests CTest holds in a build directory.
count_tests() { ctest --test-dir "$1" -N "${@:2}" | awk '/^Total Tests:/ {print $3}'; }

configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DGLOSSARIN_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

echo "== 1. optimised build"
configure_and_build build -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build --output-on-failure -j "$jobs"
passed=$((passed + $(count_tests build)))

echo "== 2. sanitizer build (ASan + UBSan)"
configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOSSARIN_SANITIZE=ON -DGLOSSARIN_BENCH=OFF
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
passed=$((passed + $(count_tests build-sanitize)))

echo "== 3. end-to-end cases under valgrind memcheck"
GLOSSARIN_WRAPPER="$(command -v valgrind) --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,possible" \
    ctest --test-dir build --output-on-failure -j "$jobs" -R '^Cli'
passed=$((passed + $(count_tests build -R '^Cli')))

echo "== 4. fuzzing, ${fuzz_seconds} s per target"
CXX=clang++ configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOSSARIN_FUZZ=ON \
    -DGLOSSARIN_TESTS=OFF -DGLOSSARIN_BENCH=OFF
for target in tree checker; do
    # New inputs go to a scratch copy of the seed corpus; a crashing input
    # is kept as tests/fuzz/crash-* for a regression case.
    corpus=$(mktemp -d)
    cp tests/fuzz/corpus/$target/* "$corpus"/
    if ! "build-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -max_len=4096 \
        -artifact_prefix=tests/fuzz/ -print_final_stats=1 "$corpus" 2>"$corpus.log"; then
        tail -40 "$corpus.log"
        echo "fuzz_$target found a fault; the input is in tests/fuzz/" >&2
        exit 1
    fi
    grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$corpus.log" | sed "s/^/fuzz_$target: /"
    rm -rf "$corpus" "$corpus.log"
    passed=$((passed + 1))
done

echo "== every test passed in $((SECONDS - started)) s (each suite run, and each fuzz target, counts)"
echo "$passed passed, 0 failed"
