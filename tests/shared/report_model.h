// An independent model of the checker's report, for differential tests: it
// splits, folds, sorts and looks up words with plain loops and sorted
// vectors, sharing no code with the checker.
#ifndef GLOSSARIN_TESTS_REPORT_MODEL_H
#define GLOSSARIN_TESTS_REPORT_MODEL_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace report_model {

// The report for the given counts and list of missing words.
inline std::string report(std::size_t total, std::size_t distinct, const std::vector<std::string>& missing) {
    std::string out = "original text contained a total of " + std::to_string(total) + " words,\n";
    out += "which " + std::to_string(distinct) + " of them are different.\n";
    out += "the number of misspelled words is " + std::to_string(missing.size()) + ".\n\n";
    out += "below is a list of all misspelled words:\n";
    out += std::string(40, '-') + "\n";
    for (const auto& w : missing) out += w + "\n";
    return out + "\n\n";
}

// The words of `contents`, split at the six classic white-space bytes, with
// 'A'..'Z' folded to 'a'..'z'.
inline std::vector<std::string> split_and_fold(std::string_view contents) {
    constexpr std::string_view white_space = " \t\n\v\f\r";
    std::vector<std::string> words;
    std::string word;
    for (char c : contents) {
        if (white_space.find(c) != std::string_view::npos) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The whole report for a dictionary and a text.
inline std::string expected_report(std::string_view dictionary, std::string_view text) {
    auto known = split_and_fold(dictionary);
    std::sort(known.begin(), known.end());
    auto words = split_and_fold(text);
    const std::size_t total = words.size();
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::vector<std::string> missing;
    for (const auto& w : words)
        if (!std::binary_search(known.begin(), known.end(), w)) missing.push_back(w);
    return report(total, words.size(), missing);
}

}  // namespace report_model

#endif
