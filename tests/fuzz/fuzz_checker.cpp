// libFuzzer target: the checker's reading, counting and report on fuzz
// bytes, compared with an independent model of the report. The first byte
// says where the dictionary ends and the text begins. The second lowers the
// sizes from which the word tree uses its index and its bulk insertion's
// pipeline, so that short texts reach them, and says how many words the
// reader is told the text has: none, as through a pipe, as many as it has,
// or too few or too many, as where a file changes after it was counted.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "input.h"
#include "report.h"
#include "report_model.h"
#include "tree_shape.h"
#include "words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t tuning = data[1];
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t split = rest.size() * data[0] / 255;
    const std::string dictionary_text = rest.substr(0, split);
    const std::string text = rest.substr(split);

    std::istringstream dictionary_in(dictionary_text);
    std::istringstream text_in(text);
    std::set<std::string> dictionary;
    word_tree words;
    constexpr std::uint64_t from[] = {0, 1, 2, 5, 16, 64, 300, rb_tree_detail::place_thresholds{}.index_from};
    rb_tree_detail::tree_access::set_thresholds(words, {from[tuning % 8], from[tuning / 8 % 8], from[(tuning + tuning / 8) % 8]});
    const std::size_t count = report_model::split_and_fold(text).size();
    const std::size_t told[] = {0, count, count / 3 + 1, 5 * count + 7};
    read_dictionary(dictionary_in, dictionary);
    read_text(text_in, words, told[tuning / 64]);
    std::ostringstream out;
    print_report(out, words, dictionary);

    if (out.str() != report_model::expected_report(dictionary_text, text)) {
        std::fprintf(stderr, "fuzz_checker: the report differs from the model\n");
        std::abort();
    }
    return 0;
}
