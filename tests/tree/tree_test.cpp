// rb_tree on its own: the edge cases of insertion, iteration and erasure, and
// random operation sequences checked against std::multiset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <glossarin/rb_preorder.h>
#include <glossarin/rb_print.h>
#include <glossarin/rb_tree.h>

#include "flush_recorder.h"
#include "tree_checks.h"
#include "tree_operations.h"
#include "tree_shape.h"

namespace {

using tree = rb_tree<std::string>;
using node = tree::node_type;

// Checks rb_tree in two ways: small fixed cases with exact expected results, and random runs in
// which the same operations go to the tree and to a std::multiset. contents turns a tree into a
// sorted list for comparison, and the tree_checks functions answer with an empty string when they
// find nothing wrong. Random numbers come from a seed, so the seed in a failure message is enough
// to repeat a run. The sentinel and the instance counters are static and outlive a test, so tests
// that look at them compare with a value read at their start.
std::vector<std::string> contents(const tree& t) { return {t.begin(), t.end()}; }

// The order of the words decides the shape of the tree. Tests that need a particular shape, such
// as the perfect tree from d b f a c e g, depend on it.
tree& fill(tree& t, const std::vector<std::string>& words) {
    for (const auto& w : words) t.insert(w);
    return t;
}

using tree_shape::shape;

// Draws numbers for tree_operations from a seeded generator.
struct seeded_source {
    explicit seeded_source(unsigned seed) : rng(seed) {}
    // Gives a number from 0 to n - 1, so below(4) gives 0 to 3. With n of 0 the upper bound would
    // wrap round to the largest size_t, so that case answers 0 and draws nothing from the
    // generator.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
    // The standard fixes the numbers mt19937 gives for a seed, but not how
    // uniform_int_distribution maps them, so a seed can stand for another sequence under another
    // standard library.
    std::mt19937 rng;
};

// A tree and its model, filled with `count` random short words.
struct seeded_tree {
    // Fills tree and model through the same apply call, so they start out equal. A count of 0
    // leaves both empty for tests that do their own insertions.
    seeded_tree(unsigned seed, int count) : source(seed) {
        for (int i = 0; i < count; ++i) tree_operations::apply(tree_operations::operation::insert, source, t, model);
    }
    // A multiset iterates in sorted order and keeps duplicates, so this list can be compared
    // directly with contents(t).
    std::vector<std::string> expected() const { return {model.begin(), model.end()}; }

    // The test goes on drawing from this source after the constructor has filled the tree. One
    // more or one fewer draw anywhere changes all later choices for that seed.
    seeded_source source;
    tree t;
    std::multiset<std::string> model;
};

// The greatest height a red-black tree of n nodes can have: no red node has a red child, so at
// least half of any path is black. For 1000 nodes it is 2 * log2(1001), about 19.9, so a height of
// 19 passes and 20 fails.
double balanced_height_bound(std::size_t n) { return 2 * std::log2(static_cast<double>(n) + 1); }

TEST(TreeInsert, NewTreeIsEmpty) {
    tree t;
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.begin(), t.end());
    EXPECT_EQ(t.find("x"), t.end());
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

TEST(TreeInsert, FirstElementBecomesBlackRoot) {
    tree t;
    auto it = t.insert("only");
    EXPECT_EQ(*it, "only");
    EXPECT_EQ(t.size(), 1u);
    ASSERT_EQ(t.root_node(), it.node());
    EXPECT_EQ(t.root_node()->color, node::BLACK);
    EXPECT_EQ(t.root_node()->parent, tree::nil);
    EXPECT_EQ(t.find("only"), it);
    EXPECT_EQ(std::next(t.begin()), t.end());
}

// Compares first letters only, so equal elements can still be told apart.
struct first_letter_less {
    // at throws on an empty string, so this order is for non-empty words. To it a1 and a2 are
    // equivalent, though == tells them apart.
    bool operator()(const std::string& a, const std::string& b) const { return a.at(0) < b.at(0); }
};

// An element equivalent to others already there must land after them. The b and c in between make
// sure that the a-words are placed by a real search and not just appended.
TEST(TreeInsert, EqualElementsKeepInsertionOrder) {
    rb_tree<std::string, first_letter_less> t;
    for (const char* w : {"b", "a1", "c", "a2", "a3"}) t.insert(w);
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.end()), (std::vector<std::string>{"a1", "a2", "a3", "b", "c"}));
    // find tells elements apart by ==, not by the order: it never answers
    // with an a-word other than the one asked for (a1, off its path, it
    // misses).
    for (const char* w : {"a1", "a2", "a3"}) {
        const auto it = t.find(w);
        EXPECT_TRUE(it == t.end() || *it == w) << w;
    }
    // Inserting a3 below a2 rotates a2 up over a1. The search for a3 then goes from b left to a2
    // and, as a3 is not less than a2, right to a3.
    EXPECT_NE(t.find("a3"), t.end());
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

