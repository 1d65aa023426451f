// Reading the two files: every word, folded, and the text's words handed to
// the tree one by one in file order.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input.h"
#include "words.h"

namespace {

// Records the words the hinted insert receives, in the order it gets them.
class recording_tree : public word_tree {
public:
    iterator insert(iterator& hint, const std::string& value) override {
        received.push_back(value);
        return word_tree::insert(hint, value);
    }
    using word_tree::insert;

    std::vector<std::string> received;
};

}  // namespace

TEST(ReadText, HandsEveryFoldedWordToTheHintedInsertInFileOrder) {
    std::string text = "Zeta  alpha\tZETA\n\nb\r\nLong-Word-Beyond-The-Short-String-Buffer end. ";
    std::vector<std::string> expected = {"zeta", "alpha", "zeta", "b", "long-word-beyond-the-short-string-buffer",
                                          "end."};
    std::istringstream in(text);
    recording_tree words;
    read_text(in, words);
    EXPECT_EQ(words.received, expected);
    EXPECT_EQ(words.size(), expected.size());
}

TEST(ReadDictionary, FoldsEveryWordAndKeepsEachOnce) {
    std::istringstream in("Paris\nparis LONDON\tend.\n");
    std::set<std::string> dictionary;
    read_dictionary(in, dictionary);
    EXPECT_EQ(dictionary, (std::set<std::string>{"end.", "london", "paris"}));
}
