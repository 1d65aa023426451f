// rb_tree on its own: the edge cases of insertion, iteration and erasure, and
// random operation sequences checked against std::multiset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rb_lookahead.h"
#include "rb_print.h"
#include "rb_tree.h"
#include "tree_checks.h"

namespace {

using tree = rb_tree<std::string>;
using node = tree::node_type;

// Checks rb_tree with small fixed cases and with random runs that apply the same steps to a
// std::multiset. contents and shape turn a tree into a value that can be compared, the first by
// order alone and the second by structure and colour. In the random runs one generator, passed by
// reference, supplies all choices, so a seed repeats a whole run. The tree_checks functions give
// an empty string for a sound tree; the black height is checked where there are just insertions or
// erasures without a merge, as a merge can upset it.
std::vector<std::string> contents(tree& t) { return {t.begin(), t.end()}; }

// Words go in one by one in the given order, and that order decides the shape. The perfect tree
// used further down depends on it.
tree& fill(tree& t, const std::vector<std::string>& words) {
    for (const auto& w : words) t.insert(w);
    return t;
}

// Pre-order keys and colours: two trees with the same text have the same shape.
template <class Tree>
std::string shape(Tree& t) {
    std::string out;
    // A stack of nodes still to write takes the place of recursion. It holds the sentinel too, for
    // missing children.
    std::vector<typename Tree::node_type*> to_visit{t.root_node()};
    while (!to_visit.empty()) {
        auto* n = to_visit.back();
        to_visit.pop_back();
        // Missing children must be written, or different trees could give the same text. With the
        // dots, a with right child b is "Ba . Rb . . ", and b with left child a is "Bb Ra . . . ".
        if (n == Tree::nil) {
            out += ". ";
            continue;
        }
        out += n->color == BLACK ? 'B' : 'R';
        // The explicit conversion also accepts key types that offer no implicit one, like counted
        // below.
        out += std::string(n->key);
        out += ' ';
        // The right child goes on the stack first so that the left one comes off first, which
        // gives pre-order.
        to_visit.push_back(n->right);
        to_visit.push_back(n->left);
    }
    return out;
}

// Twice log2(n + 1) is the height limit of a red-black tree, where red nodes cannot follow each
// other on a path. For 600 nodes it is about 18.5, so a height of 18 is the most that passes.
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
    EXPECT_EQ(t.root_node()->color, BLACK);
    EXPECT_EQ(t.root_node()->parent, tree::nil);
    EXPECT_EQ(t.find("only"), it);
    EXPECT_EQ(std::next(t.begin()), t.end());
}

// Compares first letters only, so equal elements can still be told apart.
struct first_letter_less {
    // at throws on an empty string, so words in such a tree need at least one letter.
    bool operator()(const std::string& a, const std::string& b) const { return a.at(0) < b.at(0); }
};

// a1, a2 and a3 are equivalent under this order, so only the rule that a new element goes after
// its equals can put them in this sequence.
TEST(TreeInsert, EqualElementsKeepInsertionOrder) {
    rb_tree<std::string, first_letter_less> t;
    for (const char* w : {"b", "a1", "c", "a2", "a3"}) t.insert(w);
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.end()), (std::vector<std::string>{"a1", "a2", "a3", "b", "c"}));
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

TEST(TreeInsert, SortedInputStaysBalanced) {
    for (bool ascending : {true, false}) {
        tree t;
        std::vector<std::string> expected;
        for (int i = 0; i < 1000; ++i) {
            char buf[8];
            // Padding to four digits makes the text sort like the numbers; without it "10" would
            // come before "9".
            std::snprintf(buf, sizeof buf, "%04d", ascending ? i : 999 - i);
            t.insert(buf);
            expected.push_back(buf);
        }
        // The descending pass collects its words from the largest down, so the expected list has
        // to be sorted first.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(contents(t), expected);
        EXPECT_EQ(tree_checks::check_structure(t), "");
        EXPECT_EQ(tree_checks::check_black_height(t), "");
        EXPECT_LE(tree_checks::height(t), balanced_height_bound(1000)) << (ascending ? "ascending" : "descending");
    }
}

