// Reading the text: the size hint only sizes buffers ahead, so no hint,
// right or wrong, changes what is read.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "address_sanitizer.h"
#include "input.h"
#include "input_file.h"
#include "report.h"
#include "words.h"

namespace {

std::string report_for(const std::string& text, std::uintmax_t size_hint) {
    std::istringstream dictionary_in("alpha beta\n");
    std::istringstream text_in(text);
    std::set<std::string> dictionary;
    word_tree words;
    read_dictionary(dictionary_in, dictionary);
    read_text(text_in, words, size_hint);
    std::ostringstream out;
    print_report(out, words, dictionary);
    return out.str();
}

}  // namespace

TEST(ReadText, SizeHintChangesNothing) {
    // More words than the sample that estimates word length, with a long
    // word that lives on the heap, so that reading goes on after the reserve.
    std::string text = "Gamma   alpha\n";
    for (int i = 0; i < 10'000; ++i) {
        text += 'w';
        text += std::to_string(i % 3'000);
        text += i % 7 == 0 ? '\t' : ' ';
    }
    text += "a-word-longer-than-the-short-string-buffer BETA\n";
    const std::string expected = report_for(text, 0);
    ASSERT_NE(expected.find("total of 10004 words"), std::string::npos) << expected;
    ASSERT_NE(expected.find("which 3004 of them"), std::string::npos) << expected;

    const std::uintmax_t size = text.size();
    std::vector<std::uintmax_t> hints = {1, size / 10, size, size * 1'000};
    // So large that sizing the buffers fails (AddressSanitizer aborts then).
    if (!address_sanitizer) hints.push_back(std::uintmax_t{1} << 62);
    for (const std::uintmax_t hint : hints) EXPECT_EQ(report_for(text, hint), expected) << "size hint " << hint;
}

TEST(InputFile, SizeHintTellsARegularFileAndLeavesItsWordsAlone) {
    char path[] = "/tmp/glossarin-input-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string contents = "one two\nthree\n";
    std::ofstream(path, std::ios::binary) << contents;

    input_file file;
    file.open(path);
    errno = 0;
    EXPECT_EQ(file.size_hint(), contents.size());
    EXPECT_EQ(errno, 0);
    std::vector<std::string> words;
    for (std::string w; file >> w;) words.push_back(w);
    EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "three"}));
    std::remove(path);

    // A pipe cannot tell; asking leaves errno as it was.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    input_file from_pipe;
    from_pipe.open("/proc/self/fd/" + std::to_string(ends[0]));
    ASSERT_TRUE(from_pipe);
    errno = EDOM;
    EXPECT_EQ(from_pipe.size_hint(), 0u);
    EXPECT_EQ(errno, EDOM);
    close(ends[0]);
    close(ends[1]);
}