// Sorted input is the worst case for a tree without balancing, which would become a list 1000
// nodes high. Ascending input makes the tree rotate one way and descending input the other, so
// both directions run.
TEST(TreeInsert, SortedInputStaysBalanced) {
    for (bool ascending : {true, false}) {
        tree t;
        std::vector<std::string> expected;
        for (int i = 0; i < 1000; ++i) {
            char buf[8];
            // The zero padding makes text order agree with number order: "0009" comes before
            // "0010", while "9" would come after "10". Four digits and the terminator fit in the
            // eight bytes.
            std::snprintf(buf, sizeof buf, "%04d", ascending ? i : 999 - i);
            t.insert(buf);
            expected.push_back(buf);
        }
        // Needed for the descending pass, which collects 0999 first and 0000 last.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(contents(t), expected);
        EXPECT_EQ(tree_checks::check_structure(t), "");
        EXPECT_EQ(tree_checks::check_black_height(t), "");
        EXPECT_LE(tree_checks::height(t), balanced_height_bound(1000)) << (ascending ? "ascending" : "descending");
    }
}

// Builds the same tree four ways and compares shapes, not just contents, so a hint that moved a
// node or caused another rotation would show. The three m's matter most: a hint could easily put a
// duplicate on the wrong side of its equals.
TEST(TreeInsert, HintDoesNotChangeTheTree) {
    const std::vector<std::string> words{"m", "c", "x", "a", "e", "m", "z", "b", "m", "q"};
    tree plain, at_begin, at_end, through_inserter;
    fill(plain, words);
    for (const auto& w : words) {
        // insert takes the hint by non-const reference, so it has to be a named variable; the
        // temporary from begin() would not bind. In the first round the tree is empty and begin()
        // equals end().
        auto hint = at_begin.begin();
        at_begin.insert(hint, w);
        auto end = at_end.end();
        at_end.insert(end, w);
    }
    // The insert iterator passes its stored position as the hint and then steps past the new
    // element, so the hints here follow the last insertion and do not stay at one end.
    std::copy(words.begin(), words.end(), std::inserter(through_inserter, through_inserter.end()));
    EXPECT_EQ(shape(at_begin), shape(plain));
    EXPECT_EQ(shape(at_end), shape(plain));
    EXPECT_EQ(shape(through_inserter), shape(plain));
}

TEST(TreeInsert, LookaheadOnlyReads) {
    std::mt19937 rng(7);
    std::vector<std::string> words;
    for (int i = 0; i < 5000; ++i) words.push_back(std::to_string(rng() % 1000));
    tree plain, warmed;
    fill(plain, words);
    // The index and the stages from the first insertion on, so that they meet every rotation.
    rb_tree_detail::tree_access::set_thresholds(warmed, {0, 0, 0});
    warmed.copy_with_lookahead(words.begin(), words.end(), std::inserter(warmed, warmed.end()));
    EXPECT_EQ(shape(warmed), shape(plain));
    EXPECT_EQ(tree_checks::check_structure(warmed), "");
}

// Assignment through an iterator replaces the key in place and moves no node, so the writer has to
// keep the order. Here d still lies between a and e.
TEST(TreeIterate, WritingThroughAnIteratorChangesOnlyThatElement) {
    tree t;
    fill(t, {"a", "c", "e"});
    auto it = std::next(t.begin());
    *it = std::string(1, 'd');
    EXPECT_EQ(contents(t), (std::vector<std::string>{"a", "d", "e"}));
    auto old = it++;
    EXPECT_EQ(*old, "d");
    EXPECT_EQ(*it, "e");
    EXPECT_EQ(++it, t.end());
}

