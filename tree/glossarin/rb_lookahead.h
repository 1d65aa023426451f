// The tree's bulk insertion, rb_tree::copy_with_lookahead: std::copy into an insert iterator over
// the tree, as a software pipeline. In a tree much larger than the cache an insertion is a chain
// of loads, each waiting for the one before: the key's index slot, the node it names, then the
// parent, grandparent and uncle that the colour repair reads; or, for a new key, one node per
// level of its descent. So the elements a little further on have their chains fetched while
// element i is inserted, each link as soon as its address is known, by the place finder's
// warming stages (rb_place.h):
//   i + slot_ahead     warm_slot: the key's hash, and its index slot fetched;
//   i + node_ahead     warm_last_copy: the node the slot names fetched, and a walk started: to
//                      that node's successor, which find() checks, or down the key's descent;
//   every insertion    each walk one link on, the next node fetched (a walk is the tree's own
//                      successor_walk or descent step, one link at a time);
//   i + repair_ahead   warm_repair: the new node's uncle and great-grandparent.
// Stages for the nodes of the repair's further climbs cost more than they saved.
// The stages only read the tree, which ends as the plain copy leaves it; fetching a node that a
// rotation has moved meanwhile costs only the fetch.
#ifndef GLOSSARIN_TREE_RB_LOOKAHEAD_H
#define GLOSSARIN_TREE_RB_LOOKAHEAD_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include <glossarin/rb_node.h>
#include <glossarin/rb_place.h>

namespace rb_tree_detail {

// How far ahead of the insertion each stage works: far enough apart for a fetch to land before
// the next stage reads it, near enough that what was fetched is still in cache when used.
inline constexpr std::size_t slot_ahead = 32;
inline constexpr std::size_t node_ahead = 24;
inline constexpr std::size_t repair_ahead = 8;

// The read-only walks, one link per step; element j's lives in slot j % walk_slots from
// node_ahead elements before its insertion until that insertion or the walk's end.
template <class T, class Compare>
class lookahead_walks {
public:
    using node_type = rb_node<T>;
    static constexpr std::size_t walk_slots = 32;  // one bit each of live_
    // node_ahead + 1 walks live at once: element j's from j - node_ahead's insertion to its own.
    static_assert(walk_slots > node_ahead, "a walk must live until its element is inserted");

    // Starts element `index`'s descent from `root` towards the place of `key`.
    void start_descent(std::size_t index, const T& key, const node_type* root) {
        walk& w = walks_[index % walk_slots];
        w = walk{&key, root, successor_walk<const node_type>(root)};
        prefetch(root);
        if (root != nil) live_ |= bit(index);
    }

    // Starts element `index`'s walk to the successor of `last`, whose fetch is on its way.
    void start_successor(std::size_t index, const node_type* last) {
        walks_[index % walk_slots] = walk{nullptr, nil, successor_walk<const node_type>(last)};
        live_ |= bit(index);
    }

    // Moves every walk one link on; the step fetches the node after it.
    void step() {
        for (std::uint32_t left = live_; left != 0; left &= left - 1) {
            const auto slot = static_cast<std::size_t>(std::countr_zero(left));
            walk& w = walks_[slot];
            if (w.key == nullptr ? !w.to_next.step() : !step_down(w)) live_ &= ~(std::uint32_t{1} << slot);
        }
    }

    // Ends element `index`'s walk, if it has one: it is being inserted.
    void finish(std::size_t index) { live_ &= ~bit(index); }

private:
    static constexpr node_type* nil = node_type::nil;
    using finder = place_finder<T, Compare>;

    struct walk {
        const T* key = nullptr;                         // a descent's key, or nullptr
        const node_type* at = nil;                      // where a descent has come to
        successor_walk<const node_type> to_next{nil};  // the way to a successor
    };

    // One level of w's descent, and the next fetched; at the leaf, the uncle the repair reads
    // is fetched instead. False when the descent is over.
    static bool step_down(walk& w) {
        const node_type* next = finder::goes_left(w.at, *w.key) ? w.at->left : w.at->right;
        if (next == nil) {
            prefetch(finder::sibling(w.at));
            return false;
        }
        w.at = next;
        prefetch(next);
        return true;
    }

    static std::uint32_t bit(std::size_t index) { return std::uint32_t{1} << (index % walk_slots); }

    std::array<walk, walk_slots> walks_{};
    std::uint32_t live_ = 0;  // the slots whose walk goes on, a bit each
};

// rb_tree::copy_with_lookahead's schedule (see the top). `Tree` grants it its root, ends, size
// and place finder.
template <class Tree>
struct lookahead_copy {
    template <class RandomIt, class OutputIt>
    static OutputIt run(const Tree& tree, RandomIt first, RandomIt last, OutputIt out) {
        using T = typename Tree::value_type;
        using Compare = typename Tree::key_compare;
        const auto& places = tree.places;
        using warming = typename place_finder<T, Compare>::warming;
        // One entry per element between slot_ahead and the one being inserted.
        constexpr std::size_t ring_size = 64;
        static_assert(ring_size > slot_ahead);
        std::array<warming, ring_size> ring{};
        lookahead_walks<T, Compare> ahead;
        const auto count = static_cast<std::size_t>(last - first);
        std::size_t i = 0;
        for (; i < count && tree.size() < places.thresholds.pipeline_from; ++i) *out++ = first[i];
        // An erasure in a derived tree's insert may release nodes the stages hold: stop them then.
        const std::uint64_t forgotten = places.forgotten();
        // The elements that enter the pipeline past its first stage.
        for (std::size_t j = i; j < i + slot_ahead && j < count; ++j) ring[j % ring_size] = places.warm_slot(first[j]);
        for (; i < count && places.forgotten() == forgotten; ++i) {
            // `ahead < count - i`, not `i + ahead < count`: with i < count it cannot overflow.
            if (slot_ahead < count - i) ring[(i + slot_ahead) % ring_size] = places.warm_slot(first[i + slot_ahead]);
            if (node_ahead < count - i) {
                warming& w = ring[(i + node_ahead) % ring_size];
                places.warm_last_copy(w, first[i + node_ahead], tree.ends->smallest, tree.ends->largest);
                if (w.last != nullptr)
                    ahead.start_successor(i + node_ahead, w.last);
                else if (!w.at_end)
                    ahead.start_descent(i + node_ahead, first[i + node_ahead], tree.root);
            }
            ahead.step();
            if (repair_ahead < count - i) places.warm_repair(ring[(i + repair_ahead) % ring_size]);
            ahead.finish(i);
            *out++ = first[i];
        }
        for (; i < count; ++i) *out++ = first[i];
        return out;
    }
};

}  // namespace rb_tree_detail

#endif
