/*
 * Shrinks one tree in place, first to its distinct words and then to those the dictionary lacks,
 * so each count must be written before the next erase.
 */
#include "report.h"

#include <algorithm>
#include <iterator>

#include "words.h"

void print_report(std::ostream& out, word_tree& words, const std::set<std::string>& dictionary) {
    out << "original text contained a total of " << words.size() << " words," << std::endl;

    // The words are sorted, so equal ones are adjacent.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    out << "which " << words.size() << " of them are different." << std::endl;

    // remove_if keeps the remaining words in their order, so the tree stays sorted for the list
    // below.
    words.erase(std::remove_if(words.begin(), words.end(), in_dictionary(&dictionary)), words.end());
    out << "the number of misspelled words is " << words.size() << "." << std::endl << std::endl;

    out << "below is a list of all misspelled words:" << std::endl;
    out << "----------------------------------------" << std::endl;
    std::copy(words.begin(), words.end(), std::ostream_iterator<std::string>(out, "\n"));
    out << std::endl << std::endl;
}
