// The built glossarin binary, end to end: exact standard output, standard
// error and exit status for the report, the usage text and every failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "address_sanitizer.h"
#include "expected_output.h"
#include "report_model.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string binary = GLOSSARIN_BINARY;

// GLOSSARIN_WRAPPER, when set, is a command line (program path first) that
// every run goes through, such as "/usr/bin/valgrind --error-exitcode=99".
// Cases that need an argv[0] of their own or resource limits skip then.
std::vector<std::string> wrapper() {
    std::vector<std::string> words;
    const char* setting = std::getenv("GLOSSARIN_WRAPPER");
    std::istringstream in(setting != nullptr ? setting : "");
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool wrapped() { return !wrapper().empty(); }

// Runs glossarin (through the wrapper, if any) with these arguments.
run_result glossarin(const std::vector<std::string>& args, const run_options& options = {},
                     const std::string& program = binary) {
    std::vector<std::string> argv = wrapper();
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv.front(), argv, options);
}

using namespace expected_output;
using report_model::report;

// A fresh directory with the two input files of one run.
class CliTest : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/glossarin-cli-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        dictionary = (dir / "dictionary.txt").string();
        text = (dir / "text.txt").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static void write(const std::string& path, const std::string& contents) {
        std::ofstream(path, std::ios::binary) << contents;
    }

    run_result check(const std::string& dictionary_contents, const std::string& text_contents) {
        write(dictionary, dictionary_contents);
        write(text, text_contents);
        return glossarin({dictionary, text});
    }

    fs::path dir;
    std::string dictionary, text;
};

TEST_F(CliTest, WorkedExample) {
    expect_run(check(worked_example_dictionary, worked_example_text), worked_example_report, "", 0);
}

TEST_F(CliTest, Reports) {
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
        SCOPED_TRACE(c.name);
        expect_run(check(c.dictionary, c.text), c.report(), "", 0);
    }
}

TEST_F(CliTest, UsageForAnyOtherArgumentCount) {
    struct usage_case {
        std::vector<std::string> argv;
        std::string shown_name;
    };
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
    if (wrapped()) GTEST_SKIP() << "a wrapper sets argv[0] itself";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "(empty argv)" : c.argv[0]);
        expect_run(run_program(binary, c.argv), usage(c.shown_name), "", 0);
    }
}

TEST_F(CliTest, OpenFailures) {
    write(dictionary, "word\n");
    const std::string missing = (dir / "missing").string();
    expect_run(glossarin({missing, text}), "", open_failure(open_dictionary, no_such_file), 1);
    // The dictionary is opened first, so it is the one reported.
    expect_run(glossarin({missing, missing + "2"}), "",
               open_failure(open_dictionary, no_such_file), 1);
    expect_run(glossarin({dictionary, missing}), "", open_failure(open_text, no_such_file), 1);
    // Both are opened before either is read, so an unreadable dictionary
    // does not hide a missing text.
    expect_run(glossarin({dir.string(), missing}), "", open_failure(open_text, no_such_file), 1);
}

TEST_F(CliTest, ReadFailuresAreNeverTakenForAShortFile) {
    write(dictionary, "word\n");
    write(text, "word\n");
    const std::string directory = dir.string();
    expect_run(glossarin({directory, text}), "", read_failure(read_dictionary, "Is a directory"), 1);
    expect_run(glossarin({dictionary, directory}), "", read_failure(read_text, "Is a directory"), 1);
    // The dictionary is read first, so its failure is the one reported.
    expect_run(glossarin({directory, directory}), "", read_failure(read_dictionary, "Is a directory"), 1);
    // Reading a process's own memory from address 0 fails with EIO.
    expect_run(glossarin({"/proc/self/mem", text}), "",
               read_failure(read_dictionary, "Input/output error"), 1);
    expect_run(glossarin({dictionary, "/proc/self/mem"}), "",
               read_failure(read_text, "Input/output error"), 1);
}

TEST_F(CliTest, ExamplesGiveTheirReport) {
    const std::string examples = GLOSSARIN_EXAMPLES;
    expect_run(glossarin({examples + "/dictionary.txt", examples + "/text.txt"}),
               report(60, 46,
                      {"'word',", "--", "bird;", "case.", "checker:", "diffrent,", "morning.", "once,", "order,",
                       "robin's", "sing,", "sonng."}),
               "", 0);
}

