// place_finder: where a new key goes in an rb_tree. find() returns the gap, the two neighbours
// in order of the empty link where the descent from the root would attach the key: the last
// element not greater than it and the first greater one. It tries, in this order:
//   1. right after the node inserted last, when last <= key < its successor: texts in order,
//      and a word's copies in a row; tried while a shortcut serves, else once in 64 insertions;
//   2. beyond the largest or before the smallest element: sorted and reversed texts;
//   3. from index_from elements on, for keys std::hash knows, right after the key's last copy
//      as the key index names it (rb_key_index.h), when that node holds an equivalent key and
//      its successor is greater: repeated words;
//   4. the descent from the root.
// Invariants and reasons:
//   - every shortcut is checked against the keys, never trusted: a key rewritten through an
//     iterator or a hash collision costs a descent, never a wrong place;
//   - every node it names is linked: the tree makes it forget() all before an erasure;
//   - a shortcut gives the gap the descent would reach, so the tree is the same link for link;
//   - the bulk insertion (rb_lookahead.h) fetches ahead along the same route, with the same
//     members: the end tests, serving(), the index, descent_step, the tree's successor walk.
#ifndef GLOSSARIN_TREE_RB_PLACE_H
#define GLOSSARIN_TREE_RB_PLACE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <glossarin/rb_key_index.h>
#include <glossarin/rb_node.h>

namespace rb_tree_detail {

// A new element's neighbours in order, nil for none: either `before` has no right child, or
// `after`, the leftmost node of before's right subtree (or the smallest), has no left child.
template <class Node>
struct gap {
    Node* before;
    Node* after;
};

// The sizes from which the place finder and the tree's bulk insertion use their machinery:
// below them the tree stays in cache, where a descent costs about a hash, and an index would
// cost only memory, a pipeline only its own work. Tests and fuzzers lower them, to reach the
// machinery with small trees.
struct place_thresholds {
    std::uint64_t index_from = 1 << 16;
    std::uint64_t pipeline_from = 1 << 18;
    // In a repetitive text, the new keys the index must have met for the pipeline to run:
    // fewer, and their last copies and the paths to them stay in cache.
    std::uint64_t pipeline_keys_from = 1 << 12;
};

template <class T, class Compare>
class place_finder {
public:
    using node_type = rb_node<T>;
    static constexpr bool indexed = hashable<T>;

    // The gap of `key` in the tree of `size` elements at `root`, whose end nodes are `smallest`
    // and `largest` (nil when empty) (see the top); once a node is linked there, record().
    gap<node_type> find(node_type* root, node_type* smallest, node_type* largest, std::uint64_t size,
                        const T& key) {
        if constexpr (indexed) looked_up_ = false;
        if (after_last_tried()) {
            const bool fits = after_last(key);
            after_last_fitted_ = fits;
            after_last_fits_ = rated(after_last_fits_, fits);
            // Only while serving: its placements leave the index as it was, which the keys of a
            // text in order seldom need again, while those of others do.
            if (fits && serving()) return gap<node_type>{last_, last_next_};
        }
        if (beyond_largest(largest, key)) return gap<node_type>{largest, nil};
        if (beyond_smallest(smallest, key)) return gap<node_type>{nil, smallest};
        if constexpr (indexed) {
            looked_up_ = size >= thresholds.index_from;
            if (!looked_up_) return descend(root, key);
            hash_ = key_hash(key);
            const auto found = index_.find(hash_, [&key](const T& other) { return equivalent(key, other); });
            slot_ = found.at;
            if (!found.found && slot_ != nullptr && slot_->node != nullptr) keys_collide_ = true;
            if (found.found) {
                node_type* copy = slot_->node;
                node_type* next = copy->successor();
                if (next == nil || Compare()(key, next->key)) return gap<node_type>{copy, next};
            }
        }
        return descend(root, key);
    }

    // Records `z`, just linked at `g` from find(): it is the node inserted last, and, if its key
    // was looked up in the index, that key's last node: always if its key was there before; if
    // not, only while most recent insertions were of keys met again. So a text of mostly
    // different words (numbers, addresses) leaves the index small, and in a repetitive one a key
    // has its slot from its first insertion on.
    void record(node_type* z, gap<node_type> g) {
        last_ = z;
        last_next_ = g.after;
        if constexpr (indexed) {
            // A key placed at an end is learnt at its next insertion.
            if (!looked_up_ || g.after == nil || g.before == nil) return;
            // g.before is not greater than z's key: equivalent unless less.
            const bool again = !Compare()(g.before->key, z->key);
            repeats_ = rated(repeats_, again);
            if (!again) ++new_keys_;
            if (again || repetitive()) index_.record(slot_, z, hash_);
        }
    }

    // Forgets every node; called before anything unlinks one.
    void forget() {
        if constexpr (indexed) index_.clear();
        new_keys_ = 0;
        keys_collide_ = false;
        last_ = last_next_ = nil;
        after_last_fitted_ = false;
        ++forgotten_;
    }

