/*
 * Exercises the tree during static initialisation, or leaves seen empty.
 */
#include "startup_tree.h"

startup_tree_user::startup_tree_user() {
    if (word_tree_usable_before_main()) seen = exercise_word_tree();
}

startup_tree_user early_user;
