#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>

#include "platform/device/log.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/weak.hpp"
#include "platform/engine/world.hpp"
#include "platform/physics/aabb_tree.hpp"

namespace physics {

namespace {

// Solid pairs closer than this still count as touching. After a push-out two bodies sit
// exactly on each other's surface; without the margin rounding would make a resting body
// leave and re-enter its floor, firing a fresh collision event every few frames.
constexpr float kContactMargin = 1e-3f;

// Passes over the contacts per step, and what counts as already resolved; see resolve().
constexpr int kSolverPasses = 16;
constexpr float kResolvedDepth = 1e-5f;
constexpr float kResolvedSpeed = 1e-4f;

// Room a collider's box in the tree leaves around its shape, and the least room every sync
// leaves it: a collider game code moves by less than kQueryRoom after a sync is still found
// by queries, and one moving slowly keeps its place in the tree for several steps.
constexpr float kFatMargin = 0.3f;
constexpr float kQueryRoom = 0.15f;

// The step is fixed, so motion does not depend on the frame rate: a 30 fps frame takes two
// steps, a 144 fps one mostly none. A frame slower than kMaxSteps steps lets the game slow
// down rather than spend ever longer catching up.
constexpr double kStep = 1.0 / 60.0;
constexpr int kMaxSteps = 4;
// Frame times summed in floating point reach a step a hair late; this much counts as there.
constexpr double kStepSlack = 1e-9;

constexpr Vec3 kMargin3{kContactMargin, kContactMargin, kContactMargin};
constexpr Vec3 kRoom3{kQueryRoom, kQueryRoom, kQueryRoom};

using Key = std::pair<std::uint64_t, std::uint64_t>;

Key ordered(std::uint64_t x, std::uint64_t y) {
    return x < y ? Key{x, y} : Key{y, x};
}

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        return static_cast<std::size_t>(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
    }
};

bool same_shape(const Shape& x, const Shape& y) {
    if (x.index() != y.index()) return false;
    if (const auto* r = std::get_if<RoundShape>(&x)) {
        const auto& q = std::get<RoundShape>(y);
        return r->a == q.a && r->b == q.b && r->radius == q.radius;
    }
    const auto& b = std::get<BoxShape>(x);
    const auto& q = std::get<BoxShape>(y);
    return b.center == q.center && b.half_extents == q.half_extents && b.rotation == q.rotation;
}

bool finite(const Aabb& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
           std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

Aabb fatten(const Aabb& b) {
    const Vec3 m{kFatMargin, kFatMargin, kFatMargin};
    return {b.min - m, b.max + m};
}

bool encloses(const Aabb& outer, const Aabb& inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
           outer.max.x >= inner.max.x && outer.max.y >= inner.max.y && outer.max.z >= inner.max.z;
}

void move_by(Rigidbody* b, Vec3 delta) {
    auto& t = b->transform();
    t.set_position(t.position() + delta);
}

}  // namespace

// One registered collider. Its shape, box and body are measured again by every sync. What the
// sync reads for a collider that did not change comes first, in one cache line.
struct BroadphaseProxy {
    Collider* collider = nullptr;  // null while the slot is free
    // The collider's own transform: a component never changes objects, and the sync reads it
    // for every collider every frame.
    const engine::Transform* transform = nullptr;
    Rigidbody* body = nullptr;
    // What `body` and `shape` were found from: the transform's version and the bodies' epoch,
    // and the collider's shape generation. A collider none of them changed for is skipped.
    std::uint32_t version = 0, body_epoch = 0, generation = 0;
    std::int32_t leaf = AabbTree::kNone;
    bool moving = false;     // in the tree of things that meet scenery; see State
    bool box_stale = false;  // resolve() measured `shape` again after a push-out
    // `fat` held `box` with the least room when last looked at; both change only in measure(),
    // so a collider whose box stayed the same needs no look again.
    bool enclosed = false;
    bool reported_broken = false;
    std::uint32_t shape_at = 0;  // resolve()'s clock when `shape` was measured
    std::uint64_t serial = 0;
    Shape shape;
    Aabb box;  // the shape's bounds grown by the contact margin
    Aabb fat;  // its box in the tree, with room to move
};

// Once per collider that goes bad (a NaN or infinite pose or size): it then meets nothing and
// no query finds it, while every other collider carries on.
namespace {
void report_if_broken(BroadphaseProxy& p) {
    const bool broken = !finite(p.box);
    if (broken && !p.reported_broken)
        device::log("physics: collider on \"" + p.collider->game_object().name() +
                    "\" has a shape that is not finite; it takes part in nothing until fixed");
    p.reported_broken = broken;
}
}  // namespace

// Two colliders whose tree boxes overlap; the serials tell when a slot changed hands.
struct Candidate {
    std::uint32_t a, b;
    std::uint64_t serial_a, serial_b;
};

struct ContactPair {
    std::uint32_t a, b;  // proxy slots; a has the lower serial
    Manifold m;          // normal from a to b
    bool trigger;
    Vec3 va, vb;  // body velocities at detection, before any push-out
    bool two_boxes = false;
    // Set by resolve(): the sides' body slots (the spare last slot for none), the clock when
    // last measured, and whether that did nothing.
    std::uint32_t body_a = 0, body_b = 0;
    std::uint32_t seen = 0;
    bool idle = false;
};

struct ContactEvent {
    engine::Weak<Collider> a, b;
    Manifold m;
    bool trigger;
    Vec3 va, vb;
};

// Scenery (solid, no body) never meets scenery, and a level is mostly scenery: it gets a tree
// of its own that the pair search only looks into from the other tree, whose members (bodies'
// colliders and triggers) are few.
struct PhysicsWorld::State {
    std::vector<BroadphaseProxy> proxies;
    std::vector<std::uint32_t> free_proxies;
    std::size_t live_proxies = 0;
    AabbTree scenery, moving;
    std::uint64_t next_serial = 1;
    std::uint64_t synced_frame = std::numeric_limits<std::uint64_t>::max();

