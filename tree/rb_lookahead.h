// rb_lookahead: warms the cache for insertions that are about to come.
//
// In a tree much larger than the cache, each level of an insertion's descent
// is a memory access that must finish before the next can start, so one
// insertion waits on memory a dozen times or more. A lookahead runs up to
// `walks` read-only descents at once, each towards the place of a key that
// will be inserted later: every call moves each walk one level down and
// fetches the node it reaches. The fetches of different walks do not wait
// for each other, and by the time a key is inserted, its path is in cache.
//
// It only ever reads the tree, so it cannot change any result. A walk may
// stand on a node that an insertion's rotation has moved; it then warms a
// path slightly off the mark, which costs nothing but the fetch.
//
// Use it only while the tree grows: erasure releases nodes a walk may
// stand on.
#ifndef GLOSSARIN_TREE_RB_LOOKAHEAD_H
#define GLOSSARIN_TREE_RB_LOOKAHEAD_H

#include <array>
#include <cstddef>

#include "rb_node.h"
#include "rb_tree.h"

template <class T, class Compare, std::size_t walks = 32>
class rb_lookahead {
public:
    // How many insertions ahead of time a key should be started.
    static constexpr std::size_t distance = walks;

    explicit rb_lookahead(rb_tree<T, Compare>& tree) : tree_(tree) {}

    // Moves every walk one level down, then starts one towards `key`, which
    // must stay valid for the next `walks` calls.
    void start(const T& key) {
        for (walk& w : walks_) {
            if (w.at == nil) continue;
            w.at = Compare()(*w.key, w.at->key) ? w.at->left : w.at->right;
            rb_prefetch(w.at);
        }
        walk& fresh = walks_[next_];
        fresh.key = &key;
        fresh.at = tree_.root_node();
        rb_prefetch(fresh.at);
        next_ = (next_ + 1) % walks;
    }

private:
    using node_type = rb_node<T>;
    static constexpr node_type* nil = node_type::nil;

    struct walk {
        const T* key = nullptr;
        const node_type* at = nil;
    };

    rb_tree<T, Compare>& tree_;
    std::array<walk, walks> walks_{};
    std::size_t next_ = 0;
};

#endif
