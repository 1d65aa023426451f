// Every case of the colour repairs, one at a time: each row builds a small
// tree exactly (shape, keys and colours, in the notation of tree_shape.h),
// inserts or erases one key, and compares the whole tree with what the
// case must leave. Insertion's cases are named as in repair_after_insert,
// erasure's as in repair_after_erase (rb_rebalance.h); "left" and "right"
// say on which side of its parent the node being fixed hangs. Erasures take
// out a BLACK leaf, so that nil stands where the repair starts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <glossarin/rb_tree.h>

#include "tree_checks.h"
#include "tree_shape.h"

namespace {

using tree = rb_tree<std::string>;

enum class operation { insert, erase };

struct repair_case {
    const char* name;
    const char* start;
    operation op;
    const char* key;
    const char* expected;
    bool even;  // whether the expected tree keeps rule 4, equal black counts
};

std::ostream& operator<<(std::ostream& out, const repair_case& c) { return out << c.name; }

// clang-format off
const repair_case cases[] = {
    // Insertion. Case 1: the uncle is RED; the RED moves up to the
    // grandparent d, which stops under the root.
    {"insert_case1_red_uncle_left", "Bf Bd Rc . . Re . . Bg . . ", operation::insert, "b",
     "Bf Rd Bc Rb . . . Be . . Bg . . ", true},
    {"insert_case1_red_uncle_right", "Bc Bb . . Bf Re . . Rg . . ", operation::insert, "h",
     "Bc Bb . . Rf Be . . Bg . Rh . . ", true},
    // Case 2: the new node is the inner grandchild: it rotates up over its
    // parent, then case 3 lifts it over the grandparent.
    {"insert_case2_inner_grandchild_left", "Bd Bc Ra . . . Be . . ", operation::insert, "b",
     "Bd Bb Ra . . Rc . . Be . . ", true},
    {"insert_case2_inner_grandchild_right", "Bb Ba . . Bc . Re . . ", operation::insert, "d",
     "Bb Ba . . Bd Rc . . Re . . ", true},
    // Case 3: the new node is the outer grandchild: its parent rotates up
    // over the grandparent, under the grandparent's own parent.
    {"insert_case3_outer_grandchild_left", "Bd Bc Rb . . . Be . . ", operation::insert, "a",
     "Bd Bb Ra . . Rc . . Be . . ", true},
    {"insert_case3_outer_grandchild_right", "Bb Ba . . Bc . Rd . . ", operation::insert, "e",
     "Bb Ba . . Bd Rc . . Re . . ", true},

    // Erasure. Case 1: the sibling is RED: it rotates up, and the deficit,
    // now with a BLACK sibling, is paid by case 2 at the RED parent.
    {"erase_case1_red_sibling_left", "Bb Ba . . Rd Bc . . Be . . ", operation::erase, "a",
     "Bd Bb . Rc . . Be . . ", true},
    {"erase_case1_red_sibling_right", "Bd Rb Ba . . Bc . . Be . . ", operation::erase, "e",
     "Bb Ba . . Bd Rc . . . ", true},
    // Case 2: a BLACK sibling with BLACK children turns RED, and the RED
    // parent turns BLACK.
    {"erase_case2_black_nephews_left", "Bd Rb Ba . . Bc . . Be . . ", operation::erase, "a",
     "Bd Bb . Rc . . Be . . ", true},
    {"erase_case2_black_nephews_right", "Bd Rb Ba . . Bc . . Be . . ", operation::erase, "c",
     "Bd Bb Ra . . . Be . . ", true},
    // Case 2 twice: the deficit climbs to the parent, which hangs on the
    // other side of the root than the erased leaf hung under it.
    {"erase_case2_climbs_from_right_to_left", "Bd Bb Ba . . Bc . . Bf Be . . Bg . . ", operation::erase, "c",
     "Bd Bb Ra . . . Rf Be . . Bg . . ", true},
    {"erase_case2_climbs_from_left_to_right", "Bd Bb Ba . . Bc . . Bf Be . . Bg . . ", operation::erase, "e",
     "Bd Rb Ba . . Bc . . Bf . Rg . . ", true},
    // Case 3: the sibling's near child is RED, its far child BLACK: the near
    // child rotates up over the sibling, then case 4 lifts it over the RED
    // parent and gives it the parent's colour.
    {"erase_case3_near_nephew_red_left", "Be Rb Ba . . Bd Rc . . . Bf . . ", operation::erase, "a",
     "Be Rc Bb . . Bd . . Bf . . ", true},
    {"erase_case3_near_nephew_red_right", "Bb Ba . . Re Bc . Rd . . Bf . . ", operation::erase, "f",
     "Bb Ba . . Rd Bc . . Be . . ", true},
    // Case 4: the sibling's far child is RED: the sibling rotates up over
    // the parent and takes its colour; its near child c moves to the parent.
    {"erase_case4_far_nephew_red_left", "Bf Rb Ba . . Bd Rc . . Re . . Bg . . ", operation::erase, "a",
     "Bf Rd Bb . Rc . . Be . . Bg . . ", true},
    {"erase_case4_far_nephew_red_right", "Bb Ba . . Rf Bd Rc . . Re . . Bg . . ", operation::erase, "g",
     "Bb Ba . . Rd Bc . . Bf Re . . . ", true},
    // The nil-sibling stop: in a tree that merging has made uneven, the
    // erased leaf's parent has no other child. The repair stops there and
    // leaves b RED (and the sentinel BLACK).
    {"erase_nil_sibling_stops_left", "Bc Rb Ba . . . Bd . . ", operation::erase, "a",
     "Bc Rb . . Bd . . ", false},
    {"erase_nil_sibling_stops_right", "Bb Ba . . Rc . Bd . . ", operation::erase, "d",
     "Bb Ba . . Rc . . ", false},

    // Around the repair. A RED node that takes a BLACK one's place turns
    // BLACK, and nothing else changes.
    {"erase_red_replacement_turns_black", "Bb Ba . . Bc . Rd . . ", operation::erase, "c",
     "Bb Ba . . Bd . . ", true},
    // Merging: d goes, f takes its place, and d's left subtree, RED b,
    // hangs below f's leftmost node, RED e, so b turns BLACK. The paths
    // into b are longer now, as merging leaves them.
    {"erase_merge_paints_the_hung_subtree_black", "Bd Rb Ba . . Bc . . Bf Re . . Rg . . ", operation::erase, "d",
     "Bf Re Bb Ba . . Bc . . . Rg . . ", false},
    // Below a BLACK successor, e, the RED b breaks no rule and stays RED.
    {"erase_merge_keeps_the_hung_subtree_red_under_a_black_successor", "Bd Rb Ba . . Bc . . Rf Be . . Bg . . ",
     operation::erase, "d", "Bf Be Rb Ba . . Bc . . . Bg . . ", false},
};
// clang-format on

class TreeRepair : public testing::TestWithParam<repair_case> {};

TEST_P(TreeRepair, LeavesTheExpectedShape) {
    const repair_case& c = GetParam();
    tree t;
    ASSERT_EQ(tree_shape::build(t, c.start), "");
    ASSERT_EQ(tree_shape::shape(t), c.start);
    ASSERT_EQ(tree_checks::check_structure(t), "") << "the starting tree";

    if (c.op == operation::insert) {
        EXPECT_EQ(*t.insert(c.key), c.key);
    } else {
        const auto at = t.find(c.key);
        ASSERT_NE(at, t.end());
        t.erase(at);
    }
    EXPECT_EQ(tree_shape::shape(t), c.expected);
    EXPECT_EQ(tree_checks::check_structure(t), "");
    if (c.even) {
        EXPECT_EQ(tree_checks::check_black_height(t), "");
    }
}

INSTANTIATE_TEST_SUITE_P(EachCase, TreeRepair, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<repair_case>& info) { return std::string(info.param.name); });

}  // namespace
