/*
 * rb_tree: an ordered multiset kept as a red-black tree with parent links.
 * Public, and kept as they are: rb_tree's public members (warm_* and
 * `warming` among them), its `iterator` and `nil`; rb_node's fields, its
 * RED and BLACK, its queries and `nil`; print_tree in <glossarin/rb_print.h>.
 * Namespace rb_tree_detail, the iterator's class name included, and the
 * other headers included here are details. No macro but the include guards.
 * What T and Compare must meet, the shared sentinel and threads: docs/library.md.
 *
 * Between public calls: the in-order keys are sorted by Compare, equal keys
 * in insertion order; a real node's parent link names its parent, the root's
 * is nil; nil is BLACK with nil children; size() counts the linked nodes; the
 * tree also owns `pending`, the unlinked nodes not yet released. A tree built
 * by insertions alone keeps the red-black rules, so its height <= 2*log2(n+1):
 *   1. every node is RED or BLACK (nil is BLACK);   2. the root is BLACK;
 *   3. a RED node has two BLACK children;
 *   4. all paths from a node down to nil meet the same number of BLACK nodes.
 *
 * Erasure merges: z's right subtree r takes its place, and its left subtree
 * L hangs below s, r's leftmost node. No surviving node changes its key, so
 * iterators at survivors stay valid, and an algorithm's result can bound an
 * erase. Paths into L gain the BLACK nodes from r down to s; the colour
 * repair restores rule 3, and rule 4 on the paths that avoid L, so merges can
 * deepen the tree to the order of its size: every walk over it is a loop.
 * Erasing a node with at most one child keeps all four rules.
 *           z                 r
 *          / \               / \
 *         L   r     -->     s   ...
 *            / \           /
 *           s   ...       L
 */
#ifndef GLOSSARIN_TREE_RB_TREE_H
#define GLOSSARIN_TREE_RB_TREE_H

#include <cassert>
#include <cstddef>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <vector>

#include <glossarin/rb_iterator.h>
#include <glossarin/rb_node.h>
#include <glossarin/rb_place.h>
#include <glossarin/rb_rebalance.h>

namespace rb_tree_detail {

template <class T>
concept tree_element = std::default_initializable<T> && std::copy_constructible<T> && std::equality_comparable<T>;

template <class Compare, class T>
concept stateless_order = std::default_initializable<Compare> && std::is_empty_v<Compare> &&
                          std::strict_weak_order<Compare, const T&, const T&>;

}  // namespace rb_tree_detail

// insert and erase are virtual, so that a derived tree sees every call, the
// composite ones too; a derived tree is never deleted through rb_tree*.
template <class T, class Compare = std::less<T>>
class rb_tree {
    static_assert(rb_tree_detail::tree_element<T>, "rb_tree<T, Compare>: T does not meet tree_element");
    static_assert(rb_tree_detail::stateless_order<Compare, T>,
                  "rb_tree<T, Compare>: Compare does not meet stateless_order for T");

public:
    using value_type = T;
    using size_type = std::uint64_t;
    using node_type = rb_node<T>;
    using iterator = rb_tree_detail::tree_iterator<T>;

    static constexpr node_type* nil = node_type::nil;

    static_assert(std::forward_iterator<iterator>);

    // An empty tree.
    rb_tree() = default;

    rb_tree(const rb_tree&) = delete;
    rb_tree& operator=(const rb_tree&) = delete;

    // Releases every node, linked or pending. Not virtual (see above).
    ~rb_tree() {
        release_linked();
        release_pending();
    }

    // As insert(value); the hint is ignored, so every hint gives the same tree.
    virtual iterator insert(iterator& hint, const T& value) {
        (void)hint;
        return insert(T(value));
    }

    // Inserts `value` after its equals and returns an iterator at it; a failed allocation changes nothing.
    virtual iterator insert(T value) {
        node_type* z = new node_type(std::move(value), nil, node_type::RED);
        insert_fixup(z);
        return iterator(z);
    }

    // Removes *pos (not end()) and returns the next; the node stays pending until a range erase ends.
    virtual iterator erase(iterator pos) {
        node_type* z = pos.node();
        assert(z != nil && "erasing end()");
        iterator next(z->successor());
        pending.push_back(z);  // first: if it cannot grow, nothing has changed
        places.forget();
        --count;
        unlink(z);
        return next;
    }

    // Removes one element equal to `key`, if there is any.
    virtual void erase(T key) {
        iterator it = find(std::move(key));
        if (it != end()) erase(it);
    }

    // Removes [first, last), then releases all pending nodes, last first; empty: a no-op.
    void erase(iterator first, iterator last) {
        if (first == last) return;
        for (iterator it = first; it != last;) it = erase(it);
        release_pending();
    }

    // An element equal to `key` (the first met from the root down), or end().
    iterator find(T key) {
        node_type* n = root;
        while (n != nil) {
            if (n->key == key) return iterator(n);
            n = Compare()(key, n->key) ? n->left : n->right;
        }
        return iterator(nil);
    }

