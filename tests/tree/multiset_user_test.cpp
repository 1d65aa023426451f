// What a std::multiset user reaches for, checked against std::multiset: end() iterators taken
// while a tree is empty, iterators kept across insertions, unqualified next, prev and distance,
// the member types, the deduction guide, erase_if and its release of the removed nodes, the
// lexicographic <=>, and a tree whose element type holds trees of itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glossarin/rb_tree.h>

namespace {

using int_tree = rb_tree<int>;

// Each way of coming by an empty tree, made in place (the tree may not be copied out).
struct empty_tree_case {
    const char* name;
    void (*make)(int_tree& t);
};

const empty_tree_case empty_trees[] = {
    {"new", [](int_tree&) {}},
    {"moved from",
     [](int_tree& t) {
         t.insert({4, 5});
         int_tree taken(std::move(t));
     }},
    {"move-assigned from",
     [](int_tree& t) {
         t.insert({4, 5});
         int_tree taken;
         taken = std::move(t);
     }},
    {"copied from an empty tree",
     [](int_tree& t) {
         const int_tree empty;
         int_tree copy(empty);
         t = std::move(copy);
         int_tree again(t);  // and t itself copied from
         t.swap(again);
     }},
    {"cleared", [](int_tree& t) {
         t.insert({4, 5});
         t.clear();
     }},
    {"emptied by erasure", [](int_tree& t) {
         t.insert({4, 5});
         t.erase(t.begin(), t.end());
     }},
};

TEST(EmptyTreeEnd, StepsBackToTheLargestAfterInsertions) {
    for (const empty_tree_case& c : empty_trees) {
        SCOPED_TRACE(c.name);
        int_tree t;
        c.make(t);
        ASSERT_TRUE(t.empty());
        const int_tree::iterator e = t.end();
        const int_tree::const_iterator ce = std::as_const(t).end();
        const int_tree::iterator b = t.begin();  // begin() == end() while empty
        const int_tree::reverse_iterator r = t.rbegin();
        std::multiset<int> m;
        const auto model_end = m.end();
        for (int v : {1, 2, 0}) {
            t.insert(v);
            m.insert(v);
        }
        EXPECT_EQ(*std::prev(e), *std::prev(model_end));
        EXPECT_EQ(*std::prev(ce), 2);
        EXPECT_EQ(*std::prev(b), 2);
        EXPECT_EQ(*r, 2);
        EXPECT_TRUE(e == t.end() && b == t.end());
        EXPECT_TRUE(std::equal(std::reverse_iterator(e), t.rend(), m.rbegin(), m.rend()));
    }
}

// Iterators at every element, and end() taken before and reached by ++, all kept across random
// insertions: each still names its element, and its neighbours are the model's.
TEST(InsertionInvalidatesNoIterator, KeptIteratorsFollowTheModel) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> key(0, 40);
    int_tree t;
    std::multiset<int> m;
    int_tree::iterator end_before = t.end();
    for (int round = 0; round < 20; ++round) {
        std::vector<std::pair<int_tree::iterator, std::multiset<int>::iterator>> kept;
        for (int i = 0; i < 5; ++i) {
            const int k = key(rng);
            kept.emplace_back(t.insert(k), m.insert(k));
        }
        int_tree::iterator end_by_step = std::prev(t.end());
        ++end_by_step;
        for (int i = 0; i < 30; ++i) {
            const int k = key(rng);
            t.insert(k);
            m.insert(k);
        }
        ASSERT_TRUE(std::equal(t.begin(), t.end(), m.begin(), m.end()));
        for (auto [it, model] : kept) {
            ASSERT_EQ(*it, *model);
            if (std::next(model) != m.end()) {
                ASSERT_EQ(*std::next(it), *std::next(model));
            }
            if (model != m.begin()) {
                ASSERT_EQ(*std::prev(it), *std::prev(model));
            }
        }
        ASSERT_EQ(*std::prev(end_before), *m.rbegin());
        ASSERT_EQ(*std::prev(end_by_step), *m.rbegin());
    }
}

// Unqualified, as code written for the standard containers calls them: argument-dependent lookup
// reaches std through the iterator types, also for a tree of int.
TEST(IteratorFunctions, UnqualifiedNextPrevDistanceAdvance) {
    int_tree t{3, 1, 2, 2};
    const int_tree& c = t;
    EXPECT_EQ(*next(t.begin()), 2);
    EXPECT_EQ(*next(t.begin(), 3), 3);
    EXPECT_EQ(*prev(t.end()), 3);
    EXPECT_EQ(*prev(c.end(), 4), 1);
    EXPECT_EQ(distance(t.begin(), t.end()), 4);
    EXPECT_EQ(distance(c.begin(), c.find(3)), 3);
    auto it = t.begin();
    advance(it, 2);
    EXPECT_EQ(*it, 2);
    EXPECT_EQ(distance(t.rbegin(), t.rend()), 4);
}