// An end() that a non-const tree gives as an iterator, converted to a
// const_iterator, still steps back to the largest element, as does a
// const_reverse_iterator made from the tree's reverse_iterator.
TEST(TreeIterate, EndConvertedToAConstIteratorStepsBackToTheLargest) {
    tree t;
    fill(t, {"m", "c", "x", "a", "q"});
    const node* largest = t.root_node()->maximum();
    const tree::const_iterator converted = t.end();
    tree::const_iterator back = converted;
    --back;
    ASSERT_EQ(back.node(), largest);
    EXPECT_EQ(*back, "x");
    const tree::iterator end = t.end();
    const tree::const_iterator from_named(end);
    ASSERT_EQ(std::prev(from_named).node(), largest);
    tree::const_iterator post = from_named;
    ASSERT_EQ(post--, t.cend());
    ASSERT_EQ(post.node(), largest);
    const tree::const_reverse_iterator reversed = t.rbegin();
    ASSERT_EQ(std::prev(reversed.base()).node(), largest);
    EXPECT_EQ(*reversed, "x");
    EXPECT_EQ(std::vector<std::string>(t.crbegin(), t.crend()), (std::vector<std::string>{"x", "q", "m", "c", "a"}));
    EXPECT_EQ(std::vector<std::string>(reversed, tree::const_reverse_iterator(t.rend())),
              (std::vector<std::string>{"x", "q", "m", "c", "a"}));
}

// equal_range on a non-const tree: the bounds std::multiset gives, as
// iterators that write.
TEST(TreeIterate, NonConstEqualRangeGivesTheMultisetsBounds) {
    const std::vector<std::string> words{"k", "c", "k", "x", "a", "k", "m", "c", "z", "a"};
    tree t;
    fill(t, words);
    const std::multiset<std::string> model(words.begin(), words.end());
    for (const std::string key : {"", "a", "b", "c", "k", "l", "m", "x", "z", "zz"}) {
        SCOPED_TRACE("key \"" + key + "\"");
        auto range = t.equal_range(key);
        static_assert(std::is_same_v<decltype(range), std::pair<tree::iterator, tree::iterator>>);
        const auto model_range = model.equal_range(key);
        EXPECT_EQ(std::distance(t.begin(), range.first), std::distance(model.begin(), model_range.first));
        EXPECT_EQ(std::distance(t.begin(), range.second), std::distance(model.begin(), model_range.second));
        EXPECT_EQ(std::distance(range.first, range.second), std::distance(model_range.first, model_range.second));
    }
    // Writing through the range (a key equal to itself, so the order holds).
    auto [first, last] = t.equal_range("k");
    for (auto it = first; it != last; ++it) *it = "l";
    EXPECT_EQ(contents(t), (std::vector<std::string>{"a", "a", "c", "c", "l", "l", "l", "m", "x", "z"}));
}

// The nodes live on the stack and belong to no tree, so the links are set by hand, both ways for
// each pair. Rotation keeps the in-order sequence a p b q c; only b changes sides, from left child
// of q to right child of p.
TEST(TreeRotate, MovesTheChildUpAndKeepsTheOrder) {
    // p with children a and q; q with children b and c.
    node p("p", node::nil, node::BLACK), a("a", node::nil, node::BLACK), q("q", node::nil, node::BLACK),
        b("b", node::nil, node::BLACK), c("c", node::nil, node::BLACK);
    // Rotations take the root pointer by reference, because turning the topmost node gives the
    // tree a new root.
    node* root = &p;
    p.left = &a, a.parent = &p, p.right = &q, q.parent = &p;
    q.left = &b, b.parent = &q, q.right = &c, c.parent = &q;

    rb_tree_detail::rotate_left(root, &p);
    EXPECT_EQ(root, &q);
    EXPECT_EQ(q.parent, node::nil);
    EXPECT_EQ(q.left, &p);
    EXPECT_EQ(q.right, &c);
    EXPECT_EQ(p.parent, &q);
    EXPECT_EQ(p.left, &a);
    EXPECT_EQ(p.right, &b);
    EXPECT_EQ(b.parent, &p);

    // Rotating q the other way undoes the first rotation, so the links must be back as they were
    // set up.
    rb_tree_detail::rotate_right(root, &q);
    EXPECT_EQ(root, &p);
    EXPECT_EQ(p.parent, node::nil);
    EXPECT_EQ(p.right, &q);
    EXPECT_EQ(q.left, &b);
    EXPECT_EQ(b.parent, &q);
    // The sentinel is its own left and right child, and code that steps down from it relies on
    // that. A rotation must not write there.
    EXPECT_EQ(node::nil->left, node::nil);
    EXPECT_EQ(node::nil->right, node::nil);
}