    // The smallest element, or end() when the tree is empty.
    iterator begin() { return empty() ? end() : iterator(root->minimum()); }

    // Past-the-end: an iterator at nil.
    iterator end() { return iterator(nil); }

    // The number of stored elements.
    size_type size() const { return count; }

    // True when no element is stored.
    bool empty() const { return root == nil; }

    // The root node (nil when empty), for print_tree and structural checks.
    node_type* root_node() const { return root; }

    // Cache warming: warm_slot, warm_last_copy, warm_repair, run in order, some insertions apart, for a key
    // to insert soon, fetch what its insertion reads and change nothing. A warming holds until an erase.
    struct warming {
        std::size_t hash = 0;
        const node_type* last = nullptr;  // the key's last copy, as the index likely names it
        bool at_end = false;              // the key goes beyond the largest or the smallest element
    };

    // Stage 1: hashes `key` and fetches its first index slot.
    warming warm_slot(const T& key) const {
        warming w;
        if constexpr (rb_tree_detail::hashable<T>) {
            w.hash = std::hash<T>()(key);
            if (const auto* s = places.first_slot(w.hash)) rb_tree_detail::prefetch(s);
        }
        (void)key;
        return w;
    }

    // Stage 2: notes whether `key` goes beyond an end; else fetches w.last, the node the index
    // names, or leaves it nullptr (a likely new key: the caller may warm the descent).
    void warm_last_copy(warming& w, const T& key) const {
        w.at_end = places.beyond_largest(key) || places.beyond_smallest(key);
        w.last = w.at_end ? nullptr : places.likely_node(w.hash);
        if (w.last != nullptr) rb_tree_detail::prefetch(w.last);
    }

    // Stage 3: if the new node will hang below w.last, fetches its uncle and great-grandparent.
    void warm_repair(const warming& w) const {
        if (w.last == nullptr || w.last->right != nil) return;
        if (const node_type* p = w.last->parent; p != nil) {
            rb_tree_detail::prefetch(p->left == w.last ? p->right : p->left);
            rb_tree_detail::prefetch(p->parent);
        }
    }

private:
    // Links `z` as a leaf where the descent from the root puts it (rb_place.h).
    void tree_insert(node_type* z) {
        ++count;
        const rb_tree_detail::gap<node_type> g = places.find(root, count - 1, z->key);
        if (g.before == nil && g.after == nil) {
            z->parent = nil;
            root = z;
        } else if (g.before != nil && g.before->right == nil) {
            g.before->right = z;
            z->parent = g.before;
        } else {
            assert(g.after != nil && g.after->left == nil);
            g.after->left = z;
            z->parent = g.after;
        }
        places.record(z, g);
    }

    // Places `z` and restores the red-black rules.
    void insert_fixup(node_type* z) {
        tree_insert(z);
        z->color = node_type::RED;
        rb_tree_detail::repair_after_insert(root, z);
    }

    // Splices `z` out by merging (see the top) and repairs colours; z's links stay.
    void unlink(node_type* z) {
        node_type* x;
        node_type* hung_under = nil;  // the successor that received z->left, if z had two children
        if (z->left != nil && z->right != nil) {
            hung_under = z->right->minimum();
            hung_under->left = z->left;
            z->left->parent = hung_under;
            x = z->right;
        } else {
            x = (z->left != nil) ? z->left : z->right;
        }
        // Read off z: a nil x under a parent with two nil children seems to hang on both sides.
        const rb_tree_detail::side x_side = rb_tree_detail::side_of(z);
        rb_tree_detail::replace_child(root, z, x);
        x->parent = z->parent;  // the sentinel's too: the repair climbs from it

        if (z->color == node_type::BLACK) rb_tree_detail::repair_after_erase(root, x, x_side);

        // The repair works above x's subtree: a RED hung_under may keep a RED left child, unless it is x.
        if (hung_under != nil && hung_under->color == node_type::RED && hung_under->left->color == node_type::RED)
            hung_under->left->color = node_type::BLACK;
    }

    // Destroys the pending nodes, last unlinked first.
    void release_pending() {
        // Far enough for a fetch to land before its node is reached, near enough to stay cached.
        constexpr std::size_t fetch_ahead = 8;
        while (!pending.empty()) {
            if (pending.size() > fetch_ahead) rb_tree_detail::prefetch(pending[pending.size() - 1 - fetch_ahead]);
            delete pending.back();
            pending.pop_back();
        }
    }

    // Destroys every linked node, leaves first, in a loop.
    void release_linked() {
        node_type* n = root;
        while (n != nil) {
            if (n->left != nil) {
                n = n->left;
            } else if (n->right != nil) {
                n = n->right;
            } else {
                node_type* parent = n->parent;
                if (parent != nil) rb_tree_detail::child(parent, rb_tree_detail::side_of(n)) = nil;
                delete n;
                n = parent;
            }
        }
        root = nil;
        count = 0;
        places.forget();
    }

    node_type* root = nil;
    size_type count = 0;
    std::vector<node_type*> pending;

    rb_tree_detail::place_finder<T, Compare> places;
};

#endif
