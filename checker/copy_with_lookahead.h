// copy_with_lookahead: std::copy into an rb_tree's insert iterator as a software pipeline, the
// checker's own way of loading its word tree. In a tree much larger than the cache an insertion
// is a chain of loads, each waiting for the one before: the key's index slot, the node it names,
// then the parent, grandparent and uncle that the colour repair reads, or for a new key one node
// per level of its descent. While element i is inserted, i + slot_ahead has its slot fetched,
// i + node_ahead its node, and i + repair_ahead what the repair reads; in between, each element
// walks one step per insertion, to its last copy's successor (which the tree checks) or down its
// descent. So an element's chain is in cache when it is inserted. The stages only read the tree:
// it ends as a plain copy leaves it, and fetching a node a rotation has moved costs only the fetch.
#ifndef GLOSSARIN_CHECKER_COPY_WITH_LOOKAHEAD_H
#define GLOSSARIN_CHECKER_COPY_WITH_LOOKAHEAD_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include <glossarin/rb_node.h>
#include <glossarin/rb_tree.h>

namespace lookahead_detail {

// How far ahead of the insertion each stage works: far enough apart for a fetch to land before
// the next stage reads it, near enough that what was fetched is still in cache when used.
inline constexpr std::size_t slot_ahead = 32;
inline constexpr std::size_t node_ahead = 24;
inline constexpr std::size_t repair_ahead = 8;

// The tree size from which the pipeline runs: below it the tree stays in cache, where the
// stages would only add their own work.
inline constexpr std::uint64_t pipeline_from = 1 << 18;

// The read-only walks, one level per step; element j's lives in slot j % walk_slots from
// node_ahead elements before its insertion until that insertion or the walk's end.
template <class T, class Compare>
class walks {
public:
    static constexpr std::size_t walk_slots = 32;  // one bit each of live_
    // node_ahead + 1 walks live at once: element j's from j - node_ahead's insertion to its own.
    static_assert(walk_slots > node_ahead, "a walk must live until its element is inserted");

    explicit walks(const rb_tree<T, Compare>& tree) : tree_(tree) {}

    // Starts element `index`'s descent towards the place of `key`.
    void start_descent(std::size_t index, const T& key) {
        walk& w = walks_[index % walk_slots];
        w = walk{&key, tree_.root_node(), direction::down};
        rb_tree_detail::prefetch(w.at);
        if (w.at != nil) live_ |= bit(index);
    }

    // Starts element `index`'s walk to the successor of `last`, whose fetch is on its way.
    void start_successor(std::size_t index, const rb_node<T>* last) {
        walks_[index % walk_slots] = walk{nullptr, last, direction::successor};
        live_ |= bit(index);
    }

    // Moves every walk one level and fetches the node reached.
    void step() {
        for (std::uint32_t left = live_; left != 0; left &= left - 1) {
            const auto slot = static_cast<std::size_t>(std::countr_zero(left));
            walk& w = walks_[slot];
            if (w.at == nil) {
                live_ &= ~(std::uint32_t{1} << slot);
                continue;
            }
            switch (w.way) {
                case direction::down:
                    w.at = Compare()(*w.key, w.at->key) ? w.at->left : w.at->right;
                    break;
                case direction::successor:
                    // Below the right child if there is one, else above.
                    if (w.at->right != nil) {
                        w.at = w.at->right;
                        w.way = direction::leftmost;
                    } else {
                        w.way = direction::up;
                        rb_tree_detail::prefetch(w.at->parent);
                        continue;
                    }
                    break;
                case direction::leftmost:
                    w.at = w.at->left;
                    break;
                case direction::up:
                    // Up while coming from a right child; the first left child's parent is next.
                    if (!w.at->is_right_child()) {
                        w.at = nil;
                        continue;
                    }
                    w.at = w.at->parent;
                    rb_tree_detail::prefetch(w.at->parent);
                    continue;
            }
            rb_tree_detail::prefetch(w.at);
        }
    }

    // Ends element `index`'s walk, if it has one: it is being inserted.
    void finish(std::size_t index) {
        walks_[index % walk_slots].at = nil;
        live_ &= ~bit(index);
    }

private:
    using node_type = rb_node<T>;
    static constexpr node_type* nil = node_type::nil;

    enum class direction : unsigned char { down, successor, leftmost, up };
    struct walk {
        const T* key = nullptr;
        const node_type* at = nil;
        direction way = direction::down;
    };

    static std::uint32_t bit(std::size_t index) { return std::uint32_t{1} << (index % walk_slots); }

    const rb_tree<T, Compare>& tree_;
    std::array<walk, walk_slots> walks_{};
    std::uint32_t live_ = 0;  // the slots whose walk goes on, a bit each
};

}  // namespace lookahead_detail

// Assigns *first .. *(last - 1) in order through `out`, an insert iterator into `tree`, and
// returns `out` advanced, as std::copy would; the pipeline runs once `tree` holds `from_size`
// elements. The elements must stay alive and unchanged during the call.
template <class RandomIt, class T, class Compare, class OutputIt>
OutputIt copy_with_lookahead(RandomIt first, RandomIt last, rb_tree<T, Compare>& tree, OutputIt out,
                             std::uint64_t from_size = lookahead_detail::pipeline_from) {
    // The walks keep the address of the element they lead to.
    static_assert(std::is_lvalue_reference_v<std::iter_reference_t<RandomIt>> &&
                      std::is_same_v<std::remove_cvref_t<std::iter_reference_t<RandomIt>>, T>,
                  "copy_with_lookahead reads the elements in place: RandomIt must yield T lvalues");
    using namespace lookahead_detail;
    using warming = typename rb_tree<T, Compare>::warming;
    // One entry per element between slot_ahead and the one being inserted.
    constexpr std::size_t ring_size = 64;
    static_assert(ring_size > slot_ahead);
    std::array<warming, ring_size> ring{};
    walks<T, Compare> ahead(tree);
    const auto count = static_cast<std::size_t>(last - first);
    std::size_t i = 0;
    for (; i < count && tree.size() < from_size; ++i) *out++ = first[i];
    // The elements that enter the pipeline past its first stage.
    for (std::size_t j = i; j < i + slot_ahead && j < count; ++j) ring[j % ring_size] = tree.warm_slot(first[j]);
    for (; i < count; ++i) {
        // `ahead < count - i`, not `i + ahead < count`: with i < count it cannot overflow.
        if (slot_ahead < count - i) ring[(i + slot_ahead) % ring_size] = tree.warm_slot(first[i + slot_ahead]);
        if (node_ahead < count - i) {
            warming& w = ring[(i + node_ahead) % ring_size];
            tree.warm_last_copy(w, first[i + node_ahead]);
            if (w.last != nullptr)
                ahead.start_successor(i + node_ahead, w.last);
            else if (!w.at_end)
                ahead.start_descent(i + node_ahead, first[i + node_ahead]);
        }
        ahead.step();
        if (repair_ahead < count - i) tree.warm_repair(ring[(i + repair_ahead) % ring_size]);
        ahead.finish(i);
        *out++ = first[i];
    }
    return out;
}

#endif
