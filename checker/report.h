// The report: three counts and the sorted list of the text's words the dictionary lacks.
#ifndef GLOSSARIN_CHECKER_REPORT_H
#define GLOSSARIN_CHECKER_REPORT_H

#include <ostream>
#include <set>
#include <string>

#include "words.h"

// Reduces `words` (the folded text, sorted) to the distinct words `dictionary` lacks, writing
// the counts and the list to `out`; failures raise as the caller set out's exceptions().
void print_report(std::ostream& out, word_tree& words, const std::set<std::string>& dictionary);

#endif
