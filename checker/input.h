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
// not 0, is about how many bytes `in` holds. A failed read or a failed
// allocation raises.
void read_text(std::istream& in, word_tree& words, std::uintmax_t bytes = 0);

// Reserves room in `text_words` for the words a text of `bytes` likely
// holds, if there is memory for it.
void reserve_for(std::vector<std::string>& text_words, std::uintmax_t bytes);

// Inserts `text_words` into `words`, first to last.
void insert_in_file_order(const std::vector<std::string>& text_words, word_tree& words);

#endif