// The shapes must match as well as the contents: a hint may save work but may not change where a
// word goes, not even for the repeated m.
TEST(TreeInsert, HintDoesNotChangeTheTree) {
    const std::vector<std::string> words{"m", "c", "x", "a", "e", "m", "z", "b", "m", "q"};
    tree plain, at_begin, at_end, through_inserter;
    fill(plain, words);
    for (const auto& w : words) {
        // A named variable, because the hinted insert takes its hint by non-const reference.
        auto hint = at_begin.begin();
        at_begin.insert(hint, w);
        auto end = at_end.end();
        at_end.insert(end, w);
    }
    std::copy(words.begin(), words.end(), std::inserter(through_inserter, through_inserter.end()));
    EXPECT_EQ(shape(at_begin), shape(plain));
    EXPECT_EQ(shape(at_end), shape(plain));
    EXPECT_EQ(shape(through_inserter), shape(plain));
}

TEST(TreeInsert, LookaheadOnlyReads) {
    std::mt19937 rng(7);
    std::vector<std::string> words;
    // At most 1000 different words in 5000 insertions, so the lookahead also passes through runs
    // of equal keys.
    for (int i = 0; i < 5000; ++i) words.push_back(std::to_string(rng() % 1000));
    tree plain, warmed;
    fill(plain, words);
    // Walks from the first insertion on, so that they meet every rotation.
    copy_with_lookahead<8>(words.begin(), words.end(), warmed, std::inserter(warmed, warmed.end()), 0);
    // A lookahead that changed a link, a colour or the order of insertions would give another text
    // here, even if the contents still agreed.
    EXPECT_EQ(shape(warmed), shape(plain));
    EXPECT_EQ(tree_checks::check_structure(warmed), "");
}

// Writing through an iterator replaces the key and does not move the node. The new value must fit
// between its neighbours, as d does between a and e.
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

// Nodes made by hand on the stack, linked both ways. The in-order sequence a p b q c holds
// throughout, and b passes from q to p and back.
TEST(TreeRotate, MovesTheChildUpAndKeepsTheOrder) {
    // p with children a and q; q with children b and c.
    node p("p", node::nil, BLACK), a("a", node::nil, BLACK), q("q", node::nil, BLACK), b("b", node::nil, BLACK),
        c("c", node::nil, BLACK);
    // Passed by reference to the rotations, which have to change it when the topmost node turns.
    node* root = &p;
    p.left = &a, a.parent = &p, p.right = &q, q.parent = &p;
    q.left = &b, b.parent = &q, q.right = &c, c.parent = &q;

    rb_balance::rotate_left(root, &p);
    EXPECT_EQ(root, &q);
    EXPECT_EQ(q.parent, node::nil);
    EXPECT_EQ(q.left, &p);
    EXPECT_EQ(q.right, &c);
    EXPECT_EQ(p.parent, &q);
    EXPECT_EQ(p.left, &a);
    EXPECT_EQ(p.right, &b);
    EXPECT_EQ(b.parent, &p);

    rb_balance::rotate_right(root, &q);
    EXPECT_EQ(root, &p);
    EXPECT_EQ(p.parent, node::nil);
    EXPECT_EQ(p.right, &q);
    EXPECT_EQ(q.left, &b);
    EXPECT_EQ(b.parent, &q);
    // The sentinel must stay its own child on both sides, as loops that walk down end there.
    EXPECT_EQ(node::nil->left, node::nil);
    EXPECT_EQ(node::nil->right, node::nil);
}

// Without this guard the sentinel would be lifted into the place of p or a, and the real nodes
// below would be lost.
TEST(TreeRotate, NothingHappensWithoutAChildOnTheRisingSide) {
    node p("p", node::nil, BLACK), a("a", node::nil, RED);
    node* root = &p;
    p.left = &a, a.parent = &p;
    rb_balance::rotate_left(root, &p);  // p has no right child
    EXPECT_EQ(root, &p);
    EXPECT_EQ(p.left, &a);
    EXPECT_EQ(p.right, node::nil);
    EXPECT_EQ(a.parent, &p);
    rb_balance::rotate_right(root, &a);  // a has no left child
    EXPECT_EQ(root, &p);
    EXPECT_EQ(p.left, &a);
    EXPECT_EQ(a.parent, &p);
}

