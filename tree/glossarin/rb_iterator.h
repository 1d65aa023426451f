// rb_tree<T, C>::iterator (this class's own name is a detail): a forward iterator holding one
// node, nil past the end. It yields the stored key itself, so algorithms such as unique and
// remove_if overwrite elements in place, relinking no node; keeping them sorted is the writer's job.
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

    // The stored element; not on past-the-end, whose key is the sentinel's, shared by every tree of T.
    reference operator*() const {
        assert(node_ != node_type::nil && "dereferencing end()");
        return node_->key;
    }
    pointer operator->() const { return &**this; }

    // To the next in order; not on past-the-end, whose parent link may name a node in no tree.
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
