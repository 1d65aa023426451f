// copy_with_lookahead: std::copy into an rb_tree's insert iterator, run as
// a software pipeline over the elements coming next. The checker's own way
// of loading its word tree, not part of the tree's library.
//
// In a tree much larger than the cache, an insertion is a short chain of
// loads that each wait for the one before: the key's index slot, the node
// it names, that node's parent, then the grandparent and the uncle that the
// colour repair reads; or, for a key the tree does not hold yet, one node
// per level of the descent. Each chain on its own waits on memory at every
// link. Here element i + slot_ahead has its slot fetched, element
// i + node_ahead its node, and so on down to element i + repair_ahead,
// while element i is inserted; so by the time an element is inserted its
// chain is in cache, and the chains of some forty elements are on their
// way at once. A new key instead gets a descent walk of its own that goes
// one level down per insertion, node_ahead levels by its turn.
//
// The stages only read the tree, so the tree built is the one a plain copy
// builds. A stage may fetch a node that a rotation has moved since; that
// costs only the fetch.
#ifndef GLOSSARIN_CHECKER_COPY_WITH_LOOKAHEAD_H
#define GLOSSARIN_CHECKER_COPY_WITH_LOOKAHEAD_H

#include <array>
#include <cstddef>

#include <glossarin/rb_node.h>
#include <glossarin/rb_tree.h>

namespace lookahead_detail {

// How many elements ahead of the one being inserted each stage works. Far
// enough apart for a fetch to land before the next stage reads it, and few
// enough that what was fetched is still in cache when it is used; re-tune
// with the "read and insert" stage of `build/bench/tree_shape` on the 10
// and 100 MB texts of `bash bench/run.sh`.
inline constexpr std::size_t slot_ahead = 40;
inline constexpr std::size_t node_ahead = 30;
inline constexpr std::size_t neighbours_ahead = 20;
inline constexpr std::size_t repair_ahead = 10;

// Read-only descents towards the places of new keys, one level per step.
// Element j's walk lives in slot j % walk_slots from its start, node_ahead
// elements before its insertion, until its insertion.
template <class T, class Compare>
class descents {
public:
    static constexpr std::size_t walk_slots = 32;
    static_assert(walk_slots >= node_ahead, "a walk must live until its element is inserted");

    explicit descents(const rb_tree<T, Compare>& tree) : tree_(tree) {}

    // Starts a walk for element `index`, whose key is `key`.
    void start(std::size_t index, const T& key) {
        walk& w = walks_[index % walk_slots];
        w.key = &key;
        w.at = tree_.root_node();
        rb_tree_detail::prefetch(w.at);
    }

    // Moves every walk one level down and fetches the node reached.
    void step() {
        for (walk& w : walks_) {
            if (w.at == nil) continue;
            w.at = Compare()(*w.key, w.at->key) ? w.at->left : w.at->right;
            rb_tree_detail::prefetch(w.at);
        }
    }

    // Ends element `index`'s walk, if it has one: it is being inserted.
    void finish(std::size_t index) {
        walk& w = walks_[index % walk_slots];
        w.at = nil;
    }

private:
    using node_type = rb_node<T>;
    static constexpr node_type* nil = node_type::nil;

    struct walk {
        const T* key = nullptr;
        const node_type* at = nil;
    };

    const rb_tree<T, Compare>& tree_;
    std::array<walk, walk_slots> walks_{};
};

}  // namespace lookahead_detail

// Assigns *first .. *(last - 1), in order, through `out`, an insert iterator
// into `tree`, and returns `out` advanced; `tree` ends up as std::copy would
// leave it. The elements must stay alive and unchanged during the call.
template <class RandomIt, class T, class Compare, class OutputIt>
OutputIt copy_with_lookahead(RandomIt first, RandomIt last, rb_tree<T, Compare>& tree, OutputIt out) {
    using namespace lookahead_detail;
    using warming = typename rb_tree<T, Compare>::warming;
    // One entry per element between slot_ahead and the one being inserted.
    constexpr std::size_t ring_size = 64;
    static_assert(ring_size > slot_ahead);
    std::array<warming, ring_size> ring{};
    descents<T, Compare> walks(tree);
    const auto count = static_cast<std::size_t>(last - first);
    // The elements that enter the pipeline past its first stage.
    for (std::size_t j = 0; j < slot_ahead && j < count; ++j) ring[j] = tree.warm_slot(first[j]);
    for (std::size_t i = 0; i < count; ++i) {
        // Each test is written as a difference, i < count, so that it cannot
        // overflow; the index it guards is below count.
        if (slot_ahead < count - i) ring[(i + slot_ahead) % ring_size] = tree.warm_slot(first[i + slot_ahead]);
        if (node_ahead < count - i) {
            warming& w = ring[(i + node_ahead) % ring_size];
            tree.warm_last_copy(w);
            if (w.last == nullptr) walks.start(i + node_ahead, first[i + node_ahead]);
        }
        walks.step();
        if (neighbours_ahead < count - i) tree.warm_neighbours(ring[(i + neighbours_ahead) % ring_size]);
        if (repair_ahead < count - i) tree.warm_repair(ring[(i + repair_ahead) % ring_size]);
        walks.finish(i);
        *out++ = first[i];
    }
    return out;
}

#endif
