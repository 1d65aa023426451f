// Micro-benchmarks: rb_tree as a general ordered multiset, against
// std::multiset and, where Abseil is found, absl::btree_multiset, on int and
// std::string keys at 10^3, 10^5 and 10^7 elements:
//
//   insert       n keys in random order into an empty container
//   find         n lookups of keys that are there, in random order
//   lower_bound  n lookups of random keys, half of them absent
//   iterate      one in-order pass over the n elements
//   erase_random half the elements, one by one at positions found by key,
//                in random order
//   erase_range  the larger half, as one range
// For rb_tree the erase rows' counter `height` is the tree's height
// afterwards, since erasure by merging gives up balance.
//
// Keys repeat: each is drawn from n/2 values. Every figure is the time of
// the operation alone (manual time), building and releasing containers
// outside it, on the same allocator for all.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#if defined(GLOSSARIN_HAVE_ABSL)
#include <absl/container/btree_set.h>
#endif

#include <glossarin/rb_tree.h>

#include "tree_checks.h"

namespace {

template <class Key>
Key key_from(std::uint64_t value);

template <>
int key_from<int>(std::uint64_t value) {
    return static_cast<int>(value);
}

// A word of 6 to 12 letters for each value, as prose vocabularies hold.
template <>
std::string key_from<std::string>(std::uint64_t value) {
    std::string word;
    std::uint64_t bits = value * 0x9E3779B97F4A7C15u;
    const std::size_t length = 6 + value % 7;
    for (std::size_t i = 0; i < length; ++i, bits /= 26) word += static_cast<char>('a' + bits % 26);
    return word;
}

// n keys drawn from n/2 values, in random order; `seed` picks the draw.
template <class Key>
std::vector<Key> random_keys(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<std::uint64_t> pick(0, n / 2 == 0 ? 0 : n / 2 - 1);
    std::vector<Key> keys;
    keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i) keys.push_back(key_from<Key>(pick(rng)));
    return keys;
}

template <class Container>
Container filled(const std::vector<typename Container::value_type>& keys) {
    Container c;
    for (const auto& k : keys) c.insert(k);
    return c;
}

template <class Work>
double seconds_of(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void set_counters(benchmark::State& state, std::size_t n) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

template <class Container>
void insert(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto keys = random_keys<typename Container::value_type>(n, 1);
    for (auto _ : state) {
        Container c;
        state.SetIterationTime(seconds_of([&] {
            for (const auto& k : keys) c.insert(k);
        }));
        benchmark::DoNotOptimize(c.size());
    }
    set_counters(state, n);
}

template <class Container>
void find(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto keys = random_keys<typename Container::value_type>(n, 1);
    const Container c = filled<Container>(keys);
    const auto lookups = random_keys<typename Container::value_type>(n, 1);  // the same keys, all there
    for (auto _ : state) {
        std::size_t found = 0;
        state.SetIterationTime(seconds_of([&] {
            for (const auto& k : lookups) found += c.find(k) != c.end();
        }));
        if (found != n) state.SkipWithError("a key that is there was not found");
    }
    set_counters(state, n);
}

template <class Container>
void lower_bound(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const Container c = filled<Container>(random_keys<typename Container::value_type>(n, 1));
    // Drawn from n values where the container's came from n/2: about half absent.
    const auto lookups = random_keys<typename Container::value_type>(2 * n, 2);
    for (auto _ : state) {
        std::size_t at_end = 0;
        state.SetIterationTime(seconds_of([&] {
            for (std::size_t i = 0; i < n; ++i) at_end += c.lower_bound(lookups[i]) == c.end();
        }));
        benchmark::DoNotOptimize(at_end);
    }
    set_counters(state, n);
}

template <class Container>
void iterate(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const Container c = filled<Container>(random_keys<typename Container::value_type>(n, 1));
    for (auto _ : state) {
        std::size_t visited = 0;
        state.SetIterationTime(seconds_of([&] {
            for (const auto& k : c) {
                benchmark::DoNotOptimize(&k);
                ++visited;
            }
        }));
        if (visited != n) state.SkipWithError("the walk missed elements");
    }
    set_counters(state, n);
}

// The tree's height, for rb_tree (0 for the others, which report none).
template <class Container>
std::size_t height_of(const Container& c) {
    if constexpr (requires { c.root_node(); }) return tree_checks::height(c);
    return 0;
}

template <class Container>
void erase_random(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto keys = random_keys<typename Container::value_type>(n, 1);
    const std::vector<typename Container::value_type> victims(keys.begin(), keys.begin() + n / 2);
    std::size_t height = 0;
    for (auto _ : state) {
        Container c = filled<Container>(keys);
        state.SetIterationTime(seconds_of([&] {
            for (const auto& k : victims) c.erase(c.find(k));
        }));
        if (c.size() != n - n / 2) state.SkipWithError("erase removed the wrong number");
        height = height_of(c);
    }
    set_counters(state, n / 2);
    if (height != 0) state.counters["height"] = static_cast<double>(height);
}

template <class Container>
void erase_range(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto keys = random_keys<typename Container::value_type>(n, 1);
    std::size_t height = 0;
    for (auto _ : state) {
        Container c = filled<Container>(keys);
        const auto middle = std::next(c.begin(), static_cast<std::ptrdiff_t>(n / 2));
        state.SetIterationTime(seconds_of([&] { c.erase(middle, c.end()); }));
        if (c.size() != n / 2) state.SkipWithError("erase removed the wrong number");
        height = height_of(c);
    }
    set_counters(state, n - n / 2);
    if (height != 0) state.counters["height"] = static_cast<double>(height);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    b->Arg(1'000)->Arg(100'000)->Arg(10'000'000);
}

// Erasure by merging deepens the tree with every random erase, so that each
// costs about the height: at 10^7 elements the row would take days.
void sizes_without_the_largest(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    b->Arg(1'000)->Arg(100'000);
}

#define GLOSSARIN_CONTAINER_BENCHMARKS(Container)                                 \
    BENCHMARK_TEMPLATE(insert, Container)->Apply(sizes);                          \
    BENCHMARK_TEMPLATE(find, Container)->Apply(sizes);                            \
    BENCHMARK_TEMPLATE(lower_bound, Container)->Apply(sizes);                     \
    BENCHMARK_TEMPLATE(iterate, Container)->Apply(sizes);                         \
    BENCHMARK_TEMPLATE(erase_random, Container)->Apply(sizes_without_the_largest); \
    BENCHMARK_TEMPLATE(erase_range, Container)->Apply(sizes)

using rb_tree_int = rb_tree<int>;
using multiset_int = std::multiset<int>;
using rb_tree_string = rb_tree<std::string>;
using multiset_string = std::multiset<std::string>;
GLOSSARIN_CONTAINER_BENCHMARKS(rb_tree_int);
GLOSSARIN_CONTAINER_BENCHMARKS(multiset_int);
GLOSSARIN_CONTAINER_BENCHMARKS(rb_tree_string);
GLOSSARIN_CONTAINER_BENCHMARKS(multiset_string);
#if defined(GLOSSARIN_HAVE_ABSL)
using btree_int = absl::btree_multiset<int>;
using btree_string = absl::btree_multiset<std::string>;
GLOSSARIN_CONTAINER_BENCHMARKS(btree_int);
GLOSSARIN_CONTAINER_BENCHMARKS(btree_string);
#endif

}  // namespace

BENCHMARK_MAIN();
