// Word folding and dictionary membership.
#include <gtest/gtest.h>

#include <set>
#include <string>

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