// The rising child would be the sentinel here. Lifting it would put nil in the place of a real
// node and cut off the subtree, so the call must leave all links alone, both at the root and below
// it.
TEST(TreeRotate, NothingHappensWithoutAChildOnTheRisingSide) {
    node p("p", node::nil, node::BLACK), a("a", node::nil, node::RED);
    node* root = &p;
    p.left = &a, a.parent = &p;
    rb_tree_detail::rotate_left(root, &p);  // p has no right child
    EXPECT_EQ(root, &p);
    EXPECT_EQ(p.left, &a);
    EXPECT_EQ(p.right, node::nil);
    EXPECT_EQ(a.parent, &p);
    rb_tree_detail::rotate_right(root, &a);  // a has no left child
    EXPECT_EQ(root, &p);
    EXPECT_EQ(p.left, &a);
    EXPECT_EQ(a.parent, &p);
}

TEST(TreePrint, DumpsNodesAndMissingChildrenInPreorder) {
    node b("b", node::nil, node::BLACK);
    // One capture can run at a time, so its text is fetched before the next one starts.
    testing::internal::CaptureStdout();
    print_tree(&b);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "B-b\n-- B-\n-- B-\n");

    tree t;
    // a and c go in red under the black b. Adding d below c gives a red node a red parent and a
    // red uncle, so a and c turn black; that is why the dump shows B-a and B-c but R-d.
    fill(t, {"b", "a", "c", "d"});
    testing::internal::CaptureStdout();
    print_tree(t.root_node());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "B-b\n-- B-a\n-- -- B-\n-- -- B-\n-- B-c\n-- -- B-\n-- -- R-d\n-- -- -- B-\n-- -- -- B-\n");
}

// Puts a recorder in std::cout's place for as long as it lives.
class cout_recorded {
public:
    // Members are built in the order they are declared, so recorder already exists when its
    // address goes to std::cout. Keep saved_ declared after it.
    cout_recorded() : saved_(std::cout.rdbuf(&recorder)) {}
    // Runs before recorder is destroyed, also when a test leaves early. Without it std::cout would
    // go on writing to a dead buffer.
    ~cout_recorded() { std::cout.rdbuf(saved_); }
    // A copy would put back the saved buffer a second time, at the end of its own life.
    cout_recorded(const cout_recorded&) = delete;
    cout_recorded& operator=(const cout_recorded&) = delete;

    flush_recorder recorder;

private:
    std::streambuf* saved_;
};

// A dump is for finding faults: every line must be out before whatever
// comes next, a crash included.
TEST(TreePrint, FlushesEveryLine) {
    tree t;
    // With three words no insertion meets a red parent, so a and c stay red, unlike in the dump of
    // four words above.
    fill(t, {"b", "a", "c"});
    cout_recorded out;
    print_tree(t.root_node());
    EXPECT_EQ(out.recorder.text, "B-b\n-- R-a\n-- -- B-\n-- -- B-\n-- R-c\n-- -- B-\n-- -- B-\n");
    EXPECT_EQ(out.recorder.flushes, ends_of_lines(out.recorder.text, {}));
}

// A visitor that answers false ends the walk at once, and the walk says so.
TEST(TreePreorder, StopsAtTheFirstVisitThatAnswersFalse) {
    tree t;
    fill(t, {"d", "b", "f", "a", "c", "e", "g"});  // a perfect tree rooted at d
    std::vector<std::string> visited;
    auto visit_until = [&](const std::string& last) {
        return [&visited, last](node* n, node*, std::size_t) {
            // The walk also visits missing children. They are written as a dot, because the
            // sentinel's key is just a default string and would not stand out in the list.
            visited.push_back(n == tree::nil ? "." : n->key);
            return visited.back() != last;
        };
    };
    EXPECT_FALSE(rb_tree_detail::preorder(t.root_node(), visit_until("c")));
    // The walk takes d, b, a, the two missing children of a, and then c. Neither the children of c
    // nor the right half under f may follow.
    EXPECT_EQ(visited, (std::vector<std::string>{"d", "b", "a", ".", ".", "c"}));

    visited.clear();
    EXPECT_FALSE(rb_tree_detail::preorder(t.root_node(), visit_until("d")));
    EXPECT_EQ(visited, (std::vector<std::string>{"d"}));

    visited.clear();
    EXPECT_TRUE(rb_tree_detail::preorder(t.root_node(), visit_until("absent")));
    EXPECT_EQ(visited.size(), 15u);  // seven nodes and eight nil children
}

