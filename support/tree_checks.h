// Structural checks of an rb_tree, shared by the unit tests and the fuzz
// target. Each returns an empty string when the tree passes, else a
// description of the first fault found. All walks use explicit stacks: the
// trees under test may be as deep as they are large.
#ifndef GLOSSARIN_TESTS_TREE_CHECKS_H
#define GLOSSARIN_TESTS_TREE_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rb_tree.h"

namespace tree_checks {

// Links, counts and order: the sentinel is BLACK with nil children, the
// root's parent is nil, every child's parent link names its parent, the
// number of linked nodes is size(), the in-order walk is sorted, the root
// is BLACK and no RED node has a RED child.
template <class T, class Compare>
std::string check_structure(rb_tree<T, Compare>& tree) {
    using node_type = typename rb_tree<T, Compare>::node_type;
    node_type* const nil = node_type::nil;
    if (nil->color != BLACK) return "sentinel is not BLACK";
    if (nil->left != nil || nil->right != nil) return "sentinel has children";

    node_type* root = tree.root_node();
    if (tree.empty() != (root == nil)) return "empty() disagrees with the root";
    if (root == nil) return tree.size() == 0 ? "" : "empty tree with non-zero size";
    if (root->parent != nil) return "root's parent is not nil";
    if (root->color != BLACK) return "root is RED";

    std::uint64_t nodes = 0;
    std::vector<node_type*> to_visit{root};
    while (!to_visit.empty()) {
        node_type* n = to_visit.back();
        to_visit.pop_back();
        if (++nodes > tree.size()) return "more linked nodes than size()";
        for (node_type* c : {n->left, n->right}) {
            if (c == nil) continue;
            if (c->parent != n) return "wrong parent link";
            if (n->color == RED && c->color == RED) return "RED node with a RED child";
            to_visit.push_back(c);
        }
    }
    if (nodes != tree.size()) return "fewer linked nodes than size()";

    std::uint64_t walked = 0;
    const T* previous = nullptr;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (previous != nullptr && Compare()(*it, *previous)) return "in-order walk is not sorted";
        previous = &*it;
        if (++walked > nodes) return "in-order walk does not end";
    }
    if (walked != nodes) return "in-order walk misses nodes";
    return "";
}

// Number of nodes on the longest path from the root down (0 when empty).
template <class T, class Compare>
std::size_t height(rb_tree<T, Compare>& tree) {
    using node_type = typename rb_tree<T, Compare>::node_type;
    std::size_t deepest = 0;
    std::vector<std::pair<node_type*, std::size_t>> to_visit{{tree.root_node(), 0}};
    while (!to_visit.empty()) {
        auto [n, depth] = to_visit.back();
        to_visit.pop_back();
        if (n == node_type::nil) {
            if (depth > deepest) deepest = depth;
            continue;
        }
        to_visit.emplace_back(n->left, depth + 1);
        to_visit.emplace_back(n->right, depth + 1);
    }
    return deepest;
}

// Rule 4 of the red-black rules: every path from the root to nil meets the
// same number of BLACK nodes. check_structure covers rules 2 and 3.
template <class T, class Compare>
std::string check_black_height(rb_tree<T, Compare>& tree) {
    using node_type = typename rb_tree<T, Compare>::node_type;
    bool seen = false;
    std::size_t expected = 0;
    std::vector<std::pair<node_type*, std::size_t>> to_visit{{tree.root_node(), 0}};
    while (!to_visit.empty()) {
        auto [n, blacks] = to_visit.back();
        to_visit.pop_back();
        if (n == node_type::nil) {
            if (seen && blacks != expected) return "paths with different black counts";
            seen = true;
            expected = blacks;
            continue;
        }
        const std::size_t below = blacks + (n->color == BLACK ? 1 : 0);
        to_visit.emplace_back(n->left, below);
        to_visit.emplace_back(n->right, below);
    }
    return "";
}

}  // namespace tree_checks

#endif
