// Where insertion puts each word: the tree that the word tree builds, by its
// index of last copies and through the checker's pipelined loader, is node
// for node the tree that the descent from the root alone builds, for texts
// of every shape, for random sequences full of equal words, for keys whose
// hashes collide and keys with no hash, and after keys were rewritten or
// nodes erased.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "descent_model.h"
#include "input.h"
#include "text_shapes.h"
#include "tree_checks.h"
#include "tree_shape.h"
#include "words.h"

namespace {

// Enough words for the tree to keep its index for a good share of them.
constexpr std::size_t index_from = rb_tree_detail::place_thresholds{}.index_from;
constexpr std::size_t many_words = index_from + 20000;

template <class Less = word_less>
std::string descent_shape(const std::vector<std::string>& words) {
    descent_model<Less> model;
    for (const auto& w : words) model.insert(w);
    return model.shape();
}

// Builds `words` into a word tree three ways, one insertion at a time, as
// the checker loads its text, and through the tree's bulk insertion with
// its index and pipeline from the first insertion on, and checks each
// against the descent's tree.
void expect_descent_tree(const std::vector<std::string>& words) {
    const std::string expected = descent_shape(words);

    word_tree one_by_one;
    for (const auto& w : words) one_by_one.insert(w);
    EXPECT_EQ(tree_shape::shape(one_by_one), expected);
    EXPECT_EQ(tree_checks::check_structure(one_by_one), "");

    word_tree loaded;
    insert_in_file_order(words, loaded);
    EXPECT_EQ(tree_shape::shape(loaded), expected);

    word_tree piped;
    rb_tree_detail::tree_access::set_thresholds(piped, {0, 0, 0});
    piped.copy_with_lookahead(words.begin(), words.end(), std::inserter(piped, piped.end()));
    EXPECT_EQ(tree_shape::shape(piped), expected);
}

// A word of its own type, so that std::hash knows it only as this test
// says: `colliding` words hash to one of four values, so that nearly every
// key collides with others in the index; other words have no hash, and a
// tree of them no index.
template <bool colliding>
struct test_word {
    std::string text;
    test_word() = default;
    test_word(std::string t) : text(std::move(t)) {}
    bool operator==(const test_word&) const = default;
    explicit operator std::string() const { return text; }
};
struct test_word_less {
    template <bool colliding>
    bool operator()(const test_word<colliding>& a, const test_word<colliding>& b) const {
        return a.text < b.text;
    }
};
using colliding_word = test_word<true>;
using unhashed_word = test_word<false>;

}  // namespace

template <>
struct std::hash<colliding_word> {
    std::size_t operator()(const colliding_word& w) const { return w.text.empty() ? 0 : w.text.back() % 4u; }
};

namespace {

// Sequences that move between known and new keys: the last word
// again, the next or previous one in order, a word beyond either end, or
// any word, from a small vocabulary so that equal words abound.
std::vector<std::string> wandering_words(unsigned seed, std::size_t count, int vocabulary) {
    std::mt19937 rng(seed);
    auto word = [](int n) {
        std::string w = std::to_string(n);
        return std::string(6 - w.size(), '0') + w;
    };
    std::vector<std::string> words;
    int at = vocabulary / 2, low = at, high = at;
    for (std::size_t i = 0; i < count; ++i) {
        switch (rng() % 6) {
            case 0: break;
            case 1: ++at; break;
            case 2: --at; break;
            case 3: at = ++high; break;
            case 4: at = --low; break;
            default: at = static_cast<int>(rng() % static_cast<unsigned>(vocabulary)); break;
        }
        if (at < 0) at = 0;
        words.push_back(word(at));
    }
    return words;
}

// The words of a text of `shape`, from a word list of pseudo-words and the
// README as prose, read as the checker reads them, folded.
std::vector<std::string> shape_words(const std::string& shape, std::size_t count, const std::string& word_list) {
    std::FILE* text = std::tmpfile();
    EXPECT_NE(text, nullptr);
    if (text == nullptr) return {};
    EXPECT_TRUE(text_shapes::write(shape, count, word_list.c_str(), GLOSSARIN_SOURCE_DIR "/README.md", text));
    std::rewind(text);
    std::string content;
    char buffer[1 << 12];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, text)) > 0;) content.append(buffer, n);
    std::fclose(text);
    std::istringstream in(content);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(lower_word{}(w));
    EXPECT_EQ(words.size(), count) << shape;
    return words;
}

