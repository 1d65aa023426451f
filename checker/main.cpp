// glossarin DICTIONARY TEXT: counts the words of TEXT, how many of them are
// different, and lists the different words that DICTIONARY lacks.
//
// Exit status 0 after the usage text or a complete report, 1 after any
// failure, which is described on standard error. The process ends with
// std::exit straight after the report or a failure message, so the large
// word containers are never torn down node by node.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "input.h"
#include "report.h"
#include "words.h"

namespace {

void print_usage(std::string program) {
    // Only a backslash separates directories here; a path with forward
    // slashes is printed whole.
    const auto last_backslash = program.rfind('\\');
    if (last_backslash != std::string::npos) program.erase(0, last_backslash + 1);
    std::cout << "Glossarin " GLOSSARIN_VERSION << std::endl;
    std::cout << "usage: " << program << " <dictionary_file> <text_file>" << std::endl;
}

// Runs `step`. If it raises a standard error, returns errno as it was when
// the error was caught, so that the failure message can describe it. The
// exception itself is gone by then: the process may end at once.
template <class Step>
std::optional<int> error_from(Step step) {
    try {
        step();
        return std::nullopt;
    } catch (const std::exception&) {
        return errno;
    }
}

// The two failure forms: the message line, then the system's description
// of `error` as perror writes it, straight to the error handle.
[[noreturn]] void fail_to_open(const char* message, int error) {
    std::cerr << message << std::endl << "------ " << std::flush;
    errno = error;
    std::perror(nullptr);
    std::exit(1);
}

[[noreturn]] void fail_to_read(const char* message, int error) {
    std::cerr << message << std::endl << "------ description:" << std::endl << "       " << std::flush;
    errno = error;
    std::perror(nullptr);
    std::exit(1);
}

// Opens `path` for reading, with a failed open raising.
void open_for_reading(std::ifstream& file, const std::string& path) {
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(path);
}

}  // namespace

int main(int argc, char* argv[]) {
    // The standard streams need not keep step with C stdio: the report goes
    // out through the stream's own buffer. perror writes straight to the
    // error handle, and standard error is unit-buffered, so messages keep
    // their order.
    std::ios::sync_with_stdio(false);

    if (argc != 3) {
        print_usage(argc > 0 ? argv[0] : "");
        std::exit(0);
    }
    const std::string dictionary_path = argv[1];
    const std::string text_path = argv[2];

    std::ifstream dictionary_file;
    std::ifstream text_file;
    if (auto error = error_from([&] { open_for_reading(dictionary_file, dictionary_path); }))
        fail_to_open("ERROR: unable to open dictionary file.", *error);
    if (auto error = error_from([&] { open_for_reading(text_file, text_path); }))
        fail_to_open("ERROR: unable to open text file file.", *error);

    std::set<std::string> dictionary;
    if (auto error = error_from([&] { read_dictionary(dictionary_file, dictionary); }))
        fail_to_read("ERROR: an error occurred while reading dictionary file.", *error);

    word_tree words;
    if (auto error = error_from([&] { read_text(text_file, words); }))
        fail_to_read("ERROR: an error occurred while reading text file.", *error);

    // A failed write raises at once, while errno still describes it; so does
    // running out of memory in the counting passes.
    auto error = error_from([&] {
        std::cout.exceptions(std::ios::badbit);
        print_report(std::cout, words, dictionary);
        if (!std::cout) throw std::ios_base::failure("report not written");
    });
    if (error) {
        // Standard error is tied to standard output and flushes it first,
        // which must not raise again.
        std::cout.exceptions(std::ios::goodbit);
        fail_to_read("ERROR: an error occurred while writing the report.", *error);
    }
    std::exit(0);
}