// Counts live instances and, while `destroyed` is set, logs each one's
// destruction, so a test can see when and in which order the tree destroys
// its nodes.
struct tracked {
    // Shared by all tests and not necessarily zero at the start, as the sentinel holds an element
    // too. Tests therefore look at the difference from a count taken first.
    static inline int live = 0;
    // Points to a vector owned by the test. It has to be null again before that vector goes out of
    // scope, or the next destruction would write to it.
    static inline std::vector<std::string>* destroyed = nullptr;
    std::string word;
    tracked() { ++live; }
    tracked(const char* w) : word(w) { ++live; }
    // With a copy constructor declared there is no implicit move constructor, so moving a tracked
    // also makes a counted copy.
    tracked(const tracked& other) : word(other.word) { ++live; }
    tracked& operator=(const tracked&) = default;
    ~tracked() {
        --live;
        if (destroyed != nullptr) destroyed->push_back(word);
    }
    bool operator<(const tracked& other) const { return word < other.word; }
    bool operator==(const tracked& other) const { return word == other.word; }
    // Lets a vector of strings be built straight from a range of tracked elements; such a vector
    // constructs its elements directly, so an explicit conversion is enough.
    explicit operator std::string() const { return word; }
};

TEST(TreeErase, OnlyElementLeavesAnEmptyTree) {
    tree t;
    auto it = t.insert("w");
    EXPECT_EQ(t.erase(it), t.end());
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.root_node(), tree::nil);
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

