// libFuzzer target: the fuzz input drives rb_tree through inserts, erases of
// a position, a range and a key, finds, writes through iterators and the
// checker's two compaction passes, step by step against std::multiset, with
// the structural validator after every step. Any difference aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "rb_tree.h"
#include "tree_checks.h"

namespace {

using tree = rb_tree<std::string>;
using model = std::multiset<std::string>;

// Reads the input one byte at a time; zeros once it runs out.
class byte_source {
public:
    byte_source(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ == size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : next() % n; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// One of 36 short keys, so that equal keys are common.
std::string key_from(std::uint8_t b) {
    std::string key(1, static_cast<char>('a' + b % 6));
    if ((b / 6) % 6 != 0) key += static_cast<char>('a' + (b / 6) % 6);
    return key;
}

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_tree: %s\n", what);
        std::abort();
    }
}

void step(byte_source& in, tree& t, model& m) {
    const std::size_t n = t.size();
    switch (in.next() % 10) {
        case 0:
        case 1: {
            const std::string key = key_from(in.next());
            require(*t.insert(key) == key, "insert returned another element");
            m.insert(key);
            break;
        }
        case 2: {
            if (n == 0) break;
            const std::size_t k = in.below(n);
            const auto next = t.erase(std::next(t.begin(), static_cast<std::ptrdiff_t>(k)));
            m.erase(std::next(m.begin(), static_cast<std::ptrdiff_t>(k)));
            require(k + 1 == n ? next == t.end() : *next == *std::next(m.begin(), static_cast<std::ptrdiff_t>(k)),
                    "erase(pos) returned the wrong successor");
            break;
        }
        case 3: {
            std::size_t i = in.below(n + 1), j = in.below(n + 1);
            if (i > j) std::swap(i, j);
            t.erase(std::next(t.begin(), static_cast<std::ptrdiff_t>(i)), std::next(t.begin(), static_cast<std::ptrdiff_t>(j)));
            m.erase(std::next(m.begin(), static_cast<std::ptrdiff_t>(i)), std::next(m.begin(), static_cast<std::ptrdiff_t>(j)));
            break;
        }
        case 4: {
            const std::string key = key_from(in.next());
            t.erase(key);
            if (auto found = m.find(key); found != m.end()) m.erase(found);
            break;
        }
        case 5: {
            const std::string key = key_from(in.next());
            const auto found = t.find(key);
            require(m.count(key) == 0 ? found == t.end() : (found != t.end() && *found == key), "find is wrong");
            break;
        }
        case 6: {
            // Overwrite an element with a neighbour's value: the order holds.
            if (n == 0) break;
            const std::size_t k = in.below(n);
            const std::size_t from = (k > 0 && in.next() % 2) ? k - 1 : std::min(k + 1, n - 1);
            const std::string value = *std::next(t.begin(), static_cast<std::ptrdiff_t>(from));
            *std::next(t.begin(), static_cast<std::ptrdiff_t>(k)) = value;
            m.erase(std::next(m.begin(), static_cast<std::ptrdiff_t>(k)));
            m.insert(value);
            break;
        }
        case 7: {
            t.erase(std::unique(t.begin(), t.end()), t.end());
            const std::set<std::string> distinct(m.begin(), m.end());
            m = model(distinct.begin(), distinct.end());
            break;
        }
        case 8: {
            const char letter = static_cast<char>('a' + in.below(6));
            auto starts_with = [letter](const std::string& w) { return w[0] == letter; };
            t.erase(std::remove_if(t.begin(), t.end(), starts_with), t.end());
            std::erase_if(m, starts_with);
            break;
        }
        default: {
            // A run of inserts in order, as the checker loads a sorted text.
            const std::uint8_t first = in.next();
            for (int i = in.below(16); i >= 0; --i) {
                const std::string key = key_from(static_cast<std::uint8_t>(first + i));
                t.insert(key);
                m.insert(key);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    byte_source in(data, size);
    tree t;
    model m;
    while (!in.empty()) {
        step(in, t, m);
        require(tree_checks::check_structure(t).empty(), tree_checks::check_structure(t).c_str());
        require(t.size() == m.size(), "size differs from the model");
        require(std::equal(t.begin(), t.end(), m.begin(), m.end()), "elements differ from the model");
    }
    return 0;
}