TEST(TreePrint, DumpsNodesAndMissingChildrenInPreorder) {
    node b("b", node::nil, BLACK);
    testing::internal::CaptureStdout();
    print_tree(&b);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "B-b\n-- B-\n-- B-\n");

    tree t;
    // The fourth word changes colours: d arrives red under the red c, whose sibling a is red too,
    // so a and c turn black and d stays red.
    fill(t, {"b", "a", "c", "d"});
    testing::internal::CaptureStdout();
    print_tree(t.root_node());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "B-b\n-- B-a\n-- -- B-\n-- -- B-\n-- B-c\n-- -- B-\n-- -- R-d\n-- -- -- B-\n-- -- -- B-\n");
}

// Counts live instances, so a test can see when the tree destroys a node.
struct counted {
    // Static, so it spans all tests and may already count the element held by the sentinel. Tests
    // compare it with a value taken at their start.
    static inline int live = 0;
    std::string word;
    counted() { ++live; }
    counted(const char* w) : word(w) { ++live; }
    // Because this constructor is declared there is no implicit move constructor, and a move is
    // counted as a copy.
    counted(const counted& other) : word(other.word) { ++live; }
    counted& operator=(const counted&) = default;
    ~counted() { --live; }
    bool operator<(const counted& other) const { return word < other.word; }
    bool operator==(const counted& other) const { return word == other.word; }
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
    node* left_subtree = d->left;
    auto next = t.erase(t.find("d"));
    ASSERT_NE(next, t.end());
    // e follows d in sorted order and has no left child, so the left subtree of d can be attached
    // there whole.
    EXPECT_EQ(*next, "e");
    EXPECT_EQ(next.node()->left, left_subtree);
    EXPECT_EQ(left_subtree->parent, next.node());
    EXPECT_EQ(contents(t), (std::vector<std::string>{"a", "b", "c", "e", "f", "g"}));
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

TEST(TreeErase, TailRangeLeavesTheSortedPrefix) {
    tree t;
    fill(t, {"k", "c", "x", "a", "m", "e", "q", "b", "z"});
    t.erase(t.find("m"), t.end());
    EXPECT_EQ(contents(t), (std::vector<std::string>{"a", "b", "c", "e", "k"}));
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

// A node erased alone is unlinked but not yet freed: size() goes down and the live count does not.
// The inner block ends the life of the tree before the last check, which shows that its destructor
// frees pending nodes too.
TEST(TreeErase, PendingNodesWaitForARangeEraseThatRemovesSomething) {
    const int before = counted::live;
    {
        rb_tree<counted> t;
        for (const char* w : {"w", "x", "w", "y", "w"}) t.insert(w);
        EXPECT_EQ(counted::live - before, 5);

        t.erase(counted("w"));  // one copy goes to pending
        EXPECT_EQ(t.size(), 4u);
        EXPECT_EQ(std::count(t.begin(), t.end(), counted("w")), 2);
        EXPECT_EQ(counted::live - before, 5);

        t.erase(counted("absent"));
        EXPECT_EQ(t.size(), 4u);

        t.erase(t.end(), t.end());  // an empty range releases nothing
        EXPECT_EQ(counted::live - before, 5);

        t.erase(t.begin(), std::next(t.begin()));
        EXPECT_EQ(t.size(), 3u);
        // Down by two for one element erased: the w in the range and the w that was already
        // pending.
        EXPECT_EQ(counted::live - before, 3);

        t.erase(t.begin());  // left pending for the destructor
        EXPECT_EQ(counted::live - before, 3);
        EXPECT_EQ(tree_checks::check_structure(t), "");
    }
    EXPECT_EQ(counted::live, before);
}

TEST(TreeErase, WholeRangeReleasesEveryNode) {
    const int before = counted::live;
    rb_tree<counted> t;
    for (const char* w : {"m", "c", "x", "a", "e", "q", "z", "m"}) t.insert(w);
    t.erase(t.begin(), t.end());
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.begin(), t.end());
    // Checked while the tree still exists, so its destructor cannot be what freed the nodes.
    EXPECT_EQ(counted::live, before);
}

// Random words over a small alphabet, so that duplicates are common.
std::string random_word(std::mt19937& rng) {
    // One to three letters out of four give 4 + 16 + 64 = 84 possible words, so 200 insertions are
    // certain to repeat some. The letters are drawn as int because char is not a type
    // uniform_int_distribution supports.
    std::uniform_int_distribution<int> length(1, 3), letter('a', 'd');
    std::string w;
    for (int i = length(rng); i > 0; --i) w += static_cast<char>(letter(rng));
    return w;
}

// Needs n of at least 1, since n - 1 would wrap round at 0. The callers see to it: they pass the
// size of a list or tree that is not empty, n + 1, or a constant.
std::size_t random_index(std::mt19937& rng, std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

// Every node with at most one real child: erasing one needs no merge.
std::vector<node*> nodes_without_two_children(tree& t) {
    std::vector<node*> found, to_visit{t.root_node()};
    while (!to_visit.empty()) {
        node* n = to_visit.back();
        to_visit.pop_back();
        // The sentinel's children are the sentinel itself, so going on from it would keep the loop
        // running for ever.
        if (n == tree::nil) continue;
        if (n->left == tree::nil || n->right == tree::nil) found.push_back(n);
        to_visit.push_back(n->left);
        to_visit.push_back(n->right);
    }
    return found;
}

TEST(TreeErase, RemovingNodesWithoutTwoChildrenKeepsTheRedBlackRules) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        tree t;
        std::multiset<std::string> model;
        for (int i = 0; i < 200; ++i) {
            auto w = random_word(rng);
            t.insert(w);
            model.insert(w);
        }
        while (!t.empty()) {
            auto candidates = nodes_without_two_children(t);
            // A tree with elements has a leaf, so there is at least one candidate.
            node* victim = candidates[random_index(rng, candidates.size())];
            // One copy is removed, through the iterator; erasing by value would take all equal
            // words. The key is read before the node leaves the tree.
            model.erase(model.find(victim->key));
            t.erase(tree::iterator(victim));
            ASSERT_EQ(tree_checks::check_structure(t), "") << "seed " << seed;
            ASSERT_EQ(tree_checks::check_black_height(t), "") << "seed " << seed;
            ASSERT_EQ(contents(t), std::vector<std::string>(model.begin(), model.end()));
        }
    }
}

