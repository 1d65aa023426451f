// Builds the deepest tree that merging erasures can make: a single path.
#ifndef GLOSSARIN_SUPPORT_DEEP_TREE_H
#define GLOSSARIN_SUPPORT_DEEP_TREE_H

#include <glossarin/rb_tree.h>

// Erases nodes of `tree` until every node has at most one child. Each
// victim is the lowest ancestor of the smallest element that has a right
// subtree; merging hangs the victim's left part, with the smallest element
// in it, below the leftmost node of that subtree, so the path from the
// root down to the smallest element only grows. About half the nodes of a
// balanced tree go; the rest form one path. Linear in the tree's size.
template <class Tree>
void stretch_by_merging(Tree& tree) {
    using node_type = typename Tree::node_type;
    if (tree.empty()) return;
    node_type* const smallest = tree.begin().node();
    // Nodes below `low` on the path to `smallest` have no right child.
    node_type* low = smallest->parent;
    for (;;) {
        node_type* victim = low;
        while (victim != Tree::nil && victim->right == Tree::nil) victim = victim->parent;
        if (victim == Tree::nil) return;
        low = victim->right->minimum();
        tree.erase(typename Tree::iterator(victim));
    }
}

#endif