    // How often forget() ran: a bulk insertion's fetches ahead stand only while it stays.
    std::uint64_t forgotten() const { return forgotten_; }

    // Whether the shortcut after the node inserted last serves: it fitted most of the recent
    // insertions it was tried on. Then a key not less than the one before it likely goes there.
    bool serving() const { return 2 * after_last_fits_ > rate_full; }

    // Whether the bulk insertion's pipeline pays in a tree of `size` elements: in a large tree,
    // unless the text is repetitive and has brought few new keys since the index began (few
    // different words, whose nodes stay in cache). New keys, not the index's slots, are counted:
    // keys whose hashes collide share one slot.
    bool pipeline_pays(std::uint64_t size) const {
        if (size < thresholds.pipeline_from) return false;
        if constexpr (indexed) return !repetitive() || new_keys_ >= thresholds.pipeline_keys_from;
        return true;
    }

    // Whether the index has named a node of another key for a key's hash since forget(): keys
    // whose whole hashes agree, as a crafted text brings, or a key rewritten through an
    // iterator. Until then, fetching ahead trusts a slot on its hash alone.
    bool keys_collide() const { return keys_collide_; }

    // The key index, for fetching ahead.
    const key_index<node_type>& index() const { return index_; }

    // One level of the descent towards the place of `key`: the child of `n` it goes on to, with
    // `g` narrowed by n.
    template <class Node>
    static Node* descent_step(Node* n, const T& key, gap<Node>& g) {
        if (Compare()(key, n->key)) {
            g.after = n;
            return n->left;
        }
        g.before = n;
        return n->right;
    }

    // The other child of n's parent (nil's children are nil): the uncle of a node hung below n.
    static const node_type* sibling(const node_type* n) {
        const node_type* p = n->parent;
        return p->left == n ? p->right : p->left;
    }

    // Whether `key` goes after `largest`, or before `smallest`, a tree's end nodes (nil when empty).
    static bool beyond_largest(const node_type* largest, const T& key) {
        return largest != nil && !Compare()(key, largest->key);
    }
    static bool beyond_smallest(const node_type* smallest, const T& key) {
        return smallest != nil && Compare()(key, smallest->key);
    }

    place_thresholds thresholds;

private:
    static constexpr node_type* nil = node_type::nil;

    static bool equivalent(const T& a, const T& b) { return !Compare()(a, b) && !Compare()(b, a); }

    // Whether `key` goes right after the node inserted last: last <= key < its successor. That
    // successor is the one the last insertion found, which only a later insertion between them
    // (then itself the last) or an erasure (which forgets both) can change.
    bool after_last(const T& key) const {
        return last_ != nil && !Compare()(key, last_->key) && (last_next_ == nil || Compare()(key, last_next_->key));
    }

    // Whether to try after_last: while it serves or has just fitted, else once in `retry_every`
    // insertions, so that a text it does not fit pays nearly nothing for it, and one it fits is
    // found out within a few dozen insertions.
    bool after_last_tried() {
        static constexpr unsigned retry_every = 64;
        if (after_last_fitted_ || serving()) return true;
        if (++untried_ < retry_every) return false;
        untried_ = 0;
        return true;
    }

    // Whether most recent insertions were of keys met again (see record()).
    bool repetitive() const { return 2 * repeats_ >= rate_full; }

    // The descent from the root; whichever child the comparison picks is on its way meanwhile.
    static gap<node_type> descend(node_type* root, const T& key) {
        gap<node_type> g{nil, nil};
        for (node_type* n = root; n != nil;) {
            prefetch(n->left);
            prefetch(n->right);
            n = descent_step(n, key, g);
        }
        return g;
    }

    key_index<node_type> index_;
    std::uint64_t forgotten_ = 0;
    // Rates of recent events: a count that goes up for each that happened and down for each
    // that did not, between 0 and rate_full. repeats_: insertions of keys met again, against
    // those of new ones; after_last_fits_: tries of after_last that fitted.
    static constexpr unsigned rate_full = 64;
    static unsigned rated(unsigned rate, bool happened) {
        return happened ? std::min(rate + 1, rate_full) : std::max(rate, 1u) - 1;
    }
    unsigned repeats_ = rate_full;
    unsigned after_last_fits_ = 0;
    unsigned untried_ = 0;             // insertions since after_last was last tried
    bool after_last_fitted_ = false;  // at its last try
    std::uint64_t new_keys_ = 0;  // keys met for the first time since the index began
    bool keys_collide_ = false;
    // The node inserted last and its successor then, nil after forget().
    node_type* last_ = nil;
    node_type* last_next_ = nil;
    // What find() found, for record().
    bool looked_up_ = false;
    typename key_index<node_type>::slot* slot_ = nullptr;
    std::size_t hash_ = 0;
};

}  // namespace rb_tree_detail

#endif