TEST(TreeModel, RandomInsertionsKeepTheRedBlackRules) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 rng(seed);
        tree t;
        std::multiset<std::string> model;
        for (int i = 0; i < 600; ++i) {
            auto w = random_word(rng);
            auto hint = t.begin();
            // Even rounds insert with a hint and odd ones without, and both must keep the same
            // rules.
            auto it = (i % 2) ? t.insert(w) : t.insert(hint, w);
            ASSERT_EQ(*it, w);
            model.insert(w);
            ASSERT_EQ(tree_checks::check_structure(t), "");
            ASSERT_EQ(tree_checks::check_black_height(t), "");
            ASSERT_LE(tree_checks::height(t), balanced_height_bound(t.size()));
        }
        EXPECT_EQ(contents(t), std::vector<std::string>(model.begin(), model.end()));
    }
}

// One random step applied to the tree and to the model alike.
void random_step(std::mt19937& rng, tree& t, std::multiset<std::string>& model) {
    // Out of 100 draws on average 62 insert, 12 erase one position, 4 a range, 10 a value, 9
    // overwrite, 2 remove duplicates and 1 removes all words with one letter. Insertions lead, so
    // the tree tends to grow between the large removals.
    const int choice = std::uniform_int_distribution<int>(0, 99)(rng);
    const std::size_t n = t.size();
    // An empty tree forces an insertion, so the branches below may rely on n being at least 1.
    if (choice < 62 || n == 0) {
        auto w = random_word(rng);
        EXPECT_EQ(*t.insert(w), w);
        model.insert(w);
    } else if (choice < 74) {
        // Tree and model hold the same sorted sequence, so the same position means the same word
        // in both.
        const std::size_t k = random_index(rng, n);
        auto next = t.erase(std::next(t.begin(), k));
        model.erase(std::next(model.begin(), k));
        // n is the size before the erasure. With n = 5 and k = 4 the last element went and end()
        // comes back; with k = 2 the element that was at 3 is now at 2 in the model.
        if (k + 1 == n)
            EXPECT_EQ(next, t.end());
        else
            EXPECT_EQ(*next, *std::next(model.begin(), k));
    } else if (choice < 78) {
        // Mostly short ranges, sometimes up to the end.
        const std::size_t i = random_index(rng, n + 1);
        // One time in four the range runs to the end. Otherwise it covers up to 7 elements, cut
        // off at the end: with n = 10, i = 8 and a draw of 7, j is 10. As i may be n, empty ranges
        // occur too.
        const std::size_t j = (rng() % 4 == 0) ? n : std::min(n, i + random_index(rng, 8));
        t.erase(std::next(t.begin(), i), std::next(t.begin(), j));
        model.erase(std::next(model.begin(), i), std::next(model.begin(), j));
    } else if (choice < 88) {
        auto w = random_word(rng);
        t.erase(w);
        // The word may be absent, and then both sides must stay as they are. If present, one copy
        // goes from each.
        if (auto found = model.find(w); found != model.end()) model.erase(found);
    } else if (choice < 97) {
        // Overwrite an element with a neighbour's value: the order holds.
        const std::size_t k = random_index(rng, n);
        // Picks the element before or after k. The first has none before it, and for the last k +
        // 1 is cut back to k, so it is overwritten with its own value.
        const std::size_t from = (k > 0 && (rng() & 1)) ? k - 1 : std::min(k + 1, n - 1);
        const std::string value = *std::next(t.begin(), from);
        *std::next(t.begin(), k) = value;
        // Elements of a multiset cannot be written to, so the model erases and inserts instead.
        // Position k still names the old value there, as the model has not changed yet.
        model.erase(std::next(model.begin(), k));
        model.insert(value);
    } else if (choice < 99) {
        // Equal words are adjacent in a sorted tree, so unique drops all repeats by assigning
        // through the iterators. What it leaves in the tail is unspecified until the range erasure
        // removes it.
        t.erase(std::unique(t.begin(), t.end()), t.end());
        const std::set<std::string> distinct(model.begin(), model.end());
        model = std::multiset<std::string>(distinct.begin(), distinct.end());
    } else {
        // Covers a to d, the same letters random_word uses.
        const char letter = static_cast<char>('a' + random_index(rng, 4));
        // Reading the first letter is valid because random_word makes no empty words.
        auto starts_with_letter = [letter](const std::string& w) { return w[0] == letter; };
        // remove_if keeps the order of the words that stay, so the tree is sorted again once the
        // tail is gone. If no word matches, the range is empty.
        t.erase(std::remove_if(t.begin(), t.end(), starts_with_letter), t.end());
        std::erase_if(model, starts_with_letter);
    }
}

TEST(TreeModel, RandomOperationsMatchMultiset) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        tree t;
        std::multiset<std::string> model;
        for (int step = 0; step < 3000; ++step) {
            random_step(rng, t, model);
            // The step may have merged nodes, so the links and order are checked here but not the
            // black height.
            ASSERT_EQ(tree_checks::check_structure(t), "") << "seed " << seed << " step " << step;
            ASSERT_EQ(t.size(), model.size());
            ASSERT_EQ(contents(t), std::vector<std::string>(model.begin(), model.end()))
                << "seed " << seed << " step " << step;
        }
    }
}

}  // namespace