    // Join order, rebuilt when asked for after a change.
    std::vector<Collider*> joined;
    bool joined_stale = false;

    // Live bodies in the order they joined; a leaving body leaves a hole until the next
    // compaction, so leaving costs O(1) and the order stays.
    std::vector<Rigidbody*> bodies;
    std::size_t body_holes = 0;
    // Which object carries which live body, for finding a collider's body without looking at
    // component types. The bit filter answers "no body here" for most objects without the map.
    std::pmr::unsynchronized_pool_resource body_pool;  // pooled bodies join and leave often
    std::pmr::unordered_map<const engine::GameObject*, Rigidbody*> body_on{&body_pool};
    std::array<std::uint16_t, 1024> body_filter{};

    std::vector<Key> touching;  // sorted serial pairs of the last step
    double owed = 0;            // scaled time not yet stepped
    // Changes whenever a body joins or leaves: the colliders' bodies must be found again.
    std::uint32_t body_epoch = 0;

    // Pairs whose tree boxes overlap, kept across steps, and the colliders whose tree box
    // changed since the last step (they look for new candidates).
    std::vector<Candidate> candidates;
    // The keys' nodes come and go as colliders move in and out of each other's boxes; the
    // pool hands freed nodes back out so a steady frame does not reach the heap.
    std::pmr::unsynchronized_pool_resource key_pool;
    std::pmr::unordered_set<Key, KeyHash> candidate_keys{&key_pool};
    std::vector<std::uint32_t> refreshed;
    // Colliders that joined since the last sync, for queries to measure; see sync_if_stale().
    std::vector<std::uint32_t> joining;

    // Reused by every step.
    std::vector<ContactPair> pairs;
    std::vector<std::uint32_t> changed_at, moved_at;  // resolve()'s clock, by body slot
    std::vector<Key> now;
    std::vector<ContactEvent> events;
    std::vector<engine::Weak<engine::Component>> targets;
    // Reused by queries.
    std::vector<std::uint32_t> found;

