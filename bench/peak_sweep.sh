#!/usr/bin/env bash
# bench/peak_sweep.sh: the peak memory of glossarin against the textbook
# checker over a sweep of text sizes, written to bench/out/peak_sweep.csv
# and printed as a table. The programs: build-bench/glossarin,
# build-bench-malloc/glossarin (glossarin_malloc, the checker on the C
# library's malloc) and build-bench/bench/reference_vector_checker (the
# textbook checker: std::multiset, holding the text's words in a vector
# while it builds the tree, as glossarin does), built as bench/run.sh
# builds them.
#
# Texts, each against a dictionary of the one word "a" and against
# american-english-huge:
#   prose-SIZE  the first SIZE bytes of the prose text of run.sh (every
#               fortune file that is not an index or a .u8 copy, then
#               /usr/share/common-licenses, in name order), repeated as
#               often as the size needs;
#   zipf-SIZE   make_corpus SIZE 42 american-english-huge;
# for SIZE 1, 10, 50, 100, 200, 400, 700 kB, 1, 3, 10 MB, and 100 MB with
# FULL=1. Then, against the one-word dictionary only, distinct-N: N
# distinct words of 20 digits each, for N from 8000 to 64000.
#
# Peak: the maximum resident set from /usr/bin/time, the median of
# MEMORY_RUNS runs of each program (default 7: a run's peak varies by some
# pages of the program's files from run to run), the programs taking turns.
# The ratio is glossarin's peak over the textbook checker's. Before a case
# is measured, all three must print byte-identical reports. The run ends
# with the largest ratio and its case, and exits 1 when a ratio exceeds
# LIMIT (default 1.02).
set -euo pipefail
cd "$(dirname "$0")/.."

memory_runs=${MEMORY_RUNS:-7}
limit=${LIMIT:-1.02}
[[ $memory_runs =~ ^[1-9][0-9]*$ ]] || { echo "bench/peak_sweep.sh: MEMORY_RUNS must be 1 or more" >&2; exit 2; }
[[ $limit =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "bench/peak_sweep.sh: LIMIT must be a number" >&2; exit 2; }
source bench/common.sh
mkdir -p "$out"

[[ -x /usr/bin/time ]] || { echo "bench/peak_sweep.sh needs /usr/bin/time (package time)" >&2; exit 1; }
[[ -d /usr/share/games/fortunes ]] || { echo "bench/peak_sweep.sh needs the package fortunes" >&2; exit 1; }
word_list=/usr/share/dict/american-english-huge
[[ -r $word_list ]] || { echo "bench/peak_sweep.sh needs $word_list (package wamerican-huge)" >&2; exit 1; }

build_programs reference_vector_checker make_corpus

programs=(glossarin glossarin_malloc textbook)
command_for() {
    case $1 in
        glossarin) echo "$build/glossarin" ;;
        glossarin_malloc) echo "$malloc_build/glossarin" ;;
        textbook) echo "$build/bench/reference_vector_checker" ;;
    esac
}

sizes=(1000 10000 50000 100000 200000 400000 700000 1000000 3000000 10000000)
[[ ${FULL:-0} == 1 ]] && sizes+=(100000000)
distinct_counts=(8000 12000 16000 24000 33000 48000 64000)

# 1kB, 700kB, 3MB, ...: the size in a case's name.
label() {
    if (($1 < 1000000)); then echo "$(($1 / 1000))kB"; else echo "$(($1 / 1000000))MB"; fi
}

one_word=$out/sweep-dictionary-a.txt
echo a > "$one_word"

