// The command line's usage text.
#ifndef GLOSSARIN_CHECKER_USAGE_H
#define GLOSSARIN_CHECKER_USAGE_H

#include <ostream>
#include <string_view>

// Unless the command line holds exactly two arguments, writes the usage text for argv[0] (an
// empty name when argc is 0) and returns true; the caller checks `out` for a failed write.
bool print_usage_unless_two_arguments(std::ostream& out, int argc, char* argv[]);

// Writes the version and usage lines for `program`, shown without its directories; only a
// backslash separates them here, so a path with forward slashes is shown whole.
void print_usage(std::ostream& out, std::string_view program);

#endif
