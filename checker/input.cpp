#include "input.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include "copy_with_lookahead.h"
#include "words.h"

void read_dictionary(std::istream& in, std::set<std::string>& dictionary) {
    in.exceptions(std::ios::badbit);
    auto into_dictionary = std::inserter(dictionary, dictionary.end());
    std::string word;
    while (in >> word) *into_dictionary++ = std::move(lower_word{}(word));
}

void read_text(std::istream& in, word_tree& words, std::uintmax_t bytes) {
    in.exceptions(std::ios::badbit);
    std::vector<std::string> text_words;
    reserve_for(text_words, bytes);
    auto into_text_words = std::inserter(text_words, text_words.end());
    // Each word is folded while it is still in cache, and moved on, not
    // copied: however long, it is held once.
    for (std::string word; in >> word;) *into_text_words++ = std::move(lower_word{}(word));
    insert_in_file_order(text_words, words);
}

void reserve_for(std::vector<std::string>& text_words, std::uintmax_t bytes) {
    // A text of few long words leaves most of this untouched, which costs
    // address space but no memory; where even that is short, the vector
    // grows as it goes instead.
    constexpr std::uintmax_t bytes_per_word = 8;
    const std::uintmax_t words = bytes / bytes_per_word;
    if (words == 0 || words > text_words.max_size()) return;
    try {
        text_words.reserve(static_cast<std::size_t>(words));
    } catch (const std::bad_alloc&) {
    }
}

void insert_in_file_order(const std::vector<std::string>& text_words, word_tree& words) {
    // The words a little further on have what their insertions will read
    // fetched meanwhile, so that those insertions find it in cache instead
    // of waiting on memory at every step.
    copy_with_lookahead(text_words.begin(), text_words.end(), words, std::inserter(words, words.end()));
}
