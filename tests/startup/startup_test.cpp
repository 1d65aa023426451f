// A tree built, thinned and destroyed during start-up by a static object's
// constructor. The test is built twice, with the object's file linked
// before and after the tree code's, so that in one of the two builds the
// object starts before the statics of the file that uses the tree, whichever
// order the toolchain runs them in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup_tree.h"

namespace {

TEST(Startup, TreeWorksBeforeMain) {
    if (!word_tree_usable_before_main())
        GTEST_SKIP() << "this standard library cannot build std::string at compile time, so the word tree's "
                        "sentinel is set up during start-up and no tree may be used before main";
    EXPECT_EQ(early_user.seen, (std::vector<std::string>{"apple apple date fig kiwi pear ", "apple date fig "}));
}

}  // namespace