TEST(InsertPlace, EveryTextShapeBuildsTheDescentsTree) {
    // Pseudo-words in no order, some in capitals, as a word list is. A file
    // of its own, so that runs of this test side by side do not share it.
    std::string word_list = testing::TempDir() + "insert_place_words.XXXXXX";
    const int fd = mkstemp(word_list.data());
    ASSERT_GE(fd, 0) << word_list;
    close(fd);
    {
        std::ofstream list(word_list);
        std::mt19937 rng(5);
        for (int i = 0; i < 4000; ++i) {
            std::string w;
            for (int letters = 2 + static_cast<int>(rng() % 9); letters > 0; --letters)
                w += static_cast<char>((rng() % 7 == 0 ? 'A' : 'a') + rng() % 26);
            list << w << '\n';
        }
    }
    for (const auto& shape : text_shapes::shapes) {
        SCOPED_TRACE(shape.name);
        expect_descent_tree(shape_words(std::string(shape.name), many_words, word_list));
    }
    std::remove(word_list.c_str());
}

TEST(InsertPlace, RandomSequencesWithManyEqualWordsBuildTheDescentsTree) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        expect_descent_tree(wandering_words(seed, 3000, seed % 2 ? 8 : 300));
    }
    // Words that come back after many others, in a deep tree.
    for (unsigned seed = 21; seed <= 23; ++seed) {
        SCOPED_TRACE(seed);
        expect_descent_tree(wandering_words(seed, many_words, seed == 22 ? 20000 : 500));
    }
    std::mt19937 rng(99);
    std::vector<std::string> few;
    for (int i = 0; i < 20000; ++i) few.push_back(std::string(1, static_cast<char>('a' + rng() % 3)));
    expect_descent_tree(few);
}

TEST(InsertPlace, CollidingHashesAndKeysWithoutAHashBuildTheDescentsTree) {
    static_assert(rb_tree_detail::hashable<colliding_word> && !rb_tree_detail::hashable<unhashed_word>);
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const auto words = wandering_words(seed, index_from + 5000, seed % 2 ? 40 : 2000);
        const std::string expected = descent_shape(words);
        rb_tree<colliding_word, test_word_less> colliding;
        rb_tree<unhashed_word, test_word_less> unhashed;
        for (const auto& w : words) {
            colliding.insert(colliding_word(w));
            unhashed.insert(unhashed_word(w));
        }
        EXPECT_EQ(tree_shape::shape(colliding), expected);
        EXPECT_EQ(tree_shape::shape(unhashed), expected);
        // Through the bulk insertion, whose fetching ahead meets the index's collisions.
        const std::vector<colliding_word> keys(words.begin(), words.end());
        rb_tree<colliding_word, test_word_less> piped;
        rb_tree_detail::tree_access::set_thresholds(piped, {0, 0, 0});
        piped.copy_with_lookahead(keys.begin(), keys.end(), std::inserter(piped, piped.end()));
        EXPECT_EQ(tree_shape::shape(piped), expected);
    }
}

