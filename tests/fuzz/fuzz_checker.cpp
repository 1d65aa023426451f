// libFuzzer target: the checker's reading, counting and report on fuzz
// bytes, compared with an independent model of the report. The first byte
// says where the dictionary ends and the text begins.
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
#include "words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = rest.size() * data[0] / 255;
    const std::string dictionary_text = rest.substr(0, split);
    const std::string text = rest.substr(split);

    std::istringstream dictionary_in(dictionary_text);
    std::istringstream text_in(text);
    std::set<std::string> dictionary;
    word_tree words;
    read_dictionary(dictionary_in, dictionary);
    read_text(text_in, words);
    std::ostringstream out;
    print_report(out, words, dictionary);

    if (out.str() != report_model::expected_report(dictionary_text, text)) {
        std::fprintf(stderr, "fuzz_checker: the report differs from the model\n");
        std::abort();
    }
    return 0;
}
