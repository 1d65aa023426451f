// What rb_tree asks of its element type and comparator, checked by the
// compiler. Compiled as it stands, this file asserts that the tree's
// requirements hold for the types the project uses and fail for one type
// for each requirement, and that rb_tree<T> can be named while T is still
// incomplete. Built with -DREJECTED=<name>, it makes an rb_tree over that
// one rejected type and must not compile; tree_requirements.cmake checks
// that it fails, and that the diagnostics name the requirement not met.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <glossarin/rb_tree.h>

namespace {

// Elements, each missing one thing the tree needs.
struct no_equality {  // find compares keys with ==
    int value = 0;
    bool operator<(const no_equality& other) const { return value < other.value; }
};
struct no_default {  // the sentinel holds a default element
    explicit no_default(int v) : value(v) {}
    int value;
    bool operator<(const no_default& other) const { return value < other.value; }
    bool operator==(const no_default& other) const { return value == other.value; }
};
using not_copyable = std::unique_ptr<int>;  // insert copies

// Comparators for std::string, each missing one thing.
struct with_state {  // a fresh comparator at every use would lose `calls`
    int calls = 0;
    bool operator()(const std::string& a, const std::string& b) const { return a < b; }
};
struct no_default_order {  // made with Compare()
    explicit no_default_order(int) {}
    bool operator()(const std::string& a, const std::string& b) const { return a < b; }
};
using function_pointer = bool (*)(const std::string&, const std::string&);  // Compare() is null
struct no_bool_result {  // not a predicate
    void operator()(const std::string&, const std::string&) const {}
};
using wrong_type = std::less<int>;  // cannot compare strings

struct first_letter_less {  // coarser than ==, but an order all the same
    bool operator()(const std::string& a, const std::string& b) const { return a.substr(0, 1) < b.substr(0, 1); }
};

template <class T, class Compare = std::less<T>>
concept accepted = rb_tree_detail::tree_element<T> && rb_tree_detail::stateless_order<Compare, T>;

static_assert(accepted<std::string>);
static_assert(accepted<std::string, first_letter_less>);
static_assert(accepted<int, std::greater<int>>);
static_assert(accepted<std::string, std::less<>>);

// Copyable but not assignable: the tree needs no assignment of its own.
struct fixed_key {
    const int value = 0;
    bool operator<(const fixed_key& other) const { return value < other.value; }
    bool operator==(const fixed_key& other) const { return value == other.value; }
};
static_assert(accepted<fixed_key>);

// Named while incomplete, in a declaration and in a member of the element
// type itself, as with the standard containers.
struct entry;
std::size_t size_of(const rb_tree<entry>& tree);
struct entry {
    int value = 0;
    rb_tree<entry>* children = nullptr;
    bool operator<(const entry& other) const { return value < other.value; }
    bool operator==(const entry& other) const { return value == other.value; }
};
static_assert(accepted<entry>);
[[maybe_unused]] std::size_t size_of(const rb_tree<entry>& tree) { return tree.size(); }

// Both trees made, filled, searched and erased from, as a user would.
[[maybe_unused]] void use_accepted_trees() {
    rb_tree<entry> entries;
    entries.insert(entry{});
    entries.erase(entries.find(entry{}));
    rb_tree<fixed_key> keys;
    keys.insert(fixed_key{});
    keys.erase(fixed_key{});
    keys.erase(keys.begin(), keys.end());
}

static_assert(!accepted<no_equality>);
static_assert(!accepted<no_default>);
static_assert(!accepted<not_copyable>);
static_assert(!accepted<std::string, with_state>);
static_assert(!accepted<std::string, no_default_order>);
static_assert(!accepted<std::string, function_pointer>);
static_assert(!accepted<std::string, no_bool_result>);
static_assert(!accepted<std::string, wrong_type>);

#if defined(REJECTED)
// One rejected tree, named as a user would name it.
#define rejected_no_equality rb_tree<no_equality>
#define rejected_no_default rb_tree<no_default>
#define rejected_not_copyable rb_tree<not_copyable>
#define rejected_with_state rb_tree<std::string, with_state>
#define rejected_no_default_order rb_tree<std::string, no_default_order>
#define rejected_function_pointer rb_tree<std::string, function_pointer>
#define rejected_no_bool_result rb_tree<std::string, no_bool_result>
#define rejected_wrong_type rb_tree<std::string, wrong_type>
#define REJECTED_TREE_(name) rejected_##name
#define REJECTED_TREE(name) REJECTED_TREE_(name)
[[maybe_unused]] REJECTED_TREE(REJECTED) rejected_tree;
#endif

}  // namespace