TEST(InsertPlace, ErasingIndexedNodesBetweenInsertionsKeepsEveryPlace) {
    // A tree past the index's threshold; each round erases the last copy
    // of a word, the node the index names for it, by position, as a range
    // (which frees it) or by key, then inserts that word and others again:
    // none may be placed by a node that erasure took out.
    std::mt19937 rng(17);
    word_tree t;
    std::multiset<std::string> model;
    for (const auto& w : wandering_words(5, index_from + 1000, 3000)) {
        t.insert(w);
        model.insert(w);
    }
    for (int round = 0; round < 300; ++round) {
        auto last_copy = t.begin();
        std::advance(last_copy, static_cast<long>(rng() % t.size()));
        while (std::next(last_copy) != t.end() && *std::next(last_copy) == *last_copy) ++last_copy;
        const std::string word = *last_copy;
        model.erase(model.find(word));
        switch (round % 3) {
            case 0: t.erase(last_copy); break;
            case 1: t.erase(last_copy, std::next(last_copy)); break;
            default: t.erase(std::string(word)); break;
        }
        for (int i = 0; i < 4; ++i) {
            const std::string w = i == 0 ? word : wandering_words(static_cast<unsigned>(round * 4 + i), 1, 3000).front();
            auto placed = t.insert(w);
            model.insert(w);
            auto next = std::next(placed);
            const auto greater = model.upper_bound(w);
            ASSERT_EQ(next == t.end(), greater == model.end()) << round;
            if (greater != model.end()) {
                ASSERT_EQ(*next, *greater) << round;
            }
        }
    }
    EXPECT_EQ(tree_checks::check_structure(t), "");
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.end()), std::vector<std::string>(model.begin(), model.end()));
}

TEST(InsertPlace, AnIteratorFromInsertStepsToTheNextElementAfterLaterChangesToo) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        word_tree t;
        std::multiset<std::string> model;
        std::vector<word_tree::iterator> inserted;
        for (const auto& w : wandering_words(seed, 2000, 50)) {
            inserted.push_back(t.insert(w));
            model.insert(w);
            // At once, as the insert iterator steps: the first greater word.
            auto next = std::next(inserted.back());
            const auto greater = model.upper_bound(w);
            ASSERT_EQ(next == t.end(), greater == model.end());
            if (greater != model.end()) {
                ASSERT_EQ(*next, *greater);
            }
        }
        // Later, after other insertions, and after an erasure.
        for (auto it : inserted) ASSERT_EQ(std::next(it).node(), it.node()->successor());
        const auto* erased = t.begin().node();
        t.erase(t.begin());
        for (auto it : inserted) {
            if (it.node() == erased) continue;
            ASSERT_EQ(std::next(it).node(), it.node()->successor());
        }
    }
}

TEST(InsertPlace, KeysRewrittenInOrderStillPlaceEachNewWordAfterItsEquals) {
    // Rewrites through iterators that keep the order, between insertions of
    // words that come back: each new word must land after every element
    // not greater than it, whatever the tree remembered of its nodes.
    std::mt19937 rng(3);
    word_tree t;
    for (const auto& w : wandering_words(4, many_words, 400)) t.insert(w);
    for (int round = 0; round < 300; ++round) {
        // Folds a run of equal words into the word before it, or after it.
        auto it = t.begin();
        std::advance(it, static_cast<long>(rng() % (t.size() - 2)) + 1);
        const std::string word = *it;
        auto prev = t.begin();
        while (std::next(prev) != it) ++prev;
        const std::string into = rng() % 2 ? *prev : word;
        for (auto run = it; run != t.end() && *run == word; ++run) *run = into;
        // The word the run became, whose last copy has just moved, or
        // another.
        const std::string added = round % 2 ? into : wandering_words(round, 1, 400).front();
        auto placed = t.insert(added);
        auto next = std::next(placed);
        ASSERT_TRUE(next == t.end() || added < *next) << round;
        for (auto before = t.begin(); before != placed; ++before) ASSERT_FALSE(added < *before) << round;
    }
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

TEST(InsertPlace, AfterAnErasureNewWordsStillGoAfterTheirEquals) {
    // The checker's first pass frees the nodes of every repeated word; words
    // inserted afterwards must not be placed by what the tree remembered
    // of them.
    word_tree t;
    const auto words = wandering_words(9, many_words, 300);
    for (const auto& w : words) t.insert(w);
    t.erase(std::unique(t.begin(), t.end()), t.end());
    for (std::size_t i = 0; i < 2000; ++i) {
        auto placed = t.insert(words[words.size() - 1 - i]);
        auto next = std::next(placed);
        ASSERT_TRUE(next == t.end() || *placed < *next) << i;
        auto before = t.begin();
        while (std::next(before) != placed && before != placed) ++before;
        ASSERT_TRUE(before == placed || !(*placed < *before)) << i;
    }
    EXPECT_EQ(tree_checks::check_structure(t), "");
}

// The numbered words w000000, w000001, ... in a shuffled order, so that the
// tree holds each once and every one of them lies between two others.
std::vector<std::string> shuffled_numbered_words(std::size_t count, unsigned seed) {
    std::vector<std::string> words;
    char word[24];  // room for any size_t, as the format checks ask
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(word, sizeof word, "w%06zu", i);
        words.push_back(word);
    }
    std::shuffle(words.begin(), words.end(), std::mt19937(seed));
    return words;
}

