// The report and the usage text in-process: what they write, and where the
// stream is flushed. Every line ends with a flushed newline except the
// words of the final list, which are followed by plain newlines.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <set>
#include <streambuf>
#include <string>
#include <vector>

#include "report.h"
#include "report_model.h"
#include "usage.h"
#include "words.h"

namespace {

// Keeps everything written to it and the length of the text at each flush.
class flush_recorder : public std::streambuf {
public:
    std::string text;
    std::vector<std::size_t> flushes;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) text += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        flushes.push_back(text.size());
        return 0;
    }
};

// The length of `text` after each of its newlines, skipping those that end
// one of the lines in `unflushed`.
std::vector<std::size_t> ends_of_lines(const std::string& text, const std::set<std::string>& unflushed) {
    std::vector<std::size_t> ends;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        if (unflushed.count(text.substr(line_start, i - line_start)) == 0) ends.push_back(i + 1);
        line_start = i + 1;
    }
    return ends;
}

TEST(Report, FlushesEveryLineButTheListedWords) {
    const std::set<std::string> dictionary{"cat", "sat"};
    word_tree words;
    for (const char* w : {"sat", "zebra", "cat", "apple", "zebra", "cat"}) words.insert(w);
    flush_recorder recorder;
    std::ostream out(&recorder);
    print_report(out, words, dictionary);

    EXPECT_EQ(recorder.text, report_model::report(6, 4, {"apple", "zebra"}));
    EXPECT_EQ(recorder.flushes, ends_of_lines(recorder.text, {"apple", "zebra"}));
}

TEST(Usage, FlushesBothLines) {
    flush_recorder recorder;
    std::ostream out(&recorder);
    print_usage(out, "C:\\tools\\glossarin.exe");
    EXPECT_EQ(recorder.text, "Glossarin 1.0\nusage: glossarin.exe <dictionary_file> <text_file>\n");
    EXPECT_EQ(recorder.flushes, ends_of_lines(recorder.text, {}));
}

// Linux hands a program started with no arguments at all one empty
// argument instead, so only an in-process call reaches argc 0.
TEST(Usage, NoArgumentVectorAtAll) {
    char* argv[] = {nullptr};
    flush_recorder recorder;
    std::ostream out(&recorder);
    EXPECT_TRUE(print_usage_unless_two_arguments(out, 0, argv));
    EXPECT_EQ(recorder.text, "Glossarin 1.0\nusage:  <dictionary_file> <text_file>\n");
}

}  // namespace
