// Where a new key goes in an rb_tree: place_finder::find(root, smallest, largest, size, key) returns the two
// neighbours in order of the empty link where the descent from the root would attach `key`, the
// last element not greater than it and the first greater one. A key not less than the largest
// element, or less than the smallest, goes beside it at once, as sorted, reversed or repeated
// text needs; the tree keeps its ends. From index_from elements on, for keys std::hash knows, an
// index maps keys inserted since to the node that received each last; when that node
// holds an equivalent key and its successor is greater, the key goes right after it. The index is
// checked against the keys, never trusted: a key rewritten through an iterator or a hash
// collision costs a descent, never a wrong place. Every node it names is linked: the tree makes
// it forget all before an erasure. The warming stages fetch, ahead of find(), what it and the
// colour repair will read; rb_lookahead.h runs them.
#ifndef GLOSSARIN_TREE_RB_PLACE_H
#define GLOSSARIN_TREE_RB_PLACE_H

#include <algorithm>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <random>

#include <glossarin/rb_node.h>

namespace rb_tree_detail {

template <class T>
concept hashable = requires(const T& t) {
    { std::hash<T>()(t) } -> std::convertible_to<std::size_t>;
};

// std::hash<T> of `key`, its bits spread: some standard libraries hash an integer to itself, and
// linear probing on keys that fill a range of slots would then walk long runs of full slots.
template <hashable T>
std::size_t key_hash(const T& key) {
    std::uint64_t h = std::hash<T>()(key);
    h = (h ^ (h >> 32)) * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// A new element's neighbours in order, nil for none: either `before` has no right child, or
// `after`, the leftmost node of before's right subtree (or the smallest), has no left child.
template <class Node>
struct gap {
    Node* before;
    Node* after;
};

// Linear probing over a power-of-two number of slots, each with the whole hash, so that a
// probe loads a node only for a likely match. Two rules keep every probe short whatever the
// keys: where probing starts is the hash mixed with a secret drawn when the slots are made, so
// that no text can choose keys that all start at one slot; and each hash has at most one slot,
// which the key met last takes over, so that keys whose whole hashes agree (such keys can be
// built for any fixed string hash) share that slot and cost one key comparison each, then the
// descent.
template <class Node>
class key_index {
public:
    struct slot {
        Node* node = nullptr;
        std::size_t hash = 0;
    };

    // The slot where probing for `hash` starts (nullptr while empty).
    const slot* first_slot(std::size_t hash) const { return slots_ ? &slots_[home(hash)] : nullptr; }

    // The node of the slot with `hash`, by hashes alone: what a lookup likely finds.
    Node* likely_node(std::size_t hash) const {
        if (!slots_) return nullptr;
        for (std::size_t i = home(hash); slots_[i].node != nullptr; i = (i + 1) & mask_)
            if (slots_[i].hash == hash) return slots_[i].node;
        return nullptr;
    }

    // The slot of `hash` and whether `same_key` accepts its node's key (found); else the slot of
    // that hash holding another key (stale or colliding) or the first free one, where a node
    // for `hash` goes. `at` is nullptr while the index is empty.
    struct lookup {
        slot* at;
        bool found;
    };
    template <class SameKey>
    lookup find(std::size_t hash, SameKey same_key) {
        if (!slots_) return lookup{nullptr, false};
        for (std::size_t i = home(hash);; i = (i + 1) & mask_) {
            slot& s = slots_[i];
            if (s.node == nullptr) return lookup{&s, false};
            if (s.hash == hash) return lookup{&s, same_key(s.node->key)};
        }
    }

    // Records `z` in `s`, a slot find() returned for `hash`, growing first if needed; if it
    // cannot grow, the index stays as it was and only misses the keys it never learnt.
    void record(slot* s, Node* z, std::size_t hash) {
        if (s != nullptr && s->node != nullptr) {
            *s = slot{z, hash};
            return;
        }
        if (s == nullptr || 4 * (used_ + 1) > 3 * (mask_ + 1)) {
            if (!grow()) return;
            s = &free_slot(hash);
        }
        *s = slot{z, hash};
        ++used_;
    }

    // Forgets every key and releases the slots.
    void clear() {
        slots_.reset();
        mask_ = 0;
        used_ = 0;
    }

private:
    // The first table's size: a short run's memory against more doublings on a long one.
    static constexpr std::size_t initial_slots = 1 << 10;

    // Where probing for `hash` starts: every bit of the hash and of the secret moves every bit
    // of the result (the finaliser of MurmurHash3).
    std::size_t home(std::size_t hash) const {
        std::uint64_t h = static_cast<std::uint64_t>(hash) ^ secret_;
        h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDu;
        h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53u;
        return static_cast<std::size_t>(h ^ (h >> 33)) & mask_;
    }

    // A secret for a new table; where the system has no random source, whatever the address of
    // the table and the clock give.
    static std::uint64_t draw_secret(const void* table) {
        try {
            std::random_device source;
            return (std::uint64_t{source()} << 32) ^ source();
        } catch (...) {
            const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
            return ticks ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(table));
        }
    }

    slot& free_slot(std::size_t hash) {
        std::size_t i = home(hash);
        while (slots_[i].node != nullptr) i = (i + 1) & mask_;
        return slots_[i];
    }

    // Twice the slots (or the first ones), entries moved over; false, unchanged, without memory.
    bool grow() {
        const std::size_t old_count = slots_ ? mask_ + 1 : 0;
        const std::size_t count = old_count ? 2 * old_count : initial_slots;
        std::unique_ptr<slot[]> old(new (std::nothrow) slot[count]);
        if (!old) return false;
        old.swap(slots_);
        mask_ = count - 1;
        if (old_count == 0) secret_ = draw_secret(slots_.get());
        for (std::size_t i = 0; i < old_count; ++i)
            if (old[i].node != nullptr) free_slot(old[i].hash) = old[i];
        return true;
    }

    std::unique_ptr<slot[]> slots_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
    std::uint64_t secret_ = 0;
};

// The sizes from which the place finder and the tree's bulk insertion use their machinery:
// below them the tree stays in cache, where a descent costs about a hash, and an index would
// cost only memory, a pipeline only its own work. Tests and fuzzers lower them, to reach the
// machinery with small trees.
struct place_thresholds {
    std::uint64_t index_from = 1 << 16;
    std::uint64_t pipeline_from = 1 << 18;
};

template <class T, class Compare>
class place_finder {
public:
    using node_type = rb_node<T>;
    static constexpr bool indexed = hashable<T>;

