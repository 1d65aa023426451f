// A tree's shape as text, and a tree built to such a text, so that a test
// can state a tree exactly, colours and all, and compare a tree with one.
//
// The text lists the nodes in pre-order (node, left subtree, right subtree),
// each followed by one space: "B" or "R" and the key for a node, "." for a
// missing child. "Bb Ra . . . " is a BLACK b whose left child is a RED a
// with no children, and which has no right child. Two trees with the same
// text have the same shape, keys and colours.
#ifndef GLOSSARIN_SUPPORT_TREE_SHAPE_H
#define GLOSSARIN_SUPPORT_TREE_SHAPE_H

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <glossarin/rb_preorder.h>
#include <glossarin/rb_tree.h>

namespace rb_tree_detail {

// What tests and fuzzers do to a tree that its users cannot.
struct tree_access {
    // Tells a tree that build() relinked its nodes behind its back.
    template <class Tree>
    static void relinked(Tree& t) {
        t.recompute_ends();
    }

    // Sets the sizes from which `t` uses its index and its bulk insertion's pipeline, so that
    // small trees reach them.
    template <class Tree>
    static void set_thresholds(Tree& t, place_thresholds thresholds) {
        t.places.thresholds = thresholds;
    }
};

}  // namespace rb_tree_detail

namespace tree_shape {

// The text of `t`'s shape.
template <class Tree>
std::string shape(const Tree& t) {
    using node_type = typename Tree::node_type;
    std::string out;
    rb_tree_detail::preorder(t.root_node(), [&](node_type* n, node_type*, std::size_t) {
        if (n == Tree::nil) {
            out += ". ";
        } else {
            out += n->color == node_type::BLACK ? 'B' : 'R';
            out += std::string(n->key) + ' ';
        }
        return true;
    });
    return out;
}

// Makes the empty tree `t` the tree that `text` describes, whatever that
// is: keys out of order, a RED root or uneven black counts are built as
// written. Returns "" or what is wrong with the text.
//
// The tree's root and size are its own, so `t` gets as many elements as
// the text names by insertion first (and one more, erased); then those
// nodes are relinked, their keys rewritten and their colours set. The node
// that insertion made the root becomes the text's root, so the tree's
// fields stay true.
template <class Tree>
std::string build(Tree& t, const std::string& text) {
    using node_type = typename Tree::node_type;
    if (!t.empty()) return "the tree is not empty";

    std::vector<std::string> tokens;
    std::istringstream in(text);
    for (std::string token; in >> token;) tokens.push_back(token);
    std::vector<node_type*> nodes;
    for (const auto& token : tokens) {
        if (token == ".") continue;
        if (token[0] != 'B' && token[0] != 'R') return "a node that is neither B nor R: " + token;
        nodes.push_back(t.insert(typename Tree::value_type()).node());
    }
    // One node more, erased at once: an erasure makes the tree forget what
    // its insertions taught it about where its nodes lie, which the
    // relinking below makes untrue. The node waits in `pending`.
    t.erase(t.insert(typename Tree::value_type()));
    if (!nodes.empty()) std::swap(nodes.front(), *std::find(nodes.begin(), nodes.end(), t.root_node()));

    // The places still to fill, the next one last: a child side of a node
    // already placed, or the root's place (parent nil).
    struct place {
        node_type* parent;
        bool left;
    };
    std::vector<place> open{{Tree::nil, false}};
    std::size_t used = 0;
    for (const auto& token : tokens) {
        if (open.empty()) return "the text goes on after the tree ends";
        const place at = open.back();
        open.pop_back();
        node_type* n = Tree::nil;
        if (token != ".") {
            n = nodes[used++];
            n->key = typename Tree::value_type(token.substr(1));
            n->color = token[0] == 'B' ? node_type::BLACK : node_type::RED;
            n->parent = at.parent;
            n->left = n->right = Tree::nil;
            open.push_back({n, false});
            open.push_back({n, true});
        }
        if (at.parent == Tree::nil) {
            if (n != t.root_node()) return "a tree with nodes has a missing root";
        } else {
            (at.left ? at.parent->left : at.parent->right) = n;
        }
    }
    if (!open.empty()) return "the text ends before the tree does";
    rb_tree_detail::tree_access::relinked(t);
    return "";
}

}  // namespace tree_shape

#endif
