// rb_node: one element of an rb_tree, and the shared sentinel that stands
// for every missing node.
//
// Every missing child, the root's parent and the root of an empty tree is
// `nil`, the address of one static sentinel per element type. The sentinel
// is BLACK, its `left` and `right` point at itself and never change; only
// its `parent` is ever written, by erasure, so that the colour repair can
// climb from a sentinel that took a removed node's place.
//
// The node queries below never look at keys, so they serve insertion,
// erasure, iteration and the rebalancing code alike.
#ifndef GLOSSARIN_TREE_RB_NODE_H
#define GLOSSARIN_TREE_RB_NODE_H

#include <string>
#include <utility>

namespace rb_tree_detail {

// Starts loading `address` into the cache and does nothing else. Nodes lie
// wherever the heap put them, in no relation to the tree's order, so every
// step of a walk or a descent is a likely cache miss; fetching the nodes
// needed next while working on the current one overlaps those misses.
inline void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace rb_tree_detail

template <class T>
struct rb_node {
    // Nested, so that the colours' names stay out of the user's namespace.
    enum color_type : unsigned char { RED = 0, BLACK = 1 };

    T key;
    rb_node* parent;
    rb_node* left;
    rb_node* right;
    color_type color;

    // See "The sentinel and start-up" below.
    static rb_node sentinel;
    // A compile-time constant, so it is valid before any start-up code runs,
    // including the sentinel's own constructor.
    static constexpr rb_node* nil = &sentinel;

    // A new, unlinked node holding `value`.
    rb_node(T value, rb_node* parent_node, color_type node_color)
        : key(std::move(value)), parent(parent_node), left(nil), right(nil), color(node_color) {}

    // Used for exactly one object per element type: the sentinel.
    constexpr rb_node() : key(), parent(nil), left(nil), right(nil), color(BLACK) {}

    rb_node(const rb_node&) = delete;
    rb_node& operator=(const rb_node&) = delete;

    // True when this node hangs as the left child of a real parent.
    bool is_left_child() const { return parent != nil && parent->left == this; }

    // True when this node hangs as the right child of a real parent.
    bool is_right_child() const { return parent != nil && parent->right == this; }

    // The leftmost node of the subtree rooted here. A loop, not a recursion:
    // merging erasures can make a left spine as long as the tree is large.
    // Each spine node's right subtree comes next after it in order: fetch
    // it on the way down.
    rb_node* minimum() {
        rb_node* n = this;
        for (;;) {
            rb_tree_detail::prefetch(n->right);
            if (n->left == nil) return n;
            n = n->left;
        }
    }

    // The next node in order, or nil after the last one.
    rb_node* successor() {
        if (right != nil) return right->minimum();
        // Climb while coming up from a right subtree; the first ancestor
        // reached from its left side is next. Past the root it is nil.
        rb_node* p = this;
        while (p->is_right_child()) p = p->parent;
        rb_tree_detail::prefetch(p->parent->right);
        return p->parent;
    }
};

/*
 * The sentinel and start-up.
 *
 * For std::string keys, built with g++ and a standard library that can
 * build a std::string at compile time (libstdc++ 12 and later), the
 * sentinel is constinit: it is complete before any code runs, so a tree may
 * be used even from the constructor of a static object in any file.
 * Elsewhere the sentinel may be set up during start-up, in an order among
 * files that the language leaves open: do not use such a tree before main.
 * That is so for other element types, with libc++ 14 (no constexpr
 * std::string), and with clang 14 on libstdc++, which cannot evaluate that
 * library's std::string constructor at compile time.
 * rb_tree_detail::string_sentinel_is_constinit says which case a build is.
 */
#if defined(__cpp_lib_constexpr_string) && __cpp_lib_constexpr_string >= 201907L && defined(__GNUC__) && \
    !defined(__clang__)
namespace rb_tree_detail {
inline constexpr bool string_sentinel_is_constinit = true;
}
template <>
inline constinit rb_node<std::string> rb_node<std::string>::sentinel{};
#else
namespace rb_tree_detail {
inline constexpr bool string_sentinel_is_constinit = false;
}
#endif

template <class T>
rb_node<T> rb_node<T>::sentinel;

#endif
