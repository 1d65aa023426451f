#include "input.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <utility>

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
    auto into_text_words = std::inserter(text_words, text_words.end());
    // Bytes read so far, each word with one separator.
    std::uintmax_t bytes_read = 0;
    // Each word is folded while it is still in cache, and moved on, not
    // copied: however long, it is held once.
    for (std::string word; in >> word;) {
        bytes_read += word.size() + 1;
        if (text_words.size() == text_words.capacity()) {
            text_words.reserve(next_capacity(text_words.size(), bytes_read, bytes));
            into_text_words = std::inserter(text_words, text_words.end());
        }
        *into_text_words++ = std::move(lower_word{}(word));
    }
    insert_in_file_order(text_words, words);
}

std::size_t next_capacity(std::size_t size, std::uintmax_t bytes_read, std::uintmax_t bytes) {
    const std::size_t doubled = std::bit_ceil(size + 1);
    if (bytes == 0) return doubled;
    // bytes_read includes the word that asks for room.
    return std::min(doubled, std::max(expected_words(size + 1, bytes_read, bytes), size + size / 8 + 1));
}

std::size_t expected_words(std::size_t words_read, std::uintmax_t bytes_read, std::uintmax_t bytes) {
    if (bytes_read == 0 || bytes <= bytes_read) return words_read;
    // Never more words than the bytes left could hold, one byte and a
    // separator each.
    const std::uintmax_t left = bytes - bytes_read;
    const std::uintmax_t at_this_rate = left / (bytes_read / words_read);
    const std::uintmax_t more = std::min(at_this_rate, left / 2 + 1);
    return static_cast<std::size_t>(std::min<std::uintmax_t>(words_read + more, SIZE_MAX / 64));
}

void insert_in_file_order(const std::vector<std::string>& text_words, word_tree& words) {
    // The words a little further on have what their insertions will read
    // fetched meanwhile, so that those insertions find it in cache instead
    // of waiting on memory at every step.
    words.copy_with_lookahead(text_words.begin(), text_words.end(), std::inserter(words, words.end()));
}
