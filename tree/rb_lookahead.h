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
// While the tree is small enough to stay in cache, descents do not wait on
// memory and the walks would only cost time: below `min_size` elements,
// start() does nothing. (Measured with a 32 MiB L3 cache, always walking:
// insertion of 10^5 words took 1.5 times as long, of 10^6 words a fifth
// less time, of 10^7 words two fifths less.)
//
// Use it only while the tree grows: erasure releases nodes a walk may
// stand on.
#ifndef GLOSSARIN_TREE_RB_LOOKAHEAD_H
#define GLOSSARIN_TREE_RB_LOOKAHEAD_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "rb_node.h"
#include "rb_tree.h"

template <class T, class Compare, std::size_t walks = 32>
class rb_lookahead {
public:
    // How many insertions ahead of time a key should be started.
    static constexpr std::size_t distance = walks;

    // The tree size from which the walks pay for themselves.
    static constexpr std::uint64_t default_min_size = 1 << 18;

    explicit rb_lookahead(rb_tree<T, Compare>& tree, std::uint64_t min_size = default_min_size)
        : tree_(tree), min_size_(min_size) {}

    // Moves every walk one level down, then starts one towards `key`, which
    // must stay valid for the next `walks` calls. Does nothing while the
    // tree has fewer than `min_size` elements.
    void start(const T& key) {
        if (tree_.size() < min_size_) return;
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
    std::uint64_t min_size_;
    std::array<walk, walks> walks_{};
    std::size_t next_ = 0;
};

#endif