std::string random_contents(std::mt19937& rng, std::size_t length) {
    // Mostly letters of both cases, so that words repeat and fold together,
    // with every kind of separator, punctuation and bytes outside ASCII.
    static const std::string alphabet = std::string("abcABC    \t\n\r\v\f.,{~\x7f\x80\xe9\xff") + '\0';
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += alphabet[pick(rng)];
    return s;
}

TEST_F(CliTest, RandomInputsMatchAnIndependentModel) {
    std::mt19937 rng(2026);
    for (int round = 0; round < 40; ++round) {
        const std::string d = random_contents(rng, rng() % 200);
        const std::string t = random_contents(rng, rng() % 2000);
        SCOPED_TRACE("round " + std::to_string(round));
        expect_run(check(d, t), report_model::expected_report(d, t), "", 0);
    }
}

}  // namespace

// Faults and limits: failed writes, exhausted memory, unreadable files,
// pipes, hostile bytes and very large inputs.
class CliFaults : public CliTest {
protected:
    // Words w0000000, w0000001, ... one per line.
    static std::string numbered_words(std::size_t count, bool descending) {
        std::string out;
        char word[16];
        for (std::size_t i = 0; i < count; ++i) {
            std::snprintf(word, sizeof word, "w%07zu\n", descending ? count - 1 - i : i);
            out += word;
        }
        return out;
    }

    // The limits on memory that a run may meet: on its address space, and on
    // its data (the heap and every private writable mapping). Below
    // `loader_fails_at` the kernel cannot even start the program.
    struct memory_limit_kind {
        int resource;
        const char* name;
        rlim_t loader_fails_at;
    };
    static constexpr memory_limit_kind memory_limits[] = {{RLIMIT_AS, "RLIMIT_AS", 1 << 20},
                                                          {RLIMIT_DATA, "RLIMIT_DATA", 128 << 10}};

    // Runs the child with at most `bytes` of `resource`.
    static run_options memory_limit(int resource, rlim_t bytes) {
        run_options limited;
        limited.in_child = [resource, bytes] {
            const rlimit limit{bytes, bytes};
            setrlimit(resource, &limit);
        };
        return limited;
    }

    // Runs the worked example under every limit of one kind from where the
    // dynamic loader first gets the program going up to where the run gives
    // its report, in steps of one page: each run ends in the loader's own
    // failure before the program starts, an exact failure form for want of
    // memory, or the full report.
    void sweep_memory_limit(const memory_limit_kind& kind) {
        const std::string full_report = report(8, 6, {"end.", "mat,"});
        const std::vector<std::string> failure_forms{
            open_failure(open_dictionary, no_memory), open_failure(open_text, no_memory),
            read_failure(read_dictionary, no_memory), read_failure(read_text, no_memory),
            read_failure(write_report, no_memory)};

        auto run_with_limit = [&](rlim_t bytes) { return glossarin({dictionary, text}, memory_limit(kind.resource, bytes)); };
        auto loader_failed = [](const run_result& r) {
            return r.status == 127 && r.out.empty() && !r.err.empty() && r.err.rfind("ERROR:", 0) != 0;
        };

        // Find the region where the loader starts to succeed, in large steps.
        constexpr rlim_t page = 4096, stride = 16 * page;
        rlim_t limit = kind.loader_fails_at;
        ASSERT_TRUE(loader_failed(run_with_limit(limit))) << "the search must start below the loader's success";
        while (loader_failed(run_with_limit(limit))) {
            limit += stride;
            ASSERT_LT(limit, rlim_t{256} << 20) << "the loader never got the program going";
        }
        std::map<std::string, int> outcomes;
        for (limit = limit > stride ? limit - stride : page;; limit += page) {
            const auto r = run_with_limit(limit);
            SCOPED_TRACE("limit " + std::to_string(limit) + ", status " + std::to_string(r.status) + ", error " +
                         r.err);
            if (loader_failed(r)) {
                ++outcomes["loader failure"];
            } else if (r.status == 0) {
                EXPECT_EQ(r.out, full_report);
                EXPECT_EQ(r.err, "");
                std::cout << "report from " << limit << " bytes on\n";
                break;
            } else {
                ASSERT_EQ(r.status, 1);
                EXPECT_EQ(r.out, "");
                EXPECT_NE(std::find(failure_forms.begin(), failure_forms.end(), r.err), failure_forms.end());
                ++outcomes[r.err.substr(0, r.err.find('\n'))];
            }
            ASSERT_LT(limit, rlim_t{256} << 20) << "no limit gave the report";
        }
        for (const auto& [outcome, runs] : outcomes) std::cout << runs << " runs: " << outcome << "\n";
    }