    // The neighbours of the place of `key` in the tree of `size` elements at `root`, whose end
    // nodes are `smallest` and `largest` (nil when empty) (see the top); once a node is linked
    // there, record().
    gap<node_type> find(node_type* root, node_type* smallest, node_type* largest, std::uint64_t size,
                        const T& key) {
        if constexpr (indexed) looked_up_ = false;
        if (beyond_largest(largest, key)) return gap<node_type>{largest, nil};
        if (beyond_smallest(smallest, key)) return gap<node_type>{nil, smallest};
        if constexpr (indexed) {
            looked_up_ = size >= thresholds.index_from;
            if (!looked_up_) return descend(root, key);
            hash_ = rb_tree_detail::key_hash(key);
            const auto found = index_.find(hash_, [&key](const T& other) { return equivalent(key, other); });
            slot_ = found.at;
            if (found.found) {
                node_type* last = slot_->node;
                node_type* next = last->successor();
                if (next == nil || Compare()(key, next->key)) return gap<node_type>{last, next};
            }
        }
        return descend(root, key);
    }

    // Records `z`, just linked at `g` from find(), as its key's last node: always if its key was
    // there before; if not, only while most recent insertions were of keys met again. So a text
    // of mostly different words (numbers, addresses) leaves the index small, and in a repetitive
    // one a key has its slot from its first insertion on.
    void record(node_type* z, gap<node_type> g) {
        if constexpr (indexed) {
            // A key placed at an end is learnt at its next insertion.
            if (!looked_up_ || g.after == nil || g.before == nil) return;
            // g.before is not greater than z's key: equivalent unless less.
            const bool again = !Compare()(g.before->key, z->key);
            repeats_ = again ? std::min(repeats_ + 1, repeats_full) : std::max(repeats_, 1u) - 1;
            if (again || 2 * repeats_ >= repeats_full) index_.record(slot_, z, hash_);
        }
    }

