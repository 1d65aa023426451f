// The red-black tree that insertion by descent from the root builds, and
// nothing else: no index, no lookahead, no shared code with rb_tree. A
// new key goes down from the root, left when it is less than the node's,
// right otherwise, hangs as a RED leaf where the way ends, and the colour
// repair runs with the two rotations. The model's shape text is the one
// tree_shape::shape gives for an rb_tree, so two trees compare node by
// node, keys, colours and links.
#ifndef GLOSSARIN_TESTS_TREE_DESCENT_MODEL_H
#define GLOSSARIN_TESTS_TREE_DESCENT_MODEL_H

#include <cstddef>
#include <string>
#include <vector>

template <class Less>
class descent_model {
public:
    void insert(const std::string& key) {
        const int z = static_cast<int>(nodes_.size());
        nodes_.push_back({key, none, none, none, false});
        int parent = none;
        bool left = false;
        for (int n = root_; n != none;) {
            parent = n;
            left = Less()(key, nodes_[n].key);
            n = left ? nodes_[n].left : nodes_[n].right;
        }
        at(z).parent = parent;
        if (parent == none) root_ = z;
        else if (left) at(parent).left = z;
        else at(parent).right = z;
        repair(z);
    }

    // Pre-order, "B"/"R" and the key for a node, "." for a missing child,
    // each followed by a space.
    std::string shape() const {
        std::string out;
        std::vector<int> to_visit{root_};
        while (!to_visit.empty()) {
            const int n = to_visit.back();
            to_visit.pop_back();
            if (n == none) {
                out += ". ";
                continue;
            }
            out += nodes_[n].black ? 'B' : 'R';
            out += nodes_[n].key + ' ';
            to_visit.push_back(nodes_[n].right);
            to_visit.push_back(nodes_[n].left);
        }
        return out;
    }

private:
    static constexpr int none = -1;

    struct node {
        std::string key;
        int parent, left, right;
        bool black;
    };

    node& at(int n) { return nodes_[static_cast<std::size_t>(n)]; }
    bool black(int n) const { return n == none || nodes_[n].black; }

    void repair(int z) {
        while (at(z).parent != root_ && !black(at(z).parent)) {
            const int p = at(z).parent, g = at(p).parent;
            const bool parent_is_left = at(g).left == p;
            const int uncle = parent_is_left ? at(g).right : at(g).left;
            if (!black(uncle)) {
                at(p).black = true;
                at(uncle).black = true;
                at(g).black = false;
                z = g;
                continue;
            }
            if (parent_is_left && at(p).right == z) {
                z = p;
                rotate(z, true);
            } else if (!parent_is_left && at(p).left == z) {
                z = p;
                rotate(z, false);
            }
            at(at(z).parent).black = true;
            at(at(at(z).parent).parent).black = false;
            rotate(at(at(z).parent).parent, !parent_is_left);
        }
        at(root_).black = true;
    }

    // Lifts p's right child over p (to_left) or its left child.
    void rotate(int p, bool to_left) {
        const int q = to_left ? at(p).right : at(p).left;
        if (q == none) return;
        int& inner = to_left ? at(q).left : at(q).right;
        (to_left ? at(p).right : at(p).left) = inner;
        if (inner != none) at(inner).parent = p;
        const int up = at(p).parent;
        if (up == none) root_ = q;
        else if (at(up).left == p) at(up).left = q;
        else at(up).right = q;
        at(q).parent = up;
        at(p).parent = q;
        inner = p;
    }

    std::vector<node> nodes_;
    int root_ = none;
};

#endif
