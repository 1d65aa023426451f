// The built glossarin binary, end to end: exact standard output, standard
// error and exit status for the report, the usage text and every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program on small files in a temporary directory and compares what it prints and
// its exit status with expected strings. A test hands file contents to check(), which writes both
// files and starts the program, and expect_run() compares the result. Expected reports come from
// report(), fed either with counts worked out by hand or by model_report(), which recomputes them
// from the same input without the program's own code. WorkedExample spells its report out in full,
// so the layout is also tested without report().
const std::string binary = GLOSSARIN_BINARY;

// The name is the one expected in the output, not argv[0] as passed. An empty name leaves two
// spaces after "usage:".
std::string usage(const std::string& name) {
    return "Glossarin 1.0\nusage: " + name + " <dictionary_file> <text_file>\n";
}

// An open failure puts the description on the dashed line itself, while read_failure() puts it on
// a line of its own, indented by seven spaces.
std::string open_failure(const std::string& message, const std::string& description) {
    return message + "\n------ " + description + "\n";
}

std::string read_failure(const std::string& message, const std::string& description) {
    return message + "\n------ description:\n       " + description + "\n";
}

// The missing words are printed in the order given and their number is the vector's size, so
// callers must pass them without duplicates and already in byte order.
std::string report(std::size_t total, std::size_t distinct, const std::vector<std::string>& missing) {
    std::string out = "original text contained a total of " + std::to_string(total) + " words,\n" + "which " +
                      std::to_string(distinct) + " of them are different.\n" +
                      "the number of misspelled words is " + std::to_string(missing.size()) + ".\n\n" +
                      "below is a list of all misspelled words:\n" + std::string(40, '-') + "\n";
    for (const auto& w : missing) out += w + "\n";
    // The last word or the dashed line has already ended its own line, so these two newlines
    // appear as two empty lines.
    return out + "\n\n";
}

// The system's wording for ENOENT, compared exactly.
const std::string no_such_file = "No such file or directory";
const std::string open_dictionary = "ERROR: unable to open dictionary file.";
const std::string open_text = "ERROR: unable to open text file file.";
const std::string read_dictionary = "ERROR: an error occurred while reading dictionary file.";
const std::string read_text = "ERROR: an error occurred while reading text file.";
const std::string write_report = "ERROR: an error occurred while writing the report.";

// A fresh directory with the two input files of one run.
class CliTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/glossarin-cli-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        dictionary = (dir / "dictionary.txt").string();
        text = (dir / "text.txt").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static void write(const std::string& path, const std::string& contents) {
        // Binary mode keeps CR, NUL and high bytes as given. The temporary stream closes at the
        // end of the statement, so the contents are on file before the program starts, and an
        // older file is replaced.
        std::ofstream(path, std::ios::binary) << contents;
    }

    // Both files are rewritten on each call, so a test can call this in a loop without input left
    // over from the round before.
    run_result check(const std::string& dictionary_contents, const std::string& text_contents) {
        write(dictionary, dictionary_contents);
        write(text, text_contents);
        return run_program(binary, {binary, dictionary, text});
    }

    fs::path dir;
    // Paths inside dir, not contents; the files do not exist until a test writes them.
    std::string dictionary, text;
};

void expect_run(const run_result& r, const std::string& out, const std::string& err, int status) {
    // EXPECT rather than ASSERT, so a wrong output still shows the error text and status that may
    // explain it.
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.status, status);
}

TEST_F(CliTest, WorkedExample) {
    // The eight words fold to six: "the" three times, then "cat", "sat", "on", "mat," and "end.".
    // The last two are missing although the dictionary has "mat" and "end", because punctuation
    // stays part of a word.
    const auto r = check("the cat sat on mat end\n", "The cat sat on the mat, the END.\n");
    expect_run(r,
               "original text contained a total of 8 words,\n"
               "which 6 of them are different.\n"
               "the number of misspelled words is 2.\n"
               "\n"
               "below is a list of all misspelled words:\n"
               "----------------------------------------\n"
               "end.\n"
               "mat,\n"
               "\n"
               "\n",
               "", 0);
}

