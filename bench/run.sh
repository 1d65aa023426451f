#!/usr/bin/env bash
# bench/run.sh [SIZE_MB ...]: times glossarin against its two peers on
# generated texts (default 1, 10 and 100 MB) and writes the medians, peak
# memory and ratios to bench/out/results.csv and bench/out/results.png.
#
# Peers: build/bench/reference_checker (std::multiset) and
# bench/unix_checker.sh (tr, sort, uniq, comm). Before timing a size, all
# three must print byte-identical reports. Runs alternate between the
# programs so that a slow spell of the machine hits them alike. Peak memory
# is the maximum resident set that /usr/bin/time reports; for the pipeline,
# whose stages run side by side, the sampled sum over all its processes.
# RUNS sets the runs per program and size (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
((${#sizes[@]})) || sizes=(1 10 100)
runs=${RUNS:-5}
out=bench/out
build=build-bench
mkdir -p "$out"

need=()
[[ -x /usr/bin/time ]] || need+=(time)
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
[[ -r /usr/share/dict/american-english-huge ]] || need+=(wamerican-huge)
if ((${#need[@]})); then
    if [[ $(id -u) == 0 ]]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" ||
            echo "could not install ${need[*]}; going on without" >&2
    else
        echo "missing packages (install as root): ${need[*]}" >&2
    fi
fi
[[ -x /usr/bin/time ]] || { echo "bench/run.sh needs /usr/bin/time (package time)" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLOSSARIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target glossarin reference_checker make_corpus >/dev/null

word_list=/usr/share/dict/american-english-huge
if [[ ! -r $word_list ]]; then
    word_list=$out/words.txt
    "$build/bench/make_corpus" --word-list 1 > "$word_list"
fi
dictionary=$word_list

programs=(glossarin reference unix)
command_for() {
    case $1 in
        glossarin) echo "$build/glossarin" ;;
        reference) echo "$build/bench/reference_checker" ;;
        unix) echo "bench/unix_checker.sh" ;;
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
echo "size_mb,words,program,runs,median_seconds,median_peak_kb,time_ratio_glossarin_over_this,memory_ratio_glossarin_over_this" > "$csv"
{
    echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
    echo "date: $(date -u +%Y-%m-%d)"
    echo "dictionary: $dictionary ($(wc -l < "$dictionary") words)"
} > "$out/machine.txt"
cat "$out/machine.txt"

for size in "${sizes[@]}"; do
    text=$out/text-${size}mb.txt
    [[ -s $text ]] || "$build/bench/make_corpus" $((size * 1000000)) 42 "$word_list" > "$text"
    words=$(wc -w < "$text")

    # Every program must print the same report before any of them is timed.
    "$(command_for glossarin)" "$dictionary" "$text" > "$out/report-glossarin.txt"
    for p in reference unix; do
        "$(command_for "$p")" "$dictionary" "$text" > "$out/report-$p.txt"
        if ! cmp -s "$out/report-glossarin.txt" "$out/report-$p.txt"; then
            echo "FAIL: $p prints a different report for $text than glossarin" >&2
            diff "$out/report-glossarin.txt" "$out/report-$p.txt" | head -20 >&2
            exit 1
        fi
    done
    echo "${size} MB: $words words, $(sed -n 2p "$out/report-glossarin.txt"), reports identical"

    for p in "${programs[@]}"; do : > "$out/times-$p"; done
    for ((r = 1; r <= runs; r++)); do
        for p in "${programs[@]}"; do
            if [[ $p == unix ]]; then
                /usr/bin/time -f "%e" -o "$out/time-one" "$(command_for "$p")" "$dictionary" "$text" > /dev/null &
                peak_kb=$(sample_peak_kb $!)
                wait $!
                echo "$(cat "$out/time-one") $peak_kb" >> "$out/times-$p"
            else
                /usr/bin/time -f "%e %M" -o "$out/time-one" "$(command_for "$p")" "$dictionary" "$text" > /dev/null
                cat "$out/time-one" >> "$out/times-$p"
            fi
        done
    done

    declare -A seconds=() peak=()
    for p in "${programs[@]}"; do
        seconds[$p]=$(cut -d' ' -f1 "$out/times-$p" | median)
        peak[$p]=$(cut -d' ' -f2 "$out/times-$p" | median)
    done
    for p in "${programs[@]}"; do
        time_ratio=$(awk -v a="${seconds[glossarin]}" -v b="${seconds[$p]}" 'BEGIN {printf "%.3f", a / b}')
        memory_ratio=$(awk -v a="${peak[glossarin]}" -v b="${peak[$p]}" 'BEGIN {printf "%.3f", a / b}')
        echo "$size,$words,$p,$runs,${seconds[$p]},${peak[$p]},$time_ratio,$memory_ratio" >> "$csv"
        printf '  %-10s median %7.2f s  peak %8d KB  glossarin/%s: time %s, memory %s\n' \
            "$p" "${seconds[$p]}" "${peak[$p]}" "$p" "$time_ratio" "$memory_ratio"
    done
done
rm -f "$out/time-one" "$out"/times-* "$out"/report-*.txt

if command -v gnuplot >/dev/null; then
    for p in "${programs[@]}"; do
        awk -F, -v p="$p" 'NR > 1 && $3 == p {print $1, $5, $6 / 1024}' "$csv" > "$out/plot-$p.dat"
    done
    gnuplot <<EOF
set terminal png size 1100,450
set output "$out/results.png"
set multiplot layout 1,2 title "glossarin and its peers (medians of $runs alternating runs)"
set logscale xy
set xlabel "text size (MB)"
set key top left
set grid
set ylabel "wall time (s)"
plot "$out/plot-glossarin.dat" using 1:2 with linespoints title "glossarin", \
     "$out/plot-reference.dat" using 1:2 with linespoints title "std::multiset reference", \
     "$out/plot-unix.dat" using 1:2 with linespoints title "tr | sort | uniq | comm"
set ylabel "peak memory (MiB)"
plot "$out/plot-glossarin.dat" using 1:3 with linespoints title "glossarin", \
     "$out/plot-reference.dat" using 1:3 with linespoints title "std::multiset reference", \
     "$out/plot-unix.dat" using 1:3 with linespoints title "tr | sort | uniq | comm"
unset multiplot
EOF
    rm -f "$out"/plot-*.dat
    echo "plot: $out/results.png"
fi
echo "table: $csv"