TEST(InsertPlace, ErasingTheIndexedLeftChildWithoutARightChildThenItsWordAgain) {
    // A second copy of a word is the node the index names for it. Where
    // that node is a left child without a right child, erase it alone (it
    // stays pending, its links as they were) and insert the word again:
    // the new copy must be linked into the tree, after the first, and not
    // below the node taken out.
    word_tree t;
    std::multiset<std::string> model;
    const auto words = shuffled_numbered_words(many_words, 8);
    for (const auto& w : words) {
        t.insert(w);
        model.insert(w);
    }
    std::size_t cases = 0;
    for (std::size_t i = 0; i < 2000 && cases < 200; ++i) {
        const std::string& word = words[i];
        auto second = t.insert(word);
        model.insert(word);
        const word_tree::node_type* n = second.node();
        if (!n->is_left_child() || n->right != word_tree::nil) continue;
        ++cases;
        t.erase(second);
        auto again = t.insert(word);
        ASSERT_EQ(t.size(), model.size()) << word;
        ASSERT_NE(again, t.begin()) << word;
        ASSERT_EQ(*std::prev(again), word) << word << ": the new copy must follow the first";
        ASSERT_TRUE(std::next(again) == t.end() || word < *std::next(again)) << word;
        ASSERT_EQ(tree_checks::check_structure(t), "") << word;
    }
    EXPECT_GE(cases, 50u) << "too few second copies were left children without a right child";
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.end()), std::vector<std::string>(model.begin(), model.end()));
}

TEST(InsertPlace, AWordInsertedAfterItsSuccessorsWereRewrittenIntoItGoesAfterThemAll) {
    // A word's copy, just inserted, is the node the index names for it; its
    // next one, two or three elements are then rewritten through iterators
    // into that word, which keeps the order. The word inserted again must go
    // after every equal element, the rewritten ones too, not straight after
    // the copy the index names.
    word_tree t;
    const auto words = shuffled_numbered_words(many_words, 9);
    for (const auto& w : words) t.insert(w);
    for (std::size_t round = 0; round < 300; ++round) {
        const std::string& word = words[round];
        auto copy = t.insert(word);
        std::vector<word_tree::iterator> rewritten;
        auto it = std::next(copy);
        for (std::size_t k = 0; k <= round % 3 && it != t.end(); ++k, ++it) {
            *it = word;
            rewritten.push_back(it);
        }
        if (rewritten.empty()) continue;
        const word_tree::iterator greater = it;
        const auto placed = t.insert(word);
        ASSERT_EQ(std::prev(placed).node(), rewritten.back().node()) << word << ": not after the rewritten ones";
        ASSERT_EQ(std::next(placed).node(), greater.node()) << word;
    }
    EXPECT_EQ(tree_checks::check_structure(t), "");
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
}

}  // namespace

