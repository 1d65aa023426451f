#include "input.h"

#include <algorithm>
#include <iterator>
#include <vector>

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
    std::copy(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>(),
              std::inserter(text_words, text_words.end()));
    std::for_each(text_words.begin(), text_words.end(), lower_word{});
    std::copy(text_words.begin(), text_words.end(), std::inserter(words, words.end()));
}