    // Forgets every node; called before anything unlinks one.
    void forget() {
        if constexpr (indexed) index_.clear();
        ++forgotten_;
    }

    // How often forget() ran: a bulk insertion's fetches ahead stand only while it stays.
    std::uint64_t forgotten() const { return forgotten_; }

    // Cache warming for find() of a key to insert soon: warm_slot, warm_last_copy and
    // warm_repair, run in this order some insertions apart, each fetch what the next one, or
    // find() and the colour repair, will read. They change nothing, and a warming that a change
    // of the tree made stale costs only the fetches.
    struct warming {
        std::size_t hash = 0;
        const node_type* last = nullptr;  // the key's last copy, as the index likely names it
        bool at_end = false;              // the key goes beyond the largest or the smallest element
    };

    // Hashes `key` and fetches its first index slot.
    warming warm_slot(const T& key) const {
        warming w;
        if constexpr (indexed) {
            w.hash = rb_tree_detail::key_hash(key);
            if (const auto* s = index_.first_slot(w.hash)) rb_tree_detail::prefetch(s);
        }
        (void)key;
        return w;
    }

    // Notes whether `key` goes beyond an end of the tree (`smallest`, `largest`, nil when
    // empty); else fetches w.last, the node the index names, or leaves it nullptr: a likely new
    // key, whose descent the caller may walk ahead.
    void warm_last_copy(warming& w, const T& key, const node_type* smallest, const node_type* largest) const {
        w.at_end = beyond_largest(largest, key) || beyond_smallest(smallest, key);
        if constexpr (indexed) w.last = w.at_end ? nullptr : index_.likely_node(w.hash);
        if (w.last != nullptr) rb_tree_detail::prefetch(w.last);
    }

    // If the new node will hang below w.last, fetches the nodes the repair's first step reads
    // beyond it: its uncle and its great-grandparent.
    void warm_repair(const warming& w) const {
        if (w.last == nullptr || w.last->right != nil) return;
        if (const node_type* p = w.last->parent; p != nil) {
            rb_tree_detail::prefetch(sibling(w.last));
            rb_tree_detail::prefetch(p->parent);
        }
    }

    // Whether `key` goes left of `n` in the descent towards its place: the descent's one step.
    static bool goes_left(const node_type* n, const T& key) { return Compare()(key, n->key); }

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

    static gap<node_type> descend(node_type* root, const T& key) {
        gap<node_type> g{nil, nil};
        for (node_type* n = root; n != nil;) {
            // Whichever child the comparison picks is on its way meanwhile.
            rb_tree_detail::prefetch(n->left);
            rb_tree_detail::prefetch(n->right);
            if (goes_left(n, key)) {
                g.after = n;
                n = n->left;
            } else {
                g.before = n;
                n = n->right;
            }
        }
        return g;
    }

    key_index<node_type> index_;
    std::uint64_t forgotten_ = 0;
    // How many of the recent insertions were of keys met again, against those of new ones: a
    // count that goes up for one and down for the other, between 0 and repeats_full.
    static constexpr unsigned repeats_full = 64;
    unsigned repeats_ = repeats_full;
    // What find() found, for record().
    bool looked_up_ = false;
    typename key_index<node_type>::slot* slot_ = nullptr;
    std::size_t hash_ = 0;
};

}  // namespace rb_tree_detail

#endif
