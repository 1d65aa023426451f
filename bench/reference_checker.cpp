// reference_checker DICTIONARY TEXT: the checker as a textbook C++
// programmer writes it with the standard containers alone, as a peer for
// glossarin in the benchmarks. It prints the same report: the text's words
// go into a std::multiset, each inserted with end() as its hint, and
// upper_bound jumps from each distinct word to the next, to count them and
// to look each up in a std::set of dictionary words.
//
// Built twice: reference_checker folds each word as it is read and inserts
// it straight into the multiset; with REFERENCE_HOLDS_TEXT_WORDS
// (reference_vector_checker) it first reads the text into a std::vector of
// words, moving each word in as it is read, folds them there and builds the
// multiset from the vector with the range constructor while holding the
// vector, as glossarin does, so that both keep the same data in memory at
// their peak.
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

void fold(std::string& word) {
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: reference_checker DICTIONARY TEXT\n";
        return 2;
    }
    std::ifstream dictionary_file(argv[1]), text_file(argv[2]);
    if (!dictionary_file || !text_file) {
        std::cerr << "cannot open the input files\n";
        return 1;
    }

    std::set<std::string> dictionary;
    std::string word;
    while (dictionary_file >> word) {
        fold(word);
        dictionary.insert(word);
    }
#ifdef REFERENCE_HOLDS_TEXT_WORDS
    std::vector<std::string> text_words;
    // Moved, not copied: the vector takes the word's own buffer, and >>
    // starts the next word in an empty string.
    while (text_file >> word) text_words.push_back(std::move(word));
    for (std::string& w : text_words) fold(w);
    std::multiset<std::string> words(text_words.begin(), text_words.end());
#else
    std::multiset<std::string> words;
    while (text_file >> word) {
        fold(word);
        words.insert(words.end(), std::move(word));
    }
#endif

    std::size_t distinct = 0;
    std::vector<const std::string*> missing;
    for (auto w = words.begin(); w != words.end(); w = words.upper_bound(*w)) {
        ++distinct;
        if (dictionary.count(*w) == 0) missing.push_back(&*w);
    }

    std::cout << "original text contained a total of " << words.size() << " words,\n"
              << "which " << distinct << " of them are different.\n"
              << "the number of misspelled words is " << missing.size() << ".\n\n"
              << "below is a list of all misspelled words:\n"
              << "----------------------------------------\n";
    for (const std::string* w : missing) std::cout << *w << '\n';
    std::cout << "\n\n";
    return std::cout.good() ? 0 : 1;
}
