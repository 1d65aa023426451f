// The tree's bulk insertion, rb_tree::copy_with_lookahead: std::copy into an insert iterator over
// the tree, as a software pipeline. In a tree much larger than the cache an insertion is a chain
// of loads, each waiting for the one before: the key's index slot, the node it names, then the
// parent, grandparent and uncle that the colour repair reads; or, for a new key, one node per
// level of its descent. So the elements a little further on have their chains fetched while
// element i is inserted, each link as soon as its address is known:
//   i + slot_ahead     the key's hash, and its index slot fetched; or nothing, for a key that
//                      the place finder will likely put right after the one before it;
//   i + node_ahead     the node the slot names fetched, and a walk started: to that node's
//                      successor, which the place finder checks, or down the key's descent;
//   every insertion    each walk one link on, the next node fetched; once the index has met
//                      keys whose hashes agree, a successor walk first compares its key with
//                      the node's, and for another key turns into the key's own descent;
//   i + repair_ahead   the new node's uncle and great-grandparent, which the repair reads.
// Each stage follows the place finder's own route (rb_place.h): its end tests, its shortcut
// after the last insertion, its index, its descent step, the tree's successor walk.
//
// Invariants and reasons:
//   - the stages only read the tree, which ends as the plain copy leaves it; fetching a node that
//     a rotation has moved meanwhile costs only the fetch;
//   - every node a stage holds is linked: an erasure (the place finder's forget()) ends them all;
//   - the pipeline runs only where it pays (place_finder::pipeline_pays): in a small tree, or
//     among few different keys, everything it fetches is in cache already;
//   - stages for the nodes of the repair's further climbs cost more than they saved.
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
inline constexpr std::size_t node_ahead = 28;
inline constexpr std::size_t repair_ahead = 8;

// The read-only walks, one link per step; element j's lives in slot j % walk_slots from
// node_ahead elements before its insertion until that insertion or the walk's end.
template <class T, class Compare>
class lookahead_walks {
public:
    using node_type = rb_node<T>;
    using finder = place_finder<T, Compare>;
    static constexpr std::size_t walk_slots = 32;  // one bit each of live_
    // node_ahead + 1 walks live at once: element j's from j - node_ahead's insertion to its own.
    static_assert(walk_slots > node_ahead, "a walk must live until its element is inserted");

    // Starts element `index`'s descent from `root` towards the place of `key`.
    void start_descent(std::size_t index, const T& key, const node_type* root) {
        walk& w = walks_[index % walk_slots];
        w = walk{&key, nil, successor_walk<const node_type>(nil), way::descent};
        if (start_at(w, root)) live_ |= bit(index);
    }

    // Starts element `index`'s walk to the successor of `last`, the node the index likely names
    // for `key`, whose fetch is on its way; if `checked`, a descent instead once last turns out
    // to hold another key.
    void start_successor(std::size_t index, const T& key, const node_type* last, bool checked) {
        walks_[index % walk_slots] =
            walk{&key, last, successor_walk<const node_type>(last), checked ? way::landed : way::successor};
        live_ |= bit(index);
    }

    // Moves every walk one link on; each step reads only what an earlier step fetched. `root`:
    // where a checked walk's descent starts.
    void step(const node_type* root) {
        for (std::uint32_t left = live_; left != 0; left &= left - 1) {
            const auto slot = static_cast<std::size_t>(std::countr_zero(left));
            if (!step(walks_[slot], root)) live_ &= ~(std::uint32_t{1} << slot);
        }
    }

    // Ends element `index`'s walk, if it has one: it is being inserted.
    void finish(std::size_t index) { live_ &= ~bit(index); }

    // Ends every walk.
    void clear() { live_ = 0; }

private:
    static constexpr node_type* nil = node_type::nil;

    // A walk to the successor: landed (the node has arrived: fetch its key), checked (compare
    // keys; another key turns the walk into a descent), successor (the tree's successor walk),
    // successor_key (fetch the successor's key, which find() compares, where keys keep their
    // elements elsewhere). A descent: one level a step.
    enum class way : unsigned char { landed, checked, successor, successor_key, descent };
    struct walk {
        const T* key = nullptr;
        const node_type* at = nil;  // the node reached
        successor_walk<const node_type> to_next{nil};
        way going = way::descent;
    };

    // One link of w; false when the walk is over.
    static bool step(walk& w, const node_type* root) {
        switch (w.going) {
            case way::landed:
                // The successor walk goes on meanwhile: most checks pass.
                prefetch_key(w.at->key);
                w.to_next.step();
                w.going = way::checked;
                return true;
            case way::checked:
                // The index's slot is trusted on its hash alone until here, where the node's key
                // has landed: a colliding key walks its own descent instead. T's == is one
                // comparison where Compare's equivalence is two; a wrong answer costs fetches.
                if (!(*w.key == w.at->key)) {
                    w.going = way::descent;
                    return start_at(w, root);
                }
                w.going = way::successor;
                [[fallthrough]];
            case way::successor:
                if (w.to_next.step()) return true;
                w.going = way::successor_key;
                return key_elsewhere(*w.key);
            case way::successor_key:
                if (w.to_next.at() != nil) prefetch_key(w.to_next.at()->key);
                return false;
            case way::descent:
                return step_down(w);
        }
        return false;
    }

    // Starts w's descent at `root`; false for an empty tree.
    static bool start_at(walk& w, const node_type* root) {
        w.at = root;
        fetch_level(w);
        return root != nil;
    }