TEST(TreeErase, NodeWithTwoChildrenIsMergedIntoItsSuccessor) {
    tree t;
    fill(t, {"d", "b", "f", "a", "c", "e", "g"});  // a perfect tree rooted at d
    node* d = t.root_node();
    // Noted before the erasure, while the links of d are still those of a node in the tree.
    node* left_subtree = d->left;
    auto next = t.erase(t.find("d"));
    ASSERT_NE(next, t.end());
    EXPECT_EQ(*next, "e");
    // e is the leftmost node to the right of d and so has no left child. The whole left subtree of
    // d, rooted at b, can hang there without breaking the order.
    EXPECT_EQ(next.node()->left, left_subtree);
    EXPECT_EQ(left_subtree->parent, next.node());
    EXPECT_EQ(contents(t), (std::vector<std::string>{"a", "b", "c", "e", "f", "g"}));
    // check_black_height is left out on purpose: a merging erasure may leave paths with different
    // numbers of black nodes.
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

TEST(TreeErase, TailRangeLeavesTheSortedPrefix) {
    tree t;
    fill(t, {"k", "c", "x", "a", "m", "e", "q", "b", "z"});
    t.erase(t.find("m"), t.end());
    EXPECT_EQ(contents(t), (std::vector<std::string>{"a", "b", "c", "e", "k"}));
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

// Erasing by key or by a single iterator unlinks a node but keeps it allocated, so size() drops
// while the live count stays. A later range erasure frees it together with the nodes it removes
// itself.
TEST(TreeErase, PendingNodesWaitForARangeEraseThatRemovesSomething) {
    const int before = tracked::live;
    {
        rb_tree<tracked> t;
        for (const char* w : {"w", "x", "w", "y", "w"}) t.insert(w);
        EXPECT_EQ(tracked::live - before, 5);

        t.erase(tracked("w"));  // one copy goes to pending
        EXPECT_EQ(t.size(), 4u);
        EXPECT_EQ(std::count(t.begin(), t.end(), tracked("w")), 2);
        EXPECT_EQ(tracked::live - before, 5);

        t.erase(tracked("absent"));
        EXPECT_EQ(t.size(), 4u);

        t.erase(t.end(), t.end());  // an empty range releases nothing
        EXPECT_EQ(tracked::live - before, 5);

        t.erase(t.begin(), std::next(t.begin()));
        EXPECT_EQ(t.size(), 3u);
        // Two instances go at once: the w left pending earlier and the w in this range. That takes
        // the live count from 5 to 3.
        EXPECT_EQ(tracked::live - before, 3);

        t.erase(t.begin());  // left pending for the destructor
        EXPECT_EQ(tracked::live - before, 3);
        EXPECT_EQ(tree_checks::check_structure(t), "");
    }
    EXPECT_EQ(tracked::live, before);
}

TEST(TreeErase, WholeRangeReleasesEveryNode) {
    const int before = tracked::live;
    rb_tree<tracked> t;
    for (const char* w : {"m", "c", "x", "a", "e", "q", "z", "m"}) t.insert(w);
    t.erase(t.begin(), t.end());
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.begin(), t.end());
    // The tree still exists at this point, so it is the range erasure that freed the nodes and not
    // the destructor.
    EXPECT_EQ(tracked::live, before);
}

// clear() releases the pending nodes too, not only the linked ones: after
// it, no element of the tree is alive, and the tree takes new ones.
TEST(TreeErase, ClearReleasesPendingNodesToo) {
    const int before = tracked::live;
    rb_tree<tracked> t;
    for (const char* w : {"m", "c", "x", "a", "e", "q", "z", "m"}) t.insert(w);
    t.erase(t.find(tracked("x")));
    t.erase(t.begin());
    t.erase(tracked("m"));
    ASSERT_EQ(t.size(), 5u);
    ASSERT_EQ(tracked::live - before, 8) << "single erasures leave their nodes pending";
    t.clear();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(tracked::live, before);
    // A tree whose every node is pending.
    t.insert("b");
    t.insert("a");
    t.erase(t.begin());
    t.erase(t.begin());
    ASSERT_TRUE(t.empty());
    ASSERT_EQ(tracked::live - before, 2);
    t.clear();
    EXPECT_EQ(tracked::live, before);
    t.insert("n");
    EXPECT_EQ(std::string(*t.begin()), "n");
    EXPECT_EQ(tracked::live - before, 1);
}

TEST(TreeErase, RangeReleasesTheLastRemovedNodeFirst) {
    rb_tree<tracked> t;
    for (const char* w : {"c", "a", "e", "b", "d"}) t.insert(w);
    // Both searches run before logging starts, so the temporaries made for them do not appear in
    // the log.
    const auto first = t.find(tracked("b")), last = t.find(tracked("e"));
    std::vector<std::string> destroyed;
    tracked::destroyed = &destroyed;
    t.erase(first, last);  // removes b, c, d in that order
    // Logging ends here, before the remaining nodes a and e and the vector itself are destroyed.
    tracked::destroyed = nullptr;
    EXPECT_EQ(destroyed, (std::vector<std::string>{"d", "c", "b"}));
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.end()), (std::vector<std::string>{"a", "e"}));
}

// Every node with at most one real child: erasing one needs no merge.
std::vector<node*> nodes_without_two_children(tree& t) {
    std::vector<node*> found;
    rb_tree_detail::preorder(t.root_node(), [&](node* n, node*, std::size_t) {
        // The sentinel is its own child on both sides and would pass the second test, so it has to
        // be ruled out first.
        if (n != tree::nil && (n->left == tree::nil || n->right == tree::nil)) found.push_back(n);
        return true;
    });
    return found;
}

TEST(TreeErase, RemovingNodesWithoutTwoChildrenKeepsTheRedBlackRules) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        seeded_tree s(seed, 200);
        while (!s.t.empty()) {
            auto candidates = nodes_without_two_children(s.t);
            // A tree that is not empty has at least one leaf, so the list of candidates is not
            // empty. It is built anew in each round because an erasure changes which nodes
            // qualify.
            node* victim = candidates[s.source.below(candidates.size())];
            // Erasing through the iterator from find removes one copy; erasing by value would
            // remove all equal words. The victim's key is read while its node is still in the
            // tree.
            s.model.erase(s.model.find(victim->key));
            s.t.erase(tree::iterator(victim));
            ASSERT_EQ(tree_checks::check_structure(s.t), "") << "seed " << seed;
            ASSERT_EQ(tree_checks::check_black_height(s.t), "") << "seed " << seed;
            ASSERT_EQ(contents(s.t), s.expected());
        }
    }
}

