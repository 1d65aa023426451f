#!/usr/bin/env bash
# Installs the Debian packages that building and testing glossarin need,
# when any is missing. Needs root for that; otherwise it names them.
set -euo pipefail

packages=(cmake g++ make libgtest-dev libbenchmark-dev clang libclang-rt-dev valgrind
    # The allocator behind the checker's operator new.
    libmimalloc-dev
    # The libc++ stage: libc++ itself, and GoogleTest's sources to build against it.
    libc++-dev libc++abi-dev googletest
    # The Windows stage: the MinGW-w64 cross compiler and wine to run its binary.
    g++-mingw-w64-x86-64 wine64
    # Packaging checks: the Debian package, its lint, the man page lint, pkg-config.
    git dpkg-dev file lintian mandoc pkgconf)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

if [[ $(id -u) != 0 ]]; then
    echo "missing packages, install them as root: apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
