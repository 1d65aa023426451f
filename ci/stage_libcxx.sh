#!/usr/bin/env bash
# Builds glossarin and its tests with clang++ and libc++, as a debug build
# (assertions on), and runs the CTest suite: unit tests and the end-to-end
# cases of the binary. Debian's GoogleTest library is built against
# libstdc++, so GoogleTest is built here from the sources Debian ships, with
# the same compiler and flags, and installed into a prefix inside
# build-libcxx/. Benchmarks are off: Debian's libbenchmark is libstdc++ too.
# When GLOSSARIN_RESULTS names a file (an absolute path), CTest writes its
# JUnit results there, which ci/run_all.sh counts.
# Run from the repository root, no arguments; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-libcxx
jobs=$(nproc)
compiler=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++)
gtest_source=/usr/src/googletest
gtest_prefix=$PWD/$build/googletest-install

if [[ ! -f $gtest_source/CMakeLists.txt ]]; then
    echo "GoogleTest sources missing in $gtest_source: install Debian's googletest" >&2
    exit 1
fi

# GoogleTest, once per build directory.
if [[ ! -f $gtest_prefix/lib/cmake/GTest/GTestConfig.cmake ]]; then
    cmake -S "$gtest_source" -B "$build/googletest" "${compiler[@]}" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build "$build/googletest" -j "$jobs" >/dev/null
    cmake --install "$build/googletest" >/dev/null
fi

cmake -S . -B "$build" "${compiler[@]}" -DCMAKE_BUILD_TYPE=Debug -DGLOSSARIN_WERROR=ON \
    -DGLOSSARIN_BENCH=OFF -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" ${GLOSSARIN_RESULTS:+--output-junit "$GLOSSARIN_RESULTS"}
