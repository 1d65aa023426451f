// The report's counting passes on the deepest tree that merging erasures
// can make, a single path, run on a thread with a small stack: no walk over
// the tree may recurse once per level. This file and the report's source
// are compiled into this test without optimisation and without sibling
// calls (tests/tree/CMakeLists.txt), so that a recursion the optimiser
// could have turned into a loop still recurses here.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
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
    std::string text, dictionary_text, report, stretched_fault;
    std::size_t stretched_size = 0, stretched_height = 0;
    // Building, the passes and the destructor all run on the small stack.
    run_on_small_stack(256 << 10, [&] {
        // Every word twice, so that the unique pass has work to do.
        word_tree words;
        char word[16];
        for (int i = 0; i < 200'000; ++i) {
            std::snprintf(word, sizeof word, "w%06d", i / 2);
            words.insert(word);
        }
        stretch_by_merging(words);
        stretched_fault = tree_checks::check_structure(words);
        stretched_size = words.size();
        stretched_height = tree_checks::height(words);
        for (const auto& w : words) text += w + "\n";

        // A dictionary of every third word left in the tree.
        std::set<std::string> dictionary;
        std::size_t position = 0;
        for (const auto& w : words) {
            if (position++ % 3 == 0) {
                dictionary.insert(w);
                dictionary_text += w + "\n";
            }
        }
        std::ostringstream out;
        print_report(out, words, dictionary);
        report = out.str();
    });
    EXPECT_EQ(stretched_fault, "");
    EXPECT_EQ(stretched_height, stretched_size) << "the tree should be a single path";
    EXPECT_GE(stretched_size, 90'000u);
    EXPECT_EQ(report, report_model::expected_report(dictionary_text, text));
}

// Fills `words` with 100,000 words in order and stretches it into one path.
void fill_and_stretch(word_tree& words) {
    char word[16];
    for (int i = 0; i < 100'000; ++i) {
        std::snprintf(word, sizeof word, "w%06d", i);
        words.insert(word);
    }
    stretch_by_merging(words);
}

// A copy of the single path is a single path too, made, walked back and
// released on the small stack.
TEST(DeepTree, CopyAndStepsBackNeedNoStackPerLevel) {
    std::size_t size = 0, copy_size = 0, copy_height = 0;
    bool backwards_matches = false, moved_from_empty = false;
    run_on_small_stack(256 << 10, [&] {
        word_tree words;
        fill_and_stretch(words);
        size = words.size();
        const word_tree copy(words);
        copy_size = copy.size();
        copy_height = tree_checks::height(copy);
        backwards_matches = std::equal(copy.rbegin(), copy.rend(), words.rbegin(), words.rend());
        word_tree moved(std::move(words));
        moved_from_empty = words.empty() && moved.size() == size;
    });
    EXPECT_EQ(copy_size, size);
    EXPECT_EQ(copy_height, size) << "the copy should be a single path";
    EXPECT_TRUE(backwards_matches);
    EXPECT_TRUE(moved_from_empty);
}

// The smallest node of the single path, which the tree keeps and begin()
// no longer walks to, is what rb_node::minimum() finds from the root and
// from halfway down, walking the path on the small stack.
TEST(DeepTree, MinimumWalksTheWholePathWithNoStackPerLevel) {
    std::size_t size = 0, height = 0;
    bool from_root = false, from_halfway = false;
    run_on_small_stack(256 << 10, [&] {
        word_tree words;
        fill_and_stretch(words);
        size = words.size();
        height = tree_checks::height(words);
        word_tree::node_type* const smallest = words.begin().node();
        from_root = words.root_node()->minimum() == smallest;
        word_tree::node_type* halfway = words.root_node();
        for (std::size_t level = 0; level < size / 2 && halfway->left != word_tree::nil; ++level)
            halfway = halfway->left;
        from_halfway = halfway != words.root_node() && halfway->minimum() == smallest;
    });
    EXPECT_EQ(height, size) << "the tree should be a single path";
    EXPECT_GE(size, 40'000u);
    EXPECT_TRUE(from_root);
    EXPECT_TRUE(from_halfway);
}

}  // namespace