static_assert(std::is_same_v<int_tree::pointer, int*>);
static_assert(std::is_same_v<int_tree::const_pointer, const int*>);
static_assert(std::is_same_v<int_tree::pointer, std::multiset<int>::pointer>);
static_assert(std::is_same_v<int_tree::const_pointer, std::multiset<int>::const_pointer>);
static_assert(noexcept(std::declval<int_tree&>().clear()));

TEST(DeductionGuide, IteratorPairAndListGiveTheValueType) {
    const int a[] = {2, 1, 2};
    rb_tree t(a, a + 3);
    static_assert(std::is_same_v<decltype(t), int_tree>);
    EXPECT_TRUE(std::equal(t.begin(), t.end(), std::multiset<int>(a, a + 3).begin()));
    const std::vector<std::string> words{"b", "a"};
    rb_tree from_strings(words.begin(), words.end());
    static_assert(std::is_same_v<decltype(from_strings), rb_tree<std::string>>);
    EXPECT_EQ(*from_strings.begin(), "a");
    rb_tree list{5, 4};
    static_assert(std::is_same_v<decltype(list), int_tree>);
    rb_tree copy(list);
    static_assert(std::is_same_v<decltype(copy), int_tree>);
}

// An element that counts the live copies of itself, to see when nodes are released.
struct counted {
    static inline int live = 0;
    int value = 0;
    counted() { ++live; }
    counted(int v) : value(v) { ++live; }
    counted(const counted& other) : value(other.value) { ++live; }
    counted& operator=(const counted&) = default;
    ~counted() { --live; }
    friend bool operator==(const counted& a, const counted& b) { return a.value == b.value; }
    friend bool operator<(const counted& a, const counted& b) { return a.value < b.value; }
};

struct erase_if_case {
    const char* name;
    std::vector<int> values;
    bool (*pred)(int);
};

const erase_if_case erase_if_cases[] = {
    {"none matches", {3, 1, 2}, [](int v) { return v > 9; }},
    {"all match", {3, 1, 2, 2}, [](int) { return true; }},
    {"odd ones", {5, 1, 4, 2, 3, 3, 6}, [](int v) { return v % 2 != 0; }},
    {"the equals of one key", {2, 1, 2, 3, 2}, [](int v) { return v == 2; }},
    {"the smallest and largest", {1, 5, 3, 9, 7}, [](int v) { return v == 1 || v == 9; }},
    {"an empty tree", {}, [](int) { return true; }},
};

TEST(EraseIf, RemovesWhatTheModelRemovesAndSaysHowMany) {
    for (const erase_if_case& c : erase_if_cases) {
        SCOPED_TRACE(c.name);
        int_tree t(c.values.begin(), c.values.end());
        std::multiset<int> m(c.values.begin(), c.values.end());
        const auto removed = erase_if(t, c.pred);  // unqualified, found by argument-dependent lookup
        EXPECT_EQ(removed, std::erase_if(m, c.pred));
        EXPECT_TRUE(std::equal(t.begin(), t.end(), m.begin(), m.end()));
        EXPECT_EQ(t.size(), m.size());
        if (!m.empty()) {
            EXPECT_EQ(*std::prev(t.end()), *m.rbegin());
        }
    }
}

TEST(EraseIf, ReleasesTheRemovedNodesAndThePendingOnesWhenItEnds) {
    rb_tree<counted> t{1, 2, 3, 4, 5, 6};
    const int before = counted::live;
    t.erase(t.find(6));  // pending until a removal that releases
    EXPECT_EQ(counted::live, before);
    EXPECT_EQ(erase_if(t, [](const counted& c) { return c.value > 9; }), 0u);
    EXPECT_EQ(counted::live, before) << "removing nothing, it releases nothing, as an empty range erase";
    EXPECT_EQ(erase_if(t, [](const counted& c) { return c.value % 2 == 0; }), 2u);
    EXPECT_EQ(counted::live, before - 3) << "the two removed and the one pending before";
    EXPECT_EQ(t.size(), 3u);
}

TEST(EraseIf, APredicateThatThrowsLeavesTheTreeWholeAndReleasesWhatWasRemoved) {
    rb_tree<counted> t{1, 2, 3, 4};
    const int before = counted::live;
    int seen = 0;
    EXPECT_THROW(erase_if(t,
                          [&](const counted&) {
                              if (++seen == 3) throw 3;
                              return true;
                          }),
                 int);
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(counted::live, before - 2);
    EXPECT_EQ(*t.begin(), counted(3));
}

// A derived tree sees each removal through the virtual erase of one position.
struct erase_counting_tree : rb_tree<int> {
    int erased = 0;
    iterator erase(iterator pos) override {
        ++erased;
        return rb_tree<int>::erase(pos);
    }
    using rb_tree<int>::erase;
};

TEST(EraseIf, ErasesEachElementThroughTheVirtualErase) {
    erase_counting_tree t;
    t.insert({1, 2, 3, 4, 5});
    EXPECT_EQ(erase_if(t, [](int v) { return v != 3; }), 4u);
    EXPECT_EQ(t.erased, 4);
}