    static std::size_t filter_slot(const engine::GameObject* o) {
        auto v = reinterpret_cast<std::uintptr_t>(o);
        v ^= v >> 17;
        v *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(v >> 54);  // top 10 bits
    }
    AabbTree& tree(bool is_moving) { return is_moving ? moving : scenery; }
};

PhysicsWorld::PhysicsWorld(engine::World& world)
    : world_(world), state_(std::make_unique<State>()) {
    // The per-step lists start with room for a busy fight, so they do not grow in one.
    State& s = *state_;
    constexpr std::size_t kRoom = 256;
    s.free_proxies.reserve(kRoom);
    s.touching.reserve(kRoom);
    s.candidates.reserve(kRoom);
    s.refreshed.reserve(kRoom);
    s.joining.reserve(kRoom);
    s.pairs.reserve(kRoom);
    s.changed_at.reserve(kRoom);
    s.moved_at.reserve(kRoom);
    s.now.reserve(kRoom);
    s.events.reserve(kRoom);
    s.targets.reserve(32);
    s.bodies.reserve(64);
    hook_ = world_.add_frame_hook(engine::FramePhase::Physics, [this](engine::World&) { step(); });
}

PhysicsWorld::~PhysicsWorld() {
    world_.remove_frame_hook(hook_);
    for (auto& p : state_->proxies)
        if (p.collider) p.collider->proxy_ = UINT32_MAX;
    for (auto* b : state_->bodies)
        if (b) b->slot_ = UINT32_MAX;
}

const std::vector<Collider*>& PhysicsWorld::colliders() const {
    State& s = *state_;
    if (s.joined_stale) {
        s.joined.clear();
        for (const auto& p : s.proxies)
            if (p.collider) s.joined.push_back(p.collider);
        std::sort(s.joined.begin(), s.joined.end(),
                  [](const Collider* x, const Collider* y) { return x->serial_ < y->serial_; });
        s.joined_stale = false;
    }
    return s.joined;
}

std::size_t PhysicsWorld::contact_count() const {
    return state_->touching.size();
}

void PhysicsWorld::add(Collider* c) {
    State& s = *state_;
    if (c->proxy_ != UINT32_MAX) return;
    std::uint32_t slot;
    if (!s.free_proxies.empty()) {
        slot = s.free_proxies.back();
        s.free_proxies.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(s.proxies.size());
        s.proxies.emplace_back();
    }
    c->serial_ = s.next_serial++;
    c->proxy_ = slot;
    BroadphaseProxy& p = s.proxies[slot];
    p.collider = c;
    p.transform = &c->transform();
    p.serial = c->serial_;
    p.body = body_of(*c);
    p.moving = p.body || c->is_trigger;
    // Measured and placed in the tree by the next sync or query: the code creating the
    // collider sets its size after this, and a level loading in one frame is built in one pass.
    p.box_stale = true;
    p.leaf = s.tree(p.moving).enqueue(p.fat, slot);
    s.refreshed.push_back(slot);
    s.joining.push_back(slot);
    ++s.live_proxies;
    s.joined_stale = true;
}

void PhysicsWorld::remove(Collider* c) {
    State& s = *state_;
    const std::uint32_t slot = c->proxy_;
    if (slot >= s.proxies.size() || s.proxies[slot].collider != c) return;
    BroadphaseProxy& p = s.proxies[slot];
    s.tree(p.moving).remove(p.leaf);
    p = BroadphaseProxy{};
    c->proxy_ = UINT32_MAX;
    s.free_proxies.push_back(slot);
    --s.live_proxies;
    s.joined_stale = true;
}

void PhysicsWorld::add(Rigidbody* b) {
    State& s = *state_;
    if (b->slot_ != UINT32_MAX) return;
    b->slot_ = static_cast<std::uint32_t>(s.bodies.size());
    s.bodies.push_back(b);
    ++s.body_epoch;
    const engine::GameObject* o = &b->game_object();
    auto [it, fresh] = s.body_on.try_emplace(o, b);
    if (fresh) {
        ++s.body_filter[State::filter_slot(o)];
        return;
    }
    // Two bodies on one object: the first in component order is the one colliders move with.
    for (const auto& comp : o->components()) {
        if (comp.get() == it->second) break;
        if (comp.get() == b) {
            it->second = b;
            break;
        }
    }
}

void PhysicsWorld::remove(Rigidbody* b) {
    State& s = *state_;
    const std::uint32_t slot = b->slot_;
    if (slot >= s.bodies.size() || s.bodies[slot] != b) return;
    s.bodies[slot] = nullptr;
    b->slot_ = UINT32_MAX;
    ++s.body_holes;
    ++s.body_epoch;
    const engine::GameObject* o = &b->game_object();
    auto it = s.body_on.find(o);
    if (it != s.body_on.end() && it->second == b) {
        Rigidbody* next = nullptr;
        for (const auto& comp : o->components()) {
            auto* other = dynamic_cast<Rigidbody*>(comp.get());
            if (other && other != b && other->slot_ != UINT32_MAX) {
                next = other;
                break;
            }
        }
        if (next) {
            it->second = next;
        } else {
            s.body_on.erase(it);
            --s.body_filter[State::filter_slot(o)];
        }
    }
    if (s.body_holes > 16 && s.body_holes * 2 > s.bodies.size()) compact_bodies();
}

void PhysicsWorld::compact_bodies() {
    State& s = *state_;
    std::size_t n = 0;
    for (auto* b : s.bodies) {
        if (!b) continue;
        b->slot_ = static_cast<std::uint32_t>(n);
        s.bodies[n++] = b;
    }
    s.bodies.resize(n);
    s.body_holes = 0;
}

Rigidbody* PhysicsWorld::body_of(const Collider& c) const {
    const State& s = *state_;
    if (s.body_on.empty()) return nullptr;
    for (const engine::GameObject* o = &c.game_object(); o; o = o->parent()) {
        if (s.body_filter[State::filter_slot(o)] == 0) continue;
        if (auto it = s.body_on.find(o); it != s.body_on.end()) return it->second;
    }
    return nullptr;
}

// Whether measure() would leave the proxy as it is: the same body, the kept shape still
// current and already in the proxy, the same tree, and room left in its tree box. Most of a
// level answers yes every frame, and answering here, inline and from the fields alone, costs a
// fraction of measuring.
bool PhysicsWorld::unchanged(const BroadphaseProxy& p, std::uint32_t body_epoch) {
    const Collider& c = *p.collider;
    const std::uint32_t version = p.transform->version();
    return !p.box_stale && p.enclosed && version == p.version && p.body_epoch == body_epoch &&
           c.shape_known_ && version == c.shape_version_ && c.shape_generation_ == p.generation &&
           (p.body || c.is_trigger) == p.moving && c.same_inputs(c.current_inputs());
}

void PhysicsWorld::sync() const {
    State& s = *state_;
    for (std::uint32_t slot = 0; slot < s.proxies.size(); ++slot)
        if (!s.proxies[slot].collider || !unchanged(s.proxies[slot], s.body_epoch)) measure(slot);
    s.joining.clear();
    s.scenery.flush();
    s.moving.flush();
    s.synced_frame = world_.time().frame_count;
}

void PhysicsWorld::measure(std::uint32_t slot) const {
    State& s = *state_;
    BroadphaseProxy& p = s.proxies[slot];
    Collider* c = p.collider;
    if (!c) return;
    // Which body carries the collider changes only with the bodies or with its place in the
    // hierarchy, which changes its transform's version.
    const std::uint32_t version = p.transform->version();
    if (p.box_stale || version != p.version || p.body_epoch != s.body_epoch) {
        p.body = body_of(*c);
        p.version = version;
        p.body_epoch = s.body_epoch;
    }
    // Most of a level stands still: its box needs no measuring again.
    const Shape& shape = c->world_shape();
    bool box_changed = false;
    if (p.box_stale || c->shape_generation() != p.generation) {
        p.generation = c->shape_generation();
        if (p.box_stale || !same_shape(shape, p.shape)) {
            p.shape = shape;
            const Aabb b = physics::bounds(p.shape);
            p.box = {b.min - kMargin3, b.max + kMargin3};
            p.box_stale = false;
            box_changed = true;
            report_if_broken(p);
        }
    }
    auto has_room = [&] { return encloses(p.fat, {p.box.min - kRoom3, p.box.max + kRoom3}); };
    const bool moving = p.body || c->is_trigger;
    if (moving != p.moving) {
        s.tree(p.moving).remove(p.leaf);
        p.moving = moving;
        p.fat = fatten(p.box);
        p.leaf = s.tree(moving).enqueue(p.fat, slot);
        s.refreshed.push_back(slot);
        p.enclosed = has_room();
    } else if (box_changed || !p.enclosed) {
        p.enclosed = has_room();
        if (!p.enclosed) {
            p.fat = fatten(p.box);
            s.tree(moving).update(p.leaf, p.fat);
            s.refreshed.push_back(slot);
            p.enclosed = has_room();
        }
    }
}

// Colliders that joined since the last sync are measured by the first query after, so a
// query of the frame they joined in sees them.
void PhysicsWorld::sync_if_stale() const {
    State& s = *state_;
    if (s.synced_frame != world_.time().frame_count) {
        sync();
        return;
    }
    for (std::uint32_t slot : s.joining) measure(slot);
    s.joining.clear();
    s.scenery.flush();
    s.moving.flush();
}

void PhysicsWorld::step() {
    State& s = *state_;
    const double dt = world_.time().delta_time;
    if (dt <= 0) {
        // Paused: a force is spread over the step it was added for, so it lapses unused.
        for (auto* b : s.bodies)
            if (b) b->force_ = Vec3::zero();
        sync();
        return;
    }
    s.owed += dt;
    int steps = 0;
    for (; steps < kMaxSteps && s.owed + kStepSlack >= kStep; ++steps) {
        s.owed = std::max(0.0, s.owed - kStep);
        integrate(static_cast<float>(kStep));
        sync();
        find_pairs();
        resolve();
        remember_and_deliver();
    }
    if (steps == kMaxSteps) s.owed = std::min(s.owed, kStep - kStepSlack);
    // A frame between steps still brings the tree up to what game code moved; forces wait.
    if (steps == 0) sync();
}

void PhysicsWorld::integrate(float dt) {
    for (auto* b : state_->bodies) {
        if (!b || !b->is_active_and_enabled()) continue;
        if (b->is_kinematic) {
            b->force_ = Vec3::zero();
            continue;
        }
        Vec3 accel = b->force_ * b->inverse_mass();
        if (b->use_gravity) accel += gravity_;
        b->velocity += accel * dt;
        // Implicit form: stable for any drag and frame time, never reverses the motion.
        if (b->drag > 0) b->velocity *= 1.0f / (1.0f + b->drag * dt);
        b->force_ = Vec3::zero();
        move_by(b, b->velocity * dt);
    }
}

void PhysicsWorld::find_pairs() {
    State& s = *state_;
    auto& proxies = s.proxies;
    // Candidates are the pairs whose tree boxes overlap. Those boxes change only when a
    // collider joins or leaves its box, so only such colliders look for new partners; a
    // level at rest looks into neither tree.
    for (std::uint32_t slot : s.refreshed) {
        const BroadphaseProxy& p = proxies[slot];
        if (!p.collider) continue;
        auto note = [&](std::uint32_t j) {
            const BroadphaseProxy& q = proxies[j];
            if (j == slot || (!p.moving && !q.moving)) return;
            if (s.candidate_keys.insert(ordered(p.serial, q.serial)).second)
                s.candidates.push_back({slot, j, p.serial, q.serial});
        };
        s.moving.query(p.fat, note);
        if (p.moving) s.scenery.query(p.fat, note);
    }
    s.refreshed.clear();

    s.pairs.clear();
    for (std::size_t k = 0; k < s.candidates.size();) {
        const Candidate c = s.candidates[k];
        const BroadphaseProxy& p = proxies[c.a];
        const BroadphaseProxy& q = proxies[c.b];
        // A slot given to a newer collider carries another serial.
        if (p.serial != c.serial_a || q.serial != c.serial_b || (!p.moving && !q.moving) ||
            !p.fat.overlaps(q.fat)) {
            s.candidate_keys.erase(ordered(c.serial_a, c.serial_b));
            s.candidates[k] = s.candidates.back();
            s.candidates.pop_back();
            continue;
        }
        ++k;
        if (!p.box.overlaps(q.box) || !p.collider->is_active_and_enabled() ||
            !q.collider->is_active_and_enabled())
            continue;
        if (&p.collider->game_object() == &q.collider->game_object()) continue;
        if (p.body && p.body == q.body) continue;  // parts of one body never collide
        const bool trigger = p.collider->is_trigger || q.collider->is_trigger;
        std::uint32_t a = c.a, b = c.b;
        if (proxies[a].serial > proxies[b].serial) std::swap(a, b);
        auto m = collide(proxies[a].shape, proxies[b].shape, trigger ? 0.0f : kContactMargin);
        if (!m) continue;
        auto vel = [](const Rigidbody* r) {
            return r && !r->is_kinematic ? r->velocity : Vec3::zero();
        };
        s.pairs.push_back({a, b, *m, trigger, vel(proxies[a].body), vel(proxies[b].body),
                           std::holds_alternative<BoxShape>(p.shape) &&
                               std::holds_alternative<BoxShape>(q.shape)});
    }
    // Events and push-outs go in the order colliders joined, wherever they stand.
    std::sort(s.pairs.begin(), s.pairs.end(), [&](const ContactPair& x, const ContactPair& y) {
        return Key{proxies[x.a].serial, proxies[x.b].serial} <
               Key{proxies[y.a].serial, proxies[y.b].serial};
    });
}

bool PhysicsWorld::bodies_nested() const {
    const State& s = *state_;
    for (const auto* b : s.bodies) {
        if (!b) continue;
        for (const engine::GameObject* o = b->game_object().parent(); o; o = o->parent())
            if (s.body_filter[State::filter_slot(o)] != 0 && s.body_on.count(o) != 0) return true;
    }
    return false;
}

void PhysicsWorld::resolve() {
    State& s = *state_;
    auto& pairs = s.pairs;
    auto& proxies = s.proxies;
    if (pairs.empty()) return;
    // A contact's outcome depends only on the poses and velocities of its two sides. While no
    // body sits inside another body's hierarchy, a collider's pose changes only when its own
    // body is pushed, so a contact that did nothing is passed over until one of its bodies
    // changes, and a shape is measured again only after its body moved. The result is the one
    // of measuring every contact on every pass, bit for bit. Nested bodies measure everything.
    const bool measure_all = bodies_nested();
    const auto none = static_cast<std::uint32_t>(s.bodies.size());
    if (s.changed_at.capacity() < s.bodies.size() + 1) {
        // Grown with room to spare: bodies come and go all fight long.
        s.changed_at.reserve(2 * s.bodies.size() + 16);
        s.moved_at.reserve(2 * s.bodies.size() + 16);
    }
    s.changed_at.assign(s.bodies.size() + 1, 0);
    s.moved_at.assign(s.bodies.size() + 1, 0);
    std::uint32_t clock = 1;
    for (auto& p : pairs) {
        p.idle = false;
        p.seen = 0;
        const Rigidbody* ba = proxies[p.a].body;
        const Rigidbody* bb = proxies[p.b].body;
        p.body_a = ba ? ba->slot_ : none;
        p.body_b = bb ? bb->slot_ : none;
    }
    for (auto& p : pairs)
        for (std::uint32_t side : {p.a, p.b}) proxies[side].shape_at = clock;
    auto stamp = [&](const Rigidbody* b, const std::vector<std::uint32_t>& at) {
        return b ? at[b->slot_] : 0u;
    };
    auto shape_of = [&](BroadphaseProxy& p) -> const Shape& {
        if (measure_all || stamp(p.body, s.moved_at) > p.shape_at) {
            p.shape = p.collider->world_shape();
            p.shape_at = clock;
            p.box_stale = true;
        }
        return p.shape;
    };
    auto push = [&](Rigidbody* b, Vec3 delta) {
        move_by(b, delta);
        s.changed_at[b->slot_] = s.moved_at[b->slot_] = ++clock;
    };

    // One pass over the contacts fixes each against the state the previous ones left; a box
    // in a stack is pushed down into the floor by the box above it. Repeated passes
    // (Gauss-Seidel) let the corrections travel through a stack; scenes without stacks settle
    // in the first pass and stop there.
    for (int pass = 0; pass < kSolverPasses; ++pass) {
        bool moved = false;
        for (auto& p : pairs) {
            if (p.trigger) continue;
            if (!measure_all && p.idle && s.changed_at[p.body_a] <= p.seen &&
                s.changed_at[p.body_b] <= p.seen)
                continue;
            p.idle = true;
            Rigidbody* ba = proxies[p.a].body;
            Rigidbody* bb = proxies[p.b].body;
            const float ia = ba ? ba->inverse_mass() : 0.0f;
            const float ib = bb ? bb->inverse_mass() : 0.0f;
            if (ia + ib <= 0) continue;
            // Earlier push-outs may have moved either side: measure again. Sides nothing has
            // moved yet still have the contact the pair search measured; for a round shape
            // its depth tells all a test without margin would (two boxes may differ).
            std::optional<Manifold> m;
            if (!measure_all && !p.two_boxes && stamp(ba, s.moved_at) == 0 &&
                stamp(bb, s.moved_at) == 0) {
                if (p.m.depth > 0) m = p.m;
            } else {
                m = collide(shape_of(proxies[p.a]), shape_of(proxies[p.b]));
            }
            p.seen = clock;
            if (!m) continue;
            const Vec3 n = m->normal;
            if (m->depth > kResolvedDepth) {
                if (ia > 0) push(ba, n * (-m->depth * ia / (ia + ib)));
                if (ib > 0) push(bb, n * (m->depth * ib / (ia + ib)));
                moved = true;
                p.idle = false;
            }
            const Vec3 va = ia > 0 ? ba->velocity : Vec3::zero();
            const Vec3 vb = ib > 0 ? bb->velocity : Vec3::zero();
            const float approach = engine::dot(vb - va, n);
            if (approach < -kResolvedSpeed) {
                // Fully inelastic along the normal: the approach stops, sliding is kept.
                const float j = -approach / (ia + ib);
                if (ia > 0) ba->velocity -= n * (j * ia);
                if (ib > 0) bb->velocity += n * (j * ib);
                if (ia > 0) s.changed_at[ba->slot_] = ++clock;
                if (ib > 0) s.changed_at[bb->slot_] = ++clock;
                moved = true;
                p.idle = false;
            }
        }
        if (!moved) break;
    }
}

void PhysicsWorld::remember_and_deliver() {
    State& s = *state_;
    // Handlers may deactivate, disable or destroy anything, including colliders of events
    // still waiting: hold every side weakly and look again before each call.
    s.now.clear();
    s.events.clear();
    for (const auto& p : s.pairs) {
        const BroadphaseProxy& a = s.proxies[p.a];
        const BroadphaseProxy& b = s.proxies[p.b];
        Key k{a.serial, b.serial};
        s.now.push_back(k);
        if (!std::binary_search(s.touching.begin(), s.touching.end(), k))
            s.events.push_back({a.collider, b.collider, p.m, p.trigger, p.va, p.vb});
    }
    std::sort(s.now.begin(), s.now.end());
    std::swap(s.touching, s.now);

    auto live = [](const engine::Weak<Collider>& w) {
        Collider* c = w.get();
        return c && c->is_active_and_enabled() && !c->game_object().destroyed();
    };
    auto send = [&](const engine::Weak<Collider>& self, const engine::Weak<Collider>& other,
                    const engine::Contact& contact, bool trigger) {
        if (!live(self) || !live(other)) return;
        auto& targets = s.targets;
        targets.clear();
        for (const auto& c : self.get()->game_object().components()) targets.emplace_back(c.get());
        for (const auto& t : targets) {
            if (!live(self) || !live(other)) return;
            engine::Component* c = t.get();
            if (!c || !c->is_active_and_enabled()) continue;
            if (trigger)
                c->on_trigger_enter(contact);
            else
                c->on_collision_enter(contact);
        }
    };

    for (const auto& e : s.events) {
        if (!live(e.a) || !live(e.b)) continue;
        // Both contacts describe the moment of detection, whatever the first handlers do.
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        engine::Contact to_a{&b->game_object(), b, e.m.point, -e.m.normal, e.va - e.vb};
        engine::Contact to_b{&a->game_object(), a, e.m.point, e.m.normal, e.vb - e.va};
        send(e.a, e.b, to_a, e.trigger);
        send(e.b, e.a, to_b, e.trigger);
    }
}

bool PhysicsWorld::passes(const Collider& c, LayerMask mask, bool hit_triggers) {
    return c.is_active_and_enabled() && (hit_triggers || !c.is_trigger) &&
           mask.contains(c.game_object().layer());
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                LayerMask mask, bool hit_triggers) const {
    const float len = direction.length();
    if (!(len > 1e-8f) || !(max_distance >= 0)) return std::nullopt;
    sync_if_stale();
    const State& s = *state_;
    const Vec3 d = direction / len;
    std::optional<RayResult> best;
    const BroadphaseProxy* best_proxy = nullptr;
    // Equal distances go to the collider that joined first, as a walk in join order would.
    auto visit = [&](std::uint32_t slot, float reach) {
        const BroadphaseProxy& p = s.proxies[slot];
        if (!passes(*p.collider, mask, hit_triggers)) return reach;
        auto r = physics::raycast(p.collider->world_shape(), origin, d, reach);
        if (!r || (best && (r->distance > best->distance ||
                            (r->distance == best->distance && p.serial > best_proxy->serial))))
            return reach;
        best = r;
        best_proxy = &p;
        return r->distance;
    };
    float reach = max_distance;
    s.moving.cast(origin, d, reach, Vec3::zero(), [&](std::uint32_t slot, float r) {
        reach = visit(slot, r);
        return reach;
    });
    s.scenery.cast(origin, d, reach, Vec3::zero(), visit);
    if (!best) return std::nullopt;
    return hit_on(*best_proxy->collider, *best);
}

RaycastHit PhysicsWorld::hit_on(Collider& c, const RayResult& r) const {
    engine::GameObject& o = c.game_object();
    return RaycastHit{r.point, r.normal, r.distance, &c, &o, o.layer(), body_of(c)};
}

void PhysicsWorld::overlap(const Shape& shape, LayerMask mask, bool hit_triggers,
                           std::vector<Collider*>& out) const {
    out.clear();
    sync_if_stale();
    State& s = *state_;
    auto& found = s.found;
    found.clear();
    const Aabb box = physics::bounds(shape);
    auto visit = [&](std::uint32_t slot) {
        const Collider& c = *s.proxies[slot].collider;
        if (passes(c, mask, hit_triggers) && collide(shape, c.world_shape())) found.push_back(slot);
    };
    s.moving.query(box, visit);
    s.scenery.query(box, visit);
    std::sort(found.begin(), found.end(), [&](std::uint32_t x, std::uint32_t y) {
        return s.proxies[x].serial < s.proxies[y].serial;
    });
    for (auto slot : found) out.push_back(s.proxies[slot].collider);
}

void PhysicsWorld::overlap_bounds(const Aabb& box, LayerMask mask, bool hit_triggers,
                                  std::vector<Collider*>& out) const {
    out.clear();
    sync_if_stale();
    State& s = *state_;
    auto& found = s.found;
    found.clear();
    auto visit = [&](std::uint32_t slot) {
        const Collider& c = *s.proxies[slot].collider;
        if (passes(c, mask, hit_triggers) && c.bounds().overlaps(box)) found.push_back(slot);
    };
    s.moving.query(box, visit);
    s.scenery.query(box, visit);
    std::sort(found.begin(), found.end(), [&](std::uint32_t x, std::uint32_t y) {
        return s.proxies[x].serial < s.proxies[y].serial;
    });
    for (auto slot : found) out.push_back(s.proxies[slot].collider);
}

std::optional<RaycastHit> PhysicsWorld::shape_cast(const Shape& shape, Vec3 direction,
                                                   float max_distance, LayerMask mask,
                                                   bool hit_triggers) const {
    const float len = direction.length();
    if (!(len > 1e-8f) || !(max_distance >= 0)) return std::nullopt;
    sync_if_stale();
    const State& s = *state_;
    const Vec3 d = direction / len;
    // The shape's bounds travel with it: boxes it can meet are those the ray from the bounds'
    // centre crosses once grown by the bounds' half size.
    const Aabb start = physics::bounds(shape);
    const Vec3 centre = (start.min + start.max) * 0.5f;
    const Vec3 half = (start.max - start.min) * 0.5f;
    std::optional<RayResult> best;
    const BroadphaseProxy* best_proxy = nullptr;
    auto visit = [&](std::uint32_t slot, float reach) {
        const BroadphaseProxy& p = s.proxies[slot];
        if (!passes(*p.collider, mask, hit_triggers)) return reach;
        auto r = physics::shape_cast(shape, d, reach, p.collider->world_shape());
        if (!r || (best && (r->distance > best->distance ||
                            (r->distance == best->distance && p.serial > best_proxy->serial))))
            return reach;
        best = r;
        best_proxy = &p;
        return r->distance;
    };
    float reach = max_distance;
    s.moving.cast(centre, d, reach, half, [&](std::uint32_t slot, float r) {
        reach = visit(slot, r);
        return reach;
    });
    s.scenery.cast(centre, d, reach, half, visit);
    if (!best) return std::nullopt;
    return hit_on(*best_proxy->collider, *best);
}

std::optional<RaycastHit> PhysicsWorld::raycast_from_main_camera(LayerMask mask) const {
    const engine::Camera* cam = engine::Camera::main(world_);
    if (!cam) return std::nullopt;
    const auto& t = cam->transform();
    return raycast(t.position(), t.forward(), kInfinity, mask);
}

std::vector<engine::GameObject*> PhysicsWorld::overlap_sphere(Vec3 center, float radius,
                                                              LayerMask mask,
                                                              bool hit_triggers) const {
    std::vector<Collider*> touched;
    overlap(RoundShape{center, center, std::max(radius, 0.0f)}, mask, hit_triggers, touched);
    std::vector<engine::GameObject*> out;
    for (auto* c : touched) {
        engine::GameObject* o = &c->game_object();
        if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    }
    return out;
}

}  // namespace physics
