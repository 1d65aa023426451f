#!/usr/bin/env bash
# bench/run.sh [CASE ...]: times glossarin against its peers and writes the
# medians, peak memory and ratios to bench/out/results.csv and
# bench/out/results.png. A CASE is
#   small            the first 10 kB of the prose text (the usual use: a
#                    short text against a large word list);
#   prose            real prose: Debian's fortunes and /usr/share/common-licenses;
#   source           real source code: the first 28 MB of the C and C++ files
#                    under /usr/include, in name order;
#   licences         real licence texts: the first 19 MB of every package's
#                    /usr/share/doc/*/copyright, then /usr/share/common-licenses
#                    (both real texts hold what the machine's packages install);
#   N                a generated Zipf-like text of N MB (make_corpus);
#   perturb          4096 one-byte words, then words of 1000 bytes up to
#                    100 MB in all, every program run with MALLOC_PERTURB_=1,
#                    so that malloc fills each block it hands out and any
#                    memory asked for but never used becomes resident;
#   huge             one word of 100 MB;
#   huge-after-a     "a " (one word and a space), then one word of 100 MB;
#   huge-after-4096  4096 one-byte words, then one word of 100 MB;
#   huge-dictionary  the small text against the dictionary plus one word of
#                    100 MB;
#   SHAPE-1m         a make_shape text of 10^6 words of one shape, SHAPE one
#                    of sorted, reverse-sorted, listed, listed-swapped,
#                    listed-reversed, one-word, two-words,
#                    hundreds-in-turn, thousands-in-turn, urls, paths,
#                    long-words, ten-wide-words, numbers, mixed-case,
#                    log-lines, prose (the words of the prose text over and
#                    over), zipf and shuffled (support/text_shapes.h);
#   SHAPE-10k        the same of 10^4 words;
#   shapes           all 38: each shape's 10k case, then its 1m case, in
#                    the order above;
#   flood-Nk         N thousand different 8-letter words, 50 copies each,
#                    shuffled, whose hashes as the key index spreads them
#                    agree in as many low bits as an index of that many keys
#                    has slots (bench/make_flood.cpp), so that an index that
#                    started probing at those bits would walk one run of
#                    full slots for every word;
#   control-Nk       its control: the same text with each word's first
#                    letter moved one on, which gives it ordinary hashes.
#   collide-Nk       N thousand different 16-byte words that share one whole
#                    std::hash<std::string> value, 10 copies each, shuffled
#                    (bench/make_collisions.cpp); their bytes are not all
#                    printable, so leave unix out of PROGRAMS;
#   collide-control-Nk  its control: each word's first byte moved one letter on.
# Default: every case but the shapes and the floods, in the order above, with N = 1 10 100.
# The dictionary is american-english-huge.
#
# Programs: build-bench/glossarin; build-bench-malloc/glossarin
# (glossarin_malloc: the checker built with GLOSSARIN_MIMALLOC=OFF, on the C
# library's malloc); build-bench/bench/reference_checker (std::multiset,
# reading each word straight into the tree);
# build-bench/bench/reference_vector_checker (the same, holding the text's
# words in a vector while it builds the tree, as glossarin does); and
# bench/unix_checker.sh (tr, sort, uniq, comm). Before a case is timed, all
# five must print byte-identical reports.
#
# Time: RUNS rounds (default 5) for every case, the huge ones included (none
# of their runs takes more than a few seconds); each round is one hyperfine
# call over all five programs, so that a slow spell of the machine hits them
# alike, each round starting with the next program, with ROUND_RUNS runs of each (default 1, and 5 for the texts under
# 100 kB, which also get a warm-up). The figure is the median over the
# rounds of hyperfine's median. Memory: MEMORY_RUNS runs of each program
# (default 1; peak resident memory hardly varies) under /usr/bin/time,
# maximum resident set; for the pipeline, whose stages run side by side, the
# sum over all its processes sampled every 20 ms. Each program's line and
# row also give its slowest round: the largest of hyperfine's maxima over
# the rounds, the price of a slow spell that the median hides.
#
# PROGRAMS: the programs to run, a subset of the five above separated by
# spaces (default all five); glossarin must be among them, since every ratio
# is glossarin's figure over the program's, and it runs first.
#
# STATE: the machine's state while a case runs, recorded in machine.txt and
# in the environment column of results.csv.
#   quiet       nothing else runs (the default);
#   after-use   before each round, bench/fragment_memory writes to 75 % of
#               the available memory and frees it again, so that every
#               round starts right after a process used and freed most of
#               the memory;
#   fragmented  for the whole case, bench/fragment_memory holds every other
#               4 KiB page of 80 % of the available memory, so that the free
#               memory lies in single pages and a huge page must be made by
#               compaction; it is stopped after the case;
#   one-core    every program, the pipeline's stages included, is pinned
#               with taskset to the one CPU CORE (default: the last one), so
#               that none can use a second core.
# FRAGMENT_MIB, when set, is the size for fragment_memory in place of the
# share of the available memory (MemAvailable in /proc/meminfo).
set -euo pipefail
cd "$(dirname "$0")/.."

