// Sorts a handful of words with rb_tree, keeps each one once, and looks
// two of them up. Prints:
//   6 words: apple apple apple fig pear pear
//   3 different: apple fig pear
//   fig: found, plum: not found
#include <algorithm>
#include <iostream>
#include <string>

#include <glossarin/rb_tree.h>

namespace {

void print(const char* title, rb_tree<std::string>& words) {
    std::cout << words.size() << ' ' << title << ':';
    for (const std::string& word : words) std::cout << ' ' << word;
    std::cout << '\n';
}

}  // namespace

int main() {
    rb_tree<std::string> words;
    for (const char* word : {"pear", "apple", "fig", "apple", "pear", "apple"}) words.insert(word);
    print("words", words);

    words.erase(std::unique(words.begin(), words.end()), words.end());
    print("different", words);

    auto look_up = [&](const char* word) { return words.find(word) != words.end() ? "found" : "not found"; };
    std::cout << "fig: " << look_up("fig") << ", plum: " << look_up("plum") << '\n';
}
