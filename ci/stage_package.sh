#!/usr/bin/env bash
# Checks that glossarin builds, installs and packages as the README says:
#   1. the README's first command, on a copy of the sources, with GoogleTest
#      and Google Benchmark hidden, which must print the report the README
#      shows, and the README's install command right after it, which must
#      find every file; a full build without them, with one
#      notice naming what was skipped; GLOSSARIN_TESTS=ON and
#      GLOSSARIN_BENCH=ON fail without them; without mimalloc, the notice
#      names the package the README names for the faster build;
#   2. cmake --install into a scratch prefix gives exactly the files listed
#      below, and the version is the same everywhere; right after
#      configuring, and with GLOSSARIN_CHECKER=OFF, it gives the tree's
#      files alone, compiling nothing; the README's line for the current
#      shell finds the installed glossarin and its man page; the installed
#      headers define no macro but their include guards;
#   3. examples/consumer, copied out of the source tree, builds with
#      find_package(glossarin) against that prefix and prints what it should,
#      with the strict warnings its own CMakeLists.txt sets (-Wshadow -Werror
#      among them) and its own global RED and BLACK; it builds the same with
#      add_subdirectory, which then compiles nothing but the consumer's own
#      source, hands it the headers as system headers (it builds with
#      -Wnon-virtual-dtor added) and leaves its build type alone; the
#      README's CMakeLists.txt builds it with find_package, found through
#      the PATH alone after the README's line for the current shell;
#      glossarin.pc compiles it too, with the same flags, and with the
#      README's pkg-config commands as written;
#   4. the README's cpack -G DEB command gives glossarin_<version>_amd64.deb
#      with the right contents, whose programs and CMake package work once
#      unpacked, and lintian reports no error; the apt-get command after it,
#      as written, runs apt-get (a stand-in here) on that file as root, and
#      through sudo otherwise;
#   5. the man page is clean for mandoc -Tlint, and its examples show
#      unwrapped at 80 columns;
#   6. every recipe of the README and of docs/input.md prints what it shows.
# Works in build-package/ and exits non-zero at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build-package
jobs=$(nproc)
started=$SECONDS
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "stage_package: $*" >&2
    exit 1
}

# Fails unless file $1 holds exactly the text $2.
expect_file() {
    diff -u --label expected --label actual <(printf '%s\n' "$2") "$1" ||
        fail "line ${BASH_LINENO[0]}: not what was expected (diff above)"
}

# The first indented command of README.md's section $1 that starts with $2.
readme_command() {
    sed -n "/^## $1/,/^## /{/^    $2/{s/^    //p;q}}" README.md
}

# The indented block of README.md's section $1 after the line that starts
# with $2, without its indent and its trailing empty lines.
readme_block() {
    sed -n "/^## $1/,/^## /p" README.md | awk -v intro="$2" '
        !found { found = index($0, intro) == 1; next }
        /^    / { for (; empty > 0; empty--) print ""; sub(/^    /, ""); print; started = 1; next }
        /^$/ { if (started) empty++; next }
        started { exit }'
}

