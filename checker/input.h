// The input files' words: runs of bytes not space, \t, \n, \v, \f or \r. Failures raise.
#ifndef GLOSSARIN_CHECKER_INPUT_H
#define GLOSSARIN_CHECKER_INPUT_H

#include <cstddef>
#include <istream>
#include <set>
#include <string>
#include <vector>

#include "words.h"

// Adds every word of `in`, folded, to `dictionary`.
void read_dictionary(std::istream& in, std::set<std::string>& dictionary);

// Adds every word of `in`, folded, to `words` in file order; `counted` is how many words `in`
// holds, if known (input_file::count_words), else 0.
void read_text(std::istream& in, word_tree& words, std::size_t counted = 0);

// The capacity for the text's `size` words, all held, when one more comes, of `counted` (0:
// unknown): all the counted words at once; else the next power of two, as through a pipe. So a
// counted text is never moved to a larger vector, and never takes more room than through a pipe.
std::size_t next_capacity(std::size_t size, std::size_t counted);

// Inserts `text_words` into `words`, first to last.
void insert_in_file_order(const std::vector<std::string>& text_words, word_tree& words);

#endif
