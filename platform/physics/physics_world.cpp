#include "platform/physics/physics_world.hpp"

#include <algorithm>

#include "platform/engine/camera.hpp"
#include "platform/engine/weak.hpp"
#include "platform/engine/world.hpp"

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

using Key = std::pair<std::uint64_t, std::uint64_t>;

void move_by(Rigidbody* b, Vec3 delta) {
    auto& t = b->transform();
    t.set_position(t.position() + delta);
}

}  // namespace

struct PhysicsWorld::Proxy {
    Collider* collider;
    Rigidbody* body;
    Shape shape;
    Aabb box;
    std::uint64_t serial;
};

struct PhysicsWorld::Pair {
    std::size_t a, b;  // proxy indices; a has the lower serial
    Manifold m;        // normal from a to b
    bool trigger;
    Vec3 va, vb;  // body velocities at detection, before any push-out
};

PhysicsWorld::PhysicsWorld(engine::World& world) : world_(world) {
    hook_ = world_.add_frame_hook(engine::FramePhase::Physics, [this](engine::World&) { step(); });
}

PhysicsWorld::~PhysicsWorld() {
    world_.remove_frame_hook(hook_);
}

void PhysicsWorld::add(Collider* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) != colliders_.end()) return;
    c->serial_ = next_serial_++;
    colliders_.push_back(c);
}

void PhysicsWorld::remove(Collider* c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

void PhysicsWorld::add(Rigidbody* b) {
    if (std::find(bodies_.begin(), bodies_.end(), b) == bodies_.end()) bodies_.push_back(b);
}

void PhysicsWorld::remove(Rigidbody* b) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
}

void PhysicsWorld::step() {
    const float dt = static_cast<float>(world_.time().delta_time);
    if (dt <= 0) {
        // Paused: a force is spread over the step it was added for, so it lapses unused.
        for (auto* b : bodies_) b->force_ = Vec3::zero();
        return;
    }
    integrate(dt);

    std::vector<Proxy> proxies;
    std::vector<Pair> pairs;
    find_pairs(proxies, pairs);
    resolve(pairs, proxies);

    std::vector<Key> now;
    std::vector<Pair> fresh;
    now.reserve(pairs.size());
    for (const auto& p : pairs) {
        Key k{proxies[p.a].serial, proxies[p.b].serial};
        now.push_back(k);
        if (!std::binary_search(touching_.begin(), touching_.end(), k)) fresh.push_back(p);
    }
    std::sort(now.begin(), now.end());
    touching_ = std::move(now);
    deliver(fresh, proxies);
}

