// Red-black rebalancing: rotations and the colour repairs after insertion
// and erasure, in namespace rb_tree_detail (not part of the tree's public
// interface). This code only relinks and recolours nodes; it never reads a
// key, so it is the same for every element type.
//
// The red-black rules (nil counts as a BLACK node):
//   1. every node is RED or BLACK;
//   2. the root is BLACK;
//   3. a RED node has two BLACK children;
//   4. every path from a node down to nil meets the same number of BLACK
//      nodes (the node's black height).
// Rules 3 and 4 bound a tree of n nodes to a height of 2*log2(n+1).
//
// In the diagrams, upper-case letters are BLACK nodes, lower-case ones RED,
// and (x) a node of either colour. Every case is drawn with the node being
// fixed on the left; the code runs the same steps mirrored when it is on the
// right.
//
// Rotations never write to the sentinel: its links are only read.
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

// Puts `replacement` where `n` hangs (under n's parent, or as the root). Does
// not touch replacement's own parent link.
template <class Node>
void replace_child(Node*& root, Node* n, Node* replacement) {
    if (n->parent == Node::nil)
        root = replacement;
    else
        child(n->parent, side_of(n)) = replacement;
}

/*
 * Rotates at `p` towards `towards`: p's child on the other side, q, takes
 * p's place and p becomes q's child on the `towards` side. Does nothing when
 * q is nil. The in-order sequence is unchanged. Rotating left:
 *
 *       P                Q
 *      / \              / \
 *     a   Q     -->    P   c
 *        / \          / \
 *       b   c        a   b
 */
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

// p's right child takes its place; nothing happens when p has none.
template <class Node>
void rotate_left(Node*& root, Node* p) {
    rotate(root, p, side::left);
}

// p's left child takes its place; nothing happens when p has none.
template <class Node>
void rotate_right(Node*& root, Node* p) {
    rotate(root, p, side::right);
}

/*
 * Restores rules 2 and 3 after a RED leaf `n` was linked into a tree that
 * obeyed all four rules. The loop runs while n's parent is RED and is not the
 * root, so n always has a real grandparent g, which is BLACK.
 *
 * Case 1, the uncle u is RED: recolour, then continue two levels up, since
 * g may now be a RED child of a RED parent.
 *
 *         G                g
 *        / \              / \
 *       p   u    -->     P   U
 *      /                /
 *     n                n
 *
 * Case 2, the uncle is BLACK and n is the inner grandchild: rotate at p so
 * that p becomes the outer grandchild, then go on with case 3 at p.
 *
 *         G                G
 *        / \              / \
 *       p   U    -->     n   U
 *        \              /
 *         n            p
 *
 * Case 3, the uncle is BLACK and n is the outer grandchild: rotate at g and
 * swap the colours of p and g. No RED node has a RED child any more.
 *
 *         G                P
 *        / \              / \
 *       p   U    -->     n   g
 *      /                      \
 *     n                        U
 */
template <class Node>
void repair_after_insert(Node*& root, Node* n) {
    // Invariant: n is RED, and rules 1, 3 and 4 hold everywhere except that
    // n's parent may be RED as well.
    while (n->parent != root && n->parent->color == Node::RED) {
        Node* p = n->parent;
        Node* g = p->parent;
        const side outer = side_of(p);
        Node* uncle = child(g, opposite(outer));

        if (uncle->color == Node::RED) {
            // Case 1: recolour and move the RED-RED question up to g.
            p->color = Node::BLACK;
            uncle->color = Node::BLACK;
            g->color = Node::RED;
            n = g;
            continue;
        }
        if (n == child(p, opposite(outer))) {
            // Case 2: turn the inner grandchild into the outer one.
            n = p;
            rotate(root, n, outer);
            p = n->parent;
        }
        // Case 3: rotate at g; p, now BLACK, takes its place.
        p->color = Node::BLACK;
        g->color = Node::RED;
        rotate(root, g, opposite(outer));
    }
    root->color = Node::BLACK;
}

