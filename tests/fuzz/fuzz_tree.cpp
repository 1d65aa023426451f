// libFuzzer target: the fuzz input drives rb_tree through the operations of
// tree_operations.h (inserts, erases of a position, a range and a key,
// finds, writes through iterators and the checker's two compaction passes)
// step by step against std::multiset, with the structural validator after
// every step. Any difference aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tree_checks.h"
#include "tree_operations.h"
#include "tree_shape.h"

namespace {

// Reads the input one byte at a time; zeros once it runs out.
class byte_source {
public:
    byte_source(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ == size_; }
    std::size_t below(std::size_t n) {
        const std::uint8_t b = at_ < size_ ? data_[at_++] : 0;
        return n == 0 ? 0 : b % n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void require(const std::string& fault) {
    if (!fault.empty()) {
        std::fprintf(stderr, "fuzz_tree: %s\n", fault.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tree_operations;
    byte_source in(data, size);
    // The first byte lowers the sizes from which the tree uses its index and its bulk
    // insertion's pipeline, so that trees of a few hundred nodes reach them.
    constexpr std::uint64_t from[] = {0, 1, 3, 8, 32, 100, 250, rb_tree_detail::place_thresholds{}.index_from};
    const rb_tree_detail::place_thresholds thresholds{from[in.below(8)], from[in.below(8)], from[in.below(8)]};
    tree t;
    model m;
    while (!in.empty()) {
        // Set again each time: a copy assigned over the tree brings its own.
        rb_tree_detail::tree_access::set_thresholds(t, thresholds);
        require(apply(pick(in), in, t, m));
        require(tree_checks::check_structure(t));
        require(t.size() == m.size() ? "" : "size differs from the model");
        require(std::equal(t.begin(), t.end(), m.begin(), m.end()) ? "" : "elements differ from the model");
    }
    return 0;
}
