// copy_with_lookahead: std::copy into an rb_tree's insert iterator that
// warms the cache for the insertions about to come.
//
// In a tree much larger than the cache, each level of an insertion's
// descent is a memory access that must finish before the next can start.
// While it copies, this function runs `parallel_walks` read-only descents at
// once, each towards the place of an element that will be inserted a little
// later: before every insertion it moves each walk one level down and
// fetches the node reached. The walks' fetches do not wait for each other,
// and by the time an element is inserted, its path is in cache.
//
// The walks only read the tree, so the tree built is the one a plain copy
// builds. A walk may stand on a node that a rotation has moved since; it
// then warms a path slightly off the mark, which costs only the fetch.
// While the tree is small enough to stay in cache the walks would only cost
// time, so they start once it holds `min_size` elements.
// (Measurements: bench/README.md.)
#ifndef GLOSSARIN_TREE_RB_LOOKAHEAD_H
#define GLOSSARIN_TREE_RB_LOOKAHEAD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "rb_node.h"
#include "rb_tree.h"

namespace rb_lookahead_detail {

// Starts loading every cache line of `node`. A node is not aligned to a
// line: the heap hands out chunks of 80 bytes, so three nodes in four
// straddle two lines, and the second one holds the child links that the
// next step reads. Its first and last bytes name both lines.
template <class Node>
inline void prefetch_node(const Node* node) {
    rb_prefetch(node);
    rb_prefetch(&node->color);
}

// Descents towards elements that `tree` will receive. Each element passed
// to start() must stay alive until `parallel_walks` more calls have passed.
template <class T, class Compare, std::size_t parallel_walks>
class descents {
public:
    explicit descents(const rb_tree<T, Compare>& tree) : tree_(tree) {}

    // Moves every walk one level down, then starts one towards `key`.
    void start(const T& key) {
        for (walk& w : walks_) {
            if (w.at == nil) continue;
            w.at = Compare()(*w.key, w.at->key) ? w.at->left : w.at->right;
            prefetch_node(w.at);
        }
        walk& fresh = walks_[next_];
        fresh.key = &key;
        fresh.at = tree_.root_node();
        rb_prefetch(fresh.at);
        next_ = (next_ + 1) % parallel_walks;
    }

private:
    using node_type = rb_node<T>;
    static constexpr node_type* nil = node_type::nil;

    struct walk {
        const T* key = nullptr;
        const node_type* at = nil;
    };

    const rb_tree<T, Compare>& tree_;
    std::array<walk, parallel_walks> walks_{};
    std::size_t next_ = 0;
};

}  // namespace rb_lookahead_detail

// The tree size from which the walks pay for themselves.
inline constexpr std::uint64_t rb_lookahead_min_size = 1 << 18;

// Assigns *first .. *(last - 1), in order, through `out`, an insert iterator
// into `tree`, and returns `out` advanced; `tree` ends up as std::copy would
// leave it. The elements must stay alive and unchanged during the call.
template <std::size_t parallel_walks = 32, class RandomIt, class T, class Compare, class OutputIt>
OutputIt copy_with_lookahead(RandomIt first, RandomIt last, rb_tree<T, Compare>& tree, OutputIt out,
                             std::uint64_t min_size = rb_lookahead_min_size) {
    rb_lookahead_detail::descents<T, Compare, parallel_walks> ahead(tree);
    const auto count = static_cast<std::size_t>(last - first);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + parallel_walks < count && tree.size() >= min_size) ahead.start(first[i + parallel_walks]);
        *out++ = first[i];
    }
    return out;
}

#endif