    // One level of w's descent: the key compared with the node reached, whose fetch has landed;
    // then the next fetched. At the leaf, the uncle the repair reads is fetched instead. False
    // when the descent is over.
    static bool step_down(walk& w) {
        gap<const node_type> narrowed{nil, nil};  // the place finder's; a walk needs only the path
        const node_type* next = finder::descent_step(w.at, *w.key, narrowed);
        if (next == nil) {
            prefetch(finder::sibling(w.at));
            return false;
        }
        w.at = next;
        fetch_level(w);
        return true;
    }

    // What the next step compares: w.at. Where keys keep their elements elsewhere, each level
    // is two loads, the node then its key's elements, so the walk fetches one level further:
    // w.at has landed, its key's elements and both its children are fetched.
    static void fetch_level(const walk& w) {
        if (w.at == nil) return;
        if (!key_elsewhere(*w.key)) {
            prefetch(w.at);
            return;
        }
        prefetch_key(w.at->key);
        prefetch(w.at->left);
        prefetch(w.at->right);
    }

    static std::uint32_t bit(std::size_t index) { return std::uint32_t{1} << (index % walk_slots); }

    std::array<walk, walk_slots> walks_{};
    std::uint32_t live_ = 0;  // the slots whose walk goes on, a bit each
};

// rb_tree::copy_with_lookahead's schedule (see the top). `Tree` grants it its root, ends, size
// and place finder.
template <class Tree>
struct lookahead_copy {
    using T = typename Tree::value_type;
    using Compare = typename Tree::key_compare;
    using node_type = typename Tree::node_type;
    using finder = place_finder<T, Compare>;

    // What the stages learnt of one element for the later ones.
    struct warming {
        std::size_t hash = 0;
        const node_type* last = nullptr;  // the key's last copy, as the index likely names it
        bool skipped = false;             // likely placed right after the element before it
    };

    template <class RandomIt, class OutputIt>
    static OutputIt run(const Tree& tree, RandomIt first, RandomIt last, OutputIt out) {
        const finder& places = tree.places;
        // One entry per element between slot_ahead and the one being inserted.
        constexpr std::size_t ring_size = 64;
        static_assert(ring_size > slot_ahead);
        // How many insertions go by between two looks at whether the pipeline still pays.
        constexpr std::size_t recheck_every = 1 << 12;
        std::array<warming, ring_size> ring{};
        lookahead_walks<T, Compare> ahead;
        const auto count = static_cast<std::size_t>(last - first);
        std::size_t i = 0;
        while (i < count) {
            for (; i < count && !places.pipeline_pays(tree.size()); ++i) *out++ = first[i];
            // An erasure in a derived tree's insert may release nodes the stages hold: they all
            // end then, and start again with the next element.
            const std::uint64_t forgotten = places.forgotten();
            // The elements that enter the pipeline past its first stage.
            for (std::size_t j = i; j < i + slot_ahead && j < count; ++j) ring[j % ring_size] = warm_slot(places, first, j);
            for (std::size_t recheck = i + recheck_every; i < count && places.forgotten() == forgotten; ++i) {
                if (i == recheck) {
                    if (!places.pipeline_pays(tree.size())) break;
                    recheck += recheck_every;
                }
                // `ahead < count - i`, not `i + ahead < count`: with i < count it cannot overflow.
                if (slot_ahead < count - i) ring[(i + slot_ahead) % ring_size] = warm_slot(places, first, i + slot_ahead);
                if (node_ahead < count - i) warm_node(tree, ring[(i + node_ahead) % ring_size], first[i + node_ahead], i + node_ahead, ahead);
                ahead.step(tree.root);
                if (repair_ahead < count - i) warm_repair(ring[(i + repair_ahead) % ring_size]);
                ahead.finish(i);
                *out++ = first[i];
            }
            ahead.clear();
        }
        return out;
    }

private:
    static constexpr node_type* nil = node_type::nil;

    // Element j's first stage: its hash and its index slot fetched, unless the place finder will
    // likely put it right after element j - 1, as a shortcut serves texts in order.
    template <class RandomIt>
    static warming warm_slot(const finder& places, RandomIt first, std::size_t j) {
        warming w;
        if (j > 0 && places.serving() && !Compare()(first[j], first[j - 1])) {
            w.skipped = true;
            return w;
        }
        if constexpr (finder::indexed) {
            w.hash = key_hash(first[j]);
            if (const auto* s = places.index().first_slot(w.hash)) prefetch(s);
        }
        return w;
    }

    // Element j's node stage: beyond an end of the tree it needs nothing; else the node the
    // index names is fetched and the walk to its successor started, or, for a likely new key,
    // the walk down its descent.
    static void warm_node(const Tree& tree, warming& w, const T& key, std::size_t j, lookahead_walks<T, Compare>& ahead) {
        if (w.skipped) return;
        if (finder::beyond_largest(tree.ends->largest, key) || finder::beyond_smallest(tree.ends->smallest, key)) return;
        if constexpr (finder::indexed) w.last = tree.places.index().likely_node(w.hash);
        if (w.last != nullptr) {
            prefetch(w.last);
            ahead.start_successor(j, key, w.last, tree.places.keys_collide());
        } else {
            ahead.start_descent(j, key, tree.root);
        }
    }

    // If the new node will hang below w.last, fetches the nodes the repair's first step reads
    // beyond it: its uncle and its great-grandparent.
    static void warm_repair(const warming& w) {
        if (w.last == nullptr || w.last->right != nil) return;
        if (const node_type* p = w.last->parent; p != nil) {
            prefetch(finder::sibling(w.last));
            prefetch(p->parent);
        }
    }
};

}  // namespace rb_tree_detail

#endif
