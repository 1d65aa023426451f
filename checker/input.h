// Reading the two input files as whitespace-separated words (runs of bytes
// that are not space, tab, newline, vertical tab, form feed or carriage
// return in the classic locale).
#ifndef GLOSSARIN_CHECKER_INPUT_H
#define GLOSSARIN_CHECKER_INPUT_H

#include <cstdint>
#include <istream>
#include <set>
#include <string>
#include <vector>

#include "words.h"

// Adds every word of `in`, folded, to `dictionary`. A failed read raises.
void read_dictionary(std::istream& in, std::set<std::string>& dictionary);

// Adds every word of `in`, folded, to `words`, in file order. `bytes`, when
// not 0, is about how many bytes `in` holds, by which the words' vector is
// sized once their length can be judged. A failed read or a failed
// allocation raises.
void read_text(std::istream& in, word_tree& words, std::uintmax_t bytes = 0);

// How many bytes of the text read_text reads before it sizes its vector of
// words: enough words to judge their length by, few enough that the
// vector's growth until then costs little.
inline constexpr std::uintmax_t estimate_after_bytes = 1 << 16;

// The number of words a text of `bytes` likely holds, judged by its first
// `bytes_read` bytes, which held `words_read` words (at least one).
std::size_t expected_words(std::size_t words_read, std::uintmax_t bytes_read, std::uintmax_t bytes);

// Inserts `text_words` into `words`, first to last.
void insert_in_file_order(const std::vector<std::string>& text_words, word_tree& words);

#endif
