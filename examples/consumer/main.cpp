// Sorts a handful of words with rb_tree, keeps each one once, and looks
// two of them up. Prints:
//   6 words: apple apple apple fig pear pear
//   3 different: apple fig pear
//   fig: found, plum: not found
//   own names: RED 7, BLACK 8; the root is BLACK
// The last line shows that the tree's header leaves the global namespace
// to the program: it declares nothing there but rb_tree and rb_node (and
// its namespace rb_tree_detail); the tree's colours are named in rb_node's
// scope, so RED and BLACK below are this program's own.
#include <algorithm>
#include <iostream>
#include <string>

#include <glossarin/rb_tree.h>

constexpr int RED = 7;
constexpr int BLACK = 8;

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

    // The tree's own colours are named in rb_node's scope.
    const bool root_is_black = words.root_node()->color == rb_node<std::string>::BLACK;
    std::cout << "own names: RED " << RED << ", BLACK " << BLACK << "; the root is "
              << (root_is_black ? "BLACK" : "RED") << '\n';
}
