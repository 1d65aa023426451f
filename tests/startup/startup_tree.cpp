/*
 * Runs insertion, iteration and erasure by key and by range on one local tree, recording its words
 * in order.
 */
#include <iterator>

#include "startup_tree.h"
#include "words.h"

namespace {

std::string joined(word_tree& words) {
    std::string all;
    for (const auto& w : words) all += w + " ";
    return all;
}

}  // namespace

bool word_tree_usable_before_main() { return rb_tree_detail::string_sentinel_is_constinit; }

std::vector<std::string> exercise_word_tree() {
    std::vector<std::string> seen;
    word_tree words;
    for (const char* w : {"pear", "apple", "fig", "apple", "kiwi", "date"}) words.insert(w);
    seen.push_back(joined(words));
    // Takes out one of the two apples, so the second record still starts with apple.
    words.erase(std::string("apple"));
    words.erase(words.find("kiwi"), words.end());
    seen.push_back(joined(words));
    return seen;
}
