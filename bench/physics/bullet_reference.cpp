// The reference engine on the scenes of bench_physics.cpp, built like for like: a dynamic AABB
// tree broadphase, the default collision dispatch and a discrete dynamics world stepped once per
// 60 Hz frame. Bodies neither spin nor sleep, as ours do not, so both do the same work per step.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "bench/physics/scene.hpp"

namespace {

using namespace physicsbench;

// Builds a Bullet world from the shared scene data and times its steps and ray casts. The
// constructor places a static floor and crates, then drops unit-mass spheres and capsules over
// them. The step benchmark lets them fall before it starts timing, while the ray benchmark casts
// into a world of crates alone that is never stepped. The world keeps raw pointers to bodies and
// shapes that the class owns, so declaration order and the destructor matter.
class ReferenceWorld {
  public:
    explicit ReferenceWorld(const Scene& scene)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity({0, -9.81f, 0});
        // The box is 1 m thick and centred at -0.5, which puts its top at y = 0, where the crates
        // stand.
        add_static(floor_, btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
        for (const Crate& c : scene.crates) {
            btQuaternion yaw(btVector3(0, 1, 0), c.yaw_degrees * SIMD_RADS_PER_DEG);
            add_static(crate_, btTransform(yaw, {c.x, 1, c.z}));
        }
        for (const Body& b : scene.bodies) {
            btCollisionShape* shape = b.capsule ? static_cast<btCollisionShape*>(&capsule_)
                                                : static_cast<btCollisionShape*>(&sphere_);
            btVector3 inertia(0, 0, 0);
            shape->calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, inertia);
            info.m_startWorldTransform.setOrigin({b.x, b.y, b.z});
            auto body = std::make_unique<btRigidBody>(info);
            body->setAngularFactor(0);
            // Resting bodies would otherwise fall asleep and drop out of the work, making later
            // steps cheaper than the first ones.
            body->setActivationState(DISABLE_DEACTIVATION);
            world_.addRigidBody(body.get());
            bodies_.push_back(std::move(body));
        }
    }
    ~ReferenceWorld() {
        // Members are destroyed in reverse order, bodies_ before world_, so the world must let go
        // of each body while it still exists.
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
    }

    // Zero substeps makes Bullet advance by exactly the time given, in one step, instead of
    // accumulating it into fixed ticks.
    void step() { world_.stepSimulation(static_cast<btScalar>(kStep), 0); }
    btDiscreteDynamicsWorld& world() { return world_; }

  private:
    void add_static(btCollisionShape& shape, const btTransform& pose) {
        // Mass 0 is what makes a body static in Bullet.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &shape);
        info.m_startWorldTransform = pose;
        auto body = std::make_unique<btRigidBody>(info);
        world_.addRigidBody(body.get());
        bodies_.push_back(std::move(body));
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    // Bullet takes half extents, so {1, 1, 1} below is a 2 m crate.
    btBoxShape floor_{{kFloorHalf, 0.5f, kFloorHalf}};
    btBoxShape crate_{{1, 1, 1}};
    btSphereShape sphere_{kSphereRadius};
    // Height between the cap centres: ours counts the caps in.
    btCapsuleShape capsule_{kCapsuleRadius, kCapsuleHeight - 2 * kCapsuleRadius};
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

void BM_BulletStep(benchmark::State& state) {
    ReferenceWorld w(
        make_scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    // Two simulated seconds, for the bodies to land.
    for (int i = 0; i < 120; ++i) w.step();
    for (auto _ : state) w.step();
    // Counts manifolds, one per colliding pair, not single contact points.
    state.counters["contacts"] = static_cast<double>(w.world().getDispatcher()->getNumManifolds());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BulletStep)
    ->Args({100, 20})
    ->Args({400, 50})
    ->Args({1000, 100})
    ->Args({4000, 400})
    ->Unit(benchmark::kMicrosecond);

void BM_BulletRaycast(benchmark::State& state) {
    ReferenceWorld w(make_scene(static_cast<int>(state.range(0)), 0));
    w.world().updateAabbs();
    const auto rays = make_rays();
    const btVector3 eye(kEyeX, kEyeY, kEyeZ);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        // rayTest wants an end point, and the directions are not unit length: (0, 0, 0.5) becomes
        // (0, 0, 1) and ends 1000 m away.
        const btVector3 to = eye + btVector3(r.dx, r.dy, r.dz).normalized() * kRayLength;
        btCollisionWorld::ClosestRayResultCallback hit(eye, to);
        w.world().rayTest(eye, to, hit);
        hits += hit.hasHit();
        benchmark::DoNotOptimize(hit.m_closestHitFraction);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BulletRaycast)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
