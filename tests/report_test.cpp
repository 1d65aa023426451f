// The report's counting passes in-process, on the deepest tree that merging
// erasures can make, run on a thread with a small stack: no walk over the
// tree may recurse once per level.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "deep_tree.h"
#include "report.h"
#include "report_model.h"
#include "tree_checks.h"
#include "words.h"

namespace {

// Runs `work` to completion on a new thread with a stack of `bytes`.
template <class Work>
void run_on_small_stack(std::size_t bytes, Work work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    auto body = [](void* w) -> void* {
        (*static_cast<Work*>(w))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, &work), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
}

TEST(ReportOnDeepTree, CountingPassesNeedNoStackPerLevel) {
    // Every word twice, so that the unique pass has work to do.
    word_tree words;
    std::string text;
    char word[16];
    for (int i = 0; i < 200'000; ++i) {
        std::snprintf(word, sizeof word, "w%06d", i / 2);
        words.insert(word);
    }
    stretch_by_merging(words);
    ASSERT_EQ(tree_checks::check_structure(words), "");
    ASSERT_EQ(tree_checks::height(words), words.size()) << "the tree should be a single path";
    ASSERT_GE(words.size(), 90'000u);
    for (const auto& w : words) text += w + "\n";

    // A dictionary of every third word left in the tree.
    std::set<std::string> dictionary;
    std::string dictionary_text;
    std::size_t position = 0;
    for (const auto& w : words) {
        if (position++ % 3 == 0) {
            dictionary.insert(w);
            dictionary_text += w + "\n";
        }
    }

    std::ostringstream out;
    run_on_small_stack(256 << 10, [&] { print_report(out, words, dictionary); });
    EXPECT_EQ(out.str(), report_model::expected_report(dictionary_text, text));
    EXPECT_EQ(tree_checks::check_structure(words), "");
}

}  // namespace