TEST_F(CliTest, Reports) {
    struct report_case {
        const char* name;
        std::string dictionary, text;
        std::size_t total, distinct;
        std::vector<std::string> missing;
    };
    // The string with a NUL needs its length of 19, or it would end at "na". "\x80" is split from
    // "byte" because the hex escape would otherwise take in the "b". In the byte order case
    // "Apple" folds into "apple", so 8 words give 7, listed with digits first, then letters, "{",
    // "~" and the byte 0x80.
    const report_case cases[] = {
        {"empty files", "", "", 0, 0, {}},
        {"whitespace only", "\n", " \t\n\v\f\r \n", 0, 0, {}},
        {"empty dictionary", "", "b a b", 3, 2, {"a", "b"}},
        {"every word known", "a b c", "c b a b", 4, 3, {}},
        {"case folds to one word", "", "The the THE", 3, 1, {"the"}},
        {"capitals in the dictionary", "Paris LONDON", "paris PARIS London rome", 4, 3, {"rome"}},
        {"CR LF line ends", "cat\r\ndog\r\n", "Cat\r\nDOG\r\nbird\r\n", 3, 3, {"bird"}},
        {"punctuation belongs to the word", "end", "end end. (end) end", 4, 3, {"(end)", "end."}},
        {"bytes above 127 and NUL", "",
         std::string("caf\xC3\x89 na\0ve \xFF caf\xC3\x89", 19), 4, 3,
         {"caf\xC3\x89", std::string("na\0ve", 5), "\xFF"}},
        {"byte order", "",
         "zebra {brace} 9lives ~tilde Apple \x80" "byte apple. apple", 8, 7,
         {"9lives", "apple", "apple.", "zebra", "{brace}", "~tilde", "\x80" "byte"}},
    };
    for (const auto& c : cases) {
        // The comparisons sit in a shared helper, so without the trace a failure would not tell
        // which case it belongs to.
        SCOPED_TRACE(c.name);
        expect_run(check(c.dictionary, c.text), report(c.total, c.distinct, c.missing), "", 0);
    }
}

TEST_F(CliTest, UsageForAnyOtherArgumentCount) {
    struct usage_case {
        std::vector<std::string> argv;
        std::string shown_name;
    };
    // The shown name starts after the last backslash, while forward slashes do not count:
    // "dir/sub\glossarin" becomes "glossarin", but "/usr/local/bin/glossarin" stays whole. The
    // single missing-dictionary argument must give the usage text, not an open failure.
    const usage_case cases[] = {
        {{}, ""},  // no argv[0] at all
        {{"glossarin"}, "glossarin"},
        {{"glossarin", "missing-dictionary"}, "glossarin"},
        {{"glossarin", "a", "b", "c"}, "glossarin"},
        {{"C:\\tools\\glossarin.exe"}, "glossarin.exe"},
        {{"C:\\tools\\"}, ""},
        {{"/usr/local/bin/glossarin"}, "/usr/local/bin/glossarin"},
        {{"dir/sub\\glossarin"}, "glossarin"},
    };
    for (const auto& c : cases) {
        // argv[0] may not be touched when the vector is empty.
        SCOPED_TRACE(c.argv.empty() ? "(empty argv)" : c.argv[0]);
        expect_run(run_program(binary, c.argv), usage(c.shown_name), "", 0);
    }
}

TEST_F(CliTest, OpenFailures) {
    write(dictionary, "word\n");
    const std::string missing = (dir / "missing").string();
    expect_run(run_program(binary, {binary, missing, text}), "", open_failure(open_dictionary, no_such_file), 1);
    // The dictionary is opened first, so it is the one reported.
    expect_run(run_program(binary, {binary, missing, missing + "2"}), "",
               open_failure(open_dictionary, no_such_file), 1);
    // This dictionary does exist, so the run gets as far as the text.
    expect_run(run_program(binary, {binary, dictionary, missing}), "", open_failure(open_text, no_such_file), 1);
}

