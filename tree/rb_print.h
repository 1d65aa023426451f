// print_tree: a diagnostic dump of a subtree, one line per node in pre-order
// (node, left subtree, right subtree). Each line is the node's depth below
// `n` as "-- " repeated, then "B-" or "R-", then the key. A missing child
// prints as a bare "B-" line (the sentinel is BLACK with an empty key); the
// sentinel's own links are not followed. Every line is flushed.
#ifndef GLOSSARIN_TREE_RB_PRINT_H
#define GLOSSARIN_TREE_RB_PRINT_H

#include <cstddef>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "rb_node.h"

template <class T>
void print_tree(const rb_node<T>* n) {
    using node_type = rb_node<T>;
    // An explicit stack instead of recursion: a merged tree may be very deep.
    std::vector<std::pair<const node_type*, std::size_t>> to_print{{n, 0}};
    std::string indentation;
    while (!to_print.empty()) {
        auto [node, depth] = to_print.back();
        to_print.pop_back();
        indentation.clear();
        for (std::size_t level = 0; level < depth; ++level) indentation += "-- ";
        std::cout << indentation << (node->color == BLACK ? "B-" : "R-") << node->key << std::endl;
        if (node != node_type::nil) {
            to_print.emplace_back(node->right, depth + 1);
            to_print.emplace_back(node->left, depth + 1);
        }
    }
}

#endif
