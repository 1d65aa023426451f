#!/usr/bin/env bash
# Installs any missing Debian package (as root), builds glossarin and runs
# every test, each stage in a build directory of its own:
#   1. the CTest suite, optimised (build/);
#   2. the CTest suite with AddressSanitizer and UndefinedBehaviorSanitizer,
#      halting on the first report, the checker on the C library's malloc,
#      which the sanitizers watch (build-sanitize/);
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
#      (ci/stage_package.sh, build-package/);
#   8. the maintainer builds that stages 1 and 5 leave out, each with the
#      CTest suite: g++ Debug, and clang++ on libstdc++ Debug and Release
#      (build-gcc-debug/, build-clang-debug/, build-clang-release/).
# The builds of stages 1 to 6 and 8 treat warnings as errors
# (GLOSSARIN_WERROR), so that g++ and clang++, Debug and Release, must all
# build warning-free.
# Every stage runs even when an earlier one failed. The counts are read from
# the result files the tools write, not from their text: CTest's JUnit file
# (ctest --output-junit) in stages 1, 2, 3, 5 and 8, GoogleTest's XML file
# (--gtest_output=xml) for the Windows cases in stage 6; a stage script is
# given the file to write in GLOSSARIN_RESULTS. Each test case and fuzz
# target counts once, in each build of stage 8 too; stage 7, which writes
# no result file, counts once.
# A skip is a case that ran and skipped itself (GTEST_SKIP, or CTest's skip
# expression or return code) or a disabled case; a case CTest could not run
# at all fails. A stage with no result file, with no case in it, or that
# fails while none of its cases did, counts one failure more. The summary
# lists every skipped case with its reason and every failed case, and ends
# with the line "N passed, N failed, N skipped"; the exit status is 1 if
# anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash ci/install_deps.sh || exit 1
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
started=$SECONDS
passed=0 failed=0 skipped=0
failed_stages=() failed_cases=() skipped_cases=() stage_counts=()
stage_label=

# Prints one line per case of the result file $1 (ci/count_results.awk),
# or a failure when there is none or the reader itself fails.
result_cases() {
    [[ -s $1 ]] || { printf 'failed\t(result file)\tnone was written\n'; return; }
    awk -f ci/count_results.awk "$1" || printf 'failed\t(result file)\tci/count_results.awk failed on it\n'
}

# Adds the cases of the result file $1 to the totals; returns non-zero if
# one failed.
count_results() {
    local kind name why status=0
    while IFS=$'\t' read -r kind name why; do
        case $kind in
            passed) passed=$((passed + 1)) ;;
            skipped)
                skipped=$((skipped + 1))
                skipped_cases+=("$stage_label: $name: $why")
                ;;
            *)
                failed=$((failed + 1))
                failed_cases+=("$stage_label: $name: $why")
                status=1
                ;;
        esac
    done < <(result_cases "$1")
    return $status
}

# ctest DIR [ARGS...], counted from its JUnit file.
run_ctest() {
    local dir=$1 results status
    shift
    results=$(mktemp -d)
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit "$results/ctest.xml" "$@"
    status=$?
    count_results "$results/ctest.xml" || status=1
    rm -rf "$results"
    return $status
}

configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DGLOSSARIN_WERROR=ON "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

# stage NAME COMMAND...: runs one stage, records whether it failed, and
# prints its counts. A stage that fails while none of its cases did (its
# build, say) counts as one failed case.
stage() {
    local name=$1 before_passed=$passed before_failed=$failed before_skipped=$skipped
    shift
    stage_label="stage ${name%%.*}"
    echo "== $name"
    if ! "$@"; then
        if ((failed == before_failed)); then
            failed=$((failed + 1))
            failed_cases+=("$stage_label: (the stage as a whole): failed, though none of its cases did; its output is above")
        fi
        echo "== FAILED: $name" >&2
        failed_stages+=("$name")
    fi
    stage_counts+=("$(printf '%-78s %3d passed, %d failed, %d skipped' "$name" \
        $((passed - before_passed)) $((failed - before_failed)) $((skipped - before_skipped)))")
    echo "${stage_counts[-1]}"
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
    # operator new, which mimalloc's pages would hide.
    configure_and_build build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOSSARIN_TESTS=ON \
        -DGLOSSARIN_BENCH=OFF -DGLOSSARIN_MIMALLOC=OFF &&
        GLOSSARIN_WRAPPER="$(command -v valgrind) --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,possible" \
            run_ctest build-valgrind -R '^Cli'
}