    // The peak memory of a run on one-word files: what the memory cases
    // measure their own runs above.
    long tiny_run_peak_kb() {
        write(dictionary, "a\n");
        write(text, "a\n");
        return glossarin({dictionary, text}).peak_kb;
    }

    static inline const std::string no_memory = "Cannot allocate memory";
};

TEST_F(CliFaults, FailedReportWriteEndsWithStatusOne) {
    write(dictionary, "a\n");
    write(text, "a b c\n");
    run_options to_full_disk;
    to_full_disk.stdout_path = "/dev/full";
    const auto r = glossarin({dictionary, text}, to_full_disk);
    EXPECT_EQ(r.err, read_failure(write_report, "No space left on device"));
    EXPECT_EQ(r.status, 1);
}

// A usage text that cannot be written is a failure, not a usage text.
TEST_F(CliFaults, FailedUsageWriteEndsWithStatusOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full, a device whose every write fails";
    const std::vector<std::string> argument_lists[] = {{}, {"one-arg"}, {"a", "b", "c"}};
    run_options to_full_disk;
    to_full_disk.stdout_path = "/dev/full";
    for (const auto& args : argument_lists) {
        SCOPED_TRACE(std::to_string(args.size()) + " arguments");
        expect_run(glossarin(args, to_full_disk), "", read_failure(write_usage, "No space left on device"), 1);
    }
}

// A standard descriptor the checker was started without is held by
// /dev/null from the start: no file it opens takes its place, so
// /dev/stdin, /dev/stdout or /dev/stderr never names the dictionary, and a
// report written to a closed standard output fails.
TEST_F(CliFaults, ClosedStandardDescriptorsAreNeverReused) {
    if (wrapped()) GTEST_SKIP() << "a wrapper opens files of its own first";
    write(dictionary, "alpha beta\n");
    write(text, "alpha gamma\n");
    const std::string bad_descriptor = "Bad file descriptor";
    struct closed_case {
        const char* name;
        std::vector<int> closed;
        std::vector<std::string> args;  // "D" and "T" stand for the two files
        std::string out, err;
        int status;
    };
    const closed_case cases[] = {
        // /dev/stdin names /dev/null, an empty text, not the dictionary.
        {"<&- with /dev/stdin as the text", {0}, {"D", "/dev/stdin"}, report(0, 0, {}), "", 0},
        {"<&- with /dev/stdin as the dictionary", {0}, {"/dev/stdin", "T"}, report(2, 2, {"alpha", "gamma"}), "", 0},
        {"<&- with a plain text", {0}, {"D", "T"}, report(2, 2, {"gamma"}), "", 0},
        {">&-", {1}, {"D", "T"}, "", read_failure(write_report, bad_descriptor), 1},
        {">&- with /dev/stdout as the text", {1}, {"D", "/dev/stdout"}, "", read_failure(write_report, bad_descriptor),
         1},
        {">&- with the usage text", {1}, {"D"}, "", read_failure(write_usage, bad_descriptor), 1},
        {"2>&- with /dev/stderr as the text", {2}, {"D", "/dev/stderr"}, report(0, 0, {}), "", 0},
        {"2>&- with a failure to report", {2}, {"D", (dir / "missing").string()}, "", "", 1},
        {"all three closed, /dev/stdin as the text", {0, 1, 2}, {"D", "/dev/stdin"}, "", "", 1},
        {"<&- 2>&-, /dev/stderr as the text", {0, 2}, {"D", "/dev/stderr"}, report(0, 0, {}), "", 0},
    };
    for (const closed_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        for (std::string& a : args) a = a == "D" ? dictionary : a == "T" ? text : a;
        run_options closing;
        closing.in_child = [closed = c.closed] {
            for (const int fd : closed) close(fd);
        };
        expect_run(glossarin(args, closing), c.out, c.err, c.status);
    }
}

TEST_F(CliFaults, TextTooLargeForMemoryIsAReadFailure) {
    if (wrapped() || address_sanitizer) GTEST_SKIP() << "needs the plain binary's address space";
    write(dictionary, "w0000001\n");
    write(text, numbered_words(2'000'000, false));
    for (const auto& kind : memory_limits) {
        SCOPED_TRACE(kind.name);
        expect_run(glossarin({dictionary, text}, memory_limit(kind.resource, 64 << 20)), "",
                   read_failure(read_text, no_memory), 1);
    }
}

