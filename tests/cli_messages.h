// What the checker prints for the usage text and its failures, for the
// end-to-end tests. Lines end with "\n" here; on Windows, text mode writes
// each as "\r\n".
#ifndef GLOSSARIN_TESTS_CLI_MESSAGES_H
#define GLOSSARIN_TESTS_CLI_MESSAGES_H

#include <string>

namespace cli_messages {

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

}  // namespace cli_messages

#endif