// Only erasure writes the sentinel's parent link, and it leaves there the
// parent of the last node it replaced with the sentinel: rotations, during
// insertion or the erase repair, must leave it alone.
TEST(TreeErase, OnlyErasureWritesTheSentinelsParent) {
    tree t;
    // Erasures in earlier tests may have left any value here, so it is not assumed to be nil. The
    // pointer is compared and not followed.
    node* const untouched = tree::nil->parent;
    for (int i = 0; i < 500; ++i) {
        char word[8];
        std::snprintf(word, sizeof word, "%03d", i);  // ascending: a rotation at almost every step
        t.insert(word);
    }
    ASSERT_EQ(tree::nil->parent, untouched) << "insertion wrote the sentinel";
    for (int round = 0; round < 200; ++round) {
        node* leaf = nullptr;
        rb_tree_detail::preorder(t.root_node(), [&](node* n, node*, std::size_t) {
            if (n != tree::nil && n->left == tree::nil && n->right == tree::nil) leaf = n;
            // Answers false once a leaf is found, which ends the walk at the first leaf in
            // pre-order.
            return leaf == nullptr;
        });
        // With 500 elements a leaf is not the root, so this is a real node. It must be read before
        // the erasure unlinks the leaf.
        node* const parent = leaf->parent;
        t.erase(tree::iterator(leaf));
        ASSERT_EQ(tree::nil->parent, parent) << "round " << round;
        // Words with x sort after all the digits, so these insertions grow the right edge and keep
        // rotations coming. The size returns to 500 after each round.
        t.insert(std::string("x").append(std::to_string(round)));
        ASSERT_EQ(tree::nil->parent, parent) << "round " << round;
    }
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

// Records which virtual operations run, and passes each on to rb_tree.
struct recording_tree : tree {
    using tree::erase;
    using tree::insert;
    // Overriding some overloads of a name hides the others in the base class; the using
    // declarations keep those, such as the range erase, callable on this type.
    iterator insert(iterator& hint, const std::string& value) override {
        calls.push_back("insert(hint, " + value + ")");
        return tree::insert(hint, value);
    }
    // The call is recorded before the value is moved on, since the string may be empty afterwards.
    iterator insert(std::string value) override {
        calls.push_back("insert(" + value + ")");
        return tree::insert(std::move(value));
    }
    iterator erase(iterator pos) override {
        calls.push_back("erase(at " + *pos + ")");
        return tree::erase(pos);
    }
    void erase(std::string key) override {
        calls.push_back("erase(" + key + ")");
        tree::erase(std::move(key));
    }
    std::vector<std::string> calls;
};

// Pins down which operations are built on which: a hinted insertion goes on to the plain one, an
// erasure by key to the one by iterator, and a range erasure to one such call per element. A
// derived class that overrides just the simple forms depends on this.
TEST(TreeVirtualOperations, CompositeOperationsCallThroughTheVirtualTable) {
    recording_tree t;
    const std::vector<std::string> words{"b", "a", "c"};
    std::copy(words.begin(), words.end(), std::inserter(t, t.end()));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"insert(hint, b)", "insert(b)", "insert(hint, a)", "insert(a)",
                                                 "insert(hint, c)", "insert(c)"}));
    t.calls.clear();
    t.erase(std::string("b"));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"erase(b)", "erase(at b)"}));
    t.calls.clear();
    t.erase(t.begin(), t.end());
    EXPECT_EQ(t.calls, (std::vector<std::string>{"erase(at a)", "erase(at c)"}));
}

// Every node with its colour and its place (depth, side) in pre-order.
std::vector<std::string> shape_and_colours(const tree& t) {
    std::vector<std::string> out;
    rb_tree_detail::preorder(t.root_node(), [&](const node* n, const node* parent, std::size_t depth) {
        // The root has the sentinel as parent and gets '^', so a black root m reads "0^B-m". The
        // parent comes from the walk, because all missing children are one shared sentinel with a
        // single parent link.
        const char side = parent == tree::nil ? '^' : (parent->left == n ? 'L' : 'R');
        out.push_back(std::to_string(depth) + side + (n->color == node::BLACK ? "B-" : "R-") + n->key);
        return true;
    });
    return out;
}