// A head of one-letter words, then megabytes of spaces: a regular file whose
// size says far more words than it holds. Its room is taken for the words
// it holds, so the run fits the limit and gives the report.
TEST_F(CliFaults, AReservationThatFailsWhileTheTextFitsStillGivesTheReport) {
    if (wrapped() || address_sanitizer) GTEST_SKIP() << "needs the plain binary's address space";
    constexpr std::size_t words = 40 << 10;  // 80 KiB of "a\n"
    {
        std::ofstream out(text, std::ios::binary);
        for (std::size_t i = 0; i < words; ++i) out << "a\n";
        const std::string spaces(1 << 20, ' ');
        for (int mib = 0; mib < 48; ++mib) out << spaces;
    }
    write(dictionary, "b\n");
    for (const auto& kind : memory_limits) {
        SCOPED_TRACE(kind.name);
        expect_run(glossarin({dictionary, text}, memory_limit(kind.resource, rlim_t{256} << 20)),
                   report(words, 1, {"a"}), "", 0);
    }
}

TEST_F(CliFaults, EveryMemoryLimitGivesAReportOrAFailureForm) {
    if (wrapped() || address_sanitizer) GTEST_SKIP() << "needs the plain binary's address space";
    write(dictionary, "the cat sat on mat end\n");
    write(text, "The cat sat on the mat, the END.\n");
    for (const auto& kind : memory_limits) {
        SCOPED_TRACE(kind.name);
        sweep_memory_limit(kind);
    }
}

// A text whose start holds far more words a byte than its rest: a file of
// it must give its report under every address-space limit under which the
// same bytes through a pipe do, whatever its size tells the reader.
TEST_F(CliFaults, AFileGivesItsReportWhereverThePipeOfItsBytesDoes) {
    if (wrapped() || address_sanitizer) GTEST_SKIP() << "needs the plain binary's address space";
    std::string contents;
    for (int i = 0; i < 32768; ++i) contents += "a\n";
    std::mt19937_64 rng(30);
    char word[20];
    for (int i = 0; i < 600000; ++i) {
        std::snprintf(word, sizeof word, "%016llx\n", static_cast<unsigned long long>(rng()));
        contents += word;
    }
    write(dictionary, "a\n");
    write(text, contents);
    const std::string expected = report_model::expected_report("a\n", contents);

    // Through a pipe: standard input, fed by a process of its own that the limit does not bind.
    const std::string text_path = text;
    auto limited = [&](rlim_t bytes, bool through_pipe) {
        run_options options = memory_limit(RLIMIT_AS, bytes);
        if (through_pipe) {
            options.in_child = [text_path, bytes] {
                int ends[2];
                if (pipe(ends) != 0) _exit(124);
                if (fork() == 0) {
                    close(ends[0]);
                    const int in = open(text_path.c_str(), O_RDONLY);
                    char buffer[1 << 16];
                    for (ssize_t n; in >= 0 && (n = read(in, buffer, sizeof buffer)) > 0;)
                        if (::write(ends[1], buffer, static_cast<std::size_t>(n)) != n) break;
                    _exit(0);
                }
                dup2(ends[0], 0);
                close(ends[0]);
                close(ends[1]);
                const rlimit limit{bytes, bytes};
                setrlimit(RLIMIT_AS, &limit);
            };
        }
        return glossarin({dictionary, through_pipe ? "/dev/stdin" : text}, options);
    };
    auto gives_report = [&](const run_result& r) { return r.status == 0 && r.out == expected && r.err.empty(); };

    // The least limit, to 2 MiB, under which the pipe gives the report.
    rlim_t fails = 8 << 20, succeeds = 1024 << 20;
    ASSERT_TRUE(gives_report(limited(succeeds, true)));
    while (succeeds - fails > (2 << 20)) {
        const rlim_t middle = fails + (succeeds - fails) / 2;
        (gives_report(limited(middle, true)) ? succeeds : fails) = middle;
    }
    std::cout << "through a pipe, the report from " << (succeeds >> 20) << " MiB on\n";
    // A reservation from a wrong guess fails below the pipe's least limit and only starves the run
    // above it, up to some twice that limit.
    for (rlim_t limit = succeeds; limit < succeeds * 5 / 2; limit += 16 << 20) {
        const auto r = limited(limit, false);
        EXPECT_TRUE(gives_report(r)) << "from the file under " << (limit >> 20) << " MiB: status " << r.status
                                     << ", " << r.err;
    }
}

