// rb_node: one element of an rb_tree, and `nil`, the one sentinel of its element type: every
// missing child, the root's parent and the root of an empty tree. nil is BLACK, its children
// are itself and never change; only erasure writes its parent, so that the colour repair can
// climb from a nil that took a removed node's place.
#ifndef GLOSSARIN_TREE_RB_NODE_H
#define GLOSSARIN_TREE_RB_NODE_H

#include <cstdint>
#include <string>
#include <utility>

namespace rb_tree_detail {

// Starts loading `address` into the cache, and nothing else: nodes lie wherever the heap put
// them, so each step of a walk is a likely miss, which fetching the next nodes early overlaps.
inline void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Starts loading what comparing `key` reads beyond its node, where T keeps its elements
// elsewhere, as a long string does; nothing for other keys. Only the first bytes: most
// comparisons end there.
template <class T>
void prefetch_key(const T& key) {
    if constexpr (requires { key.data(); }) prefetch(key.data());
}

// Whether `key` keeps its elements outside itself, so that comparing it with others loads
// memory beyond their nodes.
template <class T>
bool key_elsewhere(const T& key) {
    if constexpr (requires { key.data(); }) {
        // As addresses: < orders pointers into one object only.
        const auto at = reinterpret_cast<std::uintptr_t>(key.data());
        const auto self = reinterpret_cast<std::uintptr_t>(&key);
        return at < self || at >= self + sizeof key;
    } else {
        return false;
    }
}

// The way from a node to the next in order, one link a step, so that a walk can fetch each node
// a step before it reads it: down to the right child and then left while it can, or else up
// while coming from a right child, and one link more (to nil past the root). Each step reads
// only nodes the walk has been at or fetched a step before, so that walks stepped in turn keep
// their misses on the way together. rb_node::successor is this walk run to its end.
template <class Node>
class successor_walk {
public:
    explicit successor_walk(Node* from) : at_(from) {}

    // The node reached; once step() has answered false, the successor.
    Node* at() const { return at_; }

    // Takes the next link, or turns upwards, and fetches what the next step reads; false when
    // at() is the successor.
    bool step() {
        switch (way_) {
            case way::start:
                if (at_->right != Node::nil) {
                    at_ = at_->right;
                    way_ = way::leftmost;
                    prefetch(at_);
                } else {
                    way_ = way::up;
                    prefetch(at_->parent);
                }
                return true;
            case way::leftmost:
                // The right child is next in order after this node's left subtree.
                prefetch(at_->right);
                if (at_->left != Node::nil) {
                    at_ = at_->left;
                    prefetch(at_);
                    return true;
                }
                break;
            case way::up: {
                const bool from_right = at_->is_right_child();
                at_ = at_->parent;
                if (from_right) {
                    prefetch(at_->parent);
                    return true;
                }
                // The right subtree is next in order after this one.
                prefetch(at_->right);
                break;
            }
            case way::done:
                return false;
        }
        way_ = way::done;
        return false;
    }

private:
    enum class way : unsigned char { start, leftmost, up, done };
    Node* at_;
    way way_ = way::start;
};

}  // namespace rb_tree_detail

template <class T>
struct rb_node {
    // Nested, to keep the colours' names out of the user's namespace.
    enum color_type : unsigned char { RED = 0, BLACK = 1 };

    T key;
    rb_node* parent;
    rb_node* left;
    rb_node* right;
    color_type color;

    static rb_node sentinel;
    // A constant, valid before any start-up code runs, the sentinel's own constructor included.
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

    // The leftmost node of the subtree rooted here; fetches the right children, next in order.
    rb_node* minimum() {
        rb_node* n = this;
        for (;;) {
            rb_tree_detail::prefetch(n->right);
            if (n->left == nil) return n;
            n = n->left;
        }
    }

    // The rightmost node of the subtree rooted here.
    rb_node* maximum() {
        rb_node* n = this;
        while (n->right != nil) n = n->right;
        return n;
    }

    // The previous node in order, or nil before the first one.
    rb_node* predecessor() {
        if (left != nil) return left->maximum();
        rb_node* p = this;
        while (p->is_left_child()) p = p->parent;
        return p->parent;
    }

    // The next node in order, or nil after the last one: the successor walk run to its end.
    rb_node* successor() {
        rb_tree_detail::successor_walk<rb_node> walk(this);
        while (walk.step()) {
        }
        return walk.at();
    }
};

// For std::string keys the sentinel is constinit where g++ and its library can build a
// std::string at compile time, so such trees work before main; elsewhere it is made during
// start-up (docs/library.md). string_sentinel_is_constinit says which a build has.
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

namespace rb_tree_detail {

// The node after `n` in order, or nil after the last one, for a walk in order (the iterator's
// step): as n->successor(), and it also fetches nodes the walk reaches a few steps later, so
// that their misses overlap instead of coming one at a time. Besides the links of n and of the
// nodes it goes down through, it reads only nodes that the same descent fetched two steps before.
template <class T>
rb_node<T>* walk_successor(rb_node<T>* n) {
    using node = rb_node<T>;
    node* const nil = node::nil;
    if (n->right != nil) {
        // Down the left spine of n's right subtree. After a spine node comes its right subtree,
        // so the walk fetches each spine node's right child as it passes; two steps further
        // down, that child has landed and its children are fetched; two steps further still,
        // its left child's children.
        node* up[4] = {nil, nil, nil, nil};  // the spine nodes 1 to 4 steps up
        for (node* m = n->right;; m = m->left) {
            rb_tree_detail::prefetch(m->right);
            if (node* r = up[1]->right; r != nil) {
                rb_tree_detail::prefetch(r->left);
                rb_tree_detail::prefetch(r->right);
            }
            if (node* r = up[3]->right; r != nil && r->left != nil) {
                rb_tree_detail::prefetch(r->left->left);
                rb_tree_detail::prefetch(r->left->right);
            }
            if (m->left == nil) return m;
            up[3] = up[2];
            up[2] = up[1];
            up[1] = up[0];
            up[0] = m;
        }
    }
    // Up to the first ancestor reached from its left side, as successor() climbs. Nothing
    // further is read here: after an insertion, std::inserter steps once from the new node, and
    // such a lone step would wait on every cold node it read.
    node* p = n;
    while (p->is_right_child()) p = p->parent;
    rb_tree_detail::prefetch(p->parent->right);
    return p->parent;
}

}  // namespace rb_tree_detail

#endif
