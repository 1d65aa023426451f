#!/usr/bin/env bash
# Installs any missing Debian package (as root), builds glossarin and runs
# every test, each stage in a build directory of its own:
#   1. the CTest suite, optimised (build/);
#   2. the CTest suite with AddressSanitizer and UndefinedBehaviorSanitizer,
#      halting on the first report, the checker on its own heap, which
#      poisons what is not a live object (build-sanitize/);
#   3. the end-to-end cases once more, each run of the binary under valgrind
#      memcheck, any error or leak failing the case, the checker on malloc
#      (build-valgrind/);
#   4. both libFuzzer targets (clang), FUZZ_SECONDS each (default 60), from
#      the seed corpus in tests/fuzz/corpus (build-fuzz/);
#   5. the CTest suite built with clang++ and libc++ as a debug build
#      (ci/stage_libcxx.sh, build-libcxx/);
#   6. the Windows build (MinGW-w64) and its end-to-end cases under wine
#      (ci/stage_windows.sh, build-windows/);
#   7. a build without the test tools, installation, the consumer example,
#      the Debian package, the man page and the README's recipes
#      (ci/stage_package.sh, build-package/).
# Every stage runs even when an earlier one failed; the summary counts the
# tests that passed, failed and were skipped, and the exit status is 1 if
# anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash ci/install_deps.sh || exit 1
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
started=$SECONDS
passed=0 failed=0 skipped=0
failed_stages=()

# Adds the counts of a CTest log to the totals; returns CTest's status.
count_ctest() {
    local log=$1 status=$2 total failures skips
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -1)
    failures=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -1)
    skips=$(grep -c '\*\*\*Skipped' "$log")
    if [[ -z $total ]]; then
        # CTest ran nothing it could count: the stage failed as a whole.
        failed=$((failed + 1))
        return 1
    fi
    passed=$((passed + total - failures - skips))
    failed=$((failed + failures))
    skipped=$((skipped + skips))
    return "$status"
}

# ctest DIR [ARGS...], counted.
run_ctest() {
    local dir=$1 log
    shift
    log=$(mktemp)
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log"
    count_ctest "$log" "${PIPESTATUS[0]}"
    local status=$?
    rm -f "$log"
    return $status
}

configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DGLOSSARIN_WERROR=ON "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

# stage NAME COMMAND...: runs one stage and records whether it failed.
stage() {
    local name=$1
    shift
    echo "== $name"
    if ! "$@"; then
        echo "== FAILED: $name" >&2
        failed_stages+=("$name")
    fi
}

optimised() {
    configure_and_build build -DCMAKE_BUILD_TYPE=Release -DGLOSSARIN_TESTS=ON -DGLOSSARIN_BENCH=ON &&
        run_ctest build
}

sanitized() {
    configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOSSARIN_SANITIZE=ON \
        -DGLOSSARIN_TESTS=ON -DGLOSSARIN_BENCH=OFF &&
        ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
            run_ctest build-sanitize
}

under_valgrind() {
    # On malloc: memcheck checks each object through its own malloc and
    # operator new, which the heap's spans would hide; stage 2 checks the
    # heap's objects.
    configure_and_build build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOSSARIN_TESTS=ON \
        -DGLOSSARIN_BENCH=OFF -DGLOSSARIN_OWN_HEAP=OFF &&
        GLOSSARIN_WRAPPER="$(command -v valgrind) --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,possible" \
            run_ctest build-valgrind -R '^Cli'
}

fuzzing() {
    CXX=clang++ configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOSSARIN_FUZZ=ON \
        -DGLOSSARIN_TESTS=OFF -DGLOSSARIN_BENCH=OFF || { failed=$((failed + 1)); return 1; }
    local target corpus status=0
    for target in tree checker; do
        # New inputs go to a scratch copy of the seed corpus; a crashing
        # input is kept as tests/fuzz/crash-* for a regression case.
        corpus=$(mktemp -d)
        cp tests/fuzz/corpus/$target/* "$corpus"/
        if "build-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -max_len=4096 \
            -artifact_prefix=tests/fuzz/ -print_final_stats=1 "$corpus" 2>"$corpus.log"; then
            grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$corpus.log" |
                sed "s/^/fuzz_$target: /"
            passed=$((passed + 1))
        else
            tail -40 "$corpus.log"
            echo "fuzz_$target found a fault; the input is in tests/fuzz/" >&2
            failed=$((failed + 1))
            status=1
        fi
        rm -rf "$corpus" "$corpus.log"
    done
    return $status
}

# A stage script runs its own checks; it counts as one test, and its CTest
# counts, where it prints them, are added as well.
script_stage() {
    local log status
    log=$(mktemp)
    bash "$1" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    if grep -q ' tests failed out of ' "$log"; then
        count_ctest "$log" "$status"
        status=$?
    elif [[ $status == 0 ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
    rm -f "$log"
    return "$status"
}

stage "1. optimised build" optimised
stage "2. sanitizer build (ASan + UBSan)" sanitized
stage "3. end-to-end cases under valgrind memcheck" under_valgrind
stage "4. fuzzing, ${fuzz_seconds} s per target" fuzzing
stage "5. libc++ debug build" script_stage ci/stage_libcxx.sh
stage "6. Windows build under wine" script_stage ci/stage_windows.sh
stage "7. build without test tools, installation, Debian package, README recipes" script_stage ci/stage_package.sh

echo "== $((SECONDS - started)) s; each CTest case, fuzz target and stage script counts once"
echo "$passed passed, $failed failed, $skipped skipped"
if ((${#failed_stages[@]})); then
    printf 'failed stage: %s\n' "${failed_stages[@]}" >&2
    exit 1
fi
((failed == 0))