TEST_F(CliFaults, UnreadableFilesAreOpenFailures) {
    // Root reads anything, so as root the run drops to an unprivileged user,
    // from a copy of the binary that user may execute.
    const std::string program = (dir / "glossarin").string();
    fs::copy_file(binary, program);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    write(dictionary, "word\n");
    write(text, "word\n");
    run_options unprivileged;
    unprivileged.in_child = [] {
        if (geteuid() != 0) return;
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(124);
    };
    const std::string permission_denied = "Permission denied";

    fs::permissions(dictionary, fs::perms::none);
    expect_run(glossarin({dictionary, text}, unprivileged, program), "",
               open_failure(open_dictionary, permission_denied), 1);
    fs::permissions(dictionary, fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(text, fs::perms::none);
    expect_run(glossarin({dictionary, text}, unprivileged, program), "", open_failure(open_text, permission_denied),
               1);
}

TEST_F(CliFaults, TextFromAPipeIsReadToItsEnd) {
    write(dictionary, "the cat sat on mat\n");
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string words = "The cat\nsat on THE\nmat, twice twice\n";
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);  // waits for glossarin to open it
        if (fd < 0) return;
        for (std::size_t done = 0; done < words.size();) {
            const ssize_t n = ::write(fd, words.data() + done, words.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        close(fd);
    });
    const auto r = glossarin({dictionary, fifo});
    // Should glossarin never have opened the pipe, let the writer go.
    const int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (unblock >= 0) close(unblock);
    expect_run(r, report(8, 6, {"mat,", "twice"}), "", 0);
}

TEST_F(CliFaults, RandomBytes) {
    std::mt19937_64 rng(3);
    std::string text(3 << 20, '\0');
    for (char& c : text) c = static_cast<char>(rng());
    // The dictionary: every other word of the text, then random bytes, so
    // that the list holds some of the text's words and not others.
    std::string dictionary_bytes;
    const auto words = report_model::split_and_fold(text);
    for (std::size_t i = 0; i < words.size(); i += 2) dictionary_bytes += words[i] + "\n";
    for (int i = 0; i < (1 << 20); ++i) dictionary_bytes += static_cast<char>(rng());
    const auto r = check(dictionary_bytes, text);
    const std::string expected = report_model::expected_report(dictionary_bytes, text);
    ASSERT_GT(expected.size(), 300u << 10) << "the model should find many words missing";
    expect_run(r, expected, "", 0);
}

TEST_F(CliFaults, OneWordOfSeveralMegabytes) {
    std::string huge;
    for (int i = 0; i < (2 << 20); ++i) huge += "Ab";
    std::string folded = huge;
    std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) { return c == 'A' ? 'a' : c; });
    write(dictionary, "ab\n");
    write(text, "\n" + huge + "\n");
    expect_run(glossarin({dictionary, text}), report(1, 1, {folded}), "", 0);
}