hide_test_tools=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
version=$(sed -n 's/^project(glossarin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || fail "no version in CMakeLists.txt"

echo "-- package 1: building with a compiler and CMake only"
# The README's first command, as written but for the two options that hide
# the test tools, on a copy of the sources as a fresh clone has them.
quick_start=$(readme_command "Quick start" "cmake ")
[[ $quick_start == "cmake -S . -B build "* ]] || fail "no Quick start command found in README.md"
mkdir "$work/clone"
git ls-files -z --cached | xargs -0 cp --parents -t "$work/clone"
(cd "$work/clone" && bash -c "${quick_start/-B build/-B build ${hide_test_tools[*]}}") >"$work/quick_start.out" 2>&1 ||
    { cat "$work/quick_start.out"; fail "the README's first command failed without the test tools"; }
grep -qx 'original text contained a total of 60 words,' "$work/quick_start.out" ||
    fail "the README's first command printed no report"
shown_report=$(readme_block "Quick start" "After CMake's own lines")
[[ -n $shown_report ]] || fail "no report shown after the README's first command"
expect_file <(printf '%s\n' "$(sed -n '/^original text contained/,$p' "$work/quick_start.out")") "$shown_report"
# The install command as the README gives it, run right after the quick
# start, with a scratch prefix for the one it names.
install_command=$(readme_command "Installing" "cmake --install ")
[[ $install_command == "cmake --install build --prefix "* ]] || fail "no install command found in README.md"
quick_prefix=$work/quick-start-prefix
(cd "$work/clone" && bash -c "${install_command%%--prefix *}--prefix $quick_prefix") >"$work/quick_install.out" 2>&1 ||
    { cat "$work/quick_install.out"; fail "the README's install command failed right after its first command"; }

build=$work/build
cmake -S . -B "$build" -DGLOSSARIN_WERROR=ON "${hide_test_tools[@]}" >"$work/configure.out" 2>&1 ||
    { cat "$work/configure.out"; fail "configuring without the test tools failed"; }
expect_file <(grep '^Glossarin:' "$work/configure.out") \
    "Glossarin: not building the tests (GTest not found, GLOSSARIN_TESTS=ON requires it, OFF skips it silently); the micro-benchmark tree_bench (benchmark not found, GLOSSARIN_BENCH=ON requires it, OFF skips it silently)."
expect_file <(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt") Release
cmake --build "$build" -j "$jobs" >/dev/null
[[ -x $build/glossarin && -x $build/bench/make_corpus && ! -e $build/bench/tree_bench && ! -e $build/tests ]] ||
    fail "the build without the test tools did not make exactly the checker and the benchmark tools"
for forced in GLOSSARIN_TESTS:GTest GLOSSARIN_BENCH:benchmark; do
    option=${forced%:*} package=${forced#*:}
    if cmake -S . -B "$work/forced-$option" -D"$option"=ON "${hide_test_tools[@]}" >"$work/forced.out" 2>&1; then
        fail "$option=ON configured without $package"
    fi
    grep -q "find_package for module $package called with REQUIRED" "$work/forced.out" ||
        { cat "$work/forced.out"; fail "$option=ON failed, but not for want of $package"; }
done
# Without mimalloc, the notice names the package for the faster build, the
# one the README's line after its first command names.
cmake -S . -B "$work/no-mimalloc" -DCMAKE_DISABLE_FIND_PACKAGE_mimalloc=ON "${hide_test_tools[@]}" >"$work/no-mimalloc.out" 2>&1 ||
    { cat "$work/no-mimalloc.out"; fail "configuring without mimalloc failed"; }
expect_file <(grep '^Glossarin:' "$work/no-mimalloc.out" | sed 's/; the tests .*//') \
    "Glossarin: not building mimalloc behind operator new (mimalloc not found, GLOSSARIN_MIMALLOC=ON requires it, OFF skips it silently), which gives the faster checker, with a smaller peak: install Debian's libmimalloc-dev"
sed -n '/^## Quick start/,/^## /p' README.md | grep -q "Debian's .libmimalloc-dev. installed first, the same command builds the" ||
    fail "the README's quick start does not name libmimalloc-dev for the faster build"
echo "ok: README command, full build, one notice, Release by default, forced options fail, mimalloc named"

echo "-- package 2: cmake --install"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
expect_file <(cd "$prefix" && find . -type f | sort) "./bin/glossarin
./include/glossarin/rb_iterator.h
./include/glossarin/rb_key_index.h
./include/glossarin/rb_lookahead.h
./include/glossarin/rb_node.h
./include/glossarin/rb_place.h
./include/glossarin/rb_preorder.h
./include/glossarin/rb_print.h
./include/glossarin/rb_rebalance.h
./include/glossarin/rb_tree.h
./share/cmake/glossarin/glossarin-config-version.cmake
./share/cmake/glossarin/glossarin-config.cmake
./share/cmake/glossarin/glossarin-targets.cmake
./share/doc/glossarin/changelog.gz
./share/doc/glossarin/copyright
./share/man/man1/glossarin.1.gz
./share/pkgconfig/glossarin.pc"
expect_file <("$prefix/bin/glossarin" || true) "Glossarin $version
usage: $prefix/bin/glossarin <dictionary_file> <text_file>"
expect_file <(zcat "$prefix/share/man/man1/glossarin.1.gz" | sed -n 's/^\.TH GLOSSARIN 1 [-0-9]* "\(.*\)" .*/\1/p') "Glossarin $version"
expect_file <(zcat "$prefix/share/doc/glossarin/changelog.gz" | head -1) "glossarin ($version) unstable; urgency=medium"
expect_file <(cd "$quick_prefix" && find . -type f | sort) "$(cd "$prefix" && find . -type f | sort)"
echo "ok: $(cd "$prefix" && find . -type f | wc -l) files, the same after the quick start alone, version $version throughout"

# The tree's files alone, with nothing compiled: installed right after
# configuring, with a notice on what is left out, and with the checker off.
tree_files=$(cd "$prefix" && find . -type f | grep -v -e '^./bin/' -e '/man/' -e '/changelog' | sort)
for form in right-after-configuring:-DGLOSSARIN_CHECKER=ON checker-off:-DGLOSSARIN_CHECKER=OFF; do
    name=${form%%:*} option=${form#*:}
    cmake -S . -B "$work/$name" "$option" "${hide_test_tools[@]}" >/dev/null 2>&1 || fail "$name: configuring failed"
    cmake --install "$work/$name" --prefix "$work/$name-prefix" >"$work/$name.out" 2>&1 ||
        { cat "$work/$name.out"; fail "$name: cmake --install failed"; }
    expect_file <(cd "$work/$name-prefix" && find . -type f | sort) "$tree_files"
    [[ -z $(find "$work/$name" -name '*.o') ]] || fail "$name: something was compiled"
done
grep -qxF "Glossarin: the checker is not built, so only the tree's headers and package files are installed; build the target glossarin first for the checker and its man page." \
    "$work/right-after-configuring.out" || { cat "$work/right-after-configuring.out"; fail "no notice on what was not installed"; }
echo "ok: the tree alone installs $(wc -l <<<"$tree_files") files right after configuring and with GLOSSARIN_CHECKER=OFF"

# The README's line for the current shell, with a home whose ~/.local is
# the scratch prefix, finds the installed program and its man page (the
# find_package it also serves is checked with the README's project below).
readme_path_line=$(readme_command "Installing" "export PATH=")
[[ $readme_path_line == *'"$HOME/.local/bin'* ]] || fail "no PATH line for ~/.local in the README's Installing"
mkdir "$work/home"
ln -s "$prefix" "$work/home/.local"
expect_file <(env -u MANPATH HOME="$work/home" bash -c "$readme_path_line
command -v glossarin; man -w glossarin") "$work/home/.local/bin/glossarin
$work/home/.local/share/man/man1/glossarin.1.gz"
echo "ok: the README's line for the current shell finds glossarin and its man page"

# No installed header may leave a macro behind but its include guard. For
# each compiler at hand, the macros defined after the standard headers that
# the installed headers include, and then one installed header, are
# compared with those defined after the same standard headers alone: the
# same compiler, flags and library, so what differs is the header's own.
# Any macro added, removed or changed other than a GLOSSARIN_TREE_..._H
# guard fails, and the header's own guard must be among those added.
installed_headers=$prefix/include/glossarin
standard_includes=$(grep -h '^#include <' "$installed_headers"/*.h | grep -v '^#include <glossarin/' | sort -u)
macros_after() {  # compiler, then the include lines to read
    printf '%s\n' "$2" | "$1" -std=c++20 -I"$prefix/include" -x c++ -dM -E - | sort
}
for compiler in c++ clang++; do
    command -v "$compiler" >/dev/null || continue
    baseline=$(macros_after "$compiler" "$standard_includes")
    for header in "$installed_headers"/*.h; do
        name=$(basename "$header")
        with_header=$(macros_after "$compiler" "$standard_includes
#include <glossarin/$name>")
        changed=$(diff <(echo "$baseline") <(echo "$with_header") | grep '^[<>]' || true)
        guard=${name%.h}
        guard="> #define GLOSSARIN_TREE_${guard^^}_H "
        grep -qxF "$guard" <<<"$changed" || fail "$compiler: no include guard ${guard#> } seen for $name"
        leaked=$(grep -vx '> #define GLOSSARIN_TREE_[A-Z_]*_H ' <<<"$changed" || true)
        [[ -z $leaked ]] || fail "$compiler: <glossarin/$name> changes macros beyond its include guards:
$leaked"
    done
done
echo "ok: the installed headers define no macro but their include guards"

echo "-- package 3: a project of its own uses rb_tree"
consumer_expected="6 words: apple apple apple fig pear pear
3 different: apple fig pear
fig: found, plum: not found
own names: RED 7, BLACK 8; the root is BLACK"
consumer=$(mktemp -d)
trap 'rm -rf "$consumer"' EXIT
cp examples/consumer/* "$consumer"/
# The flags the consumer's CMakeLists.txt sets, which the README states.
strict_flags="-Wall -Wextra -Wpedantic -Wshadow -Werror"
grep -qF -- "$strict_flags" "$consumer/CMakeLists.txt" || fail "examples/consumer does not set $strict_flags"
cmake -S "$consumer" -B "$work/consumer-installed" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer-installed" -j "$jobs" --verbose >"$work/consumer-build.out"
grep -q -- "$strict_flags .*main.cpp" "$work/consumer-build.out" ||
    { cat "$work/consumer-build.out"; fail "the consumer was not compiled with $strict_flags"; }
expect_file <("$work/consumer-installed/word_sets") "$consumer_expected"
expect_file <(sed -n 's/^glossarin_DIR:PATH=//p' "$work/consumer-installed/CMakeCache.txt") "$prefix/share/cmake/glossarin"

# As a subdirectory: no test tools needed, no build type imposed, and of
# glossarin only the tree, which is headers: building everything compiles
# the consumer's own main.cpp and nothing else, and the build tree holds no
# object, library or program but the consumer's.
subdirectory=$work/consumer-subdirectory
# The consumer adds -Wnon-virtual-dtor, which the tree (virtual members, no
# virtual destructor) fails under -Werror unless its headers come as system
# headers.
cmake -S "$consumer" -B "$subdirectory" -DGLOSSARIN_SOURCE_DIR="$root" -DCMAKE_CXX_FLAGS=-Wnon-virtual-dtor \
    "${hide_test_tools[@]}" >"$work/subdirectory.out" 2>&1 || { cat "$work/subdirectory.out"; fail "add_subdirectory failed"; }
cmake --build "$subdirectory" -j "$jobs" --verbose >"$work/subdirectory-build.out" ||
    { cat "$work/subdirectory-build.out"; fail "the consumer with -Wnon-virtual-dtor failed through add_subdirectory"; }
grep -q -- "-isystem $root/tree .*-Wnon-virtual-dtor .*main.cpp" "$work/subdirectory-build.out" ||
    { cat "$work/subdirectory-build.out"; fail "add_subdirectory did not hand over the headers with -isystem"; }
expect_file <(grep -o ' -c [^ ]*' "$work/subdirectory-build.out" | sed 's/^ -c //' | sort) "$consumer/main.cpp"
expect_file <(cd "$subdirectory" && find . -path "./CMakeFiles/$(cmake --version | sed -n '1s/.* //p')" -prune -o \
    -type f \( -name '*.o' -o -name '*.a' -o -name '*.so' -o -perm -u+x \) -print | sort) "./CMakeFiles/word_sets.dir/main.cpp.o
./word_sets"
expect_file <("$subdirectory/word_sets") "$consumer_expected"
expect_file <(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$subdirectory/CMakeCache.txt") ""
if grep -q '^Glossarin:' "$work/subdirectory.out"; then fail "a notice about skipped parts inside another project"; fi

# The README's pkg-config commands as written, from the top of a copy of
# the sources, with a home whose ~/.local is the scratch prefix.
readme_pkg_config=$(readme_command "Using rb_tree" "export PKG_CONFIG_PATH=")
readme_compile=$(readme_command "Using rb_tree" "c++ ")
[[ $readme_pkg_config == *'"$HOME/.local/'* && -n $readme_compile ]] ||
    fail "no pkg-config recipe for the prefix ~/.local in README.md"
(cd "$work/clone" && HOME=$work/home bash -c "$readme_pkg_config
$readme_compile") >"$work/readme_pkg_config.out" 2>&1 ||
    { cat "$work/readme_pkg_config.out"; fail "the README's pkg-config commands failed"; }
expect_file "$work/readme_pkg_config.out" "$consumer_expected"

export PKG_CONFIG_PATH=$prefix/share/pkgconfig
expect_file <(pkg-config --modversion glossarin) "$version"
# shellcheck disable=SC2046,SC2086  # the flags are words
c++ -std=c++20 $strict_flags $(pkg-config --cflags glossarin) "$consumer/main.cpp" -o "$work/word_sets_pc"
expect_file <("$work/word_sets_pc") "$consumer_expected"
# The README's CMakeLists.txt for find_package, with the consumer's main.cpp,
# found through the PATH after the README's line for the current shell,
# with no CMAKE_PREFIX_PATH.
readme_project=$(sed -n '/^## Using rb_tree/,/^## /p' README.md | awk '
    /^    cmake_minimum_required/ { started = 1 }
    started && /^    / { sub(/^    /, ""); print; next }
    started { exit }')
[[ $readme_project == *"find_package(glossarin"* ]] || fail "no find_package project in the README's Using rb_tree"
mkdir "$work/readme-project"
printf '%s\n' "$readme_project" >"$work/readme-project/CMakeLists.txt"
cp "$consumer/main.cpp" "$work/readme-project/"
(export HOME=$work/home && unset CMAKE_PREFIX_PATH && eval "$readme_path_line" &&
    cmake -S "$work/readme-project" -B "$work/readme-project/build" && cmake --build "$work/readme-project/build") \
    >"$work/readme-project.out" 2>&1 || { cat "$work/readme-project.out"; fail "the README's find_package project failed"; }
expect_file <("$work/readme-project/build/app") "$consumer_expected"
expect_file <(sed -n 's/^glossarin_DIR:PATH=//p' "$work/readme-project/build/CMakeCache.txt") \
    "$work/home/.local/share/cmake/glossarin"
echo "ok: find_package, the README's project through the PATH, add_subdirectory as system headers, pkg-config"

echo "-- package 4: Debian package"
# The README's command as written, from a directory whose build/ is the
# full build, with stand-ins for apt-get and sudo that record their
# arguments: run as root it calls apt-get itself, and otherwise (a stand-in
# id says so) through sudo.
readme_deb=$(readme_command "Installing" "(cd build")
[[ $readme_deb == *"cpack -G DEB"*"apt-get install ./build/glossarin_${version}_amd64.deb" ]] ||
    fail "no cpack and apt-get command for glossarin_${version}_amd64.deb in the README's Installing"
mkdir -p "$work/deb-recipe/stand-ins" "$work/deb-recipe/as-user"
ln -s "$build" "$work/deb-recipe/build"
cat >"$work/deb-recipe/stand-ins/apt-get" <<'STAND_IN'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STAND_IN_LOG"
[[ $1 == install && -f $2 ]]
STAND_IN
printf '#!/usr/bin/env bash\necho sudo >>"$STAND_IN_LOG"\nexec "$@"\n' >"$work/deb-recipe/stand-ins/sudo"
printf '#!/usr/bin/env bash\necho 1000\n' >"$work/deb-recipe/as-user/id"
chmod +x "$work/deb-recipe"/stand-ins/* "$work/deb-recipe/as-user/id"
((EUID == 0)) || fail "this stage runs as root, as CI does"
for as in root user; do
    path=$work/deb-recipe/stand-ins:$PATH
    [[ $as == user ]] && path=$work/deb-recipe/as-user:$path
    (cd "$work/deb-recipe" && PATH=$path STAND_IN_LOG=$work/deb-recipe/$as.log bash -c "$readme_deb") \
        >"$work/cpack.out" 2>&1 || { cat "$work/cpack.out"; fail "the README's cpack and apt-get command failed as $as"; }
done
expect_file "$work/deb-recipe/root.log" "apt-get install ./build/glossarin_${version}_amd64.deb"
expect_file "$work/deb-recipe/user.log" "sudo
apt-get install ./build/glossarin_${version}_amd64.deb"
deb=$(find "$build" -maxdepth 1 -name "glossarin_${version}*_amd64.deb")
[[ $(wc -l <<<"$deb") == 1 && -f $deb ]] || fail "no single glossarin_${version}*_amd64.deb in $build"
dpkg-deb -c "$deb" | awk '{print $6}' | sort >"$work/deb.files"
for file in ./usr/bin/glossarin ./usr/share/man/man1/glossarin.1.gz ./usr/share/doc/glossarin/copyright \
    ./usr/share/doc/glossarin/changelog.gz ./usr/include/glossarin/rb_tree.h \
    ./usr/share/cmake/glossarin/glossarin-config.cmake ./usr/share/pkgconfig/glossarin.pc; do
    grep -qxF "$file" "$work/deb.files" || fail "$file is not in $deb"
done
expect_file <(dpkg-deb -f "$deb" Package Version Architecture) "Package: glossarin
Version: $version
Architecture: amd64"
# Errors fail the stage; warnings and notes are shown.
lintian_status=0
lintian --fail-on error --display-info --pedantic "$deb" >"$work/lintian.out" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.out" | sed 's/^/lintian: /' || true
((lintian_status == 0)) || fail "lintian found errors in $deb"
# What the package unpacks to is a prefix like any other.
dpkg-deb -x "$deb" "$work/deb-root"
cmake -S "$consumer" -B "$work/consumer-deb" -DCMAKE_PREFIX_PATH="$work/deb-root/usr" >/dev/null
cmake --build "$work/consumer-deb" >/dev/null
expect_file <("$work/consumer-deb/word_sets") "$consumer_expected"
expect_file <("$work/deb-root/usr/bin/glossarin" examples/dictionary.txt examples/dictionary.txt | sed -n 3p) \
    "the number of misspelled words is 0."
echo "ok: $(basename "$deb"), $(wc -l <"$work/deb.files") entries"

echo "-- package 5: man page"
mandoc -Tlint "$build/glossarin.1" >"$work/mandoc.out" 2>&1 || true
[[ ! -s $work/mandoc.out ]] || { cat "$work/mandoc.out"; fail "mandoc -Tlint found problems in the man page"; }
# At 80 columns no line is longer, and every line of an example (.EX to
# .EE) shows whole, unwrapped.
mandoc -Tascii -Owidth=80 "$build/glossarin.1" | sed 's/.\x08//g' >"$work/man.txt"
too_long=$(awk 'length > 80' "$work/man.txt")
[[ -z $too_long ]] || fail "the man page is wider than 80 columns:
$too_long"
example_lines=$(sed -n '/^\.EX$/,/^\.EE$/{/^\.E[XE]$/d;s/\\-/-/g;s/\\e/\\/g;s/^[[:space:]]*//;/./p}' "$build/glossarin.1")
[[ -n $example_lines ]] || fail "no example (.EX) in the man page"
while IFS= read -r line; do
    sed 's/^[[:space:]]*//' "$work/man.txt" | grep -qxF -- "$line" ||
        fail "the man page's example line does not show whole at 80 columns: $line"
done <<<"$example_lines"
echo "ok: mandoc -Tlint clean, $(wc -l <<<"$example_lines") example lines unwrapped at 80 columns"

echo "-- package 6: README recipes"
bash tests/end_to_end/readme_recipes.sh "$build"

echo "-- package: every check passed in $((SECONDS - started)) s"
