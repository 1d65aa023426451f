// The checker's notion of when two words are the same: words are byte
// strings, folded to lower case in the ASCII range only, and a folded word
// is known when the dictionary holds exactly those bytes. No locale is
// consulted anywhere.
#ifndef GLOSSARIN_CHECKER_WORDS_H
#define GLOSSARIN_CHECKER_WORDS_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>

#include "rb_tree.h"

// The standard string less-than (bytes compared as unsigned values, a
// proper prefix before any longer word). The word tree compares short words
// tens of millions of times, and a library call per comparison costs more
// than the comparison itself, so the first bytes, where words nearly always
// differ, are compared inline; a longer shared start, as between copies of
// one long word, goes to memcmp, which compares many bytes at a time.
struct word_less {
    bool operator()(const std::string& a, const std::string& b) const {
        // As long as a word std::string keeps in itself: nearly every word
        // of a text. Chosen on a 15-core AMD EPYC virtual machine, checked
        // with `bash bench/run.sh small 10 perturb` and 50,000 copies of one
        // 1000-byte word (a fifth of the time of the byte loop); re-tune
        // there.
        constexpr std::size_t inline_bytes = 16;
        const std::size_t common = std::min(a.size(), b.size());
        const std::size_t first = std::min(common, inline_bytes);
        for (std::size_t i = 0; i < first; ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if (x != y) return x < y;
        }
        if (common > first) {
            const int order = std::memcmp(a.data() + first, b.data() + first, common - first);
            if (order != 0) return order < 0;
        }
        return a.size() < b.size();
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
