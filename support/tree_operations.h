// Random operations on an rb_tree of short words, each applied to the tree
// and to a std::multiset model alike. The unit test draws the operations
// from a seeded generator and the fuzz target from its input; both use the
// weights below, so both exercise the same mix.
#ifndef GLOSSARIN_SUPPORT_TREE_OPERATIONS_H
#define GLOSSARIN_SUPPORT_TREE_OPERATIONS_H

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glossarin/rb_tree.h>

namespace tree_operations {

using tree = rb_tree<std::string>;
using model = std::multiset<std::string>;

enum class operation {
    insert,          // one word
    insert_run,      // up to 16 words in ascending order, as a sorted text loads
    bulk_insert,     // up to 64 words through copy_with_lookahead, as the checker loads its text
    erase_position,  // erase(pos) at a random element
    erase_range,     // erase(first, last), mostly short ranges
    erase_key,       // erase(key), present or not
    find,            // find(key), present or not
    overwrite,       // write a neighbour's value through an iterator
    unique_pass,     // the checker's first pass: unique + tail erase
    remove_if_pass,  // the checker's second pass: remove_if + tail erase
    bounds,          // lower_bound, upper_bound, equal_range, contains, through a const tree
    step_back,       // -- from a random position and from end(), and a reverse walk
    hinted_insert,   // insert(hint, key) with a temporary or a const_iterator hint
    copy_move_swap,  // a copy, moved on, then swapped in for the tree; copy and move assignment
    clear,           // clear()
};

struct weighted_operation {
    operation op;
    std::size_t weight;
};

// Insertions outweigh erasures, so that trees grow to a few hundred nodes.
inline constexpr weighted_operation weights[] = {
    {operation::insert, 46},     {operation::insert_run, 8}, {operation::bulk_insert, 4}, {operation::erase_position, 12},
    {operation::erase_range, 4}, {operation::erase_key, 10}, {operation::find, 5},
    {operation::overwrite, 9},   {operation::unique_pass, 3}, {operation::remove_if_pass, 3},
    {operation::bounds, 6},      {operation::step_back, 5},   {operation::hinted_insert, 6},
    {operation::copy_move_swap, 2}, {operation::clear, 1},
};

// A Source has `std::size_t below(std::size_t n)`, a number in [0, n) (0
// when n is 0).
template <class Source>
operation pick(Source& in) {
    std::size_t total = 0;
    for (const auto& w : weights) total += w.weight;
    std::size_t ticket = in.below(total);
    for (const auto& w : weights) {
        if (ticket < w.weight) return w.op;
        ticket -= w.weight;
    }
    return operation::insert;
}

// One of 36 words of one or two letters 'a'..'f', so that equal words are
// common; k in [0, 256).
inline std::string key_for(std::size_t k) {
    std::string key(1, static_cast<char>('a' + k % 6));
    if ((k / 6) % 6 != 0) key += static_cast<char>('a' + (k / 6) % 6);
    return key;
}

template <class Source>
std::string random_key(Source& in) {
    return key_for(in.below(256));
}

template <class Container>
auto at(Container& c, std::size_t k) {
    return std::next(c.begin(), static_cast<std::ptrdiff_t>(k));
}

// Applies `op` to both; returns "" or what the tree answered wrongly.
template <class Source>
std::string apply(operation op, Source& in, tree& t, model& m) {
    const std::size_t n = t.size();
    switch (op) {
        case operation::insert: {
            const std::string key = random_key(in);
            m.insert(key);
            return *t.insert(key) == key ? "" : "insert returned another element";
        }
        case operation::insert_run: {
            const std::size_t first = in.below(256);
            for (std::size_t i = in.below(16) + 1; i > 0; --i) {
                const std::string key = key_for((first + i) % 256);
                t.insert(key);
                m.insert(key);
            }
            return "";
        }
        case operation::bulk_insert: {
            std::vector<std::string> keys(in.below(64) + 1);
            for (auto& key : keys) key = random_key(in);
            t.copy_with_lookahead(keys.begin(), keys.end(), std::inserter(t, t.end()));
            m.insert(keys.begin(), keys.end());
            return "";
        }
        case operation::erase_position: {
            if (n == 0) return "";
            const std::size_t k = in.below(n);
            const auto next = t.erase(at(t, k));
            m.erase(at(m, k));
            const bool right = (k + 1 == n) ? next == t.end() : *next == *at(m, k);
            return right ? "" : "erase(pos) returned the wrong successor";
        }
        case operation::erase_range: {
            const std::size_t i = in.below(n + 1);
            const std::size_t j = in.below(4) == 0 ? n : std::min(n, i + in.below(8));
            t.erase(at(t, i), at(t, j));
            m.erase(at(m, i), at(m, j));
            return "";
        }
        case operation::erase_key: {
            const std::string key = random_key(in);
            t.erase(key);
            if (auto found = m.find(key); found != m.end()) m.erase(found);
            return "";
        }
        case operation::find: {
            const std::string key = random_key(in);
            const auto found = t.find(key);
            const bool right = m.count(key) == 0 ? found == t.end() : (found != t.end() && *found == key);
            return right ? "" : "find is wrong";
        }
        case operation::overwrite: {
            // A neighbour's value keeps the order sorted.
            if (n == 0) return "";
            const std::size_t k = in.below(n);
            const std::size_t from = (k > 0 && in.below(2)) ? k - 1 : std::min(k + 1, n - 1);
            const std::string value = *at(t, from);
            *at(t, k) = value;
            m.erase(at(m, k));
            m.insert(value);
            return "";
        }
        case operation::unique_pass: {
            t.erase(std::unique(t.begin(), t.end()), t.end());
            const std::set<std::string> distinct(m.begin(), m.end());
            m = model(distinct.begin(), distinct.end());
            return "";
        }
        case operation::remove_if_pass: {
            const char letter = static_cast<char>('a' + in.below(6));
            auto starts_with = [letter](const std::string& w) { return w[0] == letter; };
            t.erase(std::remove_if(t.begin(), t.end(), starts_with), t.end());
            std::erase_if(m, starts_with);
            return "";
        }
        case operation::bounds: {
            const std::string key = random_key(in);
            const tree& c = t;
            auto position = [](const auto& container, auto it) { return std::distance(container.begin(), it); };
            const auto [first, last] = c.equal_range(key);
            const auto [model_first, model_last] = m.equal_range(key);
            const bool right = position(c, c.lower_bound(key)) == position(m, m.lower_bound(key)) &&
                               position(c, c.upper_bound(key)) == position(m, m.upper_bound(key)) &&
                               position(c, first) == position(m, model_first) &&
                               position(c, last) == position(m, model_last) && c.contains(key) == m.contains(key);
            return right ? "" : "a bound or contains is wrong";
        }
        case operation::step_back: {
            if (n == 0) return t.rbegin() == t.rend() ? "" : "rbegin() of an empty tree is not rend()";
            const std::size_t k = in.below(n) + 1;
            if (*std::prev(at(t, k)) != *std::prev(at(m, k))) return "-- reached the wrong element";
            if (*--t.end() != *m.rbegin()) return "-- from end() is not the largest";
            const tree& c = t;
            return std::equal(c.rbegin(), c.rend(), m.rbegin(), m.rend()) ? "" : "the reverse walk differs";
        }
        case operation::hinted_insert: {
            const std::string key = random_key(in);
            m.insert(key);
            const auto it = in.below(2) ? t.insert(t.end(), key) : t.insert(t.cbegin(), key);
            return *it == key ? "" : "the hinted insert returned another element";
        }
        case operation::copy_move_swap: {
            tree copy(t);
            if (!std::equal(copy.begin(), copy.end(), m.begin(), m.end())) return "the copy differs";
            tree moved(std::move(copy));
            if (!copy.empty() || copy.size() != 0 || copy.begin() != copy.end()) return "a moved-from tree is not empty";
            copy.insert(random_key(in));  // and still usable
            if (in.below(2)) {
                copy = moved;
                moved = std::move(copy);
            }
            t.swap(moved);
            if (moved.size() != n || t.size() != n) return "swap lost elements";
            // Iterators at elements outlive the tree object they came from.
            tree holder;
            tree::iterator kept;
            {
                // On the heap: an end() iterator of an empty source would name its destroyed tree,
                // as g++ warns for a tree on the stack, but ++ is never applied to it. In a struct,
                // so that clang sees no tree, with its virtual members, deleted through a pointer.
                struct held {
                    tree t;
                };
                auto source = std::make_unique<held>(held{t});
                kept = source->t.begin();
                holder.swap(source->t);
            }
            std::size_t steps = 0;
            for (auto it = kept; it != holder.end(); ++it) ++steps;
            return steps == n ? "" : "an iterator kept across a swap lost its way";
        }
        case operation::clear: {
            t.clear();
            m.clear();
            return t.empty() && t.begin() == t.end() ? "" : "clear left elements";
        }
    }
    return "unknown operation";
}

}  // namespace tree_operations

#endif
