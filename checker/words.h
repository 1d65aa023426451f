// Words are byte strings folded to lower case in the ASCII range only; a folded word is known
// when the dictionary holds exactly those bytes. No locale is consulted anywhere.
#ifndef GLOSSARIN_CHECKER_WORDS_H
#define GLOSSARIN_CHECKER_WORDS_H

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include <glossarin/rb_tree.h>

// The standard string less-than (unsigned bytes, a proper prefix first). The tree compares
// words so often that a library call per comparison costs more than the comparison, so a
// shared start (URLs, paths, numbers of one width) is skipped eight bytes at a time inline;
// only what lies beyond `inline_bytes` goes to memcmp, which compares many bytes at a time.
struct word_less {
    bool operator()(const std::string& a, const std::string& b) const {
        // Inline as far as one site's URLs or one tree's paths share; memcmp's wider steps beyond.
        static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
        constexpr std::size_t inline_bytes = 64;
        const std::size_t common = std::min(a.size(), b.size());
        const std::size_t inline_end = std::min(common, inline_bytes);
        std::size_t i = 0;
        for (; i + 8 <= inline_end; i += 8) {
            const std::uint64_t x = load_8(a.data() + i), y = load_8(b.data() + i);
            if (x != y) {
                // The first differing byte in memory order decides: the lowest on little-endian.
                const int bit = std::endian::native == std::endian::little ? std::countr_zero(x ^ y)
                                                                           : std::countl_zero(x ^ y);
                i += static_cast<std::size_t>(bit / 8);
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
            }
        }
        for (; i < inline_end; ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if (x != y) return x < y;
        }
        if (common > inline_end) {
            const int order = std::memcmp(a.data() + inline_end, b.data() + inline_end, common - inline_end);
            if (order != 0) return order < 0;
        }
        return a.size() < b.size();
    }

private:
    static std::uint64_t load_8(const char* bytes) {
        std::uint64_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
};

// The tree that holds the text's words.
using word_tree = rb_tree<std::string, word_less>;

// Folds one character: 'A'..'Z' become 'a'..'z'; every other byte,
// including 128..255, comes back unchanged.
struct to_lower {
    char operator()(char c) const {
        const signed char value = static_cast<signed char>(c);
        return (value >= 'A' && value <= 'Z') ? static_cast<char>(value + ('a' - 'A')) : c;
    }
};

// Folds a word in place and returns it.
struct lower_word {
    std::string& operator()(std::string& word) const {
        std::transform(word.begin(), word.end(), word.begin(), to_lower{});
        return word;
    }
};

// Answers whether a folded word is in the dictionary (which it does not own).
class in_dictionary {
public:
    explicit in_dictionary(const std::set<std::string>* dictionary) : dictionary_(dictionary) {}

    bool operator()(const std::string& word) const { return dictionary_->contains(word); }

private:
    const std::set<std::string>* dictionary_;
};

#endif
