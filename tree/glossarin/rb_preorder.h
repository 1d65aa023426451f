// The one pre-order walk over a subtree (node, left subtree, right subtree),
// the nil children included, with an explicit stack instead of recursion: a
// tree that merging erasures have stretched may be as deep as it is large.
// A detail of the tree (print_tree walks with it), not part of its public
// interface.
#ifndef GLOSSARIN_TREE_RB_PREORDER_H
#define GLOSSARIN_TREE_RB_PREORDER_H

#include <cstddef>
#include <vector>

namespace rb_tree_detail {

// Calls visit(node, parent, depth) for `n` (depth 0, parent nil) and for
// every node and nil child below it, parents before children, left before
// right; the sentinel's own links are never followed. The walk stops as
// soon as visit returns false; preorder returns false then, else true.
template <class Node, class Visit>
bool preorder(Node* n, Visit visit) {
    struct place {
        Node* node;
        Node* parent;
        std::size_t depth;
    };
    std::vector<place> to_visit{{n, Node::nil, 0}};
    while (!to_visit.empty()) {
        const place at = to_visit.back();
        to_visit.pop_back();
        if (!visit(at.node, at.parent, at.depth)) return false;
        if (at.node != Node::nil) {
            to_visit.push_back({at.node->right, at.node, at.depth + 1});
            to_visit.push_back({at.node->left, at.node, at.depth + 1});
        }
    }
    return true;
}

}  // namespace rb_tree_detail

#endif
