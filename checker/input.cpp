#include "input.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>

#include "copy_with_lookahead.h"
#include "huge_pages.h"
#include "words.h"

namespace {

// The words whose lengths estimate the rest of a text's.
constexpr std::size_t sample_words = 4096;

// The heap's share of one tree node: malloc adds a size field and rounds
// up to a multiple of 16.
constexpr std::size_t node_heap_bytes = (sizeof(word_tree::node_type) + 8 + 15) / 16 * 16;

// About how many words a text of `text_bytes` holds, judged from its first
// `sampled` words, `sampled_bytes` long with one separator each. Real texts
// have longer gaps as well, so this errs on the high side; it never exceeds
// what a text of one-byte words could hold.
std::size_t estimated_words(std::uintmax_t text_bytes, std::size_t sampled, std::uintmax_t sampled_bytes) {
    if (sampled == 0 || sampled_bytes >= text_bytes) return sampled;
    const double bytes_per_word = static_cast<double>(sampled_bytes) / static_cast<double>(sampled);
    const double rest = static_cast<double>(text_bytes - sampled_bytes) / bytes_per_word;
    const double most = static_cast<double>(text_bytes / 2 + 1);
    return static_cast<std::size_t>(std::min(most, static_cast<double>(sampled) + rest));
}

}  // namespace

void read_dictionary(std::istream& in, std::set<std::string>& dictionary) {
    in.exceptions(std::ios::badbit);
    auto into_dictionary = std::inserter(dictionary, dictionary.end());
    std::string word;
    while (in >> word) *into_dictionary++ = std::move(lower_word{}(word));
}

void read_text(std::istream& in, word_tree& words, std::uintmax_t text_bytes) {
    in.exceptions(std::ios::badbit);
    std::vector<std::string> text_words;
    auto into_text_words = std::inserter(text_words, text_words.end());
    std::istream_iterator<std::string> next(in), last;

    // Sizing text_words once, instead of doubling it, saves moving every
    // word several times and faulting in the pages twice over. Capacity
    // never touched never becomes resident memory; under a memory limit,
    // though, it would count, so there the vector grows as it needs.
    if (text_bytes > 0 && !memory_is_limited()) {
        std::uintmax_t sampled_bytes = 0;
        for (; next != last && text_words.size() < sample_words; ++next) {
            sampled_bytes += next->size() + 1;
            *into_text_words++ = *next;
        }
        const std::size_t estimate =
            std::min(estimated_words(text_bytes, text_words.size(), sampled_bytes), text_words.max_size() / 2);
        try {
            text_words.reserve(estimate + estimate / 16);  // room for a somewhat longer text
        } catch (const std::bad_alloc&) {
            // A wrong size or a very odd text: grow as needed instead.
        }
        into_text_words = std::inserter(text_words, text_words.end());  // the reserve moved the words
        // Huge pages only where the words and nodes will surely go: a huge
        // page is resident as a whole once any byte of it is touched.
        const std::size_t surely = std::min(estimate - estimate / 16, text_words.capacity());
        const std::size_t node_bytes = std::min(surely, SIZE_MAX / node_heap_bytes) * node_heap_bytes;
        use_huge_pages(text_words.data(), surely * sizeof(std::string), node_bytes);
    }
    std::copy(next, last, into_text_words);
    std::for_each(text_words.begin(), text_words.end(), lower_word{});
    insert_in_file_order(text_words, words);
}

void insert_in_file_order(const std::vector<std::string>& text_words, word_tree& words) {
    // The lookahead walks towards the places of the words a little further
    // on, so that their descents find their nodes in cache instead of
    // waiting on memory at every level.
    copy_with_lookahead(text_words.begin(), text_words.end(), words, std::inserter(words, words.end()));
}
