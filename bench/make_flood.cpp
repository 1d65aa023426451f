// make_flood BITS WORDS COPIES flood|control: writes to standard output a
// text made to flood the tree's key index, and its control. WORDS different
// lowercase words of 8 letters, whose hash as the index spreads it
// (rb_tree_detail::key_hash) ends in BITS zero bits, so that every one of
// them starts probing at the same slot; COPIES copies of each, shuffled, one
// word a line. The control is the same text with each word's first letter
// moved one on in the alphabet, which gives it an ordinary hash and leaves
// every length and the order of the words as they were.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glossarin/rb_key_index.h>

#include "shuffled_copies.h"

namespace {

int usage() {
    std::cerr << "usage: make_flood BITS WORDS COPIES flood|control\n";
    return 2;
}

bool parse(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char* argv[]) {
    std::uint64_t bits = 0, words = 0, copies = 0;
    if (argc != 5 || !parse(argv[1], bits) || !parse(argv[2], words) || !parse(argv[3], copies) || bits > 40)
        return usage();
    const std::string_view kind = argv[4];
    if (kind != "flood" && kind != "control") return usage();

    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::unordered_set<std::string> seen;
    std::vector<std::string> found;
    std::string word(8, 'a');
    while (found.size() < words) {
        for (char& c : word) c = static_cast<char>(letter(rng));
        if ((rb_tree_detail::key_hash(word) & mask) == 0 && seen.insert(word).second) found.push_back(word);
    }
    if (kind == "control")
        for (std::string& w : found) w[0] = w[0] == 'z' ? 'a' : static_cast<char>(w[0] + 1);

    return write_shuffled_copies(found, copies, rng) ? 0 : 1;
}
