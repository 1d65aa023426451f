// print_tree: a diagnostic dump of a subtree, one line per node in pre-order
// (node, left subtree, right subtree). Each line is the node's depth below
// `n` as "-- " repeated, then "B-" or "R-", then the key. A missing child
// prints as a bare "B-" line (the sentinel is BLACK with an empty key); the
// sentinel's own links are not followed. Every line is flushed, so that
// what was printed before a crash is there to read.
#ifndef GLOSSARIN_TREE_RB_PRINT_H
#define GLOSSARIN_TREE_RB_PRINT_H

#include <cstddef>
#include <iostream>
#include <string>

#include <glossarin/rb_node.h>
#include <glossarin/rb_preorder.h>

template <class T>
void print_tree(const rb_node<T>* n) {
    std::string indentation;
    rb_tree_detail::preorder(n, [&](const rb_node<T>* node, const rb_node<T>*, std::size_t depth) {
        indentation.clear();
        for (std::size_t level = 0; level < depth; ++level) indentation += "-- ";
        std::cout << indentation << (node->color == rb_node<T>::BLACK ? "B-" : "R-") << node->key << std::endl;
        return true;
    });
}

#endif
