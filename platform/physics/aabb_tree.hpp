#pragma once
// Bounding-volume tree over axis-aligned boxes: the broadphase of PhysicsWorld. Leaves carry a
// caller's item number and a box; inner nodes enclose their two children. Insertion picks the
// sibling that grows the tree's surface least and rotations keep it balanced, so a box query
// or a ray visits O(log n) nodes plus what it meets, and inserting, moving or removing a leaf
// costs O(log n).
//
// Boxes longer than kOversized on some side (a level's floor, its long walls) and boxes that
// are not finite stay out of the hierarchy in a plain list that every query also checks. Inside it,
// a subtree holding a floor grows by nothing whatever joins it, so everything would pile in under
// the floor and each query would walk the whole tree.
//
// A level joins by the thousand in one frame, and inserting one by one costs O(n log n) with
// a cache miss per level walked. Leaves given to enqueue() wait in a list until flush(), which
// builds them in one pass when they outnumber the leaves already placed, in O(n log n): each
// run of leaves is split where the two halves' surfaces cost least (see build_range()), down
// to single leaves. A level's rays then pass between its walls instead of through boxes that
// span the rooms between them. Queries also check the waiting list, so answers never depend
// on whether a flush happened; it only saves time.
// Likewise a leaf removed from the hierarchy is only marked, queries pass over it, and the
// next flush takes it out, so a level unloading in one frame does not refit the tree per leaf.
//
// Nothing here depends on the order items are visited in; callers that promise an order sort
// what they collect.

#include <cstdint>
#include <vector>

#include "platform/physics/shapes.hpp"

namespace physics {

class AabbTree {
  public:
    static constexpr std::int32_t kNone = -1;
    static constexpr float kOversized = 16.0f;

    // The change lists start with room for a fight's comings and goings.
    AabbTree() {
        waiting_.reserve(64);
        removed_.reserve(64);
        oversized_.reserve(64);
        gathered_.reserve(256);
    }

    // Returns the new leaf, placed in the hierarchy at once.
    std::int32_t insert(const Aabb& box, std::uint32_t item);
    // Returns the new leaf, placed by the next flush(); remove and update take it meanwhile.
    std::int32_t enqueue(const Aabb& box, std::uint32_t item);
    // Places every waiting leaf.
    void flush();
    void remove(std::int32_t leaf);
    // Gives the leaf a new box (it moves to wherever that box fits best).
    void update(std::int32_t leaf, const Aabb& box);

    const Aabb& box(std::int32_t leaf) const { return nodes_[leaf].box; }
    bool empty() const {
        return placed_ == static_cast<std::int32_t>(removed_.size()) && oversized_.empty() &&
               waiting_.empty();
    }
    // Longest path from the root of the hierarchy; for tests and benchmarks.
    int height() const { return root_ == kNone ? 0 : nodes_[root_].height; }

    // Calls visit(item) for every leaf whose box overlaps `box`.
    template <class Visit>
    void query(const Aabb& box, Visit&& visit) const;

    // Calls visit(item, reach) for every leaf whose box, grown by `grow` on each side, the
    // segment origin + direction * [0, reach] passes through. `visit` returns the reach for the
    // rest of the walk (never more than it was given): a nearest-hit search shrinks it to its
    // best hit so far, and boxes beyond are skipped.
    template <class Visit>
    void cast(Vec3 origin, Vec3 direction, float reach, Vec3 grow, Visit&& visit) const;

  private:
    struct Node {
        Aabb box;
        std::int32_t parent = kNone;  // next free node while on the free list
        std::int32_t left = kNone;    // kNone for leaves
        std::int32_t right = kNone;
        std::int32_t height = 0;  // 0 for leaves
        std::uint32_t item = 0;
        // Place in the oversized list (>= 0) or, as kWaiting - place, in the waiting list.
        std::int32_t listed = kNone;
        bool removed = false;  // still in the hierarchy until the next flush
        bool leaf() const { return left == kNone; }
    };

    // A small stack on the machine stack, spilling to the heap for trees deeper than any
    // balanced tree of this size gets.
    class Stack {
      public:
        void push(std::int32_t n) {
            if (size_ < kFixed)
                fixed_[size_] = n;
            else
                spill_.push_back(n);
            ++size_;
        }
        std::int32_t pop() {
            --size_;
            if (size_ < kFixed) return fixed_[size_];
            const std::int32_t n = spill_.back();
            spill_.pop_back();
            return n;
        }
        bool empty() const { return size_ == 0; }

