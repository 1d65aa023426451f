#include "input.h"

#include <bit>
#include <cstddef>
#include <iterator>
#include <utility>

#include "words.h"

void read_dictionary(std::istream& in, std::set<std::string>& dictionary) {
    in.exceptions(std::ios::badbit);
    auto into_dictionary = std::inserter(dictionary, dictionary.end());
    std::string word;
    while (in >> word) *into_dictionary++ = std::move(lower_word{}(word));
}

void read_text(std::istream& in, word_tree& words, std::size_t counted) {
    in.exceptions(std::ios::badbit);
    std::vector<std::string> text_words;
    auto into_text_words = std::inserter(text_words, text_words.end());
    // Each word is folded while it is still in cache, and moved on, not
    // copied: however long, it is held once.
    for (std::string word; in >> word;) {
        if (text_words.size() == text_words.capacity()) {
            text_words.reserve(next_capacity(text_words.size(), counted));
            into_text_words = std::inserter(text_words, text_words.end());
        }
        *into_text_words++ = std::move(lower_word{}(word));
    }
    insert_in_file_order(text_words, words);
}

std::size_t next_capacity(std::size_t size, std::size_t counted) {
    return size < counted ? counted : std::bit_ceil(size + 1);
}

void insert_in_file_order(const std::vector<std::string>& text_words, word_tree& words) {
    // The words a little further on have what their insertions will read
    // fetched meanwhile, so that those insertions find it in cache instead
    // of waiting on memory at every step.
    words.copy_with_lookahead(text_words.begin(), text_words.end(), std::inserter(words, words.end()));
}