TEST_F(CliTest, ReadFailuresAreNeverTakenForAShortFile) {
    write(dictionary, "word\n");
    write(text, "word\n");
    const std::string directory = dir.string();
    // Linux lets a directory be opened for reading and fails the read with EISDIR, so this gets
    // past the open step. The empty expected output also rules out a partial report.
    expect_run(run_program(binary, {binary, directory, text}), "", read_failure(read_dictionary, "Is a directory"), 1);
    expect_run(run_program(binary, {binary, dictionary, directory}), "", read_failure(read_text, "Is a directory"), 1);
    // Reading a process's own memory from address 0 fails with EIO.
    expect_run(run_program(binary, {binary, "/proc/self/mem", text}), "",
               read_failure(read_dictionary, "Input/output error"), 1);
    expect_run(run_program(binary, {binary, dictionary, "/proc/self/mem"}), "",
               read_failure(read_text, "Input/output error"), 1);
}

TEST_F(CliTest, FailedReportWriteEndsWithStatusOne) {
    write(dictionary, "a\n");
    write(text, "a b c\n");
    run_options to_full_disk;
    // /dev/full can be opened, but writes to it fail with ENOSPC. Standard output goes there, so
    // just the error text and status are compared.
    to_full_disk.stdout_path = "/dev/full";
    const auto r = run_program(binary, {binary, dictionary, text}, to_full_disk);
    EXPECT_EQ(r.err, read_failure(write_report, "No space left on device"));
    EXPECT_EQ(r.status, 1);
}

TEST_F(CliTest, ExamplesShipAReport) {
    const std::string examples = GLOSSARIN_EXAMPLES;
    const auto r = run_program(binary, {binary, examples + "/dictionary.txt", examples + "/text.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Looks for the heading alone, so the example files can change without new counts here.
    EXPECT_NE(r.out.find("below is a list of all misspelled words:\n"), std::string::npos);
}

// An independent model of the report: splits, folds, sorts and looks up
// words with plain loops and sorted vectors.
std::vector<std::string> split_and_fold(const std::string& contents) {
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, so no extra step is needed after the loop.
    for (char c : contents + " ") {
        // The view stops before the literal's terminator, so a NUL byte counts as part of a word.
        if (std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos) {
            // Runs of separators, and separators at the start, leave the word empty and add
            // nothing.
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            // 'A' is 65 and 'a' is 97, hence 32. Bytes above 127 fall outside the range whether
            // char is signed or not, and stay as they are.
            word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        }
    }
    return words;
}

std::string model_report(const std::string& dictionary_contents, const std::string& text_contents) {
    auto known = split_and_fold(dictionary_contents);
    std::sort(known.begin(), known.end());
    auto words = split_and_fold(text_contents);
    // Taken before duplicates go: "b a b" counts 3 here and 2 after the erase.
    const std::size_t total = words.size();
    std::sort(words.begin(), words.end());
    // std::unique drops equal neighbours only, so the sort must come first.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::vector<std::string> missing;
    // Walks the sorted words, so the missing ones come out in the order report() needs.
    for (const auto& w : words)
        if (!std::binary_search(known.begin(), known.end(), w)) missing.push_back(w);
    return report(total, words.size(), missing);
}

std::string random_contents(std::mt19937& rng, std::size_t length) {
    // Mostly letters of both cases, so that words repeat and fold together,
    // with every kind of separator, punctuation and bytes outside ASCII.
    static const std::string alphabet = std::string("abcABC    \t\n\r\v\f.,{~\x7f\x80\xe9\xff") + '\0';
    // Both bounds are inclusive. Nine of the 24 bytes are separators, which keeps words short
    // enough to repeat often.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += alphabet[pick(rng)];
    return s;
}

TEST_F(CliTest, RandomInputsMatchAnIndependentModel) {
    // The fixed seed gives the same inputs on each run with the same library, so a round number is
    // enough to find a failing case again.
    std::mt19937 rng(2026);
    for (int round = 0; round < 40; ++round) {
        // Lengths run from 0 to 199 here and to 1999 for the text, so empty files can occur. Both
        // draw from one generator, so swapping these lines changes the inputs of the rounds.
        const std::string d = random_contents(rng, rng() % 200);
        const std::string t = random_contents(rng, rng() % 2000);
        SCOPED_TRACE("round " + std::to_string(round));
        expect_run(check(d, t), model_report(d, t), "", 0);
    }
}

}  // namespace
