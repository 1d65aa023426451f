// A static object whose constructor uses a word tree during start-up. The
// tree code lives in another file than the object, so that the object may
// start before that file's statics, the tree's sentinel among them,
// depending on the order in which the files were linked.
#ifndef GLOSSARIN_TESTS_STARTUP_TREE_H
#define GLOSSARIN_TESTS_STARTUP_TREE_H

#include <string>
#include <vector>

// Whether a word tree may be used before main: only where its sentinel is
// constinit (see rb_node.h). Elsewhere the object leaves the tree alone.
// This file does not include the tree's headers, so that the object's file
// holds none of the tree's statics.
bool word_tree_usable_before_main();

// Builds a word tree, thins it and destroys it; returns what it held after
// each step.
std::vector<std::string> exercise_word_tree();

struct startup_tree_user {
    startup_tree_user();
    std::vector<std::string> seen;
};

extern startup_tree_user early_user;

#endif
