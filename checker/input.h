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

// The words a text of `bytes` likely holds if its first `bytes_read` held `words_read` (>= 1).
std::size_t expected_words(std::size_t words_read, std::uintmax_t bytes_read, std::uintmax_t bytes);

// The capacity for the text's `size` words, all held, when one more comes after `bytes_read` of
// `bytes` (0: unknown): the next power of two, as through a pipe; for a file, fewer where its rest
// likely holds fewer words, but an eighth more at least, so that a low guess costs few regrowths.
// Never more than through a pipe, so that knowing the size never costs memory.
std::size_t next_capacity(std::size_t size, std::uintmax_t bytes_read, std::uintmax_t bytes);

// Inserts `text_words` into `words`, first to last.
void insert_in_file_order(const std::vector<std::string>& text_words, word_tree& words);

#endif
