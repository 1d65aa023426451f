#include "usage.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

std::optional<int> usage_unless_two_arguments(std::ostream& out, int argc, char* argv[]) {
    if (argc == 3) return std::nullopt;
    print_usage(out, argc > 0 ? argv[0] : "");
    if (out) return 0;
    // A failed stream writes nothing more, so errno still describes the
    // failed write; standard error, tied to standard output, flushes it
    // again on the way, which may set errno anew.
    const int error = errno;
    std::cerr << "ERROR: an error occurred while writing the usage text." << std::endl
              << "------ description:" << std::endl
              << "       " << std::flush;
    errno = error;
    std::perror(nullptr);
    return 1;
}

void print_usage(std::ostream& out, std::string_view program) {
    const auto last_backslash = program.rfind('\\');
    if (last_backslash != std::string_view::npos) program.remove_prefix(last_backslash + 1);
    out << "Glossarin " GLOSSARIN_VERSION << std::endl;
    out << "usage: " << program << " <dictionary_file> <text_file>" << std::endl;
}
