// key_index: for the place finder (rb_place.h), the node each key was last inserted at, by the
// key's hash. Linear probing over a power-of-two number of slots, each with the whole hash, so
// that a probe loads a node only for a likely match.
//   - Where probing starts is the hash mixed with a secret that each new table draws, so that no
//     text can choose keys that all start at one slot.
//   - Each hash has at most one slot, which the key met last takes over: keys whose whole hashes
//     agree (such keys can be built for any fixed string hash) share that slot and cost one key
//     comparison each, then the descent.
//   - It is a hint, never the truth: a node it names is checked against the key before use.
#ifndef GLOSSARIN_TREE_RB_KEY_INDEX_H
#define GLOSSARIN_TREE_RB_KEY_INDEX_H

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <random>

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

}  // namespace rb_tree_detail

#endif
