#!/usr/bin/env bash
# bench/run.sh [CASE ...]: times glossarin against its three peers and writes
# the medians, peak memory and ratios to bench/out/results.csv and
# bench/out/results.png. A CASE is
#   small   the first 10 kB of the prose text (the usual use: a short text
#           against a large word list);
#   prose   real prose: Debian's fortunes and /usr/share/common-licenses;
#   N       a generated Zipf-like text of N MB (make_corpus).
# Default: small prose 1 10 100. The dictionary is always american-english-huge.
#
# Peers: build-bench/bench/reference_checker (std::multiset, reading each
# word straight into the tree), build-bench/bench/reference_vector_checker
# (the same, holding the text's words in a vector while it builds the tree,
# as glossarin does) and bench/unix_checker.sh (tr, sort, uniq, comm).
# Before a case is timed, all four must print byte-identical reports.
#
# Time: RUNS rounds (default 5); each round is one hyperfine call over all
# four programs, so that a slow spell of the machine hits them alike, with
# ROUND_RUNS runs of each (default 1, and 5 for the cases under 100 kB,
# which also get a warm-up). The figure is the median over the rounds of
# hyperfine's median. Memory: MEMORY_RUNS runs of each program (default 1;
# peak resident memory hardly varies) under /usr/bin/time, maximum resident
# set; for the pipeline, whose stages run side by side, the sum over all its
# processes sampled every 20 ms.
set -euo pipefail
cd "$(dirname "$0")/.."

cases=("$@")
((${#cases[@]})) || cases=(small prose 1 10 100)
runs=${RUNS:-5}
memory_runs=${MEMORY_RUNS:-1}
out=bench/out
build=build-bench
mkdir -p "$out"

need=()
[[ -x /usr/bin/time ]] || need+=(time)
command -v hyperfine >/dev/null || need+=(hyperfine)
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

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLOSSARIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target glossarin reference_checker reference_vector_checker make_corpus >/dev/null

word_list=/usr/share/dict/american-english-huge
if [[ ! -r $word_list ]]; then
    word_list=$out/words.txt
    "$build/bench/make_corpus" --word-list 1 > "$word_list"
fi
dictionary=$word_list

programs=(glossarin reference reference_vector unix)
command_for() {
    case $1 in
        glossarin) echo "$build/glossarin" ;;
        reference) echo "$build/bench/reference_checker" ;;
        reference_vector) echo "$build/bench/reference_vector_checker" ;;
        unix) echo "bench/unix_checker.sh" ;;
    esac
}

# Writes the text of case $1 to $2.
make_text() {
    case $1 in
        prose)
            [[ -d /usr/share/games/fortunes ]] || { echo "the prose case needs the package fortunes" >&2; exit 1; }
            # Each fortune file once (not its .u8 copy or its index), then the licences.
            find /usr/share/games/fortunes -type f ! -name '*.dat' ! -name '*.u8' | LC_ALL=C sort | xargs cat > "$2"
            find /usr/share/common-licenses -type f | LC_ALL=C sort | xargs cat >> "$2"
            ;;
        small)
            make_text prose "$2.prose"
            head -c 10000 "$2.prose" > "$2"
            rm -f "$2.prose"
            ;;
        *) "$build/bench/make_corpus" $(($1 * 1000000)) 42 "$word_list" > "$2" ;;
    esac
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

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

csv=$out/results.csv
echo "case,bytes,words,program,rounds,median_seconds,median_peak_kb,time_ratio_glossarin_over_this,memory_ratio_glossarin_over_this" > "$csv"
{
    echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
    echo "date: $(date -u +%Y-%m-%d)"
    echo "dictionary: $dictionary ($(wc -l < "$dictionary") words)"
    echo "hyperfine: $(hyperfine --version)"
} > "$out/machine.txt"
cat "$out/machine.txt"

