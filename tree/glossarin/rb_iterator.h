// The forward iterator of rb_tree, known to users as rb_tree<T, C>::iterator
// (this class's own name is a detail).
//
// It holds one node; past-the-end holds nil. One returned by insert also
// knows where the tree's last insertion went (see last_insertion), so that
// the increment the standard insert iterator makes after every insertion
// does not have to climb to find the new node's successor. Dereferencing
// gives the stored key itself, so the standard algorithms (unique,
// remove_if, copy) can overwrite elements in place without relinking any
// node. Keeping the in-order sequence sorted while doing so is the
// writer's responsibility.
#ifndef GLOSSARIN_TREE_RB_ITERATOR_H
#define GLOSSARIN_TREE_RB_ITERATOR_H

#include <cassert>
#include <cstddef>
#include <iterator>

#include <glossarin/rb_node.h>

namespace rb_tree_detail {

// A node that a tree linked lately and its neighbours in order, which the
// tree keeps up to date through its insertions and forgets at an erasure;
// `node` is nullptr while none is known. A key inserted in order lands at
// the tree's right end, whose successor a climb finds only at the root.
template <class T>
struct last_insertion {
    rb_node<T>* node = nullptr;
    rb_node<T>* before = rb_node<T>::nil;
    rb_node<T>* after = rb_node<T>::nil;
};

template <class T>
class tree_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;
    using node_type = rb_node<T>;

    // Past-the-end.
    tree_iterator() : node_(node_type::nil) {}

    // At `node`; nil gives past-the-end.
    explicit tree_iterator(node_type* node) : node_(node) {}

    // At `node`, with what the tree knows of its last insertion.
    tree_iterator(node_type* node, const last_insertion<T>* last) : node_(node), last_(last) {}

    // The node this iterator stands at (nil for past-the-end).
    node_type* node() const { return node_; }

    // The stored element. Not allowed on past-the-end: its key is the
    // sentinel's, which every tree of this element type shares.
    reference operator*() const {
        assert(node_ != node_type::nil && "dereferencing end()");
        return node_->key;
    }
    pointer operator->() const { return &**this; }

    // Moves to the in-order successor. Not allowed on past-the-end: the
    // sentinel's parent link may name a node that is no longer in any tree.
    tree_iterator& operator++() {
        assert(node_ != node_type::nil && "incrementing end()");
        node_ = (last_ != nullptr && last_->node == node_) ? last_->after : node_->successor();
        return *this;
    }

    tree_iterator operator++(int) {
        tree_iterator old = *this;
        ++*this;
        return old;
    }

    friend bool operator==(const tree_iterator& a, const tree_iterator& b) { return a.node_ == b.node_; }

private:
    node_type* node_;
    const last_insertion<T>* last_ = nullptr;
};

}  // namespace rb_tree_detail

#endif
