// tree_shape DICTIONARY TEXT: loads the text's words into an rb_tree as the
// checker does, runs the checker's two passes, and prints the tree's size
// and height after each stage, with the time each stage took.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>

#include <glossarin/rb_tree.h>

#include "input.h"
#include "input_file.h"
#include "tree_checks.h"
#include "words.h"

namespace {

using clock_type = std::chrono::steady_clock;

void print_stage(const char* stage, word_tree& words, clock_type::time_point started) {
    const double seconds = std::chrono::duration<double>(clock_type::now() - started).count();
    std::printf("%-22s %10llu elements  height %8zu  %8.3f s\n", stage,
                static_cast<unsigned long long>(words.size()), tree_checks::height(words), seconds);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tree_shape DICTIONARY TEXT\n");
        return 2;
    }
    // The checker's own file streams, so that the text is sized as it is there.
    input_file dictionary_file, text_file;
    dictionary_file.open(argv[1]);
    text_file.open(argv[2]);
    std::set<std::string> dictionary;
    word_tree words;
    read_dictionary(dictionary_file, dictionary);

    auto started = clock_type::now();
    read_text(text_file, words, text_file.count_words());
    print_stage("read and insert", words, started);

    started = clock_type::now();
    words.erase(std::unique(words.begin(), words.end()), words.end());
    print_stage("unique + erase", words, started);

    started = clock_type::now();
    words.erase(std::remove_if(words.begin(), words.end(), in_dictionary(&dictionary)), words.end());
    print_stage("remove_if + erase", words, started);
    return 0;
}