// Pairs of sequences with each of <, ==, >, between trees and between multisets.
const std::pair<std::vector<int>, std::vector<int>> ordered_pairs[] = {
    {{}, {}},           {{}, {1}},          {{1}, {}},         {{1, 2, 3}, {1, 2, 3}},
    {{1, 2}, {1, 2, 3}}, {{1, 2, 4}, {1, 2, 3}}, {{0, 9, 9}, {1}}, {{2, 2}, {2}},
    {{5, 1}, {1, 6}},   {{3, 3, 3}, {3, 3, 4}},
};

// The model's order from std::multiset's <, which every standard library has (libc++ 14 has no
// <=> on containers).
template <class T>
void expect_same_order(const std::vector<int>& a, const std::vector<int>& b) {
    const rb_tree<T> x(a.begin(), a.end()), y(b.begin(), b.end());
    const std::multiset<T> mx(a.begin(), a.end()), my(b.begin(), b.end());
    const std::weak_ordering model = mx < my   ? std::weak_ordering::less
                                     : my < mx ? std::weak_ordering::greater
                                               : std::weak_ordering::equivalent;
    EXPECT_EQ(std::weak_ordering(x <=> y), model);
    EXPECT_EQ(x < y, mx < my);
    EXPECT_EQ(x <= y, mx <= my);
    EXPECT_EQ(x > y, mx > my);
    EXPECT_EQ(x >= y, mx >= my);
    EXPECT_EQ(x == y, mx == my);
    EXPECT_EQ(x != y, mx != my);
}

TEST(Ordering, LexicographicAsForStdMultiset) {
    static_assert(std::is_same_v<decltype(int_tree() <=> int_tree()), std::strong_ordering>);
    static_assert(std::is_same_v<decltype(rb_tree<counted>() <=> rb_tree<counted>()), std::weak_ordering>);
    static_assert(std::is_same_v<decltype(rb_tree<double>() <=> rb_tree<double>()), std::partial_ordering>);
    for (const auto& [a, b] : ordered_pairs) {
        SCOPED_TRACE(testing::PrintToString(a) + " against " + testing::PrintToString(b));
        expect_same_order<int>(a, b);      // by int's <=>
        expect_same_order<counted>(a, b);  // by counted's <, which has no <=>
    }
}

// Elements without < or <=> (ordered by a comparator) give a tree without <=>, and with ==.
struct unordered {
    int value = 0;
    friend bool operator==(const unordered&, const unordered&) = default;
};
struct by_value {
    bool operator()(const unordered& a, const unordered& b) const { return a.value < b.value; }
};
static_assert(!std::three_way_comparable<rb_tree<unordered, by_value>>);

TEST(Ordering, ElementsWithoutAnOrderStillCompareEqual) {
    const rb_tree<unordered, by_value> a{{2}, {1}}, b{{1}, {2}}, c{{1}};
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
}
static_assert(std::equality_comparable<rb_tree<std::string>>);
static_assert(std::totally_ordered<rb_tree<std::string>>);

// A tree of an element type that holds trees of itself, in the form docs/library.md gives: a node
// holds its element by value, so the element holds a std::vector of a struct that holds the tree,
// declared before the element and defined after it; the element's special members are declared
// in it and defaulted once that struct is complete (clang with libstdc++ needs that).
struct category_tree;
struct category {
    std::string name;
    std::vector<category_tree> subcategories;  // one tree, or none

    category();
    explicit category(std::string category_name);
    category(const category& other);
    category& operator=(const category& other);
    ~category();
    friend bool operator==(const category& a, const category& b) { return a.name == b.name; }
    friend bool operator<(const category& a, const category& b) { return a.name < b.name; }
};
struct category_tree {
    rb_tree<category> tree;
};
category::category() = default;
category::category(std::string category_name) : name(std::move(category_name)) {}
category::category(const category& other) = default;
category& category::operator=(const category& other) = default;
category::~category() = default;

TEST(SelfContaining, ElementsHoldTreesOfTheirOwnType) {
    category fruit("fruit");
    fruit.subcategories.emplace_back();
    fruit.subcategories[0].tree.insert(category("pear"));
    fruit.subcategories[0].tree.insert(category("apple"));
    rb_tree<category> top;
    top.insert(category("vegetable"));
    top.insert(fruit);
    const category& first = *top.begin();
    ASSERT_EQ(first.name, "fruit");
    ASSERT_EQ(first.subcategories.size(), 1u);
    std::vector<std::string> names;
    for (const category& c : first.subcategories[0].tree) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "pear"}));
    rb_tree<category> copy(top);  // copies the nested trees with their elements
    EXPECT_EQ(copy.begin()->subcategories[0].tree.size(), 2u);
    category assigned("other");
    assigned = fruit;
    EXPECT_EQ(assigned.subcategories[0].tree.size(), 2u);
}

}  // namespace
