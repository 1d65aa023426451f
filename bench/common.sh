# Shared by bench/run.sh and bench/peak_sweep.sh, sourced from the
# repository root: where the programs they compare are built, how, and the
# prose text.
out=bench/out
build=build-bench
malloc_build=build-bench-malloc
jobs=$(($(nproc) < 8 ? $(nproc) : 8))

# Builds glossarin and the bench targets named in the arguments in
# build-bench/ (on mimalloc where it is found), and glossarin on malloc (GLOSSARIN_MIMALLOC=OFF) in
# build-bench-malloc/.
build_programs() {
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLOSSARIN_TESTS=OFF -DGLOSSARIN_MIMALLOC=AUTO >/dev/null
    cmake --build "$build" -j "$jobs" --target glossarin "$@" >/dev/null
    cmake -S . -B "$malloc_build" -DCMAKE_BUILD_TYPE=Release -DGLOSSARIN_TESTS=OFF -DGLOSSARIN_BENCH=OFF \
        -DGLOSSARIN_MIMALLOC=OFF >/dev/null
    cmake --build "$malloc_build" -j "$jobs" --target glossarin >/dev/null
}

# Writes the prose text to $1: each fortune file once (not its .u8 copy or
# its index), then the licences, in name order.
write_prose() {
    find /usr/share/games/fortunes -type f ! -name '*.dat' ! -name '*.u8' | LC_ALL=C sort | xargs cat > "$1"
    find /usr/share/common-licenses -type f | LC_ALL=C sort | xargs cat >> "$1"
}
