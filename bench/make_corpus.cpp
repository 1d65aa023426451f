// make_corpus BYTES [SEED] [WORD_LIST]: writes a deterministic English-like
// text of about BYTES bytes to standard output.
// make_corpus --word-list [SEED]: writes the pseudo-words that stand in for
// a missing WORD_LIST, one per line, for use as the dictionary.
//
// Words are drawn with Zipf-like frequencies (the word of rank r has weight
// 1/r) from WORD_LIST, one word per line, shuffled by SEED so that rank does
// not follow the alphabet. Without a readable list the generator makes
// pseudo-words of its own. Of the words written, 6 % carry a typo (made in
// a word of any frequency, so that typos rarely repeat), 5 % a capital,
// 0.5 % upper case and 6 % trailing punctuation: a 100 MB text has about
// 10^7 words of which over 10^6 are different.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> load_words(const char* path) {
    std::vector<std::string> words;
    if (path == nullptr) return words;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line.find_first_of(" \t\r") == std::string::npos) words.push_back(line);
    return words;
}

// Pseudo-words made of consonant-vowel syllables, for machines without a
// word list.
std::vector<std::string> make_words(std::mt19937_64& rng, std::size_t count) {
    static const std::string consonants = "bcdfghjklmnprstvwz", vowels = "aeiouy";
    std::set<std::string> words;
    std::uniform_int_distribution<int> syllables(1, 5);
    while (words.size() < count) {
        std::string w;
        for (int i = syllables(rng); i > 0; --i) {
            w += consonants[rng() % consonants.size()];
            w += vowels[rng() % vowels.size()];
        }
        words.insert(w);
    }
    return {words.begin(), words.end()};
}

std::string with_typo(std::string w, std::mt19937_64& rng) {
    const std::size_t at = rng() % w.size();
    switch (rng() % 4) {
        case 0: w.erase(at, 1); break;
        case 1: w.insert(at, 1, w[at]); break;
        case 2: w[at] = static_cast<char>('a' + rng() % 26); break;
        default:
            if (at + 1 < w.size()) std::swap(w[at], w[at + 1]);
            else w += 'e';
    }
    return w.empty() ? std::string("x") : w;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: make_corpus BYTES [SEED] [WORD_LIST]\n"
                     "       make_corpus --word-list [SEED]\n";
        return 2;
    }
    const bool list_only = std::string(argv[1]) == "--word-list";
    const std::uint64_t target = list_only ? 0 : std::strtoull(argv[1], nullptr, 10);
    std::mt19937_64 rng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);

    std::vector<std::string> words = load_words(argc > 3 ? argv[3] : nullptr);
    if (words.empty()) words = make_words(rng, 300000);
    if (list_only) {
        for (const auto& w : words) std::cout << w << '\n';
        return 0;
    }
    std::shuffle(words.begin(), words.end(), rng);

    std::vector<double> cumulative(words.size());
    double total = 0;
    for (std::size_t r = 0; r < words.size(); ++r) cumulative[r] = total += 1.0 / static_cast<double>(r + 1);
    std::uniform_real_distribution<double> pick(0, total);
    std::uniform_int_distribution<int> percent(0, 999);
    static const char punctuation[] = ",.;:!?";

    std::string out;
    std::uint64_t written = 0;
    int on_line = 0;
    while (written + out.size() < target) {
        const auto rank = std::lower_bound(cumulative.begin(), cumulative.end(), pick(rng)) - cumulative.begin();
        std::string w = words[static_cast<std::size_t>(std::min<std::ptrdiff_t>(rank, words.size() - 1))];
        const int roll = percent(rng);
        if (roll < 60) {  // 6 % typos, in words of any frequency, so that most differ
            w = with_typo(words[rng() % words.size()], rng);
        } else if (roll < 110) {  // 5 % capitalised
            w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        } else if (roll < 115) {  // 0.5 % upper case
            for (auto& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (percent(rng) < 60) w += punctuation[rng() % (sizeof punctuation - 1)];  // 6 % punctuated
        out += w;
        out += (++on_line % 12 == 0) ? '\n' : ' ';
        if (out.size() > (1 << 20)) {
            written += out.size();
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
