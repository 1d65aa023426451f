// The report: three counts and the sorted list of the text's words that the
// dictionary lacks.
#ifndef GLOSSARIN_CHECKER_REPORT_H
#define GLOSSARIN_CHECKER_REPORT_H

#include <ostream>
#include <set>
#include <string>

#include "words.h"

// Reduces `words` (every folded text word, sorted) to the distinct words
// missing from `dictionary`, writing the counts and the list to `out`.
// Failures propagate as exceptions; the caller sets which stream states
// raise them.
void print_report(std::ostream& out, word_tree& words, const std::set<std::string>& dictionary);

#endif
