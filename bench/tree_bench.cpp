// Micro-benchmarks: the checker's word tree against std::multiset on the
// four things the checker does with it, for n from 10^4 to 10^7 elements.
//
//   insert         n words in file order (Zipf-like, with duplicates)
//   insert_with_lookahead  the same, through the checker's own loading:
//                  copy_with_lookahead fetches what the next insertions read
//   walk           one in-order pass over those n words
//   unique_erase   keep the first of each run of equal words, erase the rest
//   remove_if_erase  from n distinct words, erase those in a dictionary
//                  holding every other word
//   deep_erase     erase every element of a tree that merging has
//                  stretched into one path of n nodes (word tree only)
//
// The multiset, whose keys are constant, does the last two the textbook
// way: erase while walking, and std::erase_if. Each erase pass must cost
// about the same per element at every n; the Complexity fit reports it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "deep_tree.h"
#include "input.h"
#include "tree_checks.h"
#include "words.h"

namespace {

// A distinct pseudo-word for every index.
std::string word_for(std::size_t index) {
    std::string w;
    do {
        w += static_cast<char>('a' + index % 26);
        index /= 26;
    } while (index != 0);
    return w;
}

// n words as a text would hold them: drawn with weight 1/rank from a
// vocabulary of n/5 words, so common words repeat many times.
const std::vector<std::string>& file_order_words(std::size_t n) {
    static std::map<std::size_t, std::vector<std::string>> cache;
    auto& words = cache[n];
    if (words.empty()) {
        const std::size_t vocabulary = std::max<std::size_t>(n / 5, 1);
        std::vector<double> cumulative(vocabulary);
        double total = 0;
        for (std::size_t r = 0; r < vocabulary; ++r) cumulative[r] = total += 1.0 / static_cast<double>(r + 1);
        std::mt19937_64 rng(n);
        std::uniform_real_distribution<double> pick(0, total);
        words.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto rank = std::lower_bound(cumulative.begin(), cumulative.end(), pick(rng)) - cumulative.begin();
            words.push_back(word_for(static_cast<std::size_t>(rank) * 7919 % vocabulary));
        }
    }
    return words;
}

// n distinct words in random order.
const std::vector<std::string>& distinct_words(std::size_t n) {
    static std::map<std::size_t, std::vector<std::string>> cache;
    auto& words = cache[n];
    if (words.empty()) {
        words.reserve(n);
        for (std::size_t i = 0; i < n; ++i) words.push_back(word_for(i));
        std::shuffle(words.begin(), words.end(), std::mt19937_64(n));
    }
    return words;
}

// Every other word of distinct_words(n).
const std::set<std::string>& half_dictionary(std::size_t n) {
    static std::map<std::size_t, std::set<std::string>> cache;
    auto& dictionary = cache[n];
    if (dictionary.empty())
        for (std::size_t i = 0; i < n; i += 2) dictionary.insert(word_for(i));
    return dictionary;
}

using multiset = std::multiset<std::string>;

template <class Tree>
void fill(Tree& tree, const std::vector<std::string>& words) {
    for (const auto& w : words) tree.insert(w);
}

void keep_first_of_each_run(word_tree& tree) { tree.erase(std::unique(tree.begin(), tree.end()), tree.end()); }

void keep_first_of_each_run(multiset& tree) {
    if (tree.empty()) return;
    auto kept = tree.begin();
    for (auto it = std::next(kept); it != tree.end();) {
        if (*it == *kept) {
            it = tree.erase(it);
        } else {
            kept = it++;
        }
    }
}

void erase_known(word_tree& tree, const std::set<std::string>& dictionary) {
    tree.erase(std::remove_if(tree.begin(), tree.end(), in_dictionary(&dictionary)), tree.end());
}

void erase_known(multiset& tree, const std::set<std::string>& dictionary) {
    std::erase_if(tree, in_dictionary(&dictionary));
}

void finish(benchmark::State& state, std::size_t n) {
    state.SetComplexityN(static_cast<benchmark::IterationCount>(n));
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(n));
}

// Times `pass` on a tree freshly filled with `words`, once per iteration.
template <class Tree, class Pass>
void time_on_filled_tree(benchmark::State& state, const std::vector<std::string>& words, Pass pass) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            Tree tree;
            fill(tree, words);
            state.ResumeTiming();
            pass(tree);
            state.PauseTiming();
        }  // released with the clock stopped
        state.ResumeTiming();
    }
}

// The checker's own loading: the pipelined copy, through the inserter.
void load_as_the_checker(word_tree& tree, const std::vector<std::string>& words) {
    insert_in_file_order(words, tree);
}

template <class Tree, void (*load)(Tree&, const std::vector<std::string>&) = fill<Tree>>
void insert(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto& words = file_order_words(n);
    for (auto _ : state) {
        {
            Tree tree;
            load(tree, words);
            benchmark::DoNotOptimize(tree);
            state.PauseTiming();
        }  // released with the clock stopped
        state.ResumeTiming();
    }
    finish(state, n);
}

template <class Tree>
void walk(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Tree tree;
    fill(tree, file_order_words(n));
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& w : tree) bytes += w.size();
        benchmark::DoNotOptimize(bytes);
    }
    finish(state, n);
}

template <class Tree>
void unique_erase(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    time_on_filled_tree<Tree>(state, file_order_words(n), [](Tree& tree) { keep_first_of_each_run(tree); });
    finish(state, n);
}

template <class Tree>
void remove_if_erase(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto& dictionary = half_dictionary(n);
    time_on_filled_tree<Tree>(state, distinct_words(n), [&](Tree& tree) { erase_known(tree, dictionary); });
    finish(state, n);
}

void deep_erase(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> ascending(distinct_words(2 * n));
    std::sort(ascending.begin(), ascending.end());
    for (auto _ : state) {
        state.PauseTiming();
        word_tree tree;
        fill(tree, ascending);
        stretch_by_merging(tree);
        state.counters["height"] = static_cast<double>(tree_checks::height(tree));
        state.ResumeTiming();
        tree.erase(tree.begin(), tree.end());
    }
    finish(state, n);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)->Range(10'000, 10'000'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(insert<word_tree>)->Apply(sizes);
BENCHMARK(insert<multiset>)->Apply(sizes);
BENCHMARK(insert<word_tree, load_as_the_checker>)->Name("insert_with_lookahead")->Apply(sizes);
BENCHMARK(walk<word_tree>)->Apply(sizes);
BENCHMARK(walk<multiset>)->Apply(sizes);
BENCHMARK(unique_erase<word_tree>)->Apply(sizes);
BENCHMARK(unique_erase<multiset>)->Apply(sizes);
BENCHMARK(remove_if_erase<word_tree>)->Apply(sizes);
BENCHMARK(remove_if_erase<multiset>)->Apply(sizes);
BENCHMARK(deep_erase)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