fuzzing() {
    CXX=clang++ configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOSSARIN_FUZZ=ON \
        -DGLOSSARIN_TESTS=OFF -DGLOSSARIN_BENCH=OFF || return 1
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
            failed_cases+=("$stage_label: fuzz_$target: found a fault; the input is in tests/fuzz/")
            status=1
        fi
        rm -rf "$corpus" "$corpus.log"
    done
    return $status
}

# Debug and Release under both compilers, with what stage 1 (g++ Release)
# and stage 5 (clang++ on libc++) leave out. Each build's cases are listed
# under its build directory; a build that fails counts as one failed case.
maintainer_builds() {
    local label=$stage_label build dir compiler type status=0
    for build in build-gcc-debug:g++:Debug build-clang-debug:clang++:Debug build-clang-release:clang++:Release; do
        IFS=: read -r dir compiler type <<<"$build"
        stage_label="$label, $dir"
        echo "-- $dir: $compiler, $type"
        if ! configure_and_build "$dir" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE="$type" \
            -DGLOSSARIN_TESTS=ON -DGLOSSARIN_BENCH=ON; then
            failed=$((failed + 1))
            failed_cases+=("$stage_label: (the build): failed; its output is above")
            status=1
            continue
        fi
        run_ctest "$dir" || status=1
    done
    stage_label=$label
    return $status
}

# script_stage SCRIPT [cases]: runs a stage script. With "cases", the script
# writes the results of its cases to the file GLOSSARIN_RESULTS names, and
# they are counted; without, the script counts as one case.
script_stage() {
    local script=$1 results status
    if [[ ${2-} == cases ]]; then
        results=$(mktemp -d)
        GLOSSARIN_RESULTS=$results/results.xml bash "$script"
        status=$?
        count_results "$results/results.xml" || status=1
        rm -rf "$results"
        return $status
    fi
    if bash "$script"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failed_cases+=("$stage_label: $script: failed (output above)")
        return 1
    fi
}

stage "1. optimised build" optimised
stage "2. sanitizer build (ASan + UBSan)" sanitized
stage "3. end-to-end cases under valgrind memcheck" under_valgrind
stage "4. fuzzing, ${fuzz_seconds} s per target" fuzzing
stage "5. libc++ debug build" script_stage ci/stage_libcxx.sh cases
stage "6. Windows build under wine" script_stage ci/stage_windows.sh cases
stage "7. build without test tools, installation, Debian package, README recipes" script_stage ci/stage_package.sh
stage "8. maintainer builds: g++ Debug, clang++ (libstdc++) Debug and Release" maintainer_builds

echo "== $((SECONDS - started)) s; each test case and fuzz target counts once, and so does a stage script that writes no result file"
printf '%s\n' "${stage_counts[@]}"
echo "skipped, by stage, with the reason each gives:"
((${#skipped_cases[@]})) && printf '  %s\n' "${skipped_cases[@]}" || echo "  none"
if ((${#failed_cases[@]})); then
    echo "failed, by stage:"
    printf '  %s\n' "${failed_cases[@]}"
fi
if ((${#failed_stages[@]})); then
    printf 'failed stage: %s\n' "${failed_stages[@]}"
fi
echo "$passed passed, $failed failed, $skipped skipped"
((failed == 0))
