// Reading the two files: every word, folded, and the text's words handed to
// the tree one by one in file order.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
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

TEST(ReadText, ALongTextOfKnownSizeIsReadWholeWhateverItsWordsLengths) {
    // Short words, then longer ones, under a size that is too small, the
    // right one and one that is too large.
    constexpr std::size_t short_part = 1 << 16;
    std::string text;
    for (int i = 0; text.size() < 3 * short_part; ++i)
        text += std::string(text.size() < short_part ? 1 + i % 3 : 40 + i % 7, 'a' + i % 26) + ' ';
    for (const std::uintmax_t bytes : {std::uintmax_t{1}, std::uintmax_t{text.size()}, 10 * std::uintmax_t{text.size()}}) {
        std::istringstream in(text);
        word_tree words;
        read_text(in, words, bytes);
        std::istringstream again(text);
        EXPECT_EQ(words.size(), static_cast<std::size_t>(std::distance(std::istream_iterator<std::string>(again),
                                                                      std::istream_iterator<std::string>())))
            << bytes;
    }
}

TEST(ReadText, KnowingTheSizeNeverAsksForMoreRoomThanAPipe) {
    struct expectation {
        std::size_t size;
        std::uintmax_t bytes_read, bytes;
        std::size_t expected;
    } const cases[] = {
        {0, 2, 0, 1},                      // the first word, size unknown
        {1000, 10010, 0, 1024},            // through a pipe: the next power of two
        {1024, 10250, 0, 2048},            // and on
        {1024, 10250, 11000, 1153},        // the rest holds few more words: an eighth more
        {1024, 10250, 12000, 1200},        // ten bytes a word to come
        {1024, 10250, 100000000, 2048},    // many more: no more than through a pipe
        {32768, 65538, 50397184, 65536},   // one-letter words, then spaces: the guess is capped
        {4096, 8194, 8194, 4609},          // all read, yet one more word: an eighth more
    };
    for (const auto& c : cases) {
        EXPECT_EQ(next_capacity(c.size, c.bytes_read, c.bytes), c.expected)
            << c.size << " words in " << c.bytes_read << " of " << c.bytes << " bytes";
    }
}

TEST(ReadText, ExpectedWordsFollowTheLengthSoFar) {
    struct expectation {
        std::size_t words_read;
        std::uintmax_t bytes_read, bytes;
        std::size_t expected;
    } const cases[] = {
        {1000, 10000, 100000, 10000},  // ten bytes a word, nine tenths to come
        {1000, 10000, 10000, 1000},    // all read
        {1000, 10000, 5000, 1000},     // a size smaller than what was read
        {5000, 10000, 100000, 50000},  // two bytes a word, the shortest there are
        {1, 100000, 100004, 1},        // one long word: none more of that length
        {6000, 10000, 100000, 51001},  // a rate no text has: what the bytes left can hold
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expected_words(c.words_read, c.bytes_read, c.bytes), c.expected)
            << c.words_read << " words in " << c.bytes_read << " of " << c.bytes << " bytes";
    }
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

// The size is taken by seeking to the end; the words must still be read
// from the start.
TEST(InputFile, KnowsTheSizeOfARegularFileAndStillReadsItFromTheStart) {
    const std::string path = testing::TempDir() + "input_file_size_" + std::to_string(::getpid()) + ".txt";
    const std::string content = "one two\nthree ";
    {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    input_file file;
    file.open(path);
    ASSERT_TRUE(file.good());
    EXPECT_EQ(file.size(), content.size());
    std::vector<std::string> words{std::istream_iterator<std::string>(file), std::istream_iterator<std::string>()};
    EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "three"}));
    std::remove(path.c_str());

    input_file device;
    device.open("/dev/null");
    EXPECT_EQ(device.size(), 0u);
}

// A failure carries the system's error in the exception, so that errno may
// change on the exception's way to the handler.
TEST(InputFile, FailuresCarryTheSystemErrorInTheException) {
    struct failing_file {
        const char* path;
        std::errc error;
    };
    const failing_file cases[] = {{"/nonexistent-glossarin-dir/file", std::errc::no_such_file_or_directory},
                                  {"/", std::errc::is_a_directory}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        input_file file;
        file.exceptions(std::ios::failbit | std::ios::badbit);
        bool raised = false;
        try {
            file.open(c.path);
            file.exceptions(std::ios::badbit);
            std::string word;
            file >> word;
        } catch (const std::system_error& e) {
            raised = true;
            EXPECT_EQ(e.code(), std::make_error_code(c.error));
        }
        EXPECT_TRUE(raised);
    }
}
