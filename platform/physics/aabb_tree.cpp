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
        if (nodes_.size() == nodes_.capacity()) nodes_.reserve(2 * nodes_.size() + 64);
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
    if (n.listed <= kWaiting) {
        const std::int32_t last = waiting_.back();
        waiting_[static_cast<std::size_t>(kWaiting - n.listed)] = last;
        nodes_[last].listed = n.listed;
        waiting_.pop_back();
        n.listed = kNone;
        return;
    }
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

std::int32_t AabbTree::enqueue(const Aabb& box, std::uint32_t item) {
    const std::int32_t leaf = allocate();
    Node& n = nodes_[leaf];
    n.box = box;
    n.item = item;
    n.listed = kWaiting - static_cast<std::int32_t>(waiting_.size());
    waiting_.push_back(leaf);
    return leaf;
}

void AabbTree::flush() {
    if (waiting_.empty() && removed_.empty()) return;
    auto& fresh = gathered_;
    fresh.clear();
    for (std::int32_t leaf : waiting_) {
        nodes_[leaf].listed = kNone;
        if (too_big(nodes_[leaf].box))
            attach(leaf);
        else
            fresh.push_back(leaf);
    }
    waiting_.clear();
    // A few changes among many placed leaves are made one by one; otherwise the whole
    // hierarchy is built again, which costs about as much as making the changes alone.
    const auto changes = static_cast<std::int32_t>(fresh.size() + removed_.size());
    if (changes < placed_ - static_cast<std::int32_t>(removed_.size())) {
        for (std::int32_t leaf : removed_) {
            remove_leaf(leaf);
            release(leaf);
        }
        removed_.clear();
        for (std::int32_t leaf : fresh) insert_leaf(leaf);
        return;
    }
    removed_.clear();
    if (root_ != kNone) {
        Stack stack;
        stack.push(root_);
        while (!stack.empty()) {
            const std::int32_t at = stack.pop();
            if (nodes_[at].leaf()) {
                if (nodes_[at].removed)
                    release(at);
                else
                    fresh.push_back(at);
                continue;
            }
            stack.push(nodes_[at].right);
            stack.push(nodes_[at].left);
            release(at);
        }
        root_ = kNone;
        placed_ = 0;
    }
    build(fresh);
}

// Every leaf left in the hierarchy is marked removed: all of it goes at once, for what
// removing them one by one would have cost.
void AabbTree::clear_hierarchy() {
    Stack stack;
    stack.push(root_);
    while (!stack.empty()) {
        const std::int32_t at = stack.pop();
        if (!nodes_[at].leaf()) {
            stack.push(nodes_[at].right);
            stack.push(nodes_[at].left);
        }
        release(at);
    }
    root_ = kNone;
    placed_ = 0;
    removed_.clear();
}

void AabbTree::build(std::vector<std::int32_t>& leaves) {
    const std::size_t n = leaves.size();
    if (n == 0) return;
    if (nodes_.capacity() < nodes_.size() + n) nodes_.reserve(2 * (nodes_.size() + n));
    // Each leaf's centre, read many times by the build; kept with room, like the nodes.
    if (centres_.capacity() < 3 * nodes_.size()) centres_.reserve(3 * nodes_.capacity());
    centres_.resize(3 * nodes_.size());
    for (std::int32_t leaf : leaves) {
        const Aabb& b = nodes_[leaf].box;
        const Vec3 c = b.min * 0.5f + b.max * 0.5f;
        float* at = &centres_[static_cast<std::size_t>(leaf) * 3];
        at[0] = c.x;
        at[1] = c.y;
        at[2] = c.z;
    }
    root_ = build_range(leaves.data(), leaves.data() + n);
    nodes_[root_].parent = kNone;
    placed_ = static_cast<std::int32_t>(n);
}

// A short run is split the same way, with every place between its leaves sorted along each
// axis as a candidate: fewer leaves than a binned split looks at slices.
std::int32_t AabbTree::build_small(std::int32_t* first, std::int32_t* last) {
    const std::ptrdiff_t n = last - first;
    if (n == 1) return *first;
    const std::ptrdiff_t least = std::max<std::ptrdiff_t>(1, n / 4);
    auto by_axis = [&](int axis) {
        const auto a = static_cast<std::size_t>(axis);
        std::sort(first, last, [&](std::int32_t x, std::int32_t y) {
            const float cx = centres_[static_cast<std::size_t>(x) * 3 + a];
            const float cy = centres_[static_cast<std::size_t>(y) * 3 + a];
            return cx < cy || (cx == cy && x < y);
        });
    };
    float right[2 * kBins];
    float best = 0;
    int best_axis = -1;
    std::ptrdiff_t best_at = n / 2;
    for (int axis = 0; axis < 3; ++axis) {
        by_axis(axis);
        Aabb box = nodes_[first[n - 1]].box;
        for (std::ptrdiff_t at = n - 1; at >= least; --at) {
            box = merge(box, nodes_[first[at]].box);
            right[at] = surface(box);
        }
        box = nodes_[first[0]].box;
        for (std::ptrdiff_t at = 1; at <= n - least; ++at) {
            if (at >= least) {
                const float cost =
                    surface(box) * static_cast<float>(at) + right[at] * static_cast<float>(n - at);
                if (best_axis < 0 || cost < best) {
                    best = cost;
                    best_axis = axis;
                    best_at = at;
                }
            }
            box = merge(box, nodes_[first[at]].box);
        }
    }
    if (best_axis != 2) by_axis(best_axis);
    return join(build_small(first, first + best_at), build_small(first + best_at, last));
}