/*
 * Restores the black height after a BLACK node was taken out and `x` (a real
 * node or nil, whose parent link names the place) took its place: every path
 * through x is one BLACK node short. x carries that missing black ("is
 * doubly black") until a case pays it back. p is x's parent, w its sibling.
 *
 * `x_side` is the side of p on which x hangs. It is handed in, not read off
 * p, because x may be nil: under a p whose other child is nil as well, nil
 * is p->left and p->right at once, and no look at p tells where the removed
 * node was. The caller, which put x there, knows. From then on the side is
 * known at every step: cases 1 and 3 rotate at p and w without moving x
 * from p's `x_side`, and case 2 climbs to p, a real node, whose side under
 * its own parent is plain.
 *
 * Case 1, w is RED: rotate at p towards x and swap the colours of p and w.
 * x keeps its deficit but now has a BLACK sibling: go on with case 2, 3 or 4.
 *
 *         P                  W
 *        / \                / \
 *       X   w      -->     p   D
 *          / \            / \
 *         C   D          X   C
 *
 * Case 2, w is BLACK with two BLACK children: make w RED, so p's other side
 * is one short as well, and move the deficit up to p. If p is RED, painting
 * it BLACK ends the repair.
 *
 *        (p)                (p) <- x
 *        / \                / \
 *       X   W      -->     X   w
 *          / \                / \
 *         C   D              C   D
 *
 * Case 3, w is BLACK, its near child c RED and its far child BLACK: rotate
 * at w away from x and swap their colours; now w's far child is RED: case 4.
 *
 *        (p)                (p)
 *        / \                / \
 *       X   W      -->     X   C
 *          / \                  \
 *         c   D                  w
 *                                 \
 *                                  D
 *
 * Case 4, w is BLACK and its far child d RED: rotate at p towards x; w takes
 * p's colour, p and d turn BLACK. The path through x gains the BLACK p, the
 * others keep their count: done.
 *
 *        (p)                (w)
 *        / \                / \
 *       X   W      -->     P   D
 *          / \            / \
 *        (c)  d          X  (c)
 *
 * Only a tree that merging has unbalanced (see rb_tree.h) can give x a nil
 * sibling: p's subtree is then uneven already, with no BLACK node at all on
 * w's side, and no recolouring above p evens it. The repair stops there.
 * Climbing on instead would cost a walk to the root for every erase in a
 * tree that merges have stretched into a long path, and gain no balance.
 */
template <class Node>
void repair_after_erase(Node*& root, Node* x, side x_side) {
    // Invariant: every path through x has one BLACK node fewer than the
    // paths beside it; everywhere else the black counts agree.
    while (x != root && x->color == Node::BLACK) {
        Node* p = x->parent;
        assert(child(p, x_side) == x && "x does not hang on the side it was said to");
        const side near = x_side;
        const side far = opposite(near);
        Node* w = child(p, far);

        // A nil sibling: a merge has left p uneven already (see above).
        if (w == Node::nil) break;
        if (w->color == Node::RED) {
            // Case 1: give x a BLACK sibling, then go on below. x is still
            // p's child on the near side.
            w->color = Node::BLACK;
            p->color = Node::RED;
            rotate(root, p, near);
            continue;
        }
        if (child(w, near)->color == Node::BLACK && child(w, far)->color == Node::BLACK) {
            // Case 2: take one BLACK off w's side and climb to p, a real
            // node: its side is read from its parent (meaningless, and
            // unused, once p is the root).
            w->color = Node::RED;
            x = p;
            x_side = side_of(x);
            continue;
        }
        if (child(w, far)->color == Node::BLACK) {
            // Case 3: make w's far child RED for case 4.
            child(w, near)->color = Node::BLACK;
            w->color = Node::RED;
            rotate(root, w, far);
            w = child(p, far);
        }
        // Case 4: rotate at p; the path through x gains a BLACK node.
        w->color = p->color;
        p->color = Node::BLACK;
        child(w, far)->color = Node::BLACK;
        rotate(root, p, near);
        x = root;
    }
    // A RED x (or the root) absorbs the missing BLACK by turning BLACK.
    if (x != Node::nil) x->color = Node::BLACK;
}

}  // namespace rb_tree_detail

#endif
