// Where insertion puts each word: the tree that the word tree builds, with
// its shortcuts and with the checker's lookahead, is node for node the tree
// that the descent from the root alone builds, for texts of every shape and
// for random sequences full of equal words.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "copy_with_lookahead.h"
#include "descent_model.h"
#include "input.h"
#include "tree_checks.h"
#include "tree_shape.h"
#include "words.h"

namespace {

std::string descent_shape(const std::vector<std::string>& words) {
    descent_model<word_less> model;
    for (const auto& w : words) model.insert(w);
    return model.shape();
}

// Builds `words` into a word tree three ways, one insertion at a time, as
// the checker loads its text, and through the lookahead with its walks on
// from the start, and checks each against the descent's tree.
void expect_descent_tree(const std::vector<std::string>& words) {
    const std::string expected = descent_shape(words);

    word_tree one_by_one;
    for (const auto& w : words) one_by_one.insert(w);
    EXPECT_EQ(tree_shape::shape(one_by_one), expected);
    EXPECT_EQ(tree_checks::check_structure(one_by_one), "");

    word_tree loaded;
    insert_in_file_order(words, loaded);
    EXPECT_EQ(tree_shape::shape(loaded), expected);

    word_tree walked;
    copy_with_lookahead<4>(words.begin(), words.end(), walked, std::inserter(walked, walked.end()), 0);
    EXPECT_EQ(tree_shape::shape(walked), expected);
}

// Sequences that move between the shortcuts and the descent: the last word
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

TEST(InsertPlace, RandomSequencesWithManyEqualWordsBuildTheDescentsTree) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        expect_descent_tree(wandering_words(seed, 3000, seed % 2 ? 8 : 300));
    }
    std::mt19937 rng(99);
    std::vector<std::string> few;
    for (int i = 0; i < 20000; ++i) few.push_back(std::string(1, static_cast<char>('a' + rng() % 3)));
    expect_descent_tree(few);
}

}  // namespace
