// The command line's usage text.
#ifndef GLOSSARIN_CHECKER_USAGE_H
#define GLOSSARIN_CHECKER_USAGE_H

#include <optional>
#include <ostream>
#include <string_view>

// Unless the command line holds exactly two arguments, writes the usage
// text for the program's own path (argv[0], or an empty name when argc is
// 0 and argv[0] a null pointer) and returns the exit status of the run: 0
// when the text was written; 1 when `out` failed, after writing on
// standard error
//   ERROR: an error occurred while writing the usage text.
//   ------ description:
//          <the system's description of the error, as perror writes it>
// With exactly two arguments it writes nothing and returns no status.
std::optional<int> usage_unless_two_arguments(std::ostream& out, int argc, char* argv[]);

// Writes the version line and the usage line for a program started as
// `program`, shown without its directories. Only a backslash separates
// directories here; a path with forward slashes is shown whole.
void print_usage(std::ostream& out, std::string_view program);

#endif
