// The report and the usage text in-process: what they write, and where the
// stream is flushed. Every line ends with a flushed newline except the
// words of the final list, which are followed by plain newlines.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "flush_recorder.h"
#include "report.h"
#include "report_model.h"
#include "usage.h"
#include "words.h"

namespace {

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