# The prose text as run.sh makes it, then as many copies of it as the
# largest size needs; each prose case is a prefix of the copies. The prose
# ends with a newline, so that no word runs across two copies.
prose=$out/sweep-prose.txt
write_prose "$prose"
largest=${sizes[${#sizes[@]} - 1]}
prose_copies=$out/sweep-prose-copies.txt
if [[ ! -s $prose_copies ]] || (($(stat -c %s "$prose_copies") < largest)); then
    prose_bytes=$(stat -c %s "$prose")
    : > "$prose_copies"
    for ((i = 0; i < (largest + prose_bytes - 1) / prose_bytes; i++)); do cat "$prose" >> "$prose_copies"; done
fi

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

csv=$out/peak_sweep.csv
echo "case,bytes,dictionary,glossarin_kb,glossarin_malloc_kb,textbook_kb,ratio_glossarin_over_textbook" > "$csv"
row_format='%-16s %10s  %-22s %12s %12s %12s %7s\n'
# shellcheck disable=SC2059 # the format is the table's, shared by every row
printf "$row_format" case bytes dictionary glossarin_kb malloc_kb textbook_kb ratio
worst_ratio=0
worst_case=
over_limit=0

# Measures case $1: text $2 against dictionary $3.
measure() {
    local name=$1 text=$2 dictionary=$3 dictionary_name p r
    [[ $dictionary == "$one_word" ]] && dictionary_name=one-word || dictionary_name=$(basename "$dictionary")
    "$(command_for glossarin)" "$dictionary" "$text" > "$out/sweep-report-glossarin.txt"
    for p in "${programs[@]:1}"; do
        "$(command_for "$p")" "$dictionary" "$text" > "$out/sweep-report-$p.txt"
        if ! cmp -s "$out/sweep-report-glossarin.txt" "$out/sweep-report-$p.txt"; then
            echo "FAIL: $p prints a different report for $text against $dictionary than glossarin" >&2
            diff "$out/sweep-report-glossarin.txt" "$out/sweep-report-$p.txt" | head -20 | cut -c 1-200 >&2
            exit 1
        fi
    done
    for p in "${programs[@]}"; do : > "$out/sweep-peaks-$p"; done
    for ((r = 0; r < memory_runs; r++)); do
        for p in "${programs[@]}"; do
            /usr/bin/time -f "%M" -o "$out/sweep-peak-one" "$(command_for "$p")" "$dictionary" "$text" > /dev/null
            cat "$out/sweep-peak-one" >> "$out/sweep-peaks-$p"
        done
    done
    local -A peak=()
    for p in "${programs[@]}"; do peak[$p]=$(median < "$out/sweep-peaks-$p"); done
    local bytes ratio
    bytes=$(stat -c %s "$text")
    ratio=$(awk -v a="${peak[glossarin]}" -v b="${peak[textbook]}" 'BEGIN {printf "%.3f", a / b}')
    echo "$name,$bytes,$dictionary_name,${peak[glossarin]},${peak[glossarin_malloc]},${peak[textbook]},$ratio" >> "$csv"
    # shellcheck disable=SC2059
    printf "$row_format" "$name" "$bytes" "$dictionary_name" "${peak[glossarin]}" "${peak[glossarin_malloc]}" \
        "${peak[textbook]}" "$ratio"
    if awk -v a="$ratio" -v b="$worst_ratio" 'BEGIN {exit !(a > b)}'; then
        worst_ratio=$ratio
        worst_case="$name against $dictionary_name"
    fi
    if awk -v a="$ratio" -v b="$limit" 'BEGIN {exit !(a > b)}'; then over_limit=$((over_limit + 1)); fi
}

for bytes in "${sizes[@]}"; do
    text=$out/sweep-prose-$(label "$bytes").txt
    [[ -s $text ]] || head -c "$bytes" "$prose_copies" > "$text"
    measure "prose-$(label "$bytes")" "$text" "$one_word"
    measure "prose-$(label "$bytes")" "$text" "$word_list"
done
for bytes in "${sizes[@]}"; do
    text=$out/sweep-zipf-$(label "$bytes").txt
    [[ -s $text ]] || "$build/bench/make_corpus" "$bytes" 42 "$word_list" > "$text"
    measure "zipf-$(label "$bytes")" "$text" "$one_word"
    measure "zipf-$(label "$bytes")" "$text" "$word_list"
done
for n in "${distinct_counts[@]}"; do
    text=$out/sweep-distinct-$n.txt
    # The multiples of 7919 below N * 7919, written with 20 digits.
    [[ -s $text ]] ||
        awk -v n="$n" 'BEGIN {for (i = 0; i < n; i++) printf "%s%020d", (i ? " " : ""), i * 7919; print ""}' > "$text"
    measure "distinct-$n" "$text" "$one_word"
done
rm -f "$out"/sweep-report-*.txt "$out"/sweep-peaks-* "$out/sweep-peak-one"

echo "table: $csv"
echo "largest ratio glossarin/textbook: $worst_ratio ($worst_case)"
if ((over_limit)); then
    echo "FAIL: $over_limit cases above the limit of $limit" >&2
    exit 1
fi
