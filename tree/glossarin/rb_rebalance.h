// Rotations and the colour repairs for the rules atop rb_tree.h; they change links and
// colours only, never a key or the sentinel's links. Diagrams: BLACK in upper case, RED in
// lower, (x) either; the node being fixed is on the left, and the code mirrors it on the right.
#ifndef GLOSSARIN_TREE_RB_REBALANCE_H
#define GLOSSARIN_TREE_RB_REBALANCE_H

#include <cassert>

#include <glossarin/rb_node.h>

namespace rb_tree_detail {

enum class side : bool { left, right };

constexpr side opposite(side s) { return s == side::left ? side::right : side::left; }

template <class Node>
Node*& child(Node* n, side s) {
    return s == side::left ? n->left : n->right;
}

template <class Node>
side side_of(const Node* n) {
    return n->is_left_child() ? side::left : side::right;
}

// Hangs `replacement` where `n` hangs, or makes it the root; its parent link is left alone.
template <class Node>
void replace_child(Node*& root, Node* n, Node* replacement) {
    if (n->parent == Node::nil)
        root = replacement;
    else
        child(n->parent, side_of(n)) = replacement;
}

// Rotates at p towards `towards`: p's other child q takes p's place, the in-order sequence
// kept. Does nothing when q is nil.
template <class Node>
void rotate(Node*& root, Node* p, side towards) {
    const side away = opposite(towards);
    Node* q = child(p, away);
    if (q == Node::nil) return;

    Node* inner = child(q, towards);
    child(p, away) = inner;
    if (inner != Node::nil) inner->parent = p;

    replace_child(root, p, q);
    q->parent = p->parent;
    p->parent = q;
    child(q, towards) = p;
}

template <class Node>
void rotate_left(Node*& root, Node* p) {
    rotate(root, p, side::left);
}

template <class Node>
void rotate_right(Node*& root, Node* p) {
    rotate(root, p, side::right);
}

/* Restores rules 2 and 3 after the RED leaf `n` was linked into a valid tree.
 * 1: uncle u RED; go on at g    2: n inner; then 3 at p    3: n outer
 *     G             g             G             G              G           P
 *    / \           / \           / \           / \            / \         / \
 *   p   u  -->    P   U         p   U  -->    n   U          p   U  -->  n   g
 *  /             /               \           /              /                 \
 * n             n                 n         p              n                   U
 */
template <class Node>
void repair_after_insert(Node*& root, Node* n) {
    while (n->parent != root && n->parent->color == Node::RED) {
        Node* p = n->parent;
        Node* g = p->parent;
        const side outer = side_of(p);
        Node* uncle = child(g, opposite(outer));

        if (uncle->color == Node::RED) {  // case 1
            p->color = Node::BLACK;
            uncle->color = Node::BLACK;
            g->color = Node::RED;
            n = g;
            continue;
        }
        if (n == child(p, opposite(outer))) {  // case 2
            n = p;
            rotate(root, n, outer);
            p = n->parent;
        }
        p->color = Node::BLACK;
        g->color = Node::RED;
        rotate(root, g, opposite(outer));  // case 3
    }
    root->color = Node::BLACK;
}

/* Restores rule 4 after a BLACK node was taken out and `x`, real or nil, took its place
 * on p's `x_side` (passed in, as a nil x may be both of p's children), leaving the paths
 * through x one BLACK short. w is x's sibling, c and d its near and far children.
 * 1: w RED; then 2, 3 or 4     2: c, d BLACK; x = p
 *   P               W           (p)           (p) <- x
 *  / \             / \          / \           / \
 * X   w    -->    p   D        X   W    -->  X   w
 *    / \         / \              / \           / \
 *   C   D       X   C            C   D         C   D
 * 3: c RED, d BLACK; then 4     4: d RED; done
 *  (p)           (p)             (p)              (w)
 *  / \           / \             / \              / \
 * X   W    -->  X   C           X   W    -->     P   D
 *    / \             \             / \          / \
 *   c   D             w          (c)  d        X  (c)
 *                      \
 *                       D
 * A nil w is left by merges only (rb_tree.h): no recolouring above p evens p's subtree,
 * and climbing on would walk to the root at every erase in a stretched tree: stop.
 */
template <class Node>
void repair_after_erase(Node*& root, Node* x, side x_side) {
    while (x != root && x->color == Node::BLACK) {
        Node* p = x->parent;
        assert(child(p, x_side) == x && "x does not hang on the side it was said to");
        const side near = x_side;
        const side far = opposite(near);
        Node* w = child(p, far);

        if (w == Node::nil) break;
        if (w->color == Node::RED) {  // case 1
            w->color = Node::BLACK;
            p->color = Node::RED;
            rotate(root, p, near);  // x stays p's child on the near side
            continue;
        }
        if (child(w, near)->color == Node::BLACK && child(w, far)->color == Node::BLACK) {  // case 2
            w->color = Node::RED;
            x = p;
            x_side = side_of(x);  // unused once x is the root
            continue;
        }
        if (child(w, far)->color == Node::BLACK) {  // case 3
            child(w, near)->color = Node::BLACK;
            w->color = Node::RED;
            rotate(root, w, far);
            w = child(p, far);
        }
        w->color = p->color;  // case 4
        p->color = Node::BLACK;
        child(w, far)->color = Node::BLACK;
        rotate(root, p, near);
        x = root;
    }
    if (x != Node::nil) x->color = Node::BLACK;  // a RED x, or the root, absorbs the missing BLACK
}

}  // namespace rb_tree_detail

#endif