TEST(InsertPlace, BatchesWithErasuresAndRewrittenKeysBuildTheDescentsTree) {
    // Two trees given the same batches, erasures and rewrites: one through the bulk
    // insertion, one by the plain descent alone. Erasure and the repairs are shared code, so
    // equal shapes mean equal places. The bulk insertion's thresholds: its index and pipeline
    // from the first element; or crossed within the batches, where the pipeline stops and
    // starts again as the few words of one batch (300) or the many of another (5000) bring new
    // keys, and as erasures make the tree forget them.
    constexpr rb_tree_detail::place_thresholds thresholds[] = {{0, 0, 0}, {100, 1000, 400}, {1, 5, 6000}};
    constexpr rb_tree_detail::place_thresholds nothing{UINT64_MAX, UINT64_MAX, UINT64_MAX};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const rb_tree_detail::place_thresholds everything = thresholds[seed % 3];
        std::mt19937 rng(seed);
        word_tree eager, plain;
        rb_tree_detail::tree_access::set_thresholds(eager, everything);
        rb_tree_detail::tree_access::set_thresholds(plain, nothing);
        auto insert_both = [&](const std::vector<std::string>& words) {
            eager.copy_with_lookahead(words.begin(), words.end(), std::inserter(eager, eager.end()));
            for (const auto& w : words) plain.insert(w);
        };
        // One walk over both trees, the same positions in each: with `rewrite_one_in`, keys
        // rewritten into the word before them, which keeps the order but leaves the index
        // naming a copy that an equal key now follows; with `erase_one_in`, erasures.
        auto walk_both = [&](unsigned rewrite_one_in, unsigned erase_one_in) {
            auto e = eager.begin(), p = plain.begin();
            const std::string* previous = nullptr;
            while (e != eager.end()) {
                if (erase_one_in != 0 && rng() % erase_one_in == 0) {
                    e = eager.erase(e);
                    p = plain.erase(p);
                    continue;
                }
                if (previous != nullptr && rewrite_one_in != 0 && rng() % rewrite_one_in == 0) *e = *p = *previous;
                previous = &*p;
                ++e;
                ++p;
            }
        };
        for (int batch = 0; batch < 12; ++batch) {
            SCOPED_TRACE(batch);
            const int vocabulary = seed % 2 ? 300 : 5000;
            insert_both(wandering_words(seed * 100 + static_cast<unsigned>(batch), 3000, vocabulary));
            ASSERT_TRUE(tree_shape::shape(eager) == tree_shape::shape(plain)) << "the trees differ";
            walk_both(50, 0);
            insert_both(wandering_words(seed * 100 + static_cast<unsigned>(batch) + 50, 3000, vocabulary));
            ASSERT_TRUE(tree_shape::shape(eager) == tree_shape::shape(plain)) << "the trees differ";
            walk_both(0, 100);
            const auto from = std::next(eager.begin(), static_cast<long>(rng() % (eager.size() - 10)));
            const auto at = std::next(plain.begin(), std::distance(eager.begin(), from));
            eager.erase(from, std::next(from, 10));
            plain.erase(at, std::next(at, 10));
            ASSERT_TRUE(tree_shape::shape(eager) == tree_shape::shape(plain)) << "the trees differ";
        }
        EXPECT_EQ(tree_checks::check_structure(eager), "");
    }
}

namespace {

// Numbered words in runs of `copies` copies, the runs in order (or the reverse), and after
// each run's first copy one more of the word of the run before: runs that the shortcut after
// the node inserted last serves (from 6 copies on it fits most insertions), and returns to a
// word that it must not place there, right after a word that went beyond an end.
std::vector<std::string> runs_with_returns(bool ascending, int copies, int runs) {
    std::vector<std::string> words;
    auto word = [](int n) {
        char text[24];
        std::snprintf(text, sizeof text, "r%06d", n);
        return std::string(text);
    };
    for (int r = 0; r < runs; ++r) {
        const int n = ascending ? r : runs - r;
        for (int c = 0; c < copies; ++c) {
            words.push_back(word(n));
            if (c == 0 && r > 0) words.push_back(word(ascending ? n - 1 : n + 1));
        }
    }
    return words;
}

// A tree whose insert erases the element before each new one at every `erase_every`-th
// insertion, as a derived tree may: it sees every insertion of the bulk one, erases included.
struct erasing_tree : word_tree {
    using word_tree::insert;
    explicit erasing_tree(unsigned every) : erase_every(every) {}
    iterator insert(std::string value) override {
        iterator placed = word_tree::insert(std::move(value));
        if (++inserted % erase_every == 0 && placed != begin()) erase(std::prev(placed));
        return placed;
    }
    unsigned erase_every;
    unsigned inserted = 0;
};

}  // namespace

