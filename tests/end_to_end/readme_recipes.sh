#!/usr/bin/env bash
# Runs every recipe of README.md and docs/input.md, or of the Markdown files
# named, and compares its output with the one shown.
#   bash tests/end_to_end/readme_recipes.sh BIN_DIR [MARKDOWN_FILE...]
# BIN_DIR holds the built glossarin. A recipe is a ```console block: lines
# starting with "$ " are commands, the lines after each command, up to the
# next command or the end of the block, are its exact standard output. The
# commands run in bash from the top of the source tree, with BIN_DIR first
# on the PATH and no standard input; anything on standard error fails the
# recipe (a recipe that shows messages redirects them). Every recipe runs in
# the C locale and, when there is one, in C.UTF-8.
set -euo pipefail
bin_dir=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
shift
(($#)) || set -- "$root/README.md" "$root/docs/input.md"
markdowns=()
for file in "$@"; do markdowns+=("$(realpath "$file")"); done
cd "$root"
export PATH="$bin_dir:$PATH"

locales=(C)
locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$' && locales+=(C.UTF-8)

ran=0
failed=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

# Runs `command` in each locale and compares with `expected`.
check() {
    local command=$1 expected=$2 actual locale
    for locale in "${locales[@]}"; do
        # The trailing x keeps the output's final newlines.
        actual=$(LC_ALL=$locale bash -c "$command" </dev/null 2>"$errors"; echo x)
        actual=${actual%x}
        ran=$((ran + 1))
        if [[ $actual != "$expected" || -s $errors ]]; then
            failed=$((failed + 1))
            echo "FAILED (LC_ALL=$locale): \$ $command"
            diff <(printf %s "$expected") <(printf %s "$actual") | sed 's/^/    /' || true
            sed 's/^/    standard error: /' "$errors"
        fi
    done
}

# Runs the recipes of one Markdown file; a file with none is an error.
run_file() {
    local markdown=$1 command="" expected="" in_block=false line_number=0 line ran_before=$ran
    while IFS= read -r line || [[ -n $line ]]; do
        line_number=$((line_number + 1))
        if ! $in_block; then
            [[ $line == '```console' ]] && in_block=true
            continue
        fi
        if [[ $line == '```' || $line == '$ '* ]]; then
            if [[ -n $command ]]; then check "$command" "$expected"; fi
            command=""
            expected=""
            if [[ $line == '```' ]]; then
                in_block=false
            else
                command=${line#'$ '}
            fi
        elif [[ -z $command ]]; then
            echo "$markdown:$line_number: output before any command in a console block" >&2
            exit 1
        else
            expected+="$line"$'\n'
        fi
    done <"$markdown"
    if $in_block; then
        echo "$markdown: a console block is not closed" >&2
        exit 1
    fi
    if ((ran == ran_before)); then
        echo "$markdown: no recipe found" >&2
        exit 1
    fi
}

for markdown in "${markdowns[@]}"; do run_file "$markdown"; done
echo "recipes of ${markdowns[*]#"$root/"}: $((ran - failed)) of $ran runs as shown (locales: ${locales[*]})"
((failed == 0))
