/*
 * Writes the version and usage lines unless argc is 3, the program name plus two arguments.
 */
#include "usage.h"

bool print_usage_unless_two_arguments(std::ostream& out, int argc, char* argv[]) {
    if (argc == 3) return false;
    print_usage(out, argc > 0 ? argv[0] : "");
    return true;
}

void print_usage(std::ostream& out, std::string_view program) {
    const auto last_backslash = program.rfind('\\');
    // For C:\bin\g.exe the last backslash is at 6, so 7 characters go and g.exe stays.
    if (last_backslash != std::string_view::npos) program.remove_prefix(last_backslash + 1);
    out << "Glossarin " GLOSSARIN_VERSION << std::endl;
    out << "usage: " << program << " <dictionary_file> <text_file>" << std::endl;
}