shapes=(sorted reverse-sorted listed listed-swapped listed-reversed one-word two-words hundreds-in-turn
        thousands-in-turn urls paths long-words ten-wide-words numbers mixed-case log-lines prose zipf shuffled)
shape_pattern="($(IFS='|'; echo "${shapes[*]}"))-(10k|1m)"
cases=()
for case in "$@"; do
    if [[ $case == shapes ]]; then
        for shape in "${shapes[@]}"; do cases+=("$shape-10k" "$shape-1m"); done
    else
        cases+=("$case")
    fi
done
((${#cases[@]})) || cases=(small prose source licences 1 10 100 perturb huge huge-after-a huge-after-4096 huge-dictionary)
for case in "${cases[@]}"; do
    [[ $case =~ ^([0-9]+|small|prose|source|licences|perturb|huge|huge-after-a|huge-after-4096|huge-dictionary)$ ||
       $case =~ ^$shape_pattern$ || $case =~ ^(flood|control|collide|collide-control)-[1-9][0-9]*k$ ]] ||
        { echo "bench/run.sh: unknown case $case" >&2; exit 2; }
done
runs=${RUNS:-5}
memory_runs=${MEMORY_RUNS:-1}
state=${STATE:-quiet}
[[ $state =~ ^(quiet|after-use|fragmented|one-core)$ ]] ||
    { echo "bench/run.sh: unknown STATE $state (quiet, after-use, fragmented or one-core)" >&2; exit 2; }
core=${CORE:-$(($(nproc) - 1))}
[[ $core =~ ^[0-9]+$ ]] || { echo "bench/run.sh: CORE must be a CPU number" >&2; exit 2; }
# What every timed or measured command starts with: nothing, or taskset
# pinning it (and every process it starts) to one CPU.
pin=()
[[ $state == one-core ]] && pin=(taskset -c "$core")
[[ -z ${FRAGMENT_MIB:-} || $FRAGMENT_MIB =~ ^[1-9][0-9]*$ ]] ||
    { echo "bench/run.sh: FRAGMENT_MIB must be a number of MiB" >&2; exit 2; }
all_programs=(glossarin glossarin_malloc reference reference_vector unix)
read -ra chosen <<< "${PROGRAMS:-${all_programs[*]}}"
for p in "${chosen[@]}"; do
    [[ " ${all_programs[*]} " == *" $p "* ]] ||
        { echo "bench/run.sh: unknown program $p (${all_programs[*]})" >&2; exit 2; }
done
# In the order of all_programs whatever the order of PROGRAMS, so that
# glossarin, whose figures the ratios divide, comes first.
programs=()
for p in "${all_programs[@]}"; do
    [[ " ${chosen[*]} " == *" $p "* ]] && programs+=("$p")
done
[[ ${programs[0]:-} == glossarin ]] ||
    { echo "bench/run.sh: PROGRAMS must include glossarin, the ratios' numerator" >&2; exit 2; }
source bench/common.sh
mkdir -p "$out"

need=()
[[ -x /usr/bin/time ]] || need+=(time)
command -v hyperfine >/dev/null || need+=(hyperfine)
[[ $state != one-core ]] || command -v taskset >/dev/null || need+=(util-linux)
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
[[ -r /usr/share/dict/american-english-huge ]] || need+=(wamerican-huge)
[[ -d /usr/share/games/fortunes ]] || need+=(fortunes)
if ((${#need[@]})); then
    if [[ $(id -u) == 0 ]]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" ||
            echo "could not install ${need[*]}; going on without" >&2
    else
        echo "missing packages (install as root): ${need[*]}" >&2
    fi
fi
for tool in /usr/bin/time hyperfine; do
    command -v "$tool" >/dev/null || { echo "bench/run.sh needs $tool (packages time, hyperfine)" >&2; exit 1; }
done

build_programs reference_checker reference_vector_checker make_corpus make_shape make_flood make_collisions fragment_memory

word_list=/usr/share/dict/american-english-huge
if [[ ! -r $word_list ]]; then
    word_list=$out/words.txt
    "$build/bench/make_corpus" --word-list 1 > "$word_list"
fi

command_for() {
    case $1 in
        glossarin) echo "$build/glossarin" ;;
        glossarin_malloc) echo "$malloc_build/glossarin" ;;
        reference) echo "$build/bench/reference_checker" ;;
        reference_vector) echo "$build/bench/reference_vector_checker" ;;
        unix) echo "bench/unix_checker.sh" ;;
    esac
}

huge_word_bytes=100000000

# One word of 100 MB and a newline.
huge_word() {
    head -c "$huge_word_bytes" /dev/zero | tr '\0' 'x'
    echo
}

# 4096 one-byte words, a to z over and over, and a newline.
short_words() { awk 'BEGIN {for (i = 0; i < 4096; i++) printf "%c ", 97 + i % 26; print ""}'; }

# The prose text that the prose shape repeats, made once.
prose_source=$out/prose-source.txt

# Writes the make_shape text of case $1, SHAPE-10k or SHAPE-1m, to $2.
make_shape_text() {
    local shape=${1%-*} words=1000000
    if [[ $1 == *-10k ]]; then words=10000; fi
    if [[ $shape == prose && ! -s $prose_source ]]; then make_text prose "$prose_source"; fi
    "$build/bench/make_shape" "$shape" "$words" "$word_list" "$prose_source" > "$2"
}

# Writes the text of case $1 to $2.
make_text() {
    case $1 in
        prose)
            [[ -d /usr/share/games/fortunes ]] || { echo "the prose case needs the package fortunes" >&2; exit 1; }
            write_prose "$2"
            ;;
        source)
            find /usr/include -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.tcc' -o -name '*.c' \) -print0 |
                LC_ALL=C sort -z | xargs -0 cat 2>/dev/null | head -c 28000000 > "$2" || true
            ;;
        licences)
            cat /usr/share/doc/*/copyright /usr/share/common-licenses/* 2>/dev/null | head -c 19000000 > "$2" || true
            ;;
        collide-*k | collide-control-*k)
            local thousands=${1##*-}
            thousands=${thousands%k}
            "$build/bench/make_collisions" $((thousands * 1000)) 10 "$([[ $1 == collide-control-* ]] && echo control || echo collide)" > "$2"
            ;;
        flood-*k | control-*k)
            # The index holds n keys in at least n / 0.75 slots.
            local thousands=${1#*-} kind=${1%%-*} bits
            thousands=${thousands%k}
            bits=$(awk -v n="$thousands" 'BEGIN {b = 0; while (2 ^ b < n * 1000 / 0.75) b++; print b}')
            "$build/bench/make_flood" "$bits" $((thousands * 1000)) 50 "$kind" > "$2"
            ;;
        *-10k | *-1m) make_shape_text "$1" "$2" ;;
        small | huge-dictionary)
            make_text prose "$2.prose"
            head -c 10000 "$2.prose" > "$2"
            rm -f "$2.prose"
            ;;
        perturb)
            # Long words one to a line, 1000 distinct ones in turn, until
            # the text reaches 100 MB.
            { short_words; awk -v bytes=$((huge_word_bytes - 8193)) 'BEGIN {
                  tail = sprintf("%994s", ""); gsub(/ /, "x", tail)
                  for (i = 0; i < bytes / 1001; i++) printf "w%05d%s\n", i % 1000, tail
              }'; } > "$2"
            ;;
        huge) huge_word > "$2" ;;
        huge-after-a) { printf "a "; huge_word; } > "$2" ;;
        huge-after-4096) { short_words; huge_word; } > "$2" ;;
        *) "$build/bench/make_corpus" $(($1 * 1000000)) 42 "$word_list" > "$2" ;;
    esac
}

# The dictionary of case $1, made when missing.
dictionary_for() {
    if [[ $1 == huge-dictionary ]]; then
        local dictionary=$out/dictionary-huge.txt
        [[ -s $dictionary ]] || { cat "$word_list"; huge_word; } > "$dictionary"
        echo "$dictionary"
    else
        echo "$word_list"
    fi
}

# The peak of the summed resident memory of process $1 and all its
# descendants, in KB, sampled every 20 ms until it ends. /usr/bin/time sees
# only the shell of a pipeline, not the stages it runs.
sample_peak_kb() {
    local root=$1 peak=0 now
    while kill -0 "$root" 2>/dev/null; do
        now=$(ps -e -o pid=,ppid=,rss= | awk -v root="$root" '
            {parent[$1] = $2; rss[$1] = $3}
            END {for (p in rss) {q = p; while (q in parent && q != root) q = parent[q]; if (q == root) sum += rss[p]}
                 print sum + 0}')
        ((now > peak)) && peak=$now
        sleep 0.02
    done
    echo "$peak"
}

# The size in MiB for fragment_memory: FRAGMENT_MIB, or $1 percent of the
# memory available now.
fragment_mib() {
    if [[ -n ${FRAGMENT_MIB:-} ]]; then
        echo "$FRAGMENT_MIB"
    else
        awk -v percent="$1" '/^MemAvailable:/ {printf "%d\n", $2 * percent / 100 / 1024}' /proc/meminfo
    fi
}

# The fragmented state: fragment_memory in the background, holding its
# pages until stopped. Waiting for its line makes sure that the memory is
# held before anything is run or timed; the hold of a week only bounds it,
# since it is stopped after the case, by the trap below when the run ends
# early, and on its own when this shell is gone.
fragmenter=
start_fragmenter() {
    "$build/bench/fragment_memory" "$(fragment_mib 80)" 604800 > "$out/fragmenter.txt" &
    fragmenter=$!
    until grep -q '^fragment_memory: holding' "$out/fragmenter.txt"; do
        if ! kill -0 "$fragmenter" 2>/dev/null; then
            fragmenter=
            echo "bench/run.sh: fragment_memory ended before holding its memory" >&2
            exit 1
        fi
        sleep 0.1
    done
}
stop_fragmenter() {
    if [[ -n $fragmenter ]]; then
        kill "$fragmenter" 2>/dev/null || true
        wait "$fragmenter" 2>/dev/null || true
        fragmenter=
    fi
}
trap stop_fragmenter EXIT
# Without these, a TERM would end the shell without the EXIT trap.
trap 'exit 130' INT
trap 'exit 143' TERM

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

csv=$out/results.csv
echo "case,bytes,words,program,rounds,median_seconds,median_peak_kb,time_ratio_glossarin_over_this,memory_ratio_glossarin_over_this,environment,slowest_seconds" > "$csv"
{
    echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
    echo "date: $(date -u +%Y-%m-%d)"
    # The commit, marked -dirty when the sources measured differ from it.
    echo "code: $(git describe --always --dirty --abbrev=7 2>/dev/null || echo unknown)"
    echo "dictionary: $word_list ($(wc -l < "$word_list") words; huge-dictionary adds one word of 100 MB)"
    echo "hyperfine: $(hyperfine --version)"
    echo "rounds: $runs"
    echo "programs: ${programs[*]}"
    case $state in
        quiet) echo "state: quiet" ;;
        after-use) echo "state: after-use (before each round, fragment_memory writes to and frees" \
            "${FRAGMENT_MIB:-75 % of MemAvailable, now $(fragment_mib 75)} MiB)" ;;
        fragmented) echo "state: fragmented (through each case, fragment_memory holds every other 4 KiB page of" \
            "${FRAGMENT_MIB:-80 % of MemAvailable, now $(fragment_mib 80)} MiB)" ;;
        one-core) echo "state: one-core (every program pinned to CPU $core with taskset)" ;;
    esac
} > "$out/machine.txt"
cat "$out/machine.txt"

for case in "${cases[@]}"; do
    name=$case
    [[ $case =~ ^[0-9]+$ ]] && name=${case}mb
    text=$out/text-$name.txt
    [[ -s $text ]] || make_text "$case" "$text"
    dictionary=$(dictionary_for "$case")
    bytes=$(stat -c %s "$text")
    words=$(wc -w < "$text")
    environment=()
    [[ $case == perturb ]] && environment=(MALLOC_PERTURB_=1)
    [[ $state == fragmented ]] && start_fragmenter

    # Every program must print the same report before any of them is timed.
    env "${environment[@]}" "${pin[@]}" "$(command_for glossarin)" "$dictionary" "$text" > "$out/report-glossarin.txt"
    for p in "${programs[@]:1}"; do
        env "${environment[@]}" "${pin[@]}" "$(command_for "$p")" "$dictionary" "$text" > "$out/report-$p.txt"
        if ! cmp -s "$out/report-glossarin.txt" "$out/report-$p.txt"; then
            echo "FAIL: $p prints a different report for $text than glossarin" >&2
            diff "$out/report-glossarin.txt" "$out/report-$p.txt" | head -20 | cut -c 1-200 >&2
            exit 1
        fi
    done
    echo "$name: $bytes bytes, $words words, $(sed -n 2p "$out/report-glossarin.txt"), reports identical${environment:+, with ${environment[*]}}"
    [[ $state == fragmented ]] && echo "  state fragmented: $(cat "$out/fragmenter.txt")"
    [[ $state == after-use ]] && echo "  state after-use: fragment_memory $(fragment_mib 75) MiB before each round"
    [[ $state == one-core ]] && echo "  state one-core: every program on CPU $core"

    round_runs=${ROUND_RUNS:-1}
    warmup=0
    if ((bytes < 100000)); then
        round_runs=${ROUND_RUNS:-5}
        warmup=1
    fi
    for p in "${programs[@]}"; do
        : > "$out/times-$p"
        : > "$out/peaks-$p"
        : > "$out/slowest-$p"
    done
    for ((r = 1; r <= runs; r++)); do
        # Each round starts with the next program: the first run of a round
        # follows the last of the one before while that one's memory is
        # still being handed back, which costs a run that then needs fresh
        # pages, huge ones above all, up to twice its time.
        hyperfine_args=(-N --style none --runs "$round_runs" --warmup "$warmup")
        for ((i = 0; i < ${#programs[@]}; i++)); do
            p=${programs[(i + r - 1) % ${#programs[@]}]}
            hyperfine_args+=(--command-name "$p" "${pin[*]}${pin:+ }$(command_for "$p") $dictionary $text")
        done
        [[ $state == after-use ]] && "$build/bench/fragment_memory" "$(fragment_mib 75)" 0 > /dev/null
        env "${environment[@]}" hyperfine "${hyperfine_args[@]}" --export-csv "$out/round.csv" > /dev/null
        # Columns: command,mean,stddev,median,...
        for p in "${programs[@]}"; do
            awk -F, -v p="$p" '$1 == p {print $4}' "$out/round.csv" >> "$out/times-$p"
            awk -F, -v p="$p" 'NR == 1 {for (i = 1; i <= NF; i++) if ($i == "max") column = i}
                $1 == p {print $column}' "$out/round.csv" >> "$out/slowest-$p"
        done
    done
    for ((r = 1; r <= memory_runs; r++)); do
        for p in "${programs[@]}"; do
            if [[ $p == unix ]]; then
                env "${environment[@]}" "${pin[@]}" "$(command_for "$p")" "$dictionary" "$text" > /dev/null &
                sample_peak_kb $! >> "$out/peaks-$p"
                wait $!
            else
                env "${environment[@]}" /usr/bin/time -f "%M" -o "$out/peak-one" \
                    "${pin[@]}" "$(command_for "$p")" "$dictionary" "$text" > /dev/null
                cat "$out/peak-one" >> "$out/peaks-$p"
            fi
        done
    done

    [[ $state == fragmented ]] && stop_fragmenter

    declare -A seconds=() peak=() slowest=()
    for p in "${programs[@]}"; do
        seconds[$p]=$(median < "$out/times-$p" | awk '{printf "%.4f", $1}')
        peak[$p]=$(median < "$out/peaks-$p")
        slowest[$p]=$(sort -g "$out/slowest-$p" | tail -n 1 | awk '{printf "%.4f", $1}')
    done
    environment+=("STATE=$state")
    for p in "${programs[@]}"; do
        time_ratio=$(awk -v a="${seconds[glossarin]}" -v b="${seconds[$p]}" 'BEGIN {printf "%.3f", a / b}')
        memory_ratio=$(awk -v a="${peak[glossarin]}" -v b="${peak[$p]}" 'BEGIN {printf "%.3f", a / b}')
        echo "$name,$bytes,$words,$p,$runs,${seconds[$p]},${peak[$p]},$time_ratio,$memory_ratio,${environment[*]},${slowest[$p]}" >> "$csv"
        printf '  %-16s median %8.3f s  slowest %8.3f s  peak %8d KB  glossarin/%s: time %s, memory %s\n' \
            "$p" "${seconds[$p]}" "${slowest[$p]}" "${peak[$p]}" "$p" "$time_ratio" "$memory_ratio"
    done
    rm -f "$out"/report-*.txt
done
rm -f "$out/round.csv" "$out/peak-one" "$out/fragmenter.txt" "$out"/times-* "$out"/peaks-* "$out"/slowest-*

if command -v gnuplot >/dev/null; then
    # One row per case: its name, then each program's seconds, then each
    # program's MiB, in the order of `programs`.
    awk -F, -v programs="${programs[*]}" 'NR > 1 {
            if (!($1 in row)) {order[++n] = $1; row[$1] = $1}
            t[$1, $4] = $6; m[$1, $4] = $7 / 1024
        }
        END {
            k = split(programs, p, " ")
            for (i = 1; i <= n; i++) {
                c = order[i]; line = c
                for (j = 1; j <= k; j++) line = line " " t[c, p[j]]
                for (j = 1; j <= k; j++) line = line " " m[c, p[j]]
                print line
            }
        }' "$csv" > "$out/plot.dat"
    # The plot commands for the programs run: the seconds in columns 2 to
    # k + 1 and the MiB in k + 2 to 2k + 1.
    declare -A title=([glossarin]="glossarin" [glossarin_malloc]="glossarin on malloc" [reference]="std::multiset"
                      [reference_vector]="std::multiset + word vector" [unix]="tr | sort | uniq | comm")
    k=${#programs[@]}
    time_plot="\"$out/plot.dat\" using 2:xtic(1) title \"${title[glossarin]}\""
    memory_plot="\"$out/plot.dat\" using $((k + 2)):xtic(1) title \"${title[glossarin]}\""
    for ((i = 1; i < k; i++)); do
        time_plot+=", \"\" using $((i + 2)) title \"${title[${programs[i]}]}\""
        memory_plot+=", \"\" using $((k + i + 2)) title \"${title[${programs[i]}]}\""
    done
    gnuplot <<EOF
set terminal png size 1600,600 noenhanced
set output "$out/results.png"
set multiplot layout 1,2 title "glossarin and its peers, dictionary american-english-huge (medians of $runs alternating rounds; perturb with MALLOC_PERTURB_=1; machine $state)"
set style data histogram
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set logscale y
set grid ytics
set key below
set xtics rotate by 30 right
set ylabel "wall time (s)"
plot $time_plot
set ylabel "peak memory (MiB)"
plot $memory_plot
unset multiplot
EOF
    rm -f "$out/plot.dat"
    echo "plot: $out/results.png"
fi
echo "table: $csv"
