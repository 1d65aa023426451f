// Structural checks of an rb_tree, shared by the unit tests, the fuzz
// target and the benchmark tools. Each check returns an empty string when
// the tree passes, else a description of the first fault found. The walks
// are loops: the trees under test may be as deep as they are large.
#ifndef GLOSSARIN_SUPPORT_TREE_CHECKS_H
#define GLOSSARIN_SUPPORT_TREE_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glossarin/rb_preorder.h>
#include <glossarin/rb_tree.h>

namespace tree_checks {

// Links, counts and order: the sentinel is BLACK with nil children, the
// root's parent is nil, every child's parent link names its parent, the
// number of linked nodes is size(), the in-order walk is sorted, the root
// is BLACK and no RED node has a RED child; the walk back from end() meets
// the same nodes in reverse.
template <class T, class Compare>
std::string check_structure(const rb_tree<T, Compare>& tree) {
    using node_type = typename rb_tree<T, Compare>::node_type;
    node_type* const nil = node_type::nil;
    if (nil->color != node_type::BLACK) return "sentinel is not BLACK";
    if (nil->left != nil || nil->right != nil) return "sentinel has children";

    node_type* root = tree.root_node();
    if (tree.empty() != (root == nil)) return "empty() disagrees with the root";
    if (root == nil) return tree.size() == 0 ? "" : "empty tree with non-zero size";
    if (root->parent != nil) return "root's parent is not nil";
    if (root->color != node_type::BLACK) return "root is RED";

    std::string fault;
    std::uint64_t nodes = 0;
    rb_tree_detail::preorder(root, [&](node_type* n, node_type* parent, std::size_t) {
        if (n == nil) return true;
        if (++nodes > tree.size()) fault = "more linked nodes than size()";
        else if (parent != nil && n->parent != parent) fault = "wrong parent link";
        else if (parent != nil && parent->color == node_type::RED && n->color == node_type::RED)
            fault = "RED node with a RED child";
        return fault.empty();
    });
    if (!fault.empty()) return fault;
    if (nodes != tree.size()) return "fewer linked nodes than size()";

    std::vector<const T*> in_order;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (!in_order.empty() && Compare()(*it, *in_order.back())) return "in-order walk is not sorted";
        in_order.push_back(&*it);
        if (in_order.size() > nodes) return "in-order walk does not end";
    }
    if (in_order.size() != nodes) return "in-order walk misses nodes";
    auto back = tree.end();
    for (auto it = in_order.rbegin(); it != in_order.rend(); ++it)
        if (&*--back != *it) return "the walk back from end() differs";
    return "";
}

// Number of nodes on the longest path from the root down (0 when empty).
template <class T, class Compare>
std::size_t height(const rb_tree<T, Compare>& tree) {
    using node_type = typename rb_tree<T, Compare>::node_type;
    std::size_t deepest = 0;
    rb_tree_detail::preorder(tree.root_node(), [&](node_type* n, node_type*, std::size_t depth) {
        if (n == node_type::nil && depth > deepest) deepest = depth;
        return true;
    });
    return deepest;
}

// Rule 4 of the red-black rules: every path from the root to nil meets the
// same number of BLACK nodes. check_structure covers rules 2 and 3.
template <class T, class Compare>
std::string check_black_height(const rb_tree<T, Compare>& tree) {
    using node_type = typename rb_tree<T, Compare>::node_type;
    bool seen = false;
    std::size_t expected = 0;
    const bool even = rb_tree_detail::preorder(tree.root_node(), [&](node_type* n, node_type* parent, std::size_t) {
        if (n != node_type::nil) return true;
        std::size_t blacks = 0;
        for (node_type* up = parent; up != node_type::nil; up = up->parent) blacks += up->color == node_type::BLACK;
        if (seen && blacks != expected) return false;
        seen = true;
        expected = blacks;
        return true;
    });
    return even ? "" : "paths with different black counts";
}

}  // namespace tree_checks

#endif
