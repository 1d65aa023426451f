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
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "input.h"
#include "input_file.h"
#include "report.h"
#include "usage.h"
#include "words.h"

namespace {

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

// The two failure forms. Each prints the message line, then the system's
// description of `error` as perror writes it, straight to the error handle,
// and ends the run with status 1.

// The description on the line "------ ...": a file that cannot be opened.
[[noreturn]] void fail_with_description_inline(const char* message, int error) {
    std::cerr << message << std::endl << "------ " << std::flush;
    errno = error;
    std::perror(nullptr);
    std::exit(1);
}

// The description indented below "------ description:": a file that cannot
// be read, or a report that cannot be written.
[[noreturn]] void fail_with_description_block(const char* message, int error) {
    std::cerr << message << std::endl << "------ description:" << std::endl << "       " << std::flush;
    errno = error;
    std::perror(nullptr);
    std::exit(1);
}

// Opens `path` for reading, with a failed open raising.
void open_for_reading(input_file& file, const std::string& path) {
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(path);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        print_usage(std::cout, program_path(argc, argv));
        std::exit(0);
    }

    // Copying a path may fail for want of memory like opening the file, and
    // is reported as a failure to open it.
    std::string dictionary_path, text_path;
    input_file dictionary_file, text_file;
    if (auto error = error_from([&] {
            dictionary_path = argv[1];
            open_for_reading(dictionary_file, dictionary_path);
        }))
        fail_with_description_inline("ERROR: unable to open dictionary file.", *error);
    // "text file file." is the message as users and scripts know it.
    if (auto error = error_from([&] {
            text_path = argv[2];
            open_for_reading(text_file, text_path);
        }))
        fail_with_description_inline("ERROR: unable to open text file file.", *error);

    std::set<std::string> dictionary;
    if (auto error = error_from([&] { read_dictionary(dictionary_file, dictionary); }))
        fail_with_description_block("ERROR: an error occurred while reading dictionary file.", *error);

    word_tree words;
    if (auto error = error_from([&] { read_text(text_file, words); }))
        fail_with_description_block("ERROR: an error occurred while reading text file.", *error);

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
        fail_with_description_block("ERROR: an error occurred while writing the report.", *error);
    }
    std::exit(0);
}