std::int32_t AabbTree::join(std::int32_t left, std::int32_t right) {
    const std::int32_t at = allocate();
    Node& node = nodes_[at];
    node.left = left;
    node.right = right;
    node.box = merge(nodes_[left].box, nodes_[right].box);
    node.height = 1 + std::max(nodes_[left].height, nodes_[right].height);
    nodes_[left].parent = at;
    nodes_[right].parent = at;
    return at;
}

// Each run is split where the two halves' surfaces, weighted by their leaf counts, add up to
// the least: a ray or a query box meets a node about in proportion to its surface. Walls on
// the two sides of a corridor thus go to different subtrees, whose boxes stay thin, rather
// than to one box spanning the corridor that every ray along it would open. The candidates
// are the bounds between kBins equal slices of the run's centres along each axis, so a level
// is built in O(n log n). A split leaving less than a quarter on one side is replaced by the
// middle along the longest axis, so no path grows longer than about 2.4 log2 n. Ties go to
// the first axis and slice, and equal centres keep the order of the node numbers, so a build
// is repeatable.
std::int32_t AabbTree::build_range(std::int32_t* first, std::int32_t* last) {
    const std::ptrdiff_t n = last - first;
    if (n == 1) return *first;
    const std::ptrdiff_t least = std::max<std::ptrdiff_t>(1, n / 4);
    auto centre = [&](std::int32_t leaf, int axis) {
        return centres_[static_cast<std::size_t>(leaf) * 3 + static_cast<std::size_t>(axis)];
    };
    float lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) lo[axis] = hi[axis] = centre(*first, axis);
    for (const std::int32_t* it = first; it != last; ++it)
        for (int axis = 0; axis < 3; ++axis) {
            const float c = centre(*it, axis);
            lo[axis] = std::min(lo[axis], c);
            hi[axis] = std::max(hi[axis], c);
        }
    float scale[3];
    for (int axis = 0; axis < 3; ++axis)
        scale[axis] = static_cast<float>(kBins) / (hi[axis] - lo[axis]);
    auto slice = [&](int axis, std::int32_t leaf) {
        const float at = (centre(leaf, axis) - lo[axis]) * scale[axis];
        if (!(at > 0)) return 0;
        return at < static_cast<float>(kBins - 1) ? static_cast<int>(at) : kBins - 1;
    };
    if (n < 2 * kBins) return build_small(first, last);
    std::ptrdiff_t count[3][kBins] = {};
    Aabb bin[3][kBins];
    for (const std::int32_t* it = first; it != last; ++it) {
        const Aabb& box = nodes_[*it].box;
        for (int axis = 0; axis < 3; ++axis) {
            const int b = slice(axis, *it);
            bin[axis][b] = count[axis][b] ? merge(bin[axis][b], box) : box;
            ++count[axis][b];
        }
    }
    float best = 0;
    int best_axis = -1, best_cut = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (!(hi[axis] > lo[axis])) continue;
        // right[c]: the slices from c on, for a cut before slice c.
        float right[kBins];
        std::ptrdiff_t right_count[kBins];
        Aabb box{};
        std::ptrdiff_t in = 0;
        for (int c = kBins - 1; c >= 1; --c) {
            if (count[axis][c]) box = in ? merge(box, bin[axis][c]) : bin[axis][c];
            in += count[axis][c];
            right[c] = in ? surface(box) : 0.0f;
            right_count[c] = in;
        }
        in = 0;
        for (int c = 1; c < kBins; ++c) {
            if (count[axis][c - 1]) box = in ? merge(box, bin[axis][c - 1]) : bin[axis][c - 1];
            in += count[axis][c - 1];
            if (in < least || right_count[c] < least) continue;
            const float cost = surface(box) * static_cast<float>(in) +
                               right[c] * static_cast<float>(right_count[c]);
            if (best_axis < 0 || cost < best) {
                best = cost;
                best_axis = axis;
                best_cut = c;
            }
        }
    }
    std::int32_t* middle;
    if (best_axis >= 0) {
        middle = std::partition(
            first, last, [&](std::int32_t leaf) { return slice(best_axis, leaf) < best_cut; });
    } else {
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
        middle = first + n / 2;
        std::nth_element(first, middle, last, [&](std::int32_t x, std::int32_t y) {
            const float cx = centre(x, axis), cy = centre(y, axis);
            return cx < cy || (cx == cy && x < y);
        });
    }
    return join(build_range(first, middle), build_range(middle, last));
}

void AabbTree::remove(std::int32_t leaf) {
    Node& n = nodes_[leaf];
    if (n.listed == kNone && !n.removed) {
        n.removed = true;
        removed_.push_back(leaf);
        if (static_cast<std::int32_t>(removed_.size()) == placed_) clear_hierarchy();
        return;
    }
    detach(leaf);
    release(leaf);
}

void AabbTree::update(std::int32_t leaf, const Aabb& box) {
    if (nodes_[leaf].listed <= kWaiting) {
        nodes_[leaf].box = box;
        return;
    }
    detach(leaf);
    nodes_[leaf].box = box;
    attach(leaf);
}

void AabbTree::insert_leaf(std::int32_t leaf) {
    ++placed_;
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
    --placed_;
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
