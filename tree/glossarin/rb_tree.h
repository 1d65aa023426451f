/*
 * rb_tree: an ordered multiset kept as a red-black tree with parent links.
 * Public, and kept as they are: rb_tree's public members, its `iterator`,
 * `const_iterator` and `nil`; rb_node's fields, its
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

#include <algorithm>
#include <cassert>
#include <compare>
#include <cstddef>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include <glossarin/rb_iterator.h>
#include <glossarin/rb_lookahead.h>
#include <glossarin/rb_node.h>
#include <glossarin/rb_place.h>
#include <glossarin/rb_rebalance.h>

namespace rb_tree_detail {

template <class T>
concept tree_element = std::default_initializable<T> && std::copy_constructible<T> && std::equality_comparable<T>;

template <class Compare, class T>
concept stateless_order = std::default_initializable<Compare> && std::is_empty_v<Compare> &&
                          std::strict_weak_order<Compare, const T&, const T&>;

// a <=> b for the elements of two trees, as the standard containers order theirs: by T's <=>
// where it has one, else by its <.
template <class T>
concept three_way_or_less = std::three_way_comparable<T> || requires(const T& a, const T& b) {
    { a < b } -> std::convertible_to<bool>;
};
template <three_way_or_less T>
auto synth_three_way(const T& a, const T& b) {
    if constexpr (std::three_way_comparable<T>) {
        return a <=> b;
    } else {
        if (a < b) return std::weak_ordering::less;
        if (b < a) return std::weak_ordering::greater;
        return std::weak_ordering::equivalent;
    }
}

// Access for code that relinks a tree's nodes itself, as structural tests do (declared only).
struct tree_access;

}  // namespace rb_tree_detail

// The insert and erase of one element are virtual, so that a derived tree sees each, also within
// the range insert and erase (not clear, assignment or swap, nor in a base constructor); a
// derived tree is never deleted through rb_tree*.
template <class T, class Compare = std::less<T>>
class rb_tree {
    static_assert(rb_tree_detail::tree_element<T>, "rb_tree<T, Compare>: T does not meet tree_element");
    static_assert(rb_tree_detail::stateless_order<Compare, T>,
                  "rb_tree<T, Compare>: Compare does not meet stateless_order for T");

public:
    using value_type = T;
    using key_type = T;
    using key_compare = Compare;
    using value_compare = Compare;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using size_type = std::uint64_t;
    using difference_type = std::ptrdiff_t;
    using node_type = rb_node<T>;
    using iterator = rb_tree_detail::tree_iterator<T, false>;
    using const_iterator = rb_tree_detail::tree_iterator<T, true>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    static constexpr node_type* nil = node_type::nil;

    static_assert(std::bidirectional_iterator<iterator>);
    static_assert(std::bidirectional_iterator<const_iterator>);

    // An empty tree.
    rb_tree() = default;

    // The elements of [first, last), inserted in turn.
    template <std::input_iterator Input>
    rb_tree(Input first, Input last) : rb_tree() {  // delegating: a throwing insert leaves a tree to destroy
        insert(first, last);
    }
    rb_tree(std::initializer_list<T> values) : rb_tree(values.begin(), values.end()) {}

    // A copy of other's elements in the same shape and colours, in linear time; none of its pending nodes.
    rb_tree(const rb_tree& other) {
        try {
            copy_linked(other);
        } catch (...) {
            release_linked();
            release_ends();
            throw;
        }
    }

    // Takes other's elements, pending nodes included; other is left empty. Iterators at elements
    // stay valid and now belong to this tree; other's end() does not.
    rb_tree(rb_tree&& other) noexcept
        : root(std::exchange(other.root, nil)),
          count(std::exchange(other.count, 0)),
          pending(std::move(other.pending)),
          places(std::move(other.places)),
          ends(std::exchange(other.ends, &no_ends)),
          end_largest(std::exchange(other.end_largest, nil)) {
        other.pending.clear();
        other.places.forget();
    }

    rb_tree& operator=(const rb_tree& other) {
        if (this != &other) {
            rb_tree copy(other);
            swap(copy);
        }
        return *this;
    }

    rb_tree& operator=(rb_tree&& other) noexcept {
        if (this != &other) {
            rb_tree taken(std::move(other));
            swap(taken);
        }
        return *this;
    }

    // Releases every node, linked or pending. Not virtual (see above).
    ~rb_tree() {
        release_linked();
        release_pending();
        release_ends();
    }

    // As insert(value); the hint is ignored, so every hint gives the same tree.
    virtual iterator insert(iterator& hint, const T& value) {
        (void)hint;
        return insert(T(value));
    }

    // Inserts `value` after its equals and returns an iterator at it; a failed allocation changes nothing.
    virtual iterator insert(T value) {
        own_ends();
        node_type* z = new node_type(std::move(value), nil, node_type::RED);
        insert_fixup(z);
        return at(z);
    }

    // The hinted insert for a hint that is a temporary or a const_iterator, as t.insert(t.end(), x).
    iterator insert(const_iterator hint, const T& value) {
        iterator h = at(hint.node());
        return insert(h, value);
    }

    // Assigns *first .. *(last - 1) in turn through `out`, an insert iterator into this tree, and
    // returns it advanced, as std::copy does, fetching meanwhile what the next insertions will
    // read (rb_lookahead.h). The elements must stay alive and unchanged during the call.
    template <std::random_access_iterator RandomIt, std::output_iterator<const T&> OutputIt>
    OutputIt copy_with_lookahead(RandomIt first, RandomIt last, OutputIt out) {
        // The walks keep the address of the element they lead to.
        static_assert(std::is_lvalue_reference_v<std::iter_reference_t<RandomIt>> &&
                          std::is_same_v<std::remove_cvref_t<std::iter_reference_t<RandomIt>>, T>,
                      "copy_with_lookahead reads the elements in place: RandomIt must yield T lvalues");
        return rb_tree_detail::lookahead_copy<rb_tree>::run(*this, first, last, out);
    }

    // Inserts each element of [first, last), or of `values`, in turn.
    template <std::input_iterator Input>
    void insert(Input first, Input last) {
        for (; first != last; ++first) insert(T(*first));
    }
    void insert(std::initializer_list<T> values) { insert(values.begin(), values.end()); }

    // Removes *pos (not end()) and returns the next; the node stays pending until a range erase ends.
    virtual iterator erase(iterator pos) {
        node_type* z = pos.node();
        assert(z != nil && "erasing end()");
        iterator next = at(z->successor());
        pending.push_back(z);  // first: if it cannot grow, nothing has changed
        places.forget();
        if (z == ends->largest) end_largest = ends->largest = z->predecessor();
        if (z == ends->smallest) ends->smallest = next.node();
        --count;
        unlink(z);
        return next;
    }

    // Removes one element equal to `key`, if there is any (std::multiset removes all of them).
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

    // erase(pos) and erase(first, last) for const_iterators.
    iterator erase(const_iterator pos) { return erase(at(pos.node())); }
    void erase(const_iterator first, const_iterator last) { erase(at(first.node()), at(last.node())); }

    // Removes every element and releases every node, pending ones too.
    void clear() noexcept {
        release_linked();
        release_pending();
    }

    // Removes each element for which pred(element) is true, in order, through erase(pos); then, if
    // it removed any, releases all pending nodes as a range erase does. Returns how many it removed.
    // Found by argument-dependent lookup: unqualified erase_if(t, pred), as std::erase_if for std::multiset.
    template <class Predicate>
    friend size_type erase_if(rb_tree& tree, Predicate pred) {
        size_type removed = 0;
        try {
            for (iterator it = tree.begin(); it != tree.end();) {
                if (pred(std::as_const(*it))) {
                    it = tree.erase(it);
                    ++removed;
                } else {
                    ++it;
                }
            }
        } catch (...) {
            if (removed != 0) tree.release_pending();
            throw;
        }
        if (removed != 0) tree.release_pending();
        return removed;
    }

    // Exchanges the two trees' elements; iterators at elements stay valid, end() iterators do not.
    void swap(rb_tree& other) noexcept {
        std::swap(root, other.root);
        std::swap(count, other.count);
        pending.swap(other.pending);
        std::swap(places, other.places);
        std::swap(ends, other.ends);
        std::swap(end_largest, other.end_largest);
    }
    friend void swap(rb_tree& a, rb_tree& b) noexcept { a.swap(b); }

    // An element == `key` (the first met from the root down), or end().
    iterator find(T key) { return at(find_node(key)); }
    const_iterator find(const T& key) const { return at(find_node(key)); }

    // Whether an element is equivalent to `key` by Compare.
    bool contains(const T& key) const {
        const node_type* n = lower_bound_node(key);
        return n != nil && !Compare()(key, n->key);
    }

    // The first element not less than `key`, or end().
    iterator lower_bound(const T& key) { return at(lower_bound_node(key)); }
    const_iterator lower_bound(const T& key) const { return at(lower_bound_node(key)); }

    // The first element greater than `key`, or end().
    iterator upper_bound(const T& key) { return at(upper_bound_node(key)); }
    const_iterator upper_bound(const T& key) const { return at(upper_bound_node(key)); }

    // The elements equivalent to `key`: [lower_bound(key), upper_bound(key)).
    std::pair<iterator, iterator> equal_range(const T& key) { return {lower_bound(key), upper_bound(key)}; }
    std::pair<const_iterator, const_iterator> equal_range(const T& key) const {
        return {lower_bound(key), upper_bound(key)};
    }

    // The smallest element, or end() when the tree is empty.
    iterator begin() { return at(ends->smallest); }
    const_iterator begin() const { return at(ends->smallest); }
    const_iterator cbegin() const { return begin(); }

    // Past-the-end: an iterator at nil; -- from it reaches the largest element at that time, in
    // constant time, also for one taken before insertions or while the tree was empty.
    iterator end() { return at(nil); }
    const_iterator end() const { return at(nil); }
    const_iterator cend() const { return end(); }

    // The elements largest first.
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator crbegin() const { return rbegin(); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const_reverse_iterator crend() const { return rend(); }

    // The number of stored elements.
    size_type size() const { return count; }

    // True when no element is stored.
    bool empty() const { return root == nil; }

    key_compare key_comp() const { return Compare(); }
    value_compare value_comp() const { return Compare(); }

    // Equal sizes and equal elements, in order.
    friend bool operator==(const rb_tree& a, const rb_tree& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

    // The elements compared in order, the first difference deciding, a prefix before the longer
    // tree, as for the standard containers; <, <=, > and >= follow from it.
    friend auto operator<=>(const rb_tree& a, const rb_tree& b)
        requires rb_tree_detail::three_way_or_less<T>
    {
        using order = decltype(rb_tree_detail::synth_three_way(std::declval<const T&>(), std::declval<const T&>()));
        for (const_iterator i = a.begin(), j = b.begin(); i != a.end() && j != b.end(); ++i, ++j)
            if (order o = rb_tree_detail::synth_three_way(*i, *j); o != 0) return o;
        return order(a.size() <=> b.size());  // one is a prefix of the other
    }

    // The root node (nil when empty), for print_tree and structural checks.
    node_type* root_node() const { return root; }

private:
    friend struct rb_tree_detail::tree_access;
    friend struct rb_tree_detail::lookahead_copy<rb_tree>;

    // Finds the ends again, after nodes were relinked by other means than the tree's own.
    void recompute_ends() {
        places.forget();
        if (root == nil) {
            if (ends != &no_ends) *ends = ends_type{nil, nil};
            end_largest = nil;
            return;
        }
        own_ends();
        *ends = ends_type{root->minimum(), root->maximum()};
        end_largest = ends->largest;
    }

    // An iterator at `n`; at nil, one that -- takes to the largest element, also after insertions.
    iterator at(node_type* n) { return iterator(n, n != nil ? &ends->largest : largest_for_end()); }
    const_iterator at(node_type* n) const { return const_iterator(n, n != nil ? &ends->largest : largest_for_end()); }
    node_type* const* largest_for_end() const { return ends != &no_ends ? &ends->largest : &end_largest; }

    // The tree's own ends, made before its first element; the empty ends until then, and after a move.
    void own_ends() {
        if (ends == &no_ends) ends = new ends_type{nil, nil};
    }
    void release_ends() {
        if (ends != &no_ends) delete ends;
        ends = &no_ends;
    }

    node_type* find_node(const T& key) const {
        node_type* n = root;
        while (n != nil && !(n->key == key)) n = Compare()(key, n->key) ? n->left : n->right;
        return n;
    }

    node_type* lower_bound_node(const T& key) const {
        node_type* found = nil;
        for (node_type* n = root; n != nil;) {
            if (Compare()(n->key, key)) {
                n = n->right;
            } else {
                found = n;
                n = n->left;
            }
        }
        return found;
    }

    node_type* upper_bound_node(const T& key) const {
        node_type* found = nil;
        for (node_type* n = root; n != nil;) {
            if (Compare()(key, n->key)) {
                found = n;
                n = n->left;
            } else {
                n = n->right;
            }
        }
        return found;
    }

    // Copies other's linked nodes into this empty tree in preorder, each linked at once, so that
    // release_linked can undo a copy that runs out of memory. Each node is read once: the right
    // subtrees still to copy wait on a stack, with the copy they hang from.
    void copy_linked(const rb_tree& other) {
        if (other.root == nil) return;
        own_ends();
        const node_type* const smallest = other.ends->smallest;
        const node_type* const largest = other.ends->largest;
        struct right_to_copy {
            const node_type* from;
            node_type* parent;
        };
        std::vector<right_to_copy> waiting;
        const node_type* from = other.root;
        node_type* to = root = new node_type(from->key, nil, from->color);
        for (;;) {
            if (from == smallest) ends->smallest = to;
            if (from == largest) end_largest = ends->largest = to;
            if (from->right != nil) {
                rb_tree_detail::prefetch(from->right);  // near the leaves it is copied soon after
                waiting.push_back({from->right, to});
            }
            if (from->left != nil) {
                from = from->left;
                to = to->left = new node_type(from->key, to, from->color);
            } else if (!waiting.empty()) {
                const right_to_copy next = waiting.back();
                waiting.pop_back();
                from = next.from;
                to = next.parent->right = new node_type(from->key, next.parent, from->color);
            } else {
                break;
            }
        }
        count = other.count;
    }

    // Links `z` as a leaf where the descent from the root puts it (rb_place.h).
    void tree_insert(node_type* z) {
        ++count;
        const rb_tree_detail::gap<node_type> g = places.find(root, ends->smallest, ends->largest, count - 1, z->key);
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
        if (g.after == nil) end_largest = ends->largest = z;
        if (g.before == nil) ends->smallest = z;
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
        constexpr std::size_t fetch_ahead = 32;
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
        if (ends != &no_ends) *ends = ends_type{nil, nil};
        end_largest = nil;
        count = 0;
        places.forget();
    }

    node_type* root = nil;
    size_type count = 0;
    std::vector<node_type*> pending;

    rb_tree_detail::place_finder<T, Compare> places;

    // The smallest and the largest node, apart from the tree object, so that iterators, which keep
    // where the largest is (-- from end() reaches it, ++ goes from it straight to end()), stay
    // valid when a move or a swap hands the elements to another tree.
    struct ends_type {
        node_type* smallest;
        node_type* largest;
    };
    static inline ends_type no_ends{nil, nil};  // never written
    ends_type* ends = &no_ends;
    // The largest node again, always the same as ends->largest, in the tree object: end()
    // iterators made while the tree has no ends of its own read it, so that they step back to the
    // largest after insertions. They, unlike iterators at elements, do not survive a move or swap.
    node_type* end_largest = nil;
};

// rb_tree t(first, last) holds the iterators' value type, as for std::multiset.
template <std::input_iterator Input>
rb_tree(Input, Input) -> rb_tree<std::iter_value_t<Input>>;

#endif
