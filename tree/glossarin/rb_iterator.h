// rb_tree<T, C>::iterator and const_iterator (this class's own name is a detail): bidirectional
// iterators holding a node, nil past the end, and where their tree keeps its largest node, which
// a step back from the end needs. The iterator yields the stored key itself, so algorithms such
// as unique and remove_if overwrite elements in place, relinking no node; keeping them sorted is
// the writer's job.
#ifndef GLOSSARIN_TREE_RB_ITERATOR_H
#define GLOSSARIN_TREE_RB_ITERATOR_H

#include <cassert>
#include <cstddef>
#include <iterator>
#include <type_traits>

#include <glossarin/rb_node.h>

namespace rb_tree_detail {

// The category is a template argument, so that std is among the iterator's associated namespaces,
// as for the standard containers' iterators: unqualified next, prev and distance find std's.
template <class T, bool is_const, class Category = std::bidirectional_iterator_tag>
class tree_iterator {
public:
    using iterator_category = Category;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<is_const, const T*, T*>;
    using reference = std::conditional_t<is_const, const T&, T&>;
    using node_type = rb_node<T>;

    // Past-the-end, of no tree.
    tree_iterator() = default;

    // At `node` (nil: past-the-end) of the tree whose largest node `*largest` names; without
    // it, the iterator cannot step back from past-the-end.
    explicit tree_iterator(node_type* node, node_type* const* largest = &no_largest)
        : node_(node), largest_(largest) {}

    // An iterator converts to a const_iterator at the same place.
    template <bool other_const>
        requires(is_const && !other_const)
    tree_iterator(const tree_iterator<T, other_const>& other) : node_(other.node()), largest_(other.largest()) {}

    // The node this iterator stands at (nil for past-the-end).
    node_type* node() const { return node_; }

    // Where its tree keeps its largest node.
    node_type* const* largest() const { return largest_; }

    // The stored element; not on past-the-end, whose key is the sentinel's, shared by every tree of T.
    reference operator*() const {
        assert(node_ != node_type::nil && "dereferencing end()");
        return node_->key;
    }
    pointer operator->() const { return &**this; }

    // To the next in order; not on past-the-end. From the largest node straight to past-the-end.
    tree_iterator& operator++() {
        assert(node_ != node_type::nil && "incrementing end()");
        node_ = node_ == *largest_ ? node_type::nil : rb_tree_detail::walk_successor(node_);
        return *this;
    }

    tree_iterator operator++(int) {
        tree_iterator old = *this;
        ++*this;
        return old;
    }

    // To the previous in order, past-the-end to the largest; not on the smallest.
    tree_iterator& operator--() {
        node_ = node_ == node_type::nil ? *largest_ : node_->predecessor();
        assert(node_ != nullptr && node_ != node_type::nil && "decrementing begin(), or end() of no tree");
        return *this;
    }

    tree_iterator operator--(int) {
        tree_iterator old = *this;
        --*this;
        return old;
    }

    template <bool other_const>
    friend bool operator==(const tree_iterator& a, const tree_iterator<T, other_const>& b) {
        return a.node_ == b.node();
    }

private:
    static constexpr node_type* no_largest = nullptr;

    node_type* node_ = node_type::nil;
    node_type* const* largest_ = &no_largest;
};

}  // namespace rb_tree_detail

#endif
