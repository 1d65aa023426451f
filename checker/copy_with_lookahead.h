// copy_with_lookahead: std::copy into an rb_tree's insert iterator that
// warms the cache for the insertions about to come. The checker's own way
// of loading its word tree, not part of the tree's library.
//
// In a tree much larger than the cache, each level of an insertion's
// descent is a memory access that must finish before the next can start.
// While it copies, this function runs `parallel_walks` read-only descents at
// once, each towards the place of an element that will be inserted a little
// later: before every insertion it moves each walk one level down and
// fetches the node reached. The walks' fetches do not wait for each other,
// and by the time an element is inserted, its path is in cache.
//
// What it assumes of a node: that it spans at most two cache lines, so that
// fetching its first byte and its colour, its last field, loads all of it.
// A node of the word tree is 64 bytes (a 32-byte string, three links, the
// colour, padding). In
// the checker's own heap it is one line, 64-byte aligned; under malloc, 16-
// byte aligned, it may straddle two, and the second then holds the child
// links that the walk's next step reads. Nothing else is assumed of where
// nodes lie.
//
// The walks only read the tree, so the tree built is the one a plain copy
// builds. A walk may stand on a node that a rotation has moved since; it
// then warms a path slightly off the mark, which costs only the fetch.
//
// The walks cost a comparison per walk and insertion, and pay only where
// descents wait on memory. While the tree is small enough to stay in cache
// they never do, so they start once it holds `min_size` elements. From
// there it depends on the text: where the words come in order, or a few
// words over and over, the insertions find their places by the tree's
// shortcuts or along paths that are in cache anyway, and the walks would
// double the run. So the copy times itself: two stretches of
// `lookahead_trial_length` insertions, one with the walks and one without,
// then `lookahead_verdict_trials` stretches the way that was faster, and
// again, with the order of the trial's two stretches turned each time.
// (Measurements: bench/README.md.)
#ifndef GLOSSARIN_CHECKER_COPY_WITH_LOOKAHEAD_H
#define GLOSSARIN_CHECKER_COPY_WITH_LOOKAHEAD_H

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include <glossarin/rb_node.h>
#include <glossarin/rb_tree.h>

namespace lookahead_detail {

// A cache line, as on every x86-64 and most other processors of today.
inline constexpr std::size_t cache_line_bytes = 64;

// Starts loading every cache line of `node`: its first byte and its colour
// name both lines when it straddles two.
template <class Node>
inline void prefetch_node(const Node* node) {
    static_assert(sizeof(Node) <= cache_line_bytes, "a node larger than a cache line may span three lines");
    rb_tree_detail::prefetch(node);
    rb_tree_detail::prefetch(&node->color);
}

// Descents towards elements that `tree` will receive. Each element passed
// to start() must stay alive until `parallel_walks` more calls have passed.
template <class T, class Compare, std::size_t parallel_walks>
class descents {
public:
    // start() steps through walks_ round robin: with no walk there is no
    // slot to start one in.
    static_assert(parallel_walks >= 1, "at least one walk");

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
        rb_tree_detail::prefetch(fresh.at);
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

}  // namespace lookahead_detail

// The tree size from which the walks pay for themselves: below it the tree
// stays in cache and the walks only add their comparisons. Where that is
// depends on the size of the last-level cache, so re-tune on another machine
// with `build/bench/tree_bench --benchmark_filter=insert`
// (insert_with_lookahead against insert<word_tree> at 10^4 to 10^7 words);
// figures in bench/README.md.
inline constexpr std::uint64_t lookahead_min_size = 1 << 18;

// The walks' default number. A walk lives `parallel_walks` insertions, one
// level per insertion, so it must outlast the descent (29 levels at 10^7
// words) without delaying the fetches too long. Re-tune with the "read and
// insert" stage of `build/bench/tree_shape` on the 100 MB text of
// `bash bench/run.sh 100`; figures in bench/README.md.
inline constexpr std::size_t lookahead_walks = 32;

// The length of a trial stretch: long enough that the walks have warmed
// the paths they lead and that neither the clock's cost nor a passing
// interruption decides, short enough that the slower way costs little. And
// how many stretches follow each trial the faster way: the more, the less
// the slower stretch of each trial costs, the fewer, the sooner a text that
// changes its shape is followed. Set by those bounds, then checked against
// the walks always on and never on; re-tune with
// `bash bench/run.sh shapes 10 100`.
inline constexpr std::size_t lookahead_trial_length = 1 << 12;
inline constexpr std::size_t lookahead_verdict_trials = 32;

// Assigns *first .. *(last - 1), in order, through `out`, an insert iterator
// into `tree`, and returns `out` advanced; `tree` ends up as std::copy would
// leave it. The elements must stay alive and unchanged during the call.
template <std::size_t parallel_walks = lookahead_walks, class RandomIt, class T, class Compare, class OutputIt>
OutputIt copy_with_lookahead(RandomIt first, RandomIt last, rb_tree<T, Compare>& tree, OutputIt out,
                             std::uint64_t min_size = lookahead_min_size) {
    using clock = std::chrono::steady_clock;
    lookahead_detail::descents<T, Compare, parallel_walks> ahead(tree);
    const auto count = static_cast<std::size_t>(last - first);
    std::size_t i = 0;
    // Inserts up to `length` more elements, with the walks or without, and
    // returns how many.
    auto insert_stretch = [&](std::size_t length, bool walking) {
        const std::size_t stretch = std::min(length, count - i);
        for (const std::size_t end = i + stretch; i < end; ++i) {
            // Written as a difference, i < count, so that it cannot overflow
            // whatever parallel_walks is; the index it guards is below count.
            if (walking && parallel_walks < count - i) ahead.start(first[i + parallel_walks]);
            *out++ = first[i];
        }
        return stretch;
    };
    while (i < count && tree.size() < min_size) insert_stretch(1, false);
    bool walks_first = true;
    while (i < count) {
        const auto started = clock::now();
        const std::size_t first_length = insert_stretch(lookahead_trial_length, walks_first);
        const auto halfway = clock::now();
        const std::size_t second_length = insert_stretch(lookahead_trial_length, !walks_first);
        const auto ended = clock::now();
        // Time per insertion, compared without dividing: the last stretch
        // may be short.
        const bool first_faster = (halfway - started) * second_length <= (ended - halfway) * first_length;
        insert_stretch(lookahead_trial_length * lookahead_verdict_trials, first_faster == walks_first);
        walks_first = !walks_first;
    }
    return out;
}

#endif
