// make_shape SHAPE WORDS WORD_LIST PROSE_TEXT: writes to standard output a
// deterministic text of exactly WORDS whitespace-separated words of one
// shape; the shapes are listed in support/text_shapes.h.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "text_shapes.h"

namespace {

int usage() {
    std::cerr << "usage: make_shape SHAPE WORDS WORD_LIST PROSE_TEXT\n  SHAPE:";
    for (const auto& s : text_shapes::shapes) std::cerr << ' ' << s.name;
    std::cerr << '\n';
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 5) return usage();
    const std::string_view name = argv[1], count = argv[2];
    std::uint64_t words = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), words);
    if (count.empty() || error != std::errc() || end != count.data() + count.size()) return usage();
    try {
        if (!text_shapes::write(name, words, argv[3], argv[4], stdout)) return usage();
    } catch (const text_shapes::Failure& f) {
        std::cerr << "make_shape: " << f.message << '\n';
        return 1;
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
