// The input files' words: runs of bytes not space, \t, \n, \v, \f or \r. Failures raise.
#ifndef GLOSSARIN_CHECKER_INPUT_H
#define GLOSSARIN_CHECKER_INPUT_H

#include <cstdint>
#include <istream>
#include <set>
#include <string>
#include <vector>

#include "words.h"

// Adds every word of `in`, folded, to `dictionary`.
void read_dictionary(std::istream& in, std::set<std::string>& dictionary);

// Adds every word of `in`, folded, to `words` in file order; `bytes` is about in's size, or 0.
void read_text(std::istream& in, word_tree& words, std::uintmax_t bytes = 0);

// Bytes read before the vector is sized: enough to judge word length, few enough to regrow cheaply.
inline constexpr std::uintmax_t estimate_after_bytes = 1 << 16;

// The words a text of `bytes` likely holds if its first `bytes_read` held `words_read` (>= 1).
std::size_t expected_words(std::size_t words_read, std::uintmax_t bytes_read, std::uintmax_t bytes);

// Inserts `text_words` into `words`, first to last.
void insert_in_file_order(const std::vector<std::string>& text_words, word_tree& words);

#endif
