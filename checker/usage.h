// The command line's usage text.
#ifndef GLOSSARIN_CHECKER_USAGE_H
#define GLOSSARIN_CHECKER_USAGE_H

#include <ostream>
#include <string_view>

// The program's own path as the system passed it in argv[0]; empty when
// argc is 0, where argv[0] is a null pointer.
std::string_view program_path(int argc, char* argv[]);

// Writes the version line and the usage line for a program started as
// `program`, shown without its directories. Only a backslash separates
// directories here; a path with forward slashes is shown whole.
void print_usage(std::ostream& out, std::string_view program);

#endif
