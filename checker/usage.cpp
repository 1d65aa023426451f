#include "usage.h"

std::string_view program_path(int argc, char* argv[]) { return argc > 0 ? argv[0] : ""; }

void print_usage(std::ostream& out, std::string_view program) {
    const auto last_backslash = program.rfind('\\');
    if (last_backslash != std::string_view::npos) program.remove_prefix(last_backslash + 1);
    out << "Glossarin " GLOSSARIN_VERSION << std::endl;
    out << "usage: " << program << " <dictionary_file> <text_file>" << std::endl;
}
