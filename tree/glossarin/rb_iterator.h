// The forward iterator of rb_tree, known to users as rb_tree<T, C>::iterator
// (this class's own name is a detail).
//
// It holds one node and nothing else; past-the-end holds nil. Dereferencing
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
        node_ = node_->successor();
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
};

}  // namespace rb_tree_detail

#endif
