#include "platform/physics/aabb_tree.hpp"

#include <algorithm>

namespace physics {

namespace {

Aabb merge(const Aabb& a, const Aabb& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

// Half the surface area: what a random ray or query box is proportional to meeting.
float surface(const Aabb& b) {
    const Vec3 e = b.max - b.min;
    return e.x * e.y + e.y * e.z + e.z * e.x;
}

}  // namespace

std::int32_t AabbTree::allocate() {
    if (free_ == kNone) {
        nodes_.emplace_back();
        return static_cast<std::int32_t>(nodes_.size() - 1);
    }
    const std::int32_t n = free_;
    free_ = nodes_[n].parent;
    nodes_[n] = Node{};
    return n;
}

void AabbTree::release(std::int32_t n) {
    nodes_[n].parent = free_;
    nodes_[n].left = nodes_[n].right = kNone;
    free_ = n;
}

// Boxes that are not finite go to the list too: merged into the hierarchy, one NaN would make
// every ancestor's box miss every query and hide all its neighbours.
bool AabbTree::too_big(const Aabb& b) {
    const Vec3 e = b.max - b.min;
    return !(e.x <= kOversized && e.y <= kOversized && e.z <= kOversized);
}

void AabbTree::attach(std::int32_t leaf) {
    Node& n = nodes_[leaf];
    if (!too_big(n.box)) {
        insert_leaf(leaf);
        return;
    }
    n.parent = kNone;
    n.listed = static_cast<std::int32_t>(oversized_.size());
    oversized_.push_back(leaf);
}

void AabbTree::detach(std::int32_t leaf) {
    Node& n = nodes_[leaf];
    if (n.listed == kNone) {
        remove_leaf(leaf);
        return;
    }
    const std::int32_t last = oversized_.back();
    oversized_[static_cast<std::size_t>(n.listed)] = last;
    nodes_[last].listed = n.listed;
    oversized_.pop_back();
    n.listed = kNone;
}

std::int32_t AabbTree::insert(const Aabb& box, std::uint32_t item) {
    const std::int32_t leaf = allocate();
    nodes_[leaf].box = box;
    nodes_[leaf].item = item;
    attach(leaf);
    return leaf;
}

void AabbTree::remove(std::int32_t leaf) {
    detach(leaf);
    release(leaf);
}

void AabbTree::update(std::int32_t leaf, const Aabb& box) {
    detach(leaf);
    nodes_[leaf].box = box;
    attach(leaf);
}

void AabbTree::insert_leaf(std::int32_t leaf) {
    if (root_ == kNone) {
        root_ = leaf;
        nodes_[leaf].parent = kNone;
        return;
    }
    // Walk down to the sibling whose pairing adds the least surface, counting what every
    // enlarged ancestor on the way adds too.
    const Aabb box = nodes_[leaf].box;
    std::int32_t at = root_;
    while (!nodes_[at].leaf()) {
        const Node& n = nodes_[at];
        const float combined = surface(merge(n.box, box));
        const float here = 2 * combined;
        const float inherited = 2 * (combined - surface(n.box));
        auto descend_cost = [&](std::int32_t c) {
            const Node& child = nodes_[c];
            const float grown = surface(merge(box, child.box));
            return (child.leaf() ? grown : grown - surface(child.box)) + inherited;
        };
        const float left = descend_cost(n.left);
        const float right = descend_cost(n.right);
        if (here < left && here < right) break;
        at = left < right ? n.left : n.right;
    }
    const std::int32_t sibling = at;
    const std::int32_t old_parent = nodes_[sibling].parent;
    const std::int32_t parent = allocate();
    Node& p = nodes_[parent];
    p.parent = old_parent;
    p.box = merge(box, nodes_[sibling].box);
    p.height = nodes_[sibling].height + 1;
    p.left = sibling;
    p.right = leaf;
    if (old_parent == kNone) {
        root_ = parent;
    } else if (nodes_[old_parent].left == sibling) {
        nodes_[old_parent].left = parent;
    } else {
        nodes_[old_parent].right = parent;
    }
    nodes_[sibling].parent = parent;
    nodes_[leaf].parent = parent;
    refit_upwards(parent);
}

void AabbTree::remove_leaf(std::int32_t leaf) {
    if (leaf == root_) {
        root_ = kNone;
        return;
    }
    const std::int32_t parent = nodes_[leaf].parent;
    const std::int32_t grand = nodes_[parent].parent;
    const std::int32_t sibling =
        nodes_[parent].left == leaf ? nodes_[parent].right : nodes_[parent].left;
    nodes_[sibling].parent = grand;
    release(parent);
    if (grand == kNone) {
        root_ = sibling;
        return;
    }
    if (nodes_[grand].left == parent)
        nodes_[grand].left = sibling;
    else
        nodes_[grand].right = sibling;
    refit_upwards(grand);
}

void AabbTree::refit_upwards(std::int32_t from) {
    for (std::int32_t at = from; at != kNone; at = nodes_[at].parent) {
        at = balance(at);
        Node& n = nodes_[at];
        n.height = 1 + std::max(nodes_[n.left].height, nodes_[n.right].height);
        n.box = merge(nodes_[n.left].box, nodes_[n.right].box);
    }
}

// When one child of `a` is more than one level taller than the other, its taller grandchild
// takes its place and the child takes `a`'s place. Returns the node now where `a` was.
std::int32_t AabbTree::balance(std::int32_t ia) {
    Node& a = nodes_[ia];
    if (a.leaf() || a.height < 2) return ia;
    const std::int32_t ib = a.left, ic = a.right;
    const int lean = nodes_[ic].height - nodes_[ib].height;
    if (lean >= -1 && lean <= 1) return ia;

    // `up` is the taller child, `kept` the other; `up` rises above `a`.
    const bool right_taller = lean > 1;
    const std::int32_t iup = right_taller ? ic : ib;
    const std::int32_t ikept = right_taller ? ib : ic;
    Node& up = nodes_[iup];
    const std::int32_t i1 = up.left, i2 = up.right;
    const bool first_taller = nodes_[i1].height > nodes_[i2].height;
    const std::int32_t itall = first_taller ? i1 : i2;
    const std::int32_t ishort = first_taller ? i2 : i1;

    up.left = ia;
    up.parent = a.parent;
    a.parent = iup;
    if (up.parent == kNone) {
        root_ = iup;
    } else if (nodes_[up.parent].left == ia) {
        nodes_[up.parent].left = iup;
    } else {
        nodes_[up.parent].right = iup;
    }
    // `a` keeps its shorter child and adopts the shorter grandchild in place of `up`.
    up.right = itall;
    if (right_taller)
        a.right = ishort;
    else
        a.left = ishort;
    nodes_[ishort].parent = ia;
    a.box = merge(nodes_[ikept].box, nodes_[ishort].box);
    a.height = 1 + std::max(nodes_[ikept].height, nodes_[ishort].height);
    up.box = merge(a.box, nodes_[itall].box);
    up.height = 1 + std::max(a.height, nodes_[itall].height);
    return iup;
}

}  // namespace physics