// However long a word is, a run holds it no more often than its design
// needs: the text's word once in the word vector and once in the tree (plus
// the read buffer while it grows), a dictionary word once in the set.
TEST_F(CliFaults, AHugeWordIsHeldOnce) {
    if (wrapped() || address_sanitizer) GTEST_SKIP() << "measures the plain binary's own memory";
    // The read buffer's capacity doubles from 15 bytes, so it fits this
    // length exactly and the figures below carry no slack of its own.
    constexpr std::size_t length = std::size_t{15} << 20;
    std::string short_words;
    std::vector<std::string> distinct_short_words;
    for (int i = 0; i < 4096; ++i) short_words.append("w").append(std::to_string(i % 100)).append(" ");
    for (int i = 0; i < 100; ++i) distinct_short_words.push_back(std::string("w").append(std::to_string(i)));
    std::sort(distinct_short_words.begin(), distinct_short_words.end());
    auto with_huge_word = [](std::vector<std::string> words) {
        words.push_back(std::string(length, 'x'));
        return words;
    };

    struct huge_case {
        const char* name;
        bool in_dictionary;    // else in the text
        std::string before;    // the words before it in its file
        double most_copies;    // of the word, beyond the peak of a run on tiny files
        std::function<std::string()> expected_report;
    };
    const huge_case cases[] = {
        {"the only word of the text", false, "", 2.25, [&] { return report(1, 1, with_huge_word({})); }},
        {"after one short word", false, "a ", 2.25, [&] { return report(2, 2, with_huge_word({})); }},
        {"after 4096 short words", false, short_words, 2.25,
         [&] { return report(4097, 101, with_huge_word(distinct_short_words)); }},
        {"the only word of the dictionary", true, "", 1.75, [&] { return report(1, 1, {"a"}); }},
    };

    // Measured first, with the files written in pieces and the reports kept
    // on disk: the test's own memory at the fork counts in the child's peak.
    const long baseline_kb = tiny_run_peak_kb();
    std::vector<run_result> results;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const huge_case& c = cases[i];
        {
            std::ofstream out(c.in_dictionary ? dictionary : text, std::ios::binary);
            out << c.before;
            const std::string piece(1 << 16, 'x');
            for (std::size_t done = 0; done < length; done += piece.size()) out << piece;
            out << "\n";
        }
        write(c.in_dictionary ? text : dictionary, "a\n");
        run_options to_file;
        to_file.stdout_path = (dir / ("report-" + std::to_string(i))).string();
        std::ofstream(to_file.stdout_path).close();
        results.push_back(glossarin({dictionary, text}, to_file));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::ifstream in(dir / ("report-" + std::to_string(i)), std::ios::binary);
        const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(out == cases[i].expected_report()) << "the report differs; its first line: "
                                                       << out.substr(0, out.find('\n'));
        EXPECT_EQ(results[i].err, "");
        EXPECT_EQ(results[i].status, 0);
        const double copies = static_cast<double>(results[i].peak_kb - baseline_kb) * 1024 / length;
        std::cout << cases[i].name << ": peak " << results[i].peak_kb << " KiB, " << copies << " copies\n";
        EXPECT_LE(copies, cases[i].most_copies);
    }
}

// A word longer than the read buffer grows piece by piece while it is read,
// and the buffers it outgrows are freed on the way; they must serve the
// next word rather than pile up. A text of such words then takes what it
// holds: each word's last read buffer, moved into the word vector (at most
// twice the word), and the tree's copy.
TEST_F(CliFaults, LongWordsReuseTheBuffersTheyOutgrew) {
    if (wrapped() || address_sanitizer) GTEST_SKIP() << "measures the plain binary's own memory";
    constexpr std::size_t words = 100, length = 100'000;
    const long baseline_kb = tiny_run_peak_kb();
    {
        std::ofstream out(text, std::ios::binary);
        std::string word(length, 'a');
        for (std::size_t i = 0; i < words; ++i) {
            std::snprintf(word.data(), 8, "%07zu", i);
            word[7] = 'a';
            out << word << '\n';
        }
    }
    const auto r = glossarin({dictionary, text});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "original text contained a total of 100 words,");
    const double times_the_text = static_cast<double>(r.peak_kb - baseline_kb) * 1024 / (words * (length + 1));
    std::cout << "peak " << r.peak_kb << " KiB, " << times_the_text << " times the text\n";
    EXPECT_LE(times_the_text, 2.75);
}

TEST_F(CliFaults, AMillionWordsInEitherOrder) {
    // The dictionary holds every even-numbered word.
    std::string even;
    for (std::size_t i = 0; i < 1'000'000; i += 2) {
        char word[16];
        std::snprintf(word, sizeof word, "w%07zu\n", i);
        even += word;
    }
    write(dictionary, even);
    std::vector<std::string> odd;
    for (std::size_t i = 1; i < 1'000'000; i += 2) {
        char word[16];
        std::snprintf(word, sizeof word, "w%07zu", i);
        odd.push_back(word);
    }
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        write(text, numbered_words(1'000'000, descending));
        expect_run(glossarin({dictionary, text}), report(1'000'000, 1'000'000, odd), "", 0);
    }
}

TEST_F(CliFaults, TwoMillionCopiesOfOneWord) {
    std::string copies;
    for (int i = 0; i < 2'000'000; ++i) copies += (i % 2) ? "Echo\n" : "ECHO ";
    write(dictionary, "");
    write(text, copies);
    expect_run(glossarin({dictionary, text}), report(2'000'000, 1, {"echo"}), "", 0);
}
