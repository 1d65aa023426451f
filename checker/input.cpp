#include "input.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "copy_with_lookahead.h"
#include "words.h"

void read_dictionary(std::istream& in, std::set<std::string>& dictionary) {
    in.exceptions(std::ios::badbit);
    auto into_dictionary = std::inserter(dictionary, dictionary.end());
    std::string word;
    while (in >> word) *into_dictionary++ = std::move(lower_word{}(word));
}

void read_text(std::istream& in, word_tree& words) {
    in.exceptions(std::ios::badbit);
    std::vector<std::string> text_words;
    auto into_text_words = std::inserter(text_words, text_words.end());
    // Each word is moved on, not copied: however long, it is held once.
    for (std::string word; in >> word;) *into_text_words++ = std::move(word);
    std::for_each(text_words.begin(), text_words.end(), lower_word{});
    insert_in_file_order(text_words, words);
}

void insert_in_file_order(const std::vector<std::string>& text_words, word_tree& words) {
    // The lookahead walks towards the places of the words a little further
    // on, so that their descents find their nodes in cache instead of
    // waiting on memory at every level.
    copy_with_lookahead(text_words.begin(), text_words.end(), words, std::inserter(words, words.end()));
}
