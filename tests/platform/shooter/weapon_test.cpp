/*
 * Drives the weapon through whole frames: each test builds a rig, sets its fields, runs a frame so
 * that the rack draws the gun, then sets one-shot or held input flags, steps the world and reads
 * back shot counts, rounds, damage or model poses. Time is counted in frames of 1/60 s, so
 * expected counts follow from frame arithmetic and the time scale. Tests whose rows leave
 * colliders or a failed mission behind build a fresh Stage per row; the others share the fixture's
 * world and clear up after themselves. The later tests add a shell pool or skinned models under
 * the gun and check what a shot or a reload does to them.
 */
#include <functional>
#include <string>

#include "platform/device/log.hpp"
#include "platform/render/skinned_model.hpp"
#include "platform/shooter/weapon_animator.hpp"
#include "range.hpp"

using namespace shootertest;

namespace {

// One row of the trigger table. The defaults give 60 frames at normal speed, one second of game
// time, so a row names only what differs from that.
struct CadenceCase {
    std::string name{};
    bool press = false;      // on the first frame only
    bool hold = false;       // every frame
    bool button = false;     // the Fire button held every frame (pressed on the first)
    bool automatic = false;  // the weapon's kind
    float interval = 0.1f;
    float time_scale = 1;
    int frames = 60;
    int shots = 0;
};

TEST_F(KitRange, TriggerFiresOncePerPressAndAtTheIntervalWhileHeld) {
    // The first shot falls at time 0, so 0.1 s gives ten in a second (0 to 0.9) and 0.25 s gives
    // four. At half speed the 60 frames hold 0.5 s of game time, hence five. The 0.08 s row checks
    // that the interval is not rounded up to whole frames: 0.08 s is 4.8 frames, and 13 shots need
    // 12 * 4.8 = 57.6 frames, while 5 frames a shot would give only 12. Six frames are just 0.1 s,
    // so the second shot is not yet due.
    const CadenceCase cases[] = {
        {.name = "one press", .press = true, .shots = 1},
        {.name = "held for a second", .hold = true, .shots = 10},
        {.name = "held for a second at 0.25", .hold = true, .interval = 0.25f, .shots = 4},
        {.name = "held at half speed", .hold = true, .time_scale = 0.5f, .shots = 5},
        {.name = "press and hold together count once",
         .press = true,
         .hold = true,
         .frames = 6,
         .shots = 1},
        {.name = "held while halted", .hold = true, .time_scale = 0, .shots = 0},
        {.name = "button held on an automatic", .button = true, .automatic = true, .shots = 10},
        {.name = "button held on an automatic at 0.08",
         .button = true,
         .automatic = true,
         .interval = 0.08f,
         .shots = 13},
        {.name = "button held on a manual weapon fires once", .button = true, .shots = 1},
        {.name = "pressed while halted", .press = true, .time_scale = 0, .shots = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index comes from the address of c, so c has to stay a reference into the
        // array; each rig then stands 100 m further along z.
        Rig r = rig({0, 0, 100.0f * static_cast<float>(&c - cases)});
        Weapon* w = r.gun();
        // More rounds than any row fires, so no reload interrupts the count.
        w->magazine = w->ammo = 100;
        w->fire_interval = c.interval;
        w->automatic = c.automatic;
        frames(1);  // the rack draws its weapon
        world.set_time_scale(c.time_scale);
        // The press is set once and used up by one frame, while the other two flags stay set for
        // the whole run. fire_hold repeats even on a weapon that is not automatic; fire_down
        // repeats only on an automatic one.
        r.player->input.fire_press = c.press || c.button;
        r.player->input.fire_hold = c.hold;
        r.player->input.fire_down = c.button;
        frames(c.frames);
        EXPECT_EQ(w->shots_fired(), static_cast<std::uint64_t>(c.shots));
        EXPECT_EQ(w->ammo, 100 - c.shots);
        // The rows share one world, so the rig is removed and the clock restored here; otherwise
        // the next row's drawing frame would run at this row's time scale.
        world.destroy(r.root);
        world.set_time_scale(1);
        frames(1);
    }
}

TEST_F(KitRange, EmptyMagazineReloadsFromTheReserveAfterTheReloadTime) {
    Rig r = rig();
    Weapon* w = r.gun();
    w->magazine = w->ammo = 3;
    w->reserve_ammo = 4;
    w->reload_time = 1.5f;
    // No wait between shots, so presses on consecutive frames can each fire.
    w->fire_interval = 0;
    frames(1);
    for (int i = 0; i < 3; ++i) {
        r.press();
        frames(1);
    }
    EXPECT_EQ(w->shots_fired(), 3u);
    EXPECT_EQ(w->ammo, 0);
    EXPECT_TRUE(w->reloading()) << "an empty magazine reloads by itself";

    // The reload began in the frame of the third shot, and 1.5 s is 90 frames. This press is used
    // up during the reload and not saved for its end: the magazine still holds all 3 rounds after
    // frame 90.
    r.press();  // no shot while reloading
    frames(89);
    EXPECT_EQ(w->shots_fired(), 3u);
    EXPECT_TRUE(w->reloading()) << "89 of 90 frames";
    EXPECT_EQ(w->ammo, 0);
    frames(1);
    EXPECT_FALSE(w->reloading());
    EXPECT_EQ(w->ammo, 3);
    // Three of the four reserve rounds went into the magazine.
    EXPECT_EQ(w->reserve_ammo, 1);

    for (int i = 0; i < 3; ++i) {
        r.press();
        frames(1);
    }
    frames(90);
    EXPECT_EQ(w->ammo, 1) << "only one round was left in reserve";
    EXPECT_EQ(w->reserve_ammo, 0);

    r.press();
    frames(1);
    EXPECT_EQ(w->ammo, 0);
    EXPECT_FALSE(w->reloading()) << "nothing left to reload";
    r.press();
    frames(1);
    // Seven is all there was, 3 in the magazine and 4 in reserve; the last press finds nothing to
    // fire.
    EXPECT_EQ(w->shots_fired(), 7u);
}

// One row of the reload table. A reload moves the smaller of the free space and the reserve: with
// 2 of 5 loaded and 1 in reserve, one round moves, giving 3 and 0. Ammo plus reserve is the same
// before and after in each row.
struct ReloadCase {
    std::string name{};
    int ammo = 0, magazine = 0, reserve = 0;
    bool starts = false;
    int ammo_after = 0, reserve_after = 0;
};

TEST_F(KitRange, ReloadPressTopsUpTheMagazineOnlyWhenItCan) {
    const ReloadCase cases[] = {
        {.name = "part empty",
         .ammo = 1,
         .magazine = 3,
         .reserve = 5,
         .starts = true,
         .ammo_after = 3,
         .reserve_after = 3},
        {.name = "short reserve",
         .ammo = 2,
         .magazine = 5,
         .reserve = 1,
         .starts = true,
         .ammo_after = 3,
         .reserve_after = 0},
        {.name = "full",
         .ammo = 3,
         .magazine = 3,
         .reserve = 5,
         .starts = false,
         .ammo_after = 3,
         .reserve_after = 5},
        {.name = "no reserve",
         .ammo = 1,
         .magazine = 3,
         .reserve = 0,
         .starts = false,
         .ammo_after = 1,
         .reserve_after = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r = rig();
        Weapon* w = r.gun();
        w->ammo = c.ammo;
        w->magazine = c.magazine;
        w->reserve_ammo = c.reserve;
        w->reload_time = 1;
        frames(1);
        r.player->input.reload_press = true;
        frames(1);
        EXPECT_EQ(w->reloading(), c.starts);
        // The reload time of 1 s is 60 frames, so a reload that started with the press is over by
        // now; in the rows where none starts, none may begin late either.
        frames(60);
        EXPECT_FALSE(w->reloading());
        EXPECT_EQ(w->ammo, c.ammo_after);
        EXPECT_EQ(w->reserve_ammo, c.reserve_after);
        world.destroy(r.root);
        frames(1);
    }
}

TEST_F(KitRange, ReloadWaitsWhileTheGameIsHalted) {
    Rig r = rig();
    Weapon* w = r.gun();
    // The weapon starts empty, so the reload begins without a shot or a reload press.
    w->ammo = 0;
    w->reload_time = 1;
    frames(2);
    ASSERT_TRUE(w->reloading());
    world.set_time_scale(0);
    // Five real seconds against a one-second reload: if it ran on real time, it would be long
    // finished.
    world.run_for(5);
    EXPECT_TRUE(w->reloading());
    world.set_time_scale(1);
    frames(61);
    EXPECT_FALSE(w->reloading());
    EXPECT_EQ(w->ammo, w->magazine);
}

// ---- what a shot hits -------------------------------------------------------------------------

struct HitCase {
    std::string name{};
    std::function<void(Stage&)> build{};
    float body = 0;   // damage taken by "Body"
    float inner = 0;  // damage taken by "Inner"
};

TEST_F(KitRange, ShotDamagesTheNearestDamageableOnTheHitObjectOrItsAncestors) {
    // Body gets a Target but no collider; only its child Inner can be hit, at the camera's height
    // of 1.6. The flag decides whether the search for a Damageable ends at the child or goes on up
    // to the parent.
    auto body_with = [](Stage& r, bool target_on_child) {
        GameObject* b = r.object("Body", {0, 0, 10});
        b->add_component<Target>();
        GameObject* head = r.box("Inner", {0, 1.6f, 10}, {0.5f, 0.5f, 0.5f}, 0, b);
        if (target_on_child) head->add_component<Target>();
    };
    const HitCase cases[] = {
        {.name = "collider on the body itself",
         .build =
             [](Stage& r) {
                 r.box("Body", {0, 1.6f, 10}, {1, 1, 1})->add_component<Target>();
             },
         .body = 25},
        {.name = "collider on a child reaches the parent",
         .build = [&](Stage& r) { body_with(r, false); },
         .body = 25},
        {.name = "a child's own damageable is nearer",
         .build = [&](Stage& r) { body_with(r, true); },
         .inner = 25},
        {.name = "player-layer colliders do not stop bullets",
         .build =
             [](Stage& r) {
                 r.box("Shield", {0, 1.6f, 5}, {2, 2, 0.2f}, physics::layer::kPlayer);
                 r.box("Body", {0, 1.6f, 10}, {1, 1, 1})->add_component<Target>();
             },
         .body = 25},
        {.name = "a wall does",
         .build =
             [](Stage& r) {
                 r.box("Wall", {0, 1.6f, 5}, {2, 2, 0.2f});
                 r.box("Body", {0, 1.6f, 10}, {1, 1, 1})->add_component<Target>();
             }},
        {.name = "beyond range",
         .build =
             [](Stage& r) {
                 r.box("Body", {0, 1.6f, 250}, {1, 1, 1})->add_component<Target>();
             }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Targets are looked up by name and colliders would stay in the line of fire, so each row
        // needs an empty range. Here r is the Stage and rig is the player.
        Stage r;
        Rig rig = r.rig();
        c.build(r);
        r.frames(1);
        rig.press();
        r.frames(1);
        EXPECT_EQ(rig.gun()->shots_fired(), 1u);
        // Gives 0 both when the row has no such object and when the object has no Target, as with
        // Inner in the row where the hit reaches the parent.
        auto taken = [&](const char* name) {
            GameObject* o = r.world.find(name);
            auto* t = o ? o->get_component<Target>() : nullptr;
            return t ? t->taken : 0.0f;
        };
        EXPECT_EQ(taken("Body"), c.body);
        EXPECT_EQ(taken("Inner"), c.inner);
        EXPECT_EQ(r.receiver.fails, 0);
    }
}

TEST_F(KitRange, ShotsTakeTheDamageSourceFromTheRig) {
    Rig r = rig();
    auto* t = box("Body", {0, 1.6f, 10}, {1, 1, 1})->add_component<Target>();
    frames(1);
    r.press();
    frames(1);
    // The gun hangs under the camera and the camera under the root; the source is the root, not
    // either of the objects in between.
    EXPECT_EQ(t->last_source, r.root);
}

// One row of the civil table: whether the tag sits on the object with the collider or on a parent
// that has none.
struct CivilCase {
    std::string name{};
    bool on_parent = false;
};

TEST_F(KitRange, HittingACivilFailsTheMissionOnceAndHaltsTheGame) {
    for (const CivilCase& c :
         {CivilCase{"tagged collider", false}, CivilCase{"child of a tagged object", true}}) {
        SCOPED_TRACE(c.name);
        Stage r;
        Rig rig = r.rig();
        // Made in both rows, but tagged and used as the parent only in the second; in the first it
        // stands by itself.
        GameObject* civ = r.object("Civ", {0, 0, 10});
        GameObject* hit = r.box("Torso", {0, 1.6f, 10}, {1, 1, 1}, physics::layer::kCivil,
                                c.on_parent ? civ : nullptr);
        (c.on_parent ? civ : hit)->set_tag(shooter::kCivilTag);
        hit->add_component<Target>();  // a civil is never damaged, the mission fails instead
        r.frames(1);
        rig.press();
        r.frames(1);
        EXPECT_EQ(r.receiver.fails, 1);
        EXPECT_EQ(r.receiver.time_scale_at_call, 1) << "levelfail() comes before the halt";
        EXPECT_EQ(r.world.time_scale(), 0);
        EXPECT_EQ(hit->get_component<Target>()->hits, 0);
        // With the game halted a further press neither fires nor reports the failure again.
        rig.press();
        r.frames(10);
        EXPECT_EQ(r.receiver.fails, 1);
        EXPECT_EQ(rig.gun()->shots_fired(), 1u);
    }
}

TEST_F(KitRange, ShotWithoutAMainCameraFollowsTheWeaponAndSaysSo) {
    testsupport::LogCapture log;
    Rig r = rig();
    // Untagged before the first frame, so both shots have to do without a main camera.
    r.camera->set_tag("Untagged");
    // The gun sits at 0.3, 1.4, 0.5 (the camera's height of 1.6 less 0.2), so a shot along its own
    // +z meets the centre of this box.
    auto* t = box("Body", {0.3f, 1.4f, 10}, {1, 1, 1})->add_component<Target>();
    frames(1);
    r.press();
    frames(1);
    r.press();
    frames(1);
    EXPECT_EQ(t->hits, 2);
    int lines = 0;
    for (const auto& l : log->lines()) lines += l.find("no main camera") != std::string::npos;
    EXPECT_EQ(lines, 1) << "said once, not per shot";
}

TEST_F(KitRange, EachShotEjectsAShellFromThePortWithASidewaysPush) {
    GameObject* pool_object = object("KitPools", {});
    auto* pool = pool_object->add_component<shooter::ObjectPool>();
    pool->prefabs = {{"Shell"}};
    pool->prewarm = 2;
    Rig r = rig();
    GameObject* port = object("Port", {0.5f, 1.5f, 0.6f}, 0, &r.gun()->game_object());
    // The rig turns shells off with -1; 0 picks the first entry of the pool's prefabs.
    r.gun()->shell_pool = 0;
    r.gun()->shell_port = port;
    frames(1);
    ASSERT_EQ(pool->free_count(0), 2u);
    r.press();
    frames(1);
    EXPECT_EQ(pool->free_count(0), 1u);
    GameObject* shell = nullptr;
    // Shells waiting in the pool are inactive children, so the active one is the shell just
    // ejected.
    for (GameObject* o : pool_object->children())
        if (o->active_self()) shell = o;
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->layer(), shooter::kShellLayer);
    auto* body = shell->get_component<physics::Rigidbody>();
    ASSERT_NE(body, nullptr);
    // The rig faces +z, which puts its right at +x.
    EXPECT_GT(body->velocity.x, 0.5f) << "pushed out to the weapon's right";
    EXPECT_LT(distance(shell->transform().position(), port->transform().position()), 0.2f);

    world.run_for(2.1);
    EXPECT_EQ(pool->free_count(0), 2u) << "back in the pool after its lifetime";
    EXPECT_FALSE(shell->active_self());
}

}  // namespace

namespace {

// The drawn weapon's model: kicks back at a shot and settles, its flash sits at the model's
// muzzle, and its reload clip lasts exactly the weapon's reload time.
TEST_F(KitRange, TheWeaponInHandKicksSettlesAndReloadsWithItsModel) {
    Rig r = rig();
    Weapon* w = r.gun();
    w->reload_time = 2;
    GameObject* g = &w->game_object();
    GameObject* model = object("Model", {}, 0, g);
    // object() places things in world space, which would leave the model at the world's origin;
    // this moves it onto the gun.
    model->transform().set_local_position({});
    auto* body = model->add_component<render::SkinnedModel>();
    body->model = "models/rifle.glb";
    body->awake();
    // Starts at the world's origin, so it can match the muzzle below only if it has been moved
    // there. The model rests at the gun's own origin, so the muzzle's offset in the model is also
    // the flash's local position.
    GameObject* flash = object("Flash", {}, 0, g);
    w->muzzle_flash = flash;
    g->add_component<shooter::WeaponAnimator>();
    frames(2);
    expect_near(flash->transform().local_position(), body->data()->point("muzzle")->offset, 1e-4f,
                "flash at the muzzle");

    r.press();
    frames(2);
    EXPECT_LT(model->transform().local_position().z, -0.02f) << "kicked back";
    frames(60);
    EXPECT_NEAR(model->transform().local_position().z, 0, 1e-3f) << "settled";

    w->ammo = 0;
    w->reload();
    frames(1);
    const render::Model& m = *body->data();
    const render::Animator& a = body->posed();
    ASSERT_EQ(a.base_clip(), m.clip_index("reload"));
    world.run_for(1);
    // Compared as a share of the clip, since the clip's own length need not be 2 s. One frame plus
    // one second is 61 of 120 frames, about 0.508, within the tolerance.
    EXPECT_NEAR(a.base_time() / m.clip("reload")->duration, 0.5f, 0.03f)
        << "half-way at half the reload time";
}

// The player's arms hang under the weapon's model: they ride its kick, play its reload at the
// weapon's pace and hold it again after, and are stowed with it after a reload cut short.
TEST_F(KitRange, TheArmsInHandFollowTheWeaponsKickAndReload) {
    Rig r = rig();
    Weapon* w = r.gun();
    w->reload_time = 2;
    GameObject* g = &w->game_object();
    GameObject* model = object("Model", {}, 0, g);
    model->transform().set_local_position({});
    auto* body = model->add_component<render::SkinnedModel>();
    body->model = "models/rifle.glb";
    body->awake();
    // The arms are a child of the model, not of the gun, so whatever moves the model carries them
    // along.
    GameObject* arms_object = object("Arms", {}, 0, model);
    arms_object->transform().set_local_position({});
    auto* arms = arms_object->add_component<render::SkinnedModel>();
    arms->model = "models/arms_rifle.glb";
    arms->clip = "idle";
    arms->awake();
    g->add_component<shooter::WeaponAnimator>();
    frames(2);
    const render::Model& m = *arms->data();
    const int idle = m.clip_index("idle"), reload = m.clip_index("reload");
    // Both clips have to exist, or the comparisons with these indices below would prove nothing.
    ASSERT_GE(idle, 0);
    ASSERT_GE(reload, 0);

    r.press();
    frames(2);
    EXPECT_LT(model->transform().local_position().z, -0.02f) << "the gun kicked back";
    EXPECT_EQ(arms->posed().overlay_clip(), m.clip_index("fire")) << "the arms play the shot";
    // Exact equality holds because the arms have no offset of their own from the model.
    EXPECT_EQ(arms_object->transform().position().z, model->transform().position().z)
        << "the arms ride the kick";
    // Lets the kick settle before the reload starts.
    frames(60);

    w->ammo = 0;
    w->reload();
    frames(1);
    ASSERT_EQ(arms->posed().base_clip(), reload);
    world.run_for(1);
    // The two models have clips of their own, possibly of different length, so the shares played
    // are compared and not the times.
    EXPECT_NEAR(arms->posed().base_time() / m.clip("reload")->duration,
                body->posed().base_time() / body->data()->clip("reload")->duration, 0.01f)
        << "in step with the weapon";
    // Brings the total to about 2.2 s, past the 2 s reload.
    world.run_for(1.2);
    EXPECT_FALSE(w->reloading());
    EXPECT_EQ(arms->posed().base_clip(), idle) << "holding the weapon again";

    // Stowed mid-reload, drawn again holding it.
    w->ammo = 0;
    w->reload();
    frames(5);
    ASSERT_EQ(arms->posed().base_clip(), reload);
    // No frame runs between stowing, drawing and the check, so the switch itself has to put the
    // arms back to idle; a later update would come too late.
    g->set_active(false);
    g->set_active(true);
    EXPECT_EQ(arms->posed().base_clip(), idle);
}

}  // namespace
