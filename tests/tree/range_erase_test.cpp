// The walks of large trees: the iterator's step, which fetches ahead, meets
// the nodes in the order successor() gives, and a range erase to the end
// leaves the tree that erasing node by node through erase(pos) leaves, link
// for link and colour for colour, calls the virtual erase(pos) for each
// element and releases the removed nodes only at its end, last removed
// first. The trees are larger than the cache, and of several shapes:
// balanced by insertion, full of equal keys, deepened by merging erasures,
// and stretched into one path.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <glossarin/rb_tree.h>

#include "deep_tree.h"
#include "tree_checks.h"
#include "tree_shape.h"

namespace {

using tree = rb_tree<std::string>;
using node = tree::node_type;

// Larger than the cache, so that the walks fetch ahead as they do on large texts.
constexpr int large = 200000;

std::string numbered(int i) {
    char word[16];
    std::snprintf(word, sizeof word, "w%07d", i);
    return word;
}

enum class shape_kind { ascending, descending, shuffled, few_keys, merged, stretched };

struct tree_case {
    const char* name;
    shape_kind kind;
};

std::ostream& operator<<(std::ostream& out, const tree_case& c) { return out << c.name; }

// Fills the empty `t` to the case's shape.
template <class Tree>
void make(Tree& t, shape_kind kind) {
    std::mt19937 rng(7);
    std::vector<int> order(large);
    std::iota(order.begin(), order.end(), 0);
    switch (kind) {
        case shape_kind::ascending:
            for (int i : order) t.insert(numbered(i));
            break;
        case shape_kind::descending:
            for (int i : order) t.insert(numbered(large - i));
            break;
        case shape_kind::shuffled:
            std::shuffle(order.begin(), order.end(), rng);
            for (int i : order) t.insert(numbered(i));
            break;
        case shape_kind::few_keys:  // long runs of equal keys, hung in insertion order
            std::shuffle(order.begin(), order.end(), rng);
            for (int i : order) t.insert(numbered(i % 37));
            break;
        case shape_kind::merged: {  // a third erased at random positions, each a merge
            std::shuffle(order.begin(), order.end(), rng);
            for (int i : order) t.insert(numbered(i));
            std::vector<typename Tree::node_type*> nodes;
            for (auto it = t.begin(); it != t.end() && nodes.size() < t.size(); ++it) nodes.push_back(it.node());
            std::shuffle(nodes.begin(), nodes.end(), rng);
            for (int i = 0; i < large / 3; ++i) t.erase(typename Tree::iterator(nodes[i], t.end().largest()));
            break;
        }
        case shape_kind::stretched:  // one path, far deeper than the range erase climbs
            for (int i : order) t.insert(numbered(i));
            for (int i : order) t.insert(numbered(large + i));
            stretch_by_merging(t);
            break;
    }
}

// The in-order positions where the erased suffix starts, as fractions of the size, and the root.
constexpr double starts_at[] = {0.0, 0.1, 0.5, 0.93, 0.999};

std::vector<tree::iterator> suffix_starts(tree& t) {
    std::vector<tree::iterator> starts;
    for (double fraction : starts_at) starts.push_back(std::next(t.begin(), static_cast<long>(fraction * t.size())));
    starts.push_back(std::prev(t.end()));  // the largest alone
    starts.push_back(tree::iterator(t.root_node(), t.end().largest()));
    return starts;
}

std::size_t index_of(tree& t, tree::iterator at) { return static_cast<std::size_t>(std::distance(t.begin(), at)); }

const tree_case cases[] = {
    {"ascending", shape_kind::ascending}, {"descending", shape_kind::descending},
    {"shuffled", shape_kind::shuffled},   {"few_keys", shape_kind::few_keys},
    {"merged", shape_kind::merged},       {"stretched", shape_kind::stretched},
};

class LargeTree : public testing::TestWithParam<tree_case> {};

TEST_P(LargeTree, IteratorStepsMeetTheSuccessorsInOrder) {
    tree t;
    make(t, GetParam().kind);
    ASSERT_GE(t.size(), 131072u);
    std::size_t steps = 0;
    node* expected = t.begin().node();
    for (auto it = t.begin(); it != t.end(); ++it, ++steps) {
        ASSERT_EQ(it.node(), expected) << "step " << steps;
        expected = expected->successor();
    }
    EXPECT_EQ(expected, tree::nil);
    EXPECT_EQ(steps, t.size());
}

TEST_P(LargeTree, EraseToTheEndLeavesTheTreeThatErasingEachNodeLeaves) {
    tree original;
    make(original, GetParam().kind);
    ASSERT_EQ(tree_checks::check_structure(original), "");
    const std::size_t size = original.size();
    ASSERT_GE(size, 131072u);
    for (std::size_t index : [&] {
             std::vector<std::size_t> at;
             for (tree::iterator start : suffix_starts(original)) at.push_back(index_of(original, start));
             return at;
         }()) {
        SCOPED_TRACE("suffix from index " + std::to_string(index) + " of " + std::to_string(size));
        tree by_range(original), by_node(original);  // copies keep the shape and the colours
        ASSERT_EQ(tree_shape::shape(by_range), tree_shape::shape(original));

        by_range.erase(std::next(by_range.begin(), static_cast<long>(index)), by_range.end());
        for (auto it = std::next(by_node.begin(), static_cast<long>(index)); it != by_node.end();)
            it = by_node.erase(it);

        EXPECT_EQ(by_range.size(), index);
        EXPECT_EQ(tree_checks::check_structure(by_range), "");
        EXPECT_EQ(tree_shape::shape(by_range), tree_shape::shape(by_node));
        EXPECT_TRUE(std::equal(by_range.begin(), by_range.end(), original.begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(EachShape, LargeTree, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<tree_case>& info) { return std::string(info.param.name); });

// An element that logs its destruction, to see when nodes are released.
struct logged {
    static inline std::vector<std::string>* destroyed = nullptr;
    std::string word;
    logged() = default;
    logged(std::string w) : word(std::move(w)) {}
    logged(const logged&) = default;
    logged& operator=(const logged&) = default;
    ~logged() {
        if (destroyed != nullptr) destroyed->push_back(word);
    }
    bool operator<(const logged& other) const { return word < other.word; }
    bool operator==(const logged& other) const { return word == other.word; }
    explicit operator std::string() const { return word; }
};

// Records each erase(pos) with how many elements had been destroyed by then, and passes it on;
// with `skip`, it also erases the element after pos, as a derived tree may.
struct recording_tree : rb_tree<logged> {
    using rb_tree<logged>::erase;
    iterator erase(iterator pos) override {
        // A node erased before is pending, not in the tree: erasing it again would wreck the tree.
        if (!removed.insert(pos.node()).second) {
            erased_twice = true;
            return end();
        }
        erased.push_back(pos->word);
        destroyed_before.push_back(destroyed.size());
        iterator next = rb_tree<logged>::erase(pos);
        if (skip && next != end()) {
            removed.insert(next.node());
            next = rb_tree<logged>::erase(next);
        }
        return next;
    }
    bool skip = false;
    bool erased_twice = false;
    std::set<const node_type*> removed;
    std::vector<std::string> erased;
    std::vector<std::size_t> destroyed_before;
    std::vector<std::string> destroyed;
};

TEST(LargeTreeErase, CallsEraseForEachElementAndReleasesTheLastRemovedFirst) {
    recording_tree t;
    make(t, shape_kind::shuffled);
    const auto first = std::next(t.begin(), large / 4);
    const std::vector<std::string> suffix = [&] {
        std::vector<std::string> words;
        for (auto it = first; it != t.end() && words.size() < t.size(); ++it) words.push_back(it->word);
        return words;
    }();

    logged::destroyed = &t.destroyed;
    t.erase(first, t.end());
    logged::destroyed = nullptr;

    EXPECT_EQ(t.erased, suffix);
    EXPECT_EQ(t.destroyed_before, std::vector<std::size_t>(suffix.size(), 0)) << "a node released before the end";
    EXPECT_EQ(t.destroyed, std::vector<std::string>(suffix.rbegin(), suffix.rend()));
    EXPECT_EQ(t.size(), static_cast<std::size_t>(large / 4));
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

TEST(LargeTreeErase, FollowsWhatADerivedErasePosReturns) {
    for (shape_kind kind : {shape_kind::shuffled, shape_kind::merged}) {
        recording_tree by_range, by_node;
        make(by_range, kind);
        make(by_node, kind);
        ASSERT_EQ(tree_shape::shape(by_range), tree_shape::shape(by_node));
        ASSERT_GE(by_range.size(), 131072u);
        for (recording_tree* t : {&by_range, &by_node}) {
            t->skip = true;
            t->erased.clear();
        }
        const long from = static_cast<long>(by_range.size() / 3);
        by_range.erase(std::next(by_range.begin(), from), by_range.end());
        for (auto it = std::next(by_node.begin(), from); it != by_node.end();) it = by_node.erase(it);

        EXPECT_FALSE(by_range.erased_twice) << "erase(pos) at an element it had removed";
        EXPECT_EQ(by_range.erased, by_node.erased);
        EXPECT_EQ(by_range.size(), static_cast<std::size_t>(from));
        EXPECT_EQ(tree_shape::shape(by_range), tree_shape::shape(by_node));
        EXPECT_EQ(tree_checks::check_structure(by_range), "");
    }
}

}  // namespace
