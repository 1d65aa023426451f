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
    std::cout << "Glossarin 1.0" << std::endl;
    std::cout << "usage: " << program << " <dictionary_file> <text_file>" << std::endl;
}

// Both failure forms end with the system's description of errno. Writing
// the message lines must not change it, so it is saved first.
[[noreturn]] void fail_to_open(const char* message) {
    const int error = errno;
    std::cerr << message << std::endl << "------ " << std::flush;
    errno = error;
    std::perror(nullptr);
    std::exit(1);
}

[[noreturn]] void fail_to_read(const char* message) {
    const int error = errno;
    std::cerr << message << std::endl << "------ description:" << std::endl << "       " << std::flush;
    errno = error;
    std::perror(nullptr);
    std::exit(1);
}

void open_or_fail(std::ifstream& file, const std::string& path, const char* message) {
    file.exceptions(std::ios::failbit | std::ios::badbit);
    try {
        file.open(path);
    } catch (const std::exception&) {
        fail_to_open(message);
    }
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
    open_or_fail(dictionary_file, dictionary_path, "ERROR: unable to open dictionary file.");
    open_or_fail(text_file, text_path, "ERROR: unable to open text file file.");

    std::set<std::string> dictionary;
    try {
        read_dictionary(dictionary_file, dictionary);
    } catch (const std::exception&) {
        fail_to_read("ERROR: an error occurred while reading dictionary file.");
    }

    word_tree words;
    try {
        read_text(text_file, words);
    } catch (const std::exception&) {
        fail_to_read("ERROR: an error occurred while reading text file.");
    }

    // A failed write raises at once, while errno still describes it.
    std::cout.exceptions(std::ios::badbit);
    try {
        print_report(std::cout, words, dictionary);
        if (!std::cout) throw std::ios_base::failure("report not written");
    } catch (const std::exception&) {
        // Standard error is tied to standard output and flushes it first,
        // which must not raise again.
        std::cout.exceptions(std::ios::goodbit);
        fail_to_read("ERROR: an error occurred while writing the report.");
    }
    std::exit(0);
}
