// The tail of the index-flooding texts' generators: each word `copies` times, shuffled, one
// word a line, on standard output.
#ifndef GLOSSARIN_BENCH_SHUFFLED_COPIES_H
#define GLOSSARIN_BENCH_SHUFFLED_COPIES_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// Writes `copies` copies of each of `words` in an order `rng` shuffles; false if writing failed.
inline bool write_shuffled_copies(const std::vector<std::string>& words, std::uint64_t copies, std::mt19937_64& rng) {
    std::vector<std::uint32_t> order;
    order.reserve(words.size() * copies);
    for (std::uint64_t c = 0; c < copies; ++c)
        for (std::uint32_t i = 0; i < words.size(); ++i) order.push_back(i);
    std::shuffle(order.begin(), order.end(), rng);
    std::string out;
    for (std::uint32_t i : order) {
        out += words[i];
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

#endif
