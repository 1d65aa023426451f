// Reading the two files: every word, folded, and the text's words handed to
// the tree one by one in file order.
#include <unistd.h>

#include <bit>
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

TEST(ReadText, ALongTextIsReadWholeWhateverItIsToldItsCountIs) {
    // Short words, then longer ones, told too few words, the right number and too many, as
    // where a file changes after it was counted.
    constexpr std::size_t short_part = 1 << 16;
    std::string text;
    std::size_t count = 0;
    for (int i = 0; text.size() < 3 * short_part; ++i, ++count)
        text += std::string(text.size() < short_part ? 1 + i % 3 : 40 + i % 7, 'a' + i % 26) + ' ';
    for (const std::size_t told : {std::size_t{1}, count / 2, count, 10 * count}) {
        std::istringstream in(text);
        word_tree words;
        read_text(in, words, told);
        EXPECT_EQ(words.size(), count) << told;
    }
}

TEST(ReadText, ACountedTextTakesItsRoomOnceAndNeverMoreThanThroughAPipe) {
    struct expectation {
        std::size_t size, counted, expected;
    } const cases[] = {
        {0, 0, 1},          // the first word, through a pipe
        {1000, 0, 1024},    // through a pipe: the next power of two
        {1024, 0, 2048},    // and on
        {0, 1000, 1000},    // counted: all at once
        {0, 1024, 1024},
        {1000, 1000, 1024}, // more than counted (the file grew): as through a pipe
        {1024, 1000, 2048},
    };
    for (const auto& c : cases)
        EXPECT_EQ(next_capacity(c.size, c.counted), c.expected) << c.size << " words of " << c.counted;

    // Reading a counted text word by word: one reservation, no more room than a pipe's.
    for (std::size_t counted = 1; counted <= 5000; ++counted) {
        std::size_t capacity = 0, reservations = 0;
        for (std::size_t size = 0; size < counted; ++size) {
            if (size == capacity) {
                capacity = next_capacity(size, counted);
                ++reservations;
            }
        }
        ASSERT_EQ(reservations, 1u) << counted;
        ASSERT_LE(capacity, std::bit_ceil(counted)) << counted;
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

using namespace std::string_literals;

namespace {

// A file of `content` in the test's temporary directory, removed when it goes.
class temporary_file {
public:
    explicit temporary_file(const std::string& content)
        : path_(testing::TempDir() + "input_file_" + std::to_string(::getpid()) + "_" + std::to_string(next_++) + ".txt") {
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~temporary_file() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    static inline int next_ = 0;
    std::string path_;
};

std::vector<std::string> extracted_words(std::istream& in) {
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

}  // namespace

// The count must be the number of words the extraction then reads, from the file's start.
TEST(InputFile, CountsTheWordsOfARegularFileAsTheExtractionReadsThem) {
    const std::string cases[] = {
        "",
        " \t\n\v\f\r",
        "one",
        "  one two\nthree ",
        "a\tb\nc\vd\fe\rf g",
        "nul\0inside \x85" "next\xa0" "byte \x1c\x1d\x1e\x1f"s,  // no separators but the six
        std::string(20000, 'x') + " " + std::string(3 * 8192, ' ') + "y",       // beyond one buffer
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(testing::PrintToString(content.substr(0, 40)));
        const temporary_file file_on_disk(content);
        input_file file;
        file.open(file_on_disk.path());
        ASSERT_TRUE(file.good());
        const std::size_t counted = file.count_words();
        std::istringstream same(content);
        const std::vector<std::string> words = extracted_words(file);
        EXPECT_EQ(words, extracted_words(same));
        EXPECT_EQ(counted, words.size());
    }
}

// What cannot seek back is never counted, so never consumed; nor is a device without an end.
TEST(InputFile, CountsNothingItCannotReadAgain) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string sent = "through a pipe";
    ASSERT_EQ(::write(ends[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    ::close(ends[1]);
    {
        input_file pipe;
        pipe.open("/proc/self/fd/" + std::to_string(ends[0]));
        ASSERT_TRUE(pipe.good());
        EXPECT_EQ(pipe.count_words(), 0u);
        EXPECT_EQ(extracted_words(pipe), (std::vector<std::string>{"through", "a", "pipe"}));
    }
    ::close(ends[0]);

    for (const char* device : {"/dev/null", "/dev/zero"}) {
        input_file file;
        file.open(device);
        EXPECT_EQ(file.count_words(), 0u) << device;
    }

    // Once extraction has begun, the buffer holds bytes a count would lose.
    const temporary_file file_on_disk("one two three");
    input_file file;
    file.open(file_on_disk.path());
    std::string word;
    file >> word;
    EXPECT_EQ(file.count_words(), 0u);
    EXPECT_EQ(extracted_words(file), (std::vector<std::string>{"two", "three"}));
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
