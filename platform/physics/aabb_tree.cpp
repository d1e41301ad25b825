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

// The low 10 bits of v spread to every third bit, for interleaving three axes.
std::uint32_t spread(std::uint32_t v) {
    v &= 0x3ffu;
    v = (v | (v << 16)) & 0x030000ffu;
    v = (v | (v << 8)) & 0x0300f00fu;
    v = (v | (v << 4)) & 0x030c30c3u;
    v = (v | (v << 2)) & 0x09249249u;
    return v;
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
    Vec3 lo = nodes_[leaves[0]].box.min * 0.5f + nodes_[leaves[0]].box.max * 0.5f;
    Vec3 hi = lo;
    for (std::int32_t leaf : leaves) {
        const Vec3 c = nodes_[leaf].box.min * 0.5f + nodes_[leaf].box.max * 0.5f;
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    auto scale = [](float extent) { return extent > 0 ? 1023.0f / extent : 0.0f; };
    const Vec3 k{scale(hi.x - lo.x), scale(hi.y - lo.y), scale(hi.z - lo.z)};
    // Far-off but finite boxes can overflow the arithmetic; NaN lands in the first cell.
    auto cell = [](float v) {
        if (!(v > 0)) return 0u;
        return v < 1023.0f ? static_cast<std::uint32_t>(v) : 1023u;
    };
    if (codes_.capacity() < n) {
        // With room to spare, so a tree that keeps rebuilding at about one size stops growing.
        codes_.reserve(2 * n);
        sorted_.reserve(2 * n);
        sorted_codes_.reserve(2 * n);
        leaves.reserve(2 * n);
    }
    codes_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 c = nodes_[leaves[i]].box.min * 0.5f + nodes_[leaves[i]].box.max * 0.5f;
        codes_[i] = spread(cell((c.x - lo.x) * k.x)) | spread(cell((c.y - lo.y) * k.y)) << 1 |
                    spread(cell((c.z - lo.z) * k.z)) << 2;
    }
    // Least significant digit first, ten bits a pass; each pass keeps the order of equal
    // digits, so equal codes stay in the order they came and the build is repeatable.
    sorted_.resize(n);
    sorted_codes_.resize(n);
    std::uint32_t count[1025];
    for (int shift = 0; shift < 30; shift += 10) {
        std::fill(std::begin(count), std::end(count), 0u);
        for (std::uint32_t c : codes_) ++count[((c >> shift) & 0x3ffu) + 1];
        for (int d = 0; d < 1024; ++d) count[d + 1] += count[d];
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t at = count[(codes_[i] >> shift) & 0x3ffu]++;
            sorted_[at] = leaves[i];
            sorted_codes_[at] = codes_[i];
        }
        leaves.swap(sorted_);
        codes_.swap(sorted_codes_);
    }
    if (nodes_.capacity() < nodes_.size() + n) nodes_.reserve(2 * (nodes_.size() + n));
    root_ = build_range(leaves.data(), leaves.data() + n, codes_.data());
    nodes_[root_].parent = kNone;
    placed_ = static_cast<std::int32_t>(n);
}

// A run along the curve is split where its codes first differ, which halves the space it
// covers, unless that leaves less than a quarter on one side (clustered boxes): then in the
// middle, so no path grows longer than about 2.4 log2 n.
std::int32_t AabbTree::build_range(std::int32_t* first, std::int32_t* last,
                                   const std::uint32_t* codes) {
    const std::ptrdiff_t n = last - first;
    if (n == 1) return *first;
    std::ptrdiff_t half = n / 2;
    const std::uint32_t differ = codes[0] ^ codes[n - 1];
    if (differ != 0) {
        std::uint32_t top = differ;
        for (int shift = 1; shift < 32; shift <<= 1) top |= top >> shift;
        top ^= top >> 1;  // highest bit where the run's codes differ
        const std::uint32_t* split =
            std::partition_point(codes, codes + n, [&](std::uint32_t c) { return (c & top) == 0; });
        const std::ptrdiff_t at = split - codes;
        if (at >= n / 4 && n - at >= n / 4) half = at;
    }
    const std::int32_t left = build_range(first, first + half, codes);
    const std::int32_t right = build_range(first + half, last, codes + half);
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
