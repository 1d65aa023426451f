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
#include <new>
#include <set>
#include <string>
#include <system_error>

#include "input.h"
#include "input_file.h"
#include "report.h"
#include "standard_descriptors.h"
#include "usage.h"
#include "words.h"

namespace {

// How a failure is described: the message line, then the system's
// description of the error as perror writes it, straight to the error
// handle, either on the line "------ ..." (a file that cannot be opened) or
// indented below "------ description:" (a file that cannot be read, or a
// report that cannot be written).
enum class failure_form { description_inline, description_block };

struct failure {
    const char* message;
    failure_form form;
};

// "text file file." is the message as users and scripts know it.
constexpr failure open_dictionary{"ERROR: unable to open dictionary file.", failure_form::description_inline};
constexpr failure open_text{"ERROR: unable to open text file file.", failure_form::description_inline};
constexpr failure read_dictionary_failure{"ERROR: an error occurred while reading dictionary file.",
                                          failure_form::description_block};
constexpr failure read_text_failure{"ERROR: an error occurred while reading text file.",
                                    failure_form::description_block};
constexpr failure write_usage{"ERROR: an error occurred while writing the usage text.",
                              failure_form::description_block};
constexpr failure write_report{"ERROR: an error occurred while writing the report.",
                               failure_form::description_block};

// Prints `f` with the description of `error` and ends the run.
[[noreturn]] void fail(const failure& f, int error) {
    // Standard error is tied to standard output and flushes it first, which
    // must not raise again.
    std::cout.exceptions(std::ios::goodbit);
    std::cerr << f.message << std::endl;
    if (f.form == failure_form::description_inline)
        std::cerr << "------ " << std::flush;
    else
        std::cerr << "------ description:" << std::endl << "       " << std::flush;
    errno = error;
    std::perror(nullptr);
    std::exit(1);
}

// The failure of the step now running, for the terminate handler.
const failure* running_step_failure = nullptr;

// The system error that `e` carries, or errno when it carries none (a
// stream's own failure, raised right after the call that failed).
int error_number(const std::system_error& e) {
    const std::error_category& category = e.code().category();
    if (category == std::generic_category() || category == std::system_category()) return e.code().value();
    return errno;
}

// Runs `step`; if it raises a standard error, reports `on_failure` with the
// error it carries. The report is made once the exception is gone, so that
// the process ends holding nothing of it.
template <class Step>
void run_step(const failure& on_failure, Step step) {
    running_step_failure = &on_failure;
    bool failed = false;
    int error = 0;
    try {
        step();
    } catch (const std::system_error& e) {
        failed = true;
        error = error_number(e);
    } catch (const std::bad_alloc&) {
        failed = true;
        error = ENOMEM;
    } catch (const std::exception&) {
        failed = true;
        error = errno;
    }
    if (failed) fail(on_failure, error);
    running_step_failure = nullptr;
}

// With memory that short, even the exception that reports it cannot be
// allocated, and the runtime calls std::terminate instead of throwing. The
// step that was running has then failed for want of memory.
[[noreturn]] void fail_running_step() {
    if (running_step_failure != nullptr) fail(*running_step_failure, errno);
    std::abort();
}

// Opens `path` for reading, with a failed open raising.
void open_for_reading(input_file& file, const std::string& path) {
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(path);
}

}  // namespace

int main(int argc, char* argv[]) {
    // First: before anything opens a file that could take a standard
    // stream's place.
    hold_closed_standard_descriptors();
    std::set_terminate(fail_running_step);

    if (print_usage_unless_two_arguments(std::cout, argc, argv)) {
        // A failed stream writes nothing more, so errno still describes the failed write.
        if (!std::cout) fail(write_usage, errno);
        std::exit(0);
    }

    // Copying a path may fail for want of memory like opening the file, and
    // is reported as a failure to open it.
    std::string dictionary_path, text_path;
    input_file dictionary_file, text_file;
    run_step(open_dictionary, [&] {
        dictionary_path = argv[1];
        open_for_reading(dictionary_file, dictionary_path);
    });
    run_step(open_text, [&] {
        text_path = argv[2];
        open_for_reading(text_file, text_path);
    });

    std::set<std::string> dictionary;
    run_step(read_dictionary_failure, [&] { read_dictionary(dictionary_file, dictionary); });

    word_tree words;
    run_step(read_text_failure, [&] { read_text(text_file, words, text_file.count_words()); });

    // A failed write raises at once, while errno still describes it; so does
    // running out of memory in the counting passes.
    run_step(write_report, [&] {
        std::cout.exceptions(std::ios::badbit);
        print_report(std::cout, words, dictionary);
        if (!std::cout) throw std::ios_base::failure("report not written", std::error_code(errno, std::generic_category()));
    });
    std::exit(0);
}