for case in "${cases[@]}"; do
    name=$case
    [[ $case =~ ^[0-9]+$ ]] && name=${case}mb
    text=$out/text-$name.txt
    [[ -s $text ]] || make_text "$case" "$text"
    bytes=$(stat -c %s "$text")
    words=$(wc -w < "$text")

    # Every program must print the same report before any of them is timed.
    "$(command_for glossarin)" "$dictionary" "$text" > "$out/report-glossarin.txt"
    for p in "${programs[@]:1}"; do
        "$(command_for "$p")" "$dictionary" "$text" > "$out/report-$p.txt"
        if ! cmp -s "$out/report-glossarin.txt" "$out/report-$p.txt"; then
            echo "FAIL: $p prints a different report for $text than glossarin" >&2
            diff "$out/report-glossarin.txt" "$out/report-$p.txt" | head -20 >&2
            exit 1
        fi
    done
    echo "$name: $bytes bytes, $words words, $(sed -n 2p "$out/report-glossarin.txt"), reports identical"

    round_runs=${ROUND_RUNS:-1}
    warmup=0
    if ((bytes < 100000)); then
        round_runs=${ROUND_RUNS:-5}
        warmup=1
    fi
    hyperfine_args=(-N --style none --runs "$round_runs" --warmup "$warmup")
    for p in "${programs[@]}"; do
        hyperfine_args+=(--command-name "$p" "$(command_for "$p") $dictionary $text")
        : > "$out/times-$p"
        : > "$out/peaks-$p"
    done
    for ((r = 1; r <= runs; r++)); do
        hyperfine "${hyperfine_args[@]}" --export-csv "$out/round.csv" > /dev/null
        # Columns: command,mean,stddev,median,...
        for p in "${programs[@]}"; do
            awk -F, -v p="$p" '$1 == p {print $4}' "$out/round.csv" >> "$out/times-$p"
        done
    done
    for ((r = 1; r <= memory_runs; r++)); do
        for p in "${programs[@]}"; do
            if [[ $p == unix ]]; then
                "$(command_for "$p")" "$dictionary" "$text" > /dev/null &
                sample_peak_kb $! >> "$out/peaks-$p"
                wait $!
            else
                /usr/bin/time -f "%M" -o "$out/peak-one" "$(command_for "$p")" "$dictionary" "$text" > /dev/null
                cat "$out/peak-one" >> "$out/peaks-$p"
            fi
        done
    done

    declare -A seconds=() peak=()
    for p in "${programs[@]}"; do
        seconds[$p]=$(median < "$out/times-$p" | awk '{printf "%.4f", $1}')
        peak[$p]=$(median < "$out/peaks-$p")
    done
    for p in "${programs[@]}"; do
        time_ratio=$(awk -v a="${seconds[glossarin]}" -v b="${seconds[$p]}" 'BEGIN {printf "%.3f", a / b}')
        memory_ratio=$(awk -v a="${peak[glossarin]}" -v b="${peak[$p]}" 'BEGIN {printf "%.3f", a / b}')
        echo "$name,$bytes,$words,$p,$runs,${seconds[$p]},${peak[$p]},$time_ratio,$memory_ratio" >> "$csv"
        printf '  %-16s median %8.3f s  peak %8d KB  glossarin/%s: time %s, memory %s\n' \
            "$p" "${seconds[$p]}" "${peak[$p]}" "$p" "$time_ratio" "$memory_ratio"
    done
done
rm -f "$out/round.csv" "$out/peak-one" "$out"/times-* "$out"/peaks-* "$out"/report-*.txt

if command -v gnuplot >/dev/null; then
    # One row per case: its name, then each program's seconds and MiB.
    awk -F, 'NR > 1 {
            if (!($1 in row)) {order[++n] = $1; row[$1] = $1}
            t[$1, $4] = $6; m[$1, $4] = $7 / 1024
        }
        END {
            for (i = 1; i <= n; i++) {
                c = order[i]
                print c, t[c, "glossarin"], t[c, "reference"], t[c, "reference_vector"], t[c, "unix"],
                      m[c, "glossarin"], m[c, "reference"], m[c, "reference_vector"], m[c, "unix"]
            }
        }' "$csv" > "$out/plot.dat"
    gnuplot <<EOF
set terminal png size 1200,480
set output "$out/results.png"
set multiplot layout 1,2 title "glossarin and its peers, dictionary american-english-huge (medians of $runs alternating rounds)"
set style data histogram
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set logscale y
set grid ytics
set key top left
set xlabel "text"
set ylabel "wall time (s)"
plot "$out/plot.dat" using 2:xtic(1) title "glossarin", "" using 3 title "std::multiset", \
     "" using 4 title "std::multiset + word vector", "" using 5 title "tr | sort | uniq | comm"
set ylabel "peak memory (MiB)"
plot "$out/plot.dat" using 6:xtic(1) title "glossarin", "" using 7 title "std::multiset", \
     "" using 8 title "std::multiset + word vector", "" using 9 title "tr | sort | uniq | comm"
unset multiplot
EOF
    rm -f "$out/plot.dat"
    echo "plot: $out/results.png"
fi
echo "table: $csv"
