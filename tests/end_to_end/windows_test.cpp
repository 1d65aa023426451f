// The Windows build, glossarin.exe, end to end under wine: exact standard
// output, standard error and exit status. GLOSSARIN_WINE names the wine
// program and GLOSSARIN_WINDOWS_EXE the .exe, which has
// start_with_command_line.exe beside it; WINEPREFIX is the prefix to run in.
// ci/stage_windows.sh sets them all; without the first two every case is
// skipped.
//
// Where Windows differs from Linux, the case says so: text mode writes each
// "\n" as "\r\n" and reads byte 26 (Ctrl-Z) as the end of the file, and a
// directory cannot be opened as a file at all.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "expected_output.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace expected_output;

// What the Windows build writes for `text`: text mode turns each "\n" into
// "\r\n", on standard output and standard error alike.
std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The Windows path of a file of the build machine: wine maps drive Z: to /.
std::string on_drive_z(const fs::path& path) {
    std::string windows = "Z:" + path.string();
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

const std::string glossarin_exe = R"(C:\tools\glossarin.exe)";
const std::string launcher_exe = R"(C:\tools\start_with_command_line.exe)";
const std::string permission_denied = "Permission denied";

class WindowsTest : public testing::Test {
protected:
    void SetUp() override {
        const char* wine_setting = std::getenv("GLOSSARIN_WINE");
        const char* exe_setting = std::getenv("GLOSSARIN_WINDOWS_EXE");
        if (wine_setting == nullptr || exe_setting == nullptr)
            GTEST_SKIP() << "GLOSSARIN_WINE and GLOSSARIN_WINDOWS_EXE are unset; ci/stage_windows.sh sets them";
        const char* prefix = std::getenv("WINEPREFIX");
        ASSERT_NE(prefix, nullptr) << "WINEPREFIX must name the wine prefix to run in";
        wine = wine_setting;

        // Both programs go to C:\tools, so that every run starts glossarin by
        // a Windows path, as a Windows user would.
        const fs::path exe = exe_setting;
        const fs::path tools = fs::path(prefix) / "drive_c" / "tools";
        fs::create_directories(tools);
        for (const fs::path& program : {exe, exe.parent_path() / "start_with_command_line.exe"})
            fs::copy_file(program, tools / program.filename(), fs::copy_options::overwrite_existing);

        char name[] = "/tmp/glossarin-windows-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        dictionary = dir / "dictionary.txt";
        text = dir / "text.txt";
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    static void write(const fs::path& path, const std::string& contents) {
        std::ofstream(path, std::ios::binary) << contents;
    }

    // Runs `wine ARGS...`.
    run_result under_wine(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{wine};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_program(wine, argv);
    }

    // Runs C:\tools\glossarin.exe on these two files.
    run_result glossarin(const fs::path& dictionary_path, const fs::path& text_path) const {
        return under_wine({glossarin_exe, on_drive_z(dictionary_path), on_drive_z(text_path)});
    }

    std::string wine;
    fs::path dir, dictionary, text;
};

TEST_F(WindowsTest, WorkedExampleEndsItsLinesWithCrLf) {
    write(dictionary, with_crlf(worked_example_dictionary));
    write(text, with_crlf(worked_example_text));
    expect_run(glossarin(dictionary, text), with_crlf(worked_example_report), "", 0);
}

TEST_F(WindowsTest, Reports) {
    const report_case cases[] = {
        {"empty text", "word\r\n", "", 0, 0, {}},
        {"CR LF line ends", "cat\r\ndog\r\n", "Cat\r\nDOG\r\nbird\r\n", 3, 3, {"bird"}},
        {"bytes above 127 and NUL", "",
         std::string("caf\xC3\x89 na\0ve \xFF caf\xC3\x89", 19), 4, 3,
         {"caf\xC3\x89", std::string("na\0ve", 5), "\xFF"}},
        // Windows only: text mode reads byte 26 (Ctrl-Z) as the end of the
        // file, so nothing after it is read; on Linux it is part of a word.
        {"byte 26 ends the text", "", "one\x1Atwo three\r\n", 1, 1, {"one"}},
        {"byte 26 ends the dictionary", "cat\x1A" "dog\r\n", "cat dog", 2, 2, {"dog"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(dictionary, c.dictionary);
        write(text, c.text);
        expect_run(glossarin(dictionary, text), with_crlf(c.report()), "", 0);
    }
}

TEST_F(WindowsTest, UsageShowsTheNameAfterTheLastBackslash) {
    struct usage_case {
        std::vector<std::string> wine_args;
        std::string shown_name;
    };
    // Wine gives a program its full Windows path as argv[0]; any other
    // argv[0] needs the launcher, which passes a command line unchanged.
    const usage_case cases[] = {
        {{glossarin_exe}, "glossarin.exe"},
        {{glossarin_exe, "a", "b", "c"}, "glossarin.exe"},
        {{launcher_exe, glossarin_exe, R"(C:\tools\)"}, ""},
        {{launcher_exe, glossarin_exe, "glossarin one"}, "glossarin"},
        // Windows takes '/' as a separator too, but the usage line does not.
        {{launcher_exe, glossarin_exe, "D:/apps/glossarin.exe"}, "D:/apps/glossarin.exe"},
    };
    for (const auto& c : cases) {
        std::string command;
        for (const auto& a : c.wine_args) command += " " + a;
        SCOPED_TRACE("wine" + command);
        expect_run(under_wine(c.wine_args), with_crlf(usage(c.shown_name)), "", 0);
    }
}

TEST_F(WindowsTest, OpenFailures) {
    write(dictionary, "word\r\n");
    write(text, "word\r\n");
    const fs::path missing = dir / "missing";
    struct open_case {
        const char* name;
        fs::path dictionary, text;
        std::string err;
    };
    const open_case cases[] = {
        {"missing dictionary", missing, text, open_failure(open_dictionary, no_such_file)},
        {"both missing", missing, dir / "missing2", open_failure(open_dictionary, no_such_file)},
        {"missing text", dictionary, missing, open_failure(open_text, no_such_file)},
        // Windows only: a directory cannot be opened as a file (access
        // denied), so it is an open failure; on Linux it opens and its read
        // fails with "Is a directory".
        {"directory as dictionary", dir, text, open_failure(open_dictionary, permission_denied)},
        {"directory as text", dictionary, dir, open_failure(open_text, permission_denied)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_run(glossarin(c.dictionary, c.text), "", with_crlf(c.err), 1);
    }
}

}  // namespace