      private:
        static constexpr std::size_t kFixed = 256;
        std::int32_t fixed_[kFixed];
        std::size_t size_ = 0;
        std::vector<std::int32_t> spill_;
    };

    static constexpr std::int32_t kWaiting = -2;
    static constexpr int kBins = 16;  // candidate splits per axis in a build

    static bool too_big(const Aabb& b);
    void clear_hierarchy();
    void build(std::vector<std::int32_t>& leaves);
    std::int32_t build_range(std::int32_t* first, std::int32_t* last);
    std::int32_t build_small(std::int32_t* first, std::int32_t* last);
    std::int32_t join(std::int32_t left, std::int32_t right);
    void attach(std::int32_t leaf);
    void detach(std::int32_t leaf);
    std::int32_t allocate();
    void release(std::int32_t n);
    void insert_leaf(std::int32_t leaf);
    void remove_leaf(std::int32_t leaf);
    void refit_upwards(std::int32_t from);
    std::int32_t balance(std::int32_t a);

    std::vector<Node> nodes_;
    std::vector<std::int32_t> oversized_;  // leaves kept out of the hierarchy
    std::vector<std::int32_t> waiting_;    // leaves enqueued since the last flush
    std::vector<std::int32_t> removed_;    // leaves marked removed since the last flush
    std::int32_t placed_ = 0;              // leaves in the hierarchy, marked ones included
    // Reused by flush().
    std::vector<std::int32_t> gathered_;
    std::vector<float> centres_;  // x, y, z of each leaf's box centre, by node, for build()
    std::int32_t root_ = kNone;
    std::int32_t free_ = kNone;
};

template <class Visit>
void AabbTree::query(const Aabb& box, Visit&& visit) const {
    for (std::int32_t leaf : oversized_)
        if (nodes_[leaf].box.overlaps(box)) visit(nodes_[leaf].item);
    for (std::int32_t leaf : waiting_)
        if (nodes_[leaf].box.overlaps(box)) visit(nodes_[leaf].item);
    if (root_ == kNone) return;
    Stack stack;
    stack.push(root_);
    while (!stack.empty()) {
        const Node& n = nodes_[stack.pop()];
        if (!n.box.overlaps(box)) continue;
        if (n.leaf()) {
            if (!n.removed) visit(n.item);
        } else {
            stack.push(n.right);
            stack.push(n.left);
        }
    }
}

template <class Visit>
void AabbTree::cast(Vec3 origin, Vec3 direction, float reach, Vec3 grow, Visit&& visit) const {
    if (!(reach >= 0)) return;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float g[3] = {grow.x, grow.y, grow.z};
    float inv[3];
    bool flat[3];
    for (int i = 0; i < 3; ++i) {
        flat[i] = d[i] > -1e-12f && d[i] < 1e-12f;
        inv[i] = flat[i] ? 0.0f : 1.0f / d[i];
    }
    auto crosses = [&](const Aabb& b) {
        const float lo[3] = {b.min.x - g[0], b.min.y - g[1], b.min.z - g[2]};
        const float hi[3] = {b.max.x + g[0], b.max.y + g[1], b.max.z + g[2]};
        float enter = 0, leave = reach;
        for (int i = 0; i < 3; ++i) {
            if (flat[i]) {
                if (o[i] < lo[i] || o[i] > hi[i]) return false;
                continue;
            }
            float t1 = (lo[i] - o[i]) * inv[i], t2 = (hi[i] - o[i]) * inv[i];
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > enter) enter = t1;
            if (t2 < leave) leave = t2;
            if (enter > leave) return false;
        }
        return true;
    };
    for (std::int32_t leaf : oversized_)
        if (crosses(nodes_[leaf].box)) reach = visit(nodes_[leaf].item, reach);
    for (std::int32_t leaf : waiting_)
        if (crosses(nodes_[leaf].box)) reach = visit(nodes_[leaf].item, reach);
    if (root_ == kNone) return;
    Stack stack;
    stack.push(root_);
    while (!stack.empty()) {
        const Node& n = nodes_[stack.pop()];
        if (!crosses(n.box)) continue;
        if (n.leaf()) {
            if (!n.removed) reach = visit(n.item, reach);
        } else {
            stack.push(n.right);
            stack.push(n.left);
        }
    }
}

}  // namespace physics
