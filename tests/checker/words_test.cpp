// Word folding and dictionary membership.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "words.h"

namespace {

TEST(ToLower, FoldsOnlyAsciiCapitals) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const char expected = (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : c;
        EXPECT_EQ(to_lower{}(c), expected) << "byte " << byte;
    }
}

TEST(LowerWord, FoldsInPlaceAndKeepsEverythingElse) {
    struct fold_case {
        std::string word, folded;
    };
    const fold_case cases[] = {
        {"Hello,", "hello,"},
        {"MIXED-Case_42!", "mixed-case_42!"},
        {"", ""},
        {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9"},  // bytes above 127 stay as they are
        {std::string("A\0B", 3), std::string("a\0b", 3)},
        {"@[`{", "@[`{"},  // the neighbours of 'A'..'Z' and 'a'..'z'
    };
    for (const auto& c : cases) {
        std::string word = c.word;
        std::string& result = lower_word{}(word);
        EXPECT_EQ(&result, &word);
        EXPECT_EQ(word, c.folded);
    }
}

TEST(WordLess, OrdersLikeTheStandardStringLessThan) {
    // Bytes above 127 sort after 'z', a proper prefix before its extensions.
    const std::string samples[] = {"", "a", "ab", "abc", "b", "z", "{", "~", "\x7f", "\x80", "\xff", "\xff\xff",
                                   std::string("a\0", 2), std::string("\0", 1), "A", "Zebra", "zebra",
                                   // Long shared starts: differing, or one ending, before, at and after
                                   // the bytes compared one by one.
                                   "abcdefghijklmnoZ", "abcdefghijklmnop", "abcdefghijklmnopq", "abcdefghijklmnopZ",
                                   "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyZ",
                                   "abcdefghijklmnopqrstuvwxy\xe9", std::string(40, 'x'), std::string(41, 'x')};
    for (const auto& a : samples)
        for (const auto& b : samples) EXPECT_EQ(word_less{}(a, b), a < b) << '"' << a << "\" vs \"" << b << '"';
}

TEST(WordLess, FindsTheFirstDifferenceAtEveryPlaceOfAnEightByteStep) {
    // Words of one byte each, differing in a single place: first and last
    // byte of a step, around the end of the bytes compared inline, with
    // bytes on both sides of 128, and words that end at those places.
    std::vector<std::string> samples;
    for (std::size_t length : {7, 8, 9, 15, 16, 17, 63, 64, 65, 72, 130})
        for (std::size_t at : {0, 1, 7, 8, 9, 15, 16, 31, 56, 63, 64, 65, 71, 129}) {
            if (at >= length) continue;
            for (char c : {'a', 'z', '\x7f', '\x80', '\xff'}) {
                std::string word(length, 'm');
                word[at] = c;
                samples.push_back(word);
            }
            samples.emplace_back(at, 'm');
        }
    for (const auto& a : samples)
        for (const auto& b : samples) ASSERT_EQ(word_less{}(a, b), a < b) << '"' << a << "\" vs \"" << b << '"';
}

TEST(InDictionary, AnswersExactFoldedEqualityOnly) {
    const std::set<std::string> dictionary{"colour", "end", "paris"};
    const in_dictionary known(&dictionary);
    EXPECT_TRUE(known("colour"));
    EXPECT_TRUE(known("paris"));
    EXPECT_FALSE(known("color"));
    EXPECT_FALSE(known("end."));
    EXPECT_FALSE(known("Paris"));  // callers fold first
    EXPECT_FALSE(known(""));

    const std::set<std::string> empty;
    EXPECT_FALSE(in_dictionary(&empty)("end"));
}

}  // namespace
