/*
 * rb_tree: an ordered multiset kept as a red-black tree with parent links.
 *
 * Please note: only these are intended to be public and stay as they are:
 * the class templates rb_tree and rb_node; rb_tree's members below marked
 * public (the warm_* members and `warming` among them), its iterator type
 * rb_tree<T, C>::iterator and its `nil`; rb_node's fields, its colours
 * rb_node<T>::RED and rb_node<T>::BLACK, its queries and its sentinel
 * `nil`; and print_tree in <glossarin/rb_print.h>. Everything
 * in namespace rb_tree_detail, including the iterator's own class name and
 * the other headers this one includes, is an implementation detail you are
 * not expected to depend on. No macro is defined but the include guards.
 *
 * Invariants, between any two public calls:
 *   - the in-order sequence of keys is sorted by Compare; equal keys keep
 *     their insertion order (a new key goes right of its equals);
 *   - every real node's parent link names the node it hangs from, and the
 *     root's parent is nil;
 *   - the sentinel nil is BLACK and its children are nil;
 *   - size() is the number of linked nodes;
 *   - `pending` holds the nodes that erasure unlinked and has not yet
 *     released; the tree owns them as well as the linked ones.
 * After insertions alone the tree also obeys the red-black rules (see
 * rb_rebalance.h), so its height stays within 2*log2(n+1).
 *
 * A new key goes right after the last key not greater than it, where the
 * descent from the root would put it; rb_place.h finds that place, with no
 * descent for a key beyond either end or one that comes back. The warm_*
 * members let a caller that knows its next keys fetch what their
 * insertions will read ahead of time; they change no result.
 *
 * Erasure works by merging: a node with two children is replaced by its
 * right subtree, and its left subtree is hung below its successor. No
 * surviving node changes its key, so an iterator at a surviving element
 * stays valid across an erase, which is what lets the standard algorithms'
 * results be used as erase bounds.
 *
 * The price is balance. Merging moves the left subtree L below the
 * successor s, the leftmost node of the right subtree r:
 *
 *           z                       r
 *          / \                     / \
 *         L   r                   s   ...
 *            / \       -->       /
 *           s   ...             L
 *
 * Every path into L now also passes the path from r down to s, which holds
 * as many BLACK nodes as r's black height. The colour repair restores the
 * count on every path that does not enter L, and rule 3 everywhere (a RED
 * root of L under a RED s is painted BLACK); it cannot shorten the paths
 * into L. Erasing a node with at most one child keeps all four red-black
 * rules. Repeated merges can therefore deepen the tree up to a height in
 * the order of its size; every walk over it is a loop, never a recursion.
 *
 * Nodes are allocated one at a time with new; a tree of a hashable element
 * type also keeps the index of rb_place.h, released at an erasure. Trees of
 * one element type share the sentinel, whose parent link erasure writes:
 * modify such trees from one thread at a time only.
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

/*
 * What rb_tree<T, Compare> asks of its parameters. The concepts below say
 * what the language can check; the class asserts them, so that a type that
 * lacks one is rejected, with a note naming it, where an rb_tree<T,
 * Compare> is made. They are asserted in the class rather than required of
 * its parameters so that rb_tree<T> can still be named while T is
 * incomplete, as in a declaration or a member of T itself.
 *
 *   T        default constructible (the sentinel holds a default T; see
 *            rb_node.h for when it is made), copy constructible (insert),
 *            and comparable with == (find). Algorithms that write through
 *            the iterators, such as std::unique, also need T assignable;
 *            the tree itself does not.
 *   Compare  a strict weak order on T, callable as Compare()(a, b), that is
 *            default constructible and holds no state: a fresh Compare()
 *            is made at every use, so a comparator with data members, or a
 *            function pointer, would lose what it holds.
 *
 * What no compiler checks:
 *   - Compare must really be a strict weak order (irreflexive, transitive,
 *     with transitive incomparability), not merely callable as one;
 *   - find stops at the first key == `key` on its way down, but the way
 *     down is chosen by Compare, so the two must agree: a == b exactly when
 *     neither Compare()(a, b) nor Compare()(b, a). With an order coarser or
 *     finer than ==, find may miss elements that are there.
 *
 * The sentinel is rb_node<T>::sentinel: one object per element type, not
 * per tree and not per comparator. Every rb_tree<T, ...> in the program
 * shares it, and erasure writes its parent link, so trees of one element
 * type, even different trees, must not be modified from two threads at once.
 */
