#!/usr/bin/env bash
# Cross-compiles glossarin.exe for 64-bit Windows with MinGW-w64 (a static
# .exe that needs no DLL beyond Windows' own) and runs its end-to-end cases
# under wine, in a throw-away wine prefix, through the natively built
# windows_test, which is no CTest case and runs only here. When
# GLOSSARIN_RESULTS names a file (an absolute path), windows_test writes the
# results of its cases there as GoogleTest's XML, which ci/run_all.sh counts.
# Run from the repository root, no arguments; exits non-zero on any failure,
# including when wine cannot start or a case skips itself.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-windows
jobs=$(nproc)

# Debian's wine64 package keeps its programs in /usr/lib/wine; the wine
# package adds wrappers on PATH.
wine=$(command -v wine64 || true)
[[ -n $wine || ! -x /usr/lib/wine/wine64 ]] || wine=/usr/lib/wine/wine64
if [[ -z $wine ]]; then
    echo "wine64 not found: install Debian's wine64 (ci/install_deps.sh does)" >&2
    exit 1
fi
wineserver=$(dirname "$(readlink -f "$wine")")/wineserver

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DGLOSSARIN_WERROR=ON \
    -DGLOSSARIN_TESTS=OFF -DGLOSSARIN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target glossarin start_with_command_line

# The cases run natively and start the .exe under wine.
cmake -S . -B "$build/native" -DGLOSSARIN_WERROR=ON -DGLOSSARIN_BENCH=OFF >/dev/null
cmake --build "$build/native" -j "$jobs" --target windows_test

# Wine keeps everything, its menu entries included, under the prefix and
# HOME: both are made here and removed afterwards.
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix HOME=$scratch/home WINEDEBUG=-all
export WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d'
mkdir "$HOME"
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

if ! "$wine" wineboot --init </dev/null >"$scratch/wineboot.log" 2>&1; then
    cat "$scratch/wineboot.log" >&2
    echo "wine cannot start: wineboot failed, so the Windows cases cannot run" >&2
    exit 1
fi

log=$scratch/windows_test.log
GLOSSARIN_WINE=$wine GLOSSARIN_WINDOWS_EXE=$PWD/$build/glossarin.exe \
    "$build/native/tests/end_to_end/windows_test" ${GLOSSARIN_RESULTS:+--gtest_output=xml:"$GLOSSARIN_RESULTS"} \
    </dev/null 2>&1 | tee "$log"
# A skipped case here would mean the cases did not run at all.
if grep -q '^\[  SKIPPED \]' "$log"; then
    echo "the Windows cases were skipped" >&2
    exit 1
fi