// A copy is the same tree, node for node, even after merging erasures
// have left it out of balance; it owns nodes of its own, and the original's
// pending nodes stay with the original.
TEST(TreeCopy, HasTheSameShapeAndColoursAndNodesOfItsOwn) {
    tree t;
    fill(t, {"m", "f", "t", "c", "h", "p", "w", "a", "d", "g", "k", "n", "r", "u", "z", "m", "f"});
    t.erase(std::string("f"));
    t.erase(std::string("t"));
    const tree copy(t);
    EXPECT_EQ(shape_and_colours(copy), shape_and_colours(t));
    EXPECT_EQ(copy.size(), t.size());
    EXPECT_EQ(tree_checks::check_structure(copy), "");
    auto b = copy.begin();
    // Compares addresses, not values: no element of the copy may be the original's. The sizes were
    // found equal above, so both iterators run out together.
    for (auto a = t.begin(); a != t.end(); ++a, ++b) EXPECT_NE(&*a, &*b);
    *t.begin() = "0";
    EXPECT_EQ(*copy.begin(), "a");
    EXPECT_EQ(*--copy.end(), "z");
}

// An element that counts its live copies, and whose copy throws once the
// copies allowed run out.
struct counted {
    static inline int live = 0;
    // Far more copies than any test makes, so copying works normally until a test lowers it.
    static inline int copies_left = 1 << 30;
    int value = 0;
    counted() { ++live; }
    explicit counted(int v) : value(v) { ++live; }
    counted(const counted& other) : value(other.value) {
        // With 2 left, two copies succeed and the third finds 0 and throws. The throw comes before
        // ++live because an object whose constructor throws is not destroyed, and nothing would
        // take the count back.
        if (copies_left-- == 0) throw std::runtime_error("copy");
        ++live;
    }
    counted& operator=(const counted&) = default;
    ~counted() { --live; }
    bool operator==(const counted& other) const { return value == other.value; }
    bool operator<(const counted& other) const { return value < other.value; }
};

// A constructor that throws part way releases what it had inserted.
TEST(TreeConstruct, ARangeThatThrowsPartWayLeavesNothingBehind) {
    const std::vector<counted> values{counted(3), counted(1), counted(2), counted(5)};
    // Four elements need at least four copies, so the lower counts are sure to fail, each at a
    // different point of the construction.
    for (int allowed = 0; allowed < 8; ++allowed) {
        SCOPED_TRACE("copies allowed: " + std::to_string(allowed));
        const int before = counted::live;
        counted::copies_left = allowed;
        try {
            rb_tree<counted> t(values.begin(), values.end());
            EXPECT_EQ(t.size(), values.size());
        } catch (const std::runtime_error&) {
        }
        // Restored before anything else copies a counted, whether or not the constructor threw.
        counted::copies_left = 1 << 30;
        EXPECT_EQ(counted::live, before);
    }
}

TEST(TreeModel, RandomInsertionsKeepTheRedBlackRules) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        seeded_tree s(seed, 0);
        for (int i = 0; i < 600; ++i) {
            const auto w = tree_operations::random_key(s.source);
            auto hint = s.t.begin();
            // Takes turns between the hinted and the plain form, so both work on the same growing
            // tree.
            auto it = (i % 2) ? s.t.insert(w) : s.t.insert(hint, w);
            ASSERT_EQ(*it, w);
            s.model.insert(w);
            ASSERT_EQ(tree_checks::check_structure(s.t), "");
            ASSERT_EQ(tree_checks::check_black_height(s.t), "");
            // The size already includes the new element, so the bound is the one for the tree
            // being measured.
            ASSERT_LE(tree_checks::height(s.t), balanced_height_bound(s.t.size()));
        }
        EXPECT_EQ(contents(s.t), s.expected());
    }
}

TEST(TreeModel, RandomOperationsMatchMultiset) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        seeded_tree s(seed, 0);
        for (int step = 0; step < 3000; ++step) {
            const auto op = tree_operations::pick(s.source);
            ASSERT_EQ(tree_operations::apply(op, s.source, s.t, s.model), "") << "seed " << seed << " step " << step;
            // The black height is not checked in this test, as the operations may include erasures
            // that merge and so unbalance the tree.
            ASSERT_EQ(tree_checks::check_structure(s.t), "") << "seed " << seed << " step " << step;
            ASSERT_EQ(s.t.size(), s.model.size());
            ASSERT_EQ(contents(s.t), s.expected()) << "seed " << seed << " step " << step;
            // An empty tree has no last element to step back to from end().
            if (!s.t.empty()) {
                ASSERT_EQ(*--s.t.end(), *s.model.rbegin()) << "seed " << seed << " step " << step;
            }
        }
    }
}

}  // namespace