TEST(InsertPlace, RunsInOrderWithReturnsBuildTheDescentsTree) {
    // The shortcut serves the runs (most words go right after the one before them) and must
    // not take the returns, one at a time and through the bulk insertion, at either end.
    for (const bool ascending : {true, false}) {
        for (const int copies : {1, 6, 12}) {
            SCOPED_TRACE(testing::Message() << (ascending ? "ascending" : "descending") << ", copies " << copies);
            expect_descent_tree(runs_with_returns(ascending, copies, 3000));
        }
    }
}

TEST(InsertPlace, TheNodeInsertedLastPlacesNothingOnceItIsErased) {
    // Words in order, each right after the one before it, until the one inserted last is
    // erased, alone (pending: its key and links stay as they were) or as a range (released):
    // a word that would have gone right after it must be linked into the tree, after all.
    for (const bool as_range : {false, true}) {
        SCOPED_TRACE(as_range ? "range" : "alone");
        word_tree t;
        std::multiset<std::string> model;
        std::vector<std::string> in_order = shuffled_numbered_words(2000, 0);
        std::sort(in_order.begin(), in_order.end());
        for (std::size_t i = 0; i < in_order.size(); ++i) {
            auto placed = t.insert(in_order[i]);
            model.insert(in_order[i]);
            if (i % 200 != 199) continue;
            model.erase(model.find(*placed));
            const std::string next = *placed + "x";
            if (as_range)
                t.erase(placed, std::next(placed));
            else
                t.erase(placed);
            t.insert(next);
            model.insert(next);
            ASSERT_EQ(tree_checks::check_structure(t), "") << i;
            ASSERT_TRUE(std::equal(t.begin(), t.end(), model.begin(), model.end())) << i;
        }
    }
}

TEST(InsertPlace, TheBulkInsertionInsertsEveryElementWhateverStopsItsPipeline) {
    constexpr rb_tree_detail::place_thresholds eager{0, 0, 0};
    // A derived tree that erases during the bulk insertion, which must then go on with every
    // remaining element; its tree is that of the same insertions one at a time.
    for (const unsigned every : {1u, 7u, 500u}) {
        SCOPED_TRACE(every);
        const auto words = wandering_words(every, 20000, 3000);
        erasing_tree bulk(every), one_by_one(every);
        rb_tree_detail::tree_access::set_thresholds(bulk, eager);
        bulk.copy_with_lookahead(words.begin(), words.end(), std::inserter(bulk, bulk.end()));
        for (const auto& w : words) one_by_one.insert(w);
        EXPECT_EQ(bulk.inserted, words.size());
        EXPECT_EQ(tree_shape::shape(bulk), tree_shape::shape(one_by_one));
    }
    // A text of new words, then of the same words again and again: the pipeline runs while
    // new keys come, and stops once the text turns repetitive with fewer keys than it needs.
    std::vector<std::string> words = shuffled_numbered_words(3000, 4);
    for (int again = 0; again < 10; ++again)
        for (std::size_t i = 0; i < 3000; ++i) words.push_back(words[(i * 7 + static_cast<std::size_t>(again)) % 3000]);
    word_tree bulk;
    rb_tree_detail::tree_access::set_thresholds(bulk, {0, 0, 5000});
    bulk.copy_with_lookahead(words.begin(), words.end(), std::inserter(bulk, bulk.end()));
    EXPECT_EQ(tree_shape::shape(bulk), descent_shape(words));
}
