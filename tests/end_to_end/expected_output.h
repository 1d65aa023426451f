// What the checker prints, for the end-to-end tests: the usage text, the
// failure forms, the worked example, and the check of one run. Lines end
// with "\n" here; on Windows, text mode writes each as "\r\n".
#ifndef GLOSSARIN_TESTS_EXPECTED_OUTPUT_H
#define GLOSSARIN_TESTS_EXPECTED_OUTPUT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "report_model.h"
#include "run_program.h"

namespace expected_output {

inline std::string usage(const std::string& name) {
    return "Glossarin 1.0\nusage: " + name + " <dictionary_file> <text_file>\n";
}

inline std::string open_failure(const std::string& message, const std::string& description) {
    return message + "\n------ " + description + "\n";
}

inline std::string read_failure(const std::string& message, const std::string& description) {
    return message + "\n------ description:\n       " + description + "\n";
}

inline const std::string no_such_file = "No such file or directory";
inline const std::string open_dictionary = "ERROR: unable to open dictionary file.";
inline const std::string open_text = "ERROR: unable to open text file file.";
inline const std::string read_dictionary = "ERROR: an error occurred while reading dictionary file.";
inline const std::string read_text = "ERROR: an error occurred while reading text file.";
inline const std::string write_report = "ERROR: an error occurred while writing the report.";
inline const std::string write_usage = "ERROR: an error occurred while writing the usage text.";

// The worked example, written out in full rather than by the model.
inline const std::string worked_example_dictionary = "the cat sat on mat end\n";
inline const std::string worked_example_text = "The cat sat on the mat, the END.\n";
inline const std::string worked_example_report =
    "original text contained a total of 8 words,\n"
    "which 6 of them are different.\n"
    "the number of misspelled words is 2.\n"
    "\n"
    "below is a list of all misspelled words:\n"
    "----------------------------------------\n"
    "end.\n"
    "mat,\n"
    "\n"
    "\n";

// One row of a table of reports: two inputs and the counts and list that
// their report shows.
struct report_case {
    const char* name;
    std::string dictionary, text;
    std::size_t total, distinct;
    std::vector<std::string> missing;

    std::string report() const { return report_model::report(total, distinct, missing); }
};

inline void expect_run(const run_result& r, const std::string& out, const std::string& err, int status) {
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.status, status);
}

}  // namespace expected_output

#endif
