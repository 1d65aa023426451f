// The preconditions that debug builds assert: end() is never incremented,
// erased or dereferenced. This file is always compiled with assertions on.
#include <gtest/gtest.h>

#include <string>

#include <glossarin/rb_tree.h>

namespace {

using tree = rb_tree<std::string>;

class TreeDeathTest : public testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        t.insert("a");
        t.insert("b");
    }
    tree t;
};

TEST_F(TreeDeathTest, IncrementingEndAsserts) {
    EXPECT_DEATH(
        {
            auto it = t.end();
            ++it;
        },
        "incrementing end");
}

TEST_F(TreeDeathTest, ErasingEndAsserts) { EXPECT_DEATH(t.erase(t.end()), "erasing end"); }

TEST_F(TreeDeathTest, WritingThroughEndAsserts) { EXPECT_DEATH(*t.end() = "x", "dereferencing end"); }

}  // namespace
