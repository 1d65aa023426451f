// Reading the two files: every word, folded, and the text's words handed to
// the tree one by one in file order.
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input.h"
#include "input_file.h"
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

namespace {

std::size_t open_descriptors() {
    const std::filesystem::directory_iterator fds("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

}  // namespace

// The checker ends without destroying its files, but an input_file that
// goes must not keep its descriptor.
TEST(InputFile, ClosesItsFileWhenItGoes) {
    const std::size_t before = open_descriptors();
    {
        input_file file;
        file.open("/dev/null");
        ASSERT_TRUE(file.good());
        EXPECT_EQ(open_descriptors(), before + 1);
    }
    EXPECT_EQ(open_descriptors(), before);
}
