// What a text can make the key index cost: hashes that agree in their low
// bits must not all start probing at one slot, and keys whose whole hashes
// agree must cost a bounded number of comparisons each, not one per key
// that shares their hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <glossarin/rb_tree.h>

namespace {

// A key whose hash the test chooses: every key hashes alike.
struct same_hash_key {
    int value = 0;
    bool operator==(const same_hash_key&) const = default;
};

// Orders same_hash_key and counts its calls.
struct counting_less {
    static inline std::uint64_t calls = 0;
    bool operator()(const same_hash_key& a, const same_hash_key& b) const {
        ++calls;
        return a.value < b.value;
    }
};

}  // namespace

template <>
struct std::hash<same_hash_key> {
    std::size_t operator()(const same_hash_key&) const { return 0x5eed; }
};

namespace {

TEST(KeyIndex, HashesAgreeingInTheirLowBitsStartProbingApart) {
    using index_type = rb_tree_detail::key_index<rb_node<int>>;
    index_type index;
    rb_node<int> node(1, rb_node<int>::nil, rb_node<int>::RED);
    // Fewer entries than the first table holds at its greatest load, so that it never grows.
    constexpr std::size_t entries = 700;
    std::set<const index_type::slot*> starts;
    for (std::size_t i = 1; i <= entries; ++i) {
        // Every hash's low 40 bits are zero: without mixing, all would start at slot 0.
        const std::size_t hash = static_cast<std::size_t>(std::uint64_t{i} << 40);
        const auto found = index.find(hash, [](int) { return false; });
        ASSERT_FALSE(found.found);
        index.record(found.at, &node, hash);
        starts.insert(index.first_slot(hash));
    }
    // Spread at random over 1024 slots, 700 hashes start at about 510 different ones.
    EXPECT_GT(starts.size(), entries / 2);
}

TEST(KeyIndex, KeysWithOneWholeHashCostABoundedNumberOfComparisonsEach) {
    using tree_type = rb_tree<same_hash_key, counting_less>;
    constexpr std::size_t index_from = rb_tree_detail::place_thresholds{}.index_from;
    constexpr std::size_t measured = 20000;
    std::vector<int> values(index_from + measured);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i);
    std::shuffle(values.begin(), values.end(), std::mt19937(7));

    tree_type tree;
    std::multiset<int> model;
    for (std::size_t i = 0; i < index_from; ++i) tree.insert(same_hash_key{values[i]});
    counting_less::calls = 0;
    for (std::size_t i = index_from; i < values.size(); ++i) tree.insert(same_hash_key{values[i]});
    const std::uint64_t calls = counting_less::calls;

    // A descent of at most 2 log2(n + 1) levels, one comparison a level, the ends and the index's few.
    const double per_key = 2 * std::log2(static_cast<double>(values.size()) + 1) + 8;
    EXPECT_LE(static_cast<double>(calls), per_key * measured) << calls << " comparisons";

    for (int v : values) model.insert(v);
    std::vector<int> in_order;
    for (const auto& k : tree) in_order.push_back(k.value);
    EXPECT_TRUE(std::equal(in_order.begin(), in_order.end(), model.begin(), model.end()));
}

}  // namespace
