#!/usr/bin/env bash
# unix_checker.sh DICTIONARY TEXT: the same report from the classic Unix
# tools in the C locale, as a peer for glossarin in the benchmarks.
set -euo pipefail
export LC_ALL=C
dictionary=$1
text=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One folded word per line; -x '' drops the empty line a leading separator leaves.
words() { tr -s ' \t\n\v\f\r' '\n' < "$1" | tr 'A-Z' 'a-z' | grep -a -v -x ''; }

words "$text" | sort > "$tmp/words"
uniq "$tmp/words" > "$tmp/distinct"
words "$dictionary" | sort -u > "$tmp/dictionary"
comm -23 "$tmp/distinct" "$tmp/dictionary" > "$tmp/missing"

printf 'original text contained a total of %d words,\n' "$(wc -l < "$tmp/words")"
printf 'which %d of them are different.\n' "$(wc -l < "$tmp/distinct")"
printf 'the number of misspelled words is %d.\n\n' "$(wc -l < "$tmp/missing")"
printf 'below is a list of all misspelled words:\n%s\n' '----------------------------------------'
cat "$tmp/missing"
printf '\n\n'