void PhysicsWorld::integrate(float dt) {
    for (auto* b : bodies_) {
        if (!b->is_active_and_enabled()) continue;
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

void PhysicsWorld::find_pairs(std::vector<Proxy>& proxies, std::vector<Pair>& pairs) const {
    proxies.reserve(colliders_.size());
    for (auto* c : colliders_) {
        if (!c->is_active_and_enabled()) continue;
        Shape s = c->world_shape();
        Aabb box = physics::bounds(s);
        Vec3 m{kContactMargin, kContactMargin, kContactMargin};
        proxies.push_back({c, c->attached_rigidbody(), s, {box.min - m, box.max + m}, c->serial_});
    }
    // Sweep along x: only boxes whose x ranges overlap are tested further. The sweep walks a
    // compact copy of the boxes, and scenery meeting scenery (solid, no body: most pairs of a
    // level) is passed over before anything else is looked at.
    struct Entry {
        Aabb box;
        std::uint32_t index;
        bool scenery;
    };
    std::vector<Entry> sweep;
    sweep.reserve(proxies.size());
    for (std::size_t i = 0; i < proxies.size(); ++i)
        sweep.push_back({proxies[i].box, static_cast<std::uint32_t>(i),
                         !proxies[i].body && !proxies[i].collider->is_trigger});
    std::sort(sweep.begin(), sweep.end(), [&](const Entry& x, const Entry& y) {
        if (x.box.min.x != y.box.min.x) return x.box.min.x < y.box.min.x;
        return proxies[x.index].serial < proxies[y.index].serial;
    });
    for (std::size_t si = 0; si < sweep.size(); ++si) {
        const Entry& e = sweep[si];
        for (std::size_t sj = si + 1; sj < sweep.size(); ++sj) {
            const Entry& f = sweep[sj];
            if (f.box.min.x > e.box.max.x) break;
            if ((e.scenery && f.scenery) || !e.box.overlaps(f.box)) continue;
            const Proxy& p = proxies[e.index];
            const Proxy& q = proxies[f.index];
            if (&p.collider->game_object() == &q.collider->game_object()) continue;
            if (p.body && p.body == q.body) continue;  // parts of one body never collide
            const bool trigger = p.collider->is_trigger || q.collider->is_trigger;
            std::size_t a = e.index, b = f.index;
            if (proxies[a].serial > proxies[b].serial) std::swap(a, b);
            auto m = collide(proxies[a].shape, proxies[b].shape, trigger ? 0.0f : kContactMargin);
            if (!m) continue;
            auto vel = [](const Rigidbody* r) {
                return r && !r->is_kinematic ? r->velocity : Vec3::zero();
            };
            pairs.push_back({a, b, *m, trigger, vel(proxies[a].body), vel(proxies[b].body)});
        }
    }
    // Events and push-outs go in the order colliders joined, wherever they stand.
    std::sort(pairs.begin(), pairs.end(), [&](const Pair& x, const Pair& y) {
        return Key{proxies[x.a].serial, proxies[x.b].serial} <
               Key{proxies[y.a].serial, proxies[y.b].serial};
    });
}

void PhysicsWorld::resolve(std::vector<Pair>& pairs, const std::vector<Proxy>& proxies) {
    // One pass over the contacts fixes each against the state the previous ones left; a box
    // in a stack is pushed down into the floor by the box above it. Repeated passes
    // (Gauss-Seidel) let the corrections travel through a stack; scenes without stacks settle
    // in the first pass and stop there.
    for (int pass = 0; pass < kSolverPasses; ++pass) {
        bool moved = false;
        for (const auto& p : pairs) {
            if (p.trigger) continue;
            Rigidbody* ba = proxies[p.a].body;
            Rigidbody* bb = proxies[p.b].body;
            const float ia = ba ? ba->inverse_mass() : 0.0f;
            const float ib = bb ? bb->inverse_mass() : 0.0f;
            if (ia + ib <= 0) continue;
            // Earlier push-outs may have moved either side: measure again.
            auto m =
                collide(proxies[p.a].collider->world_shape(), proxies[p.b].collider->world_shape());
            if (!m) continue;
            const Vec3 n = m->normal;
            if (m->depth > kResolvedDepth) {
                if (ia > 0) move_by(ba, n * (-m->depth * ia / (ia + ib)));
                if (ib > 0) move_by(bb, n * (m->depth * ib / (ia + ib)));
                moved = true;
            }
            const Vec3 va = ia > 0 ? ba->velocity : Vec3::zero();
            const Vec3 vb = ib > 0 ? bb->velocity : Vec3::zero();
            const float approach = engine::dot(vb - va, n);
            if (approach < -kResolvedSpeed) {
                // Fully inelastic along the normal: the approach stops, sliding is kept.
                const float j = -approach / (ia + ib);
                if (ia > 0) ba->velocity -= n * (j * ia);
                if (ib > 0) bb->velocity += n * (j * ib);
                moved = true;
            }
        }
        if (!moved) break;
    }
}

void PhysicsWorld::deliver(const std::vector<Pair>& fresh, const std::vector<Proxy>& proxies) {
    // Handlers may deactivate, disable or destroy anything, including colliders of events
    // still waiting: hold every side weakly and look again before each call.
    struct Event {
        engine::Weak<Collider> a, b;
        Manifold m;
        bool trigger;
        Vec3 va, vb;
    };
    std::vector<Event> events;
    events.reserve(fresh.size());
    for (const auto& p : fresh)
        events.push_back(
            {proxies[p.a].collider, proxies[p.b].collider, p.m, p.trigger, p.va, p.vb});

    auto live = [](const engine::Weak<Collider>& w) {
        Collider* c = w.get();
        return c && c->is_active_and_enabled() && !c->game_object().destroyed();
    };
    auto send = [&](const engine::Weak<Collider>& self, const engine::Weak<Collider>& other,
                    const engine::Contact& contact, bool trigger) {
        if (!live(self) || !live(other)) return;
        std::vector<engine::Weak<engine::Component>> targets;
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

    for (const auto& e : events) {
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

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                LayerMask mask, bool hit_triggers) const {
    const float len = direction.length();
    if (!(len > 1e-8f) || !(max_distance >= 0)) return std::nullopt;
    const Vec3 d = direction / len;
    std::optional<RaycastHit> best;
    float reach = max_distance;
    for (auto* c : colliders_) {
        if (!c->is_active_and_enabled() || (c->is_trigger && !hit_triggers)) continue;
        engine::GameObject& o = c->game_object();
        if (!mask.contains(o.layer())) continue;
        auto r = physics::raycast(c->world_shape(), origin, d, reach);
        if (!r || (best && r->distance >= best->distance)) continue;
        reach = r->distance;
        best =
            RaycastHit{r->point, r->normal, r->distance, c, &o, o.layer(), c->attached_rigidbody()};
    }
    return best;
}

void PhysicsWorld::overlap(const Shape& shape, LayerMask mask, bool hit_triggers,
                           std::vector<Collider*>& out) const {
    out.clear();
    for (auto* c : colliders_) {
        if (!c->is_active_and_enabled() || (c->is_trigger && !hit_triggers)) continue;
        if (!mask.contains(c->game_object().layer())) continue;
        if (collide(shape, c->world_shape())) out.push_back(c);
    }
}

std::optional<RaycastHit> PhysicsWorld::shape_cast(const Shape& shape, Vec3 direction,
                                                   float max_distance, LayerMask mask,
                                                   bool hit_triggers) const {
    const float len = direction.length();
    if (!(len > 1e-8f) || !(max_distance >= 0)) return std::nullopt;
    const Vec3 d = direction / len;
    std::optional<RaycastHit> best;
    float reach = max_distance;
    for (auto* c : colliders_) {
        if (!c->is_active_and_enabled() || (c->is_trigger && !hit_triggers)) continue;
        engine::GameObject& o = c->game_object();
        if (!mask.contains(o.layer())) continue;
        auto r = physics::shape_cast(shape, d, reach, c->world_shape());
        if (!r || (best && r->distance >= best->distance)) continue;
        reach = r->distance;
        best =
            RaycastHit{r->point, r->normal, r->distance, c, &o, o.layer(), c->attached_rigidbody()};
    }
    return best;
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
    std::vector<engine::GameObject*> out;
    const Shape probe = RoundShape{center, center, std::max(radius, 0.0f)};
    for (auto* c : colliders_) {
        if (!c->is_active_and_enabled() || (c->is_trigger && !hit_triggers)) continue;
        engine::GameObject* o = &c->game_object();
        if (!mask.contains(o->layer())) continue;
        if (std::find(out.begin(), out.end(), o) != out.end()) continue;
        if (collide(probe, c->world_shape())) out.push_back(o);
    }
    return out;
}

}  // namespace physics