namespace rb_tree_detail {

template <class T>
concept tree_element = std::default_initializable<T> && std::copy_constructible<T> && std::equality_comparable<T>;

template <class Compare, class T>
concept stateless_order = std::default_initializable<Compare> && std::is_empty_v<Compare> &&
                          std::strict_weak_order<Compare, const T&, const T&>;

}  // namespace rb_tree_detail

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

    // Releases every node, linked or pending.
    ~rb_tree() {
        release_linked();
        release_pending();
    }

    // Inserts a copy of `value`; the hint is ignored, so the result is the
    // same tree whatever is passed. Returns an iterator at the new element.
    virtual iterator insert(iterator& hint, const T& value) {
        (void)hint;
        return insert(T(value));
    }

    // Inserts `value` after any elements equal to it. Returns an iterator at
    // the new element. If allocation fails the tree is unchanged.
    virtual iterator insert(T value) {
        node_type* z = new node_type(std::move(value), nil, node_type::RED);
        insert_fixup(z);
        return iterator(z);
    }

    // Removes the element at `pos` (not end()) and returns an iterator at the
    // next one. The node waits in `pending` until the next range erase ends.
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

    // Removes [first, last) and releases every pending node, the range's
    // last first. An empty range does nothing at all, not even the release.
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

    // Cache warming for insertions to come. A caller that knows the keys it
    // will insert next runs the three stages for each, in order and some
    // insertions apart, so that the loads each insertion waits on are
    // issued early and overlap. They only read the tree and fetch memory:
    // they change no result. A `warming` is good until the next erasure.
    struct warming {
        std::size_t hash = 0;
        const node_type* last = nullptr;  // the key's last copy, as the index likely names it
        bool at_end = false;              // the key goes beyond the largest or the smallest element
    };

    // Stage 1: hashes `key` and fetches the index slot its lookup starts at.
    warming warm_slot(const T& key) const {
        warming w;
        if constexpr (rb_tree_detail::hashable<T>) {
            w.hash = std::hash<T>()(key);
            if (const auto* s = places.first_slot(w.hash)) rb_tree_detail::prefetch(s);
        }
        (void)key;
        return w;
    }

    // Stage 2, for the same `key`: notes whether it goes beyond either end,
    // where its insertion reads nothing more, or else fetches the node that
    // the index names for it. Leaves w.last nullptr where it names none:
    // the key is likely new, and its place is found by a descent, which a
    // caller may warm by walking down.
    void warm_last_copy(warming& w, const T& key) const {
        w.at_end = places.beyond_largest(key) || places.beyond_smallest(key);
        w.last = w.at_end ? nullptr : places.likely_node(w.hash);
        if (w.last != nullptr) rb_tree_detail::prefetch(w.last);
    }

    // Stage 3: when the new node will hang below the last copy, fetches
    // what the colour repair reads next: the last copy's sibling, the new
    // node's uncle, and the node above them.
    void warm_repair(const warming& w) const {
        if (w.last == nullptr || w.last->right != nil) return;
        if (const node_type* p = w.last->parent; p != nil) {
            rb_tree_detail::prefetch(p->left == w.last ? p->right : p->left);
            rb_tree_detail::prefetch(p->parent);
        }
    }

private:
    // Links `z` as a leaf where the descent from the root puts it: right
    // after the last element not greater than it, so right of its equals.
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

    // Splices `z` out by merging its subtrees (see the top of this file),
    // then repairs colours. z's own links are left as they were.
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
        // x takes z's side under z's parent. That side is decided here, from
        // z, a real node; x may be nil, which under a parent left with two
        // nil children would seem to hang on both sides.
        const rb_tree_detail::side x_side = rb_tree_detail::side_of(z);
        rb_tree_detail::replace_child(root, z, x);
        x->parent = z->parent;  // the sentinel's too: the repair climbs from it

        // Taking out a RED node changes no black count; taking out a BLACK
        // one leaves every path through x one BLACK short.
        if (z->color == node_type::BLACK) rb_tree_detail::repair_after_erase(root, x, x_side);

        // The repair works at x and above, never inside x's subtree, so the
        // merged pair is as it was. When the successor is x itself the
        // repair has already painted it BLACK.
        if (hung_under != nil && hung_under->color == node_type::RED && hung_under->left->color == node_type::RED)
            hung_under->left->color = node_type::BLACK;
    }

    // Destroys the pending nodes, last unlinked first, fetching a few nodes
    // ahead of the one being released.
    void release_pending() {
        // Far enough ahead for a fetch to land before its node is reached;
        // chosen with the other prefetches, not tuned by itself. Re-tune
        // with the "unique + erase" stage of `build/bench/tree_shape`
        // on the 10 and 100 MB texts of `bash bench/run.sh`.
        constexpr std::size_t fetch_ahead = 8;
        while (!pending.empty()) {
            if (pending.size() > fetch_ahead) rb_tree_detail::prefetch(pending[pending.size() - 1 - fetch_ahead]);
            delete pending.back();
            pending.pop_back();
        }
    }

    // Destroys every linked node, leaves before their parents, without
    // recursion: the tree may be as deep as it is large.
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
