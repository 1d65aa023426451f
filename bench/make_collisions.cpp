// make_collisions WORDS COPIES collide|control: writes to standard output
// WORDS different words of 16 bytes that all share one whole
// std::hash<std::string> value, COPIES copies of each, shuffled, one word a
// line. The control is the same text with each word's first byte moved one
// letter on, which gives every word a hash of its own and keeps every
// length and the order of the words.
//
// The words are built, not searched for: the standard library's string hash
// (libstdc++'s, MurmurHash64A with a fixed seed) mixes each 8-byte block into
// its state by steps that can be undone, so for any first block there is a
// second block that brings the state to a chosen value. Each word is checked
// against std::hash itself; on a library whose hash differs, nothing is
// written and the exit status is 1.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "shuffled_copies.h"

namespace {

constexpr std::uint64_t mul = 0xc6a4a7935bd1e995u;
constexpr std::uint64_t seed = 0xc70f6907u;

// The inverse of an odd multiplier modulo 2^64, by Newton's iteration.
constexpr std::uint64_t inverse(std::uint64_t a) {
    std::uint64_t x = a;  // right to 3 bits for an odd a
    for (int i = 0; i < 5; ++i) x *= 2 - a * x;
    return x;
}
constexpr std::uint64_t mul_inverse = inverse(mul);
static_assert(mul * mul_inverse == 1);

// v ^ (v >> 47) undoes itself: the shift leaves nothing of the bits it moved.
constexpr std::uint64_t shift_mix(std::uint64_t v) { return v ^ (v >> 47); }

constexpr std::uint64_t mix_block(std::uint64_t block) { return shift_mix(block * mul) * mul; }
constexpr std::uint64_t unmix_block(std::uint64_t mixed) { return shift_mix(mixed * mul_inverse) * mul_inverse; }
static_assert(unmix_block(mix_block(0x0123456789abcdefu)) == 0x0123456789abcdefu);

std::uint64_t load(const char* bytes) {
    std::uint64_t v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// A byte the checker keeps as it is inside a word: not white space, not a
// capital (folding would change it), not NUL.
bool kept(unsigned char c) {
    return c != 0 && c != ' ' && (c < '\t' || c > '\r') && (c < 'A' || c > 'Z');
}

bool parse(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

int usage() {
    std::cerr << "usage: make_collisions WORDS COPIES collide|control\n";
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::uint64_t words = 0, copies = 0;
    if (argc != 4 || !parse(argv[1], words) || !parse(argv[2], copies) || words > (1u << 31)) return usage();
    const std::string_view kind = argv[3];
    if (kind != "collide" && kind != "control") return usage();

    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int> letter('a', 'z');
    // The state after the second block that every word reaches.
    const std::uint64_t target = rng();
    const std::uint64_t start = seed ^ (16 * mul);
    std::unordered_set<std::string> seen;
    std::vector<std::string> found;
    std::string word(16, 'a');
    std::size_t shared_hash = 0;
    while (found.size() < words) {
        for (int i = 0; i < 8; ++i) word[i] = static_cast<char>(letter(rng));
        const std::uint64_t after_first = (start ^ mix_block(load(word.data()))) * mul;
        const std::uint64_t second = unmix_block((target * mul_inverse) ^ after_first);
        std::memcpy(word.data() + 8, &second, sizeof second);
        if (!std::all_of(word.begin() + 8, word.end(), [](char c) { return kept(static_cast<unsigned char>(c)); }))
            continue;
        if (!seen.insert(word).second) continue;
        const std::size_t hash = std::hash<std::string>()(word);
        if (found.empty()) shared_hash = hash;
        if (hash != shared_hash) {
            std::cerr << "make_collisions: this library's std::hash<std::string> is not the one these words are built for\n";
            return 1;
        }
        found.push_back(word);
    }
    if (kind == "control")
        for (std::string& w : found) w[0] = w[0] == 'z' ? 'a' : static_cast<char>(w[0] + 1);

    return write_shuffled_copies(found, copies, rng) ? 0 : 1;
}
