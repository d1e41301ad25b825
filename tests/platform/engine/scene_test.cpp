/*
 * Loads scenes and templates from JSON and checks what comes out: objects, fields, references,
 * callbacks and error texts. The fixture tests read the folder ENGINE_TEST_DATA, while the tests
 * of failures and limits write a small data folder under the temp directory, build a World on it
 * and delete it afterwards. A scene load is either requested with load_scene and applied by tick,
 * or done at once by load_scene_now, and refusals are read back from last_error. The probe
 * journal, the type registry and the layer names are shared by all worlds of the process, so what
 * one test registers is still there for the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device/log.hpp"
#include "platform/engine/layers.hpp"
#include "probe.hpp"

using namespace enginetest;
using engine::World;

namespace {

// Each test gets its own World, but the journal outlives it and has to be emptied. The probe type
// must be registered before the first load, because scene data names component types by string.
struct Scenes : ::testing::Test {
    void SetUp() override {
        register_probe();
        journal().clear();
    }
    World world{engine::WorldConfig{ENGINE_TEST_DATA, nullptr, nullptr}};
};

TEST_F(Scenes, LoadsObjectsFieldsAndReferencesFromData) {
    ASSERT_TRUE(world.load_scene_now("First")) << world.last_error();
    EXPECT_EQ(world.active_scene_name(), "First");
    EXPECT_EQ(world.active_scene_index(), 0);
    auto* root = world.find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 9);
    EXPECT_TRUE(engine::near(root->transform().position(), {1, 2, 3}));
    auto* p = root->get_component<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->number, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    // The reference resolves to the child although that child starts inactive, so resolving must
    // not depend on an object being active.
    EXPECT_EQ(p->target, root->child(0));
    EXPECT_FALSE(p->target->active_self());
    // This field refers to a component, so it must hold the Probe on the other object and not the
    // object itself.
    EXPECT_EQ(p->peer, world.find("Other")->get_component<Probe>());
    EXPECT_EQ(p->items.size(), 2u);
    EXPECT_EQ(p->values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->spawn.name, "Crate");
    EXPECT_EQ(p->mode, Probe::Mode::Global);

    // The dump goes the other way, from live fields back to JSON: the enumeration comes out by
    // name and the object reference as a string.
    auto dump = engine::dump_component(*p);
    EXPECT_EQ(dump["mode"], "Global");
    EXPECT_EQ(dump["target"], "kid");
    EXPECT_EQ(dump["values"], (engine::Json{1, 2, 3}));
}

// Scene data may name a layer instead of giving its number, once something has named it.
TEST_F(Scenes, LayerNamesResolveThroughTheNamedLayers) {
    // name_layer takes no world, so the name stays set for later tests in this process. The
    // unknown_layer case below relies on nobody naming a layer "Nowhere".
    engine::name_layer(13, "Enemy");
    engine::name_layer(40, "Beyond");  // out of range: ignored
    // build takes the array of objects directly, without a scene file. Its second argument stands
    // in for the file name in messages, as in "inline: object ...".
    auto roots = world.build(engine::Json::parse(R"([{"name": "E", "layer": "Enemy"},
                                                       {"name": "N", "layer": 13}])"),
                             "inline");
    ASSERT_EQ(roots.size(), 2u) << world.last_error();
    EXPECT_EQ(roots[0]->layer(), 13);
    EXPECT_EQ(roots[1]->layer(), 13);
    // -1 means that no layer has the name. Had 40 been stored, this lookup would find it; an empty
    // name must not match a layer that was never named either.
    EXPECT_EQ(engine::layer_named("Beyond"), -1);
    EXPECT_EQ(engine::layer_named(""), -1);
}

TEST_F(Scenes, TemplateInstanceIsAwakeAtOnceWithItsOwnReferences) {
    ASSERT_TRUE(world.load_scene_now("First"));
    journal().clear();
    auto* crate = world.instantiate("Crate", engine::Vec3{5, 0, 0}, engine::Quat{});
    ASSERT_NE(crate, nullptr);
    // The label "crate" in both entries shows that the fields from the data are set before awake
    // runs. With add_component awake comes first and would still log the default label "p".
    EXPECT_EQ(journal(), (std::vector<std::string>{"crate:awake", "crate:enable"}));
    // The reference leads to this instance's own child, so ids inside a template are resolved anew
    // for each copy.
    EXPECT_EQ(crate->get_component<Probe>()->target, crate->child(0));
    EXPECT_TRUE(engine::near(crate->transform().position(), {5, 0, 0}));
    EXPECT_EQ(world.instantiate("NoSuchTemplate"), nullptr);
    // Templates live in a prefabs folder beside scenes, so this name, simply joined to that
    // folder, would point at a scene file.
    EXPECT_EQ(world.instantiate("../scenes/first"), nullptr)
        << "template names never reach outside";
}

// Asks for a scene load from inside a handler and records what happens after the request.
struct Loader : engine::Component {
    void update() override {
        if (asked) return;
        asked = true;
        world().load_scene("Second");
        // The name is read right after the request. "First" in the entry proves that load_scene
        // only noted the request and did not swap scenes under the running handler.
        journal().push_back(std::string("after-request:") + world().active_scene_name());
    }
    bool asked = false;
};

TEST_F(Scenes, LoadRequestedInAHandlerAppliesAfterTheHandlerReturns) {
    ASSERT_TRUE(world.load_scene_now("First"));
    world.find("Other")->add_component<Loader>();
    // Drops the awake and enable entries of the initial load, so that the positions below are
    // those of this one tick.
    journal().clear();
    world.tick();
    auto& j = journal();
    // An entry that is absent gets the journal's size as its position. On the left of EXPECT_LT
    // that can never be smaller, so a missing "root:destroy" fails the second check.
    auto pos = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
    EXPECT_LT(pos("after-request:First"), pos("root:destroy"));
    // The old scene is torn down before the new one wakes, so objects of the two do not run side
    // by side in a plain load.
    EXPECT_LT(pos("root:destroy"), pos("second:awake"));
    EXPECT_EQ(world.active_scene_name(), "Second");
    EXPECT_EQ(world.find("Root"), nullptr);
}

TEST_F(Scenes, KeptAliveObjectsSurviveSingleLoads) {
    ASSERT_TRUE(world.load_scene_now("First"));
    auto* other = world.find("Other");
    world.keep_alive(other);
    // Scenes can be asked for by position as well as by name; "First" is 0. Without a mode the
    // load replaces what is loaded, which is why Root goes.
    world.load_scene(1);
    world.tick();
    EXPECT_EQ(world.active_scene_index(), 1);
    // Comparing pointers shows that the very same object survived, not that an equal one was built
    // again.
    EXPECT_EQ(world.find("Other"), other);
    EXPECT_EQ(world.find("Root"), nullptr);
}

TEST_F(Scenes, AdditiveLoadAndAsynchronousUnload) {
    ASSERT_TRUE(world.load_scene_now("First"));
    world.load_scene("Overlay", engine::LoadMode::Additive);
    world.tick();
    EXPECT_TRUE(world.is_scene_loaded("Overlay"));
    EXPECT_EQ(world.active_scene_name(), "First") << "an additive load keeps the active scene";
    EXPECT_NE(world.find("Root"), nullptr);
    EXPECT_NE(world.find("OverlayThing"), nullptr);
    // The returned handle stays readable after the scene is gone. Its done flag turns true only
    // when a tick carries out the unload.
    auto op = world.unload_scene_async("Overlay");
    EXPECT_FALSE(op->done);
    world.tick();
    EXPECT_TRUE(op->done);
    EXPECT_FALSE(world.is_scene_loaded("Overlay"));
    EXPECT_EQ(world.find("OverlayThing"), nullptr);
    // Only the objects that came with Overlay leave; those of First stay.
    EXPECT_NE(world.find("Root"), nullptr);
}

// A type the build leaves out (a network's component) is skipped where the data names it,
// with one line per type and world; its fields are not read; a name nobody knows still fails.
TEST_F(Scenes, ComponentsOfALeftOutPartAreSkippedWithOneLineEach) {
    engine::TypeRegistry::global().add_absent("LeftOutHandler", "ad network \"gone\"");
    auto sink = std::make_shared<device::CaptureSink>();
    device::Log::global().add_sink(sink);
    // The absent type appears three times, on Caller, Menu and Other. The "anything" field and the
    // "enabled" text are there to make the build fail if the fields of a skipped component were
    // read after all.
    const auto roots = world.build(engine::Json::parse(R"([
        {"name": "Caller", "components": [{"type": "LeftOutHandler", "anything": [1, 2]},
                                          {"type": "Probe", "number": 3}],
         "children": [{"name": "Menu", "components": [{"type": "LeftOutHandler"}]}]},
        {"name": "Other", "components": [{"type": "LeftOutHandler", "enabled": "odd"}]}])"),
                                   "inline");
    // One letter short of the absent name, this type is neither registered nor declared absent, so
    // the build must refuse it instead of skipping it.
    const auto refused = world.build(
        engine::Json::parse(R"([{"name": "Typo", "components": [{"type": "LeftOutHandlr"}]}])"),
        "inline");
    // Detached before the first ASSERT, because a failing ASSERT leaves the function at once and
    // the sink would stay attached to the global log.
    device::Log::global().remove_sink(sink);

    ASSERT_EQ(roots.size(), 2u) << world.last_error();
    EXPECT_EQ(roots[0]->get_component<Probe>()->number, 3);
    // Skipping the component does not skip its object: Menu is still built, just without
    // components.
    EXPECT_TRUE(roots[0]->child(0)->components().empty());
    EXPECT_EQ(sink->count("inline: object \"Caller\": component \"LeftOutHandler\" skipped: ad "
                          "network \"gone\" is not in this build (further ones are skipped "
                          "silently)"),
              1u);
    // Three components were skipped, yet one line may name the type. The misspelled
    // "LeftOutHandlr" does not contain the searched text, so its error cannot disturb the count.
    std::size_t mentions = 0;
    for (const auto& line : sink->lines()) mentions += line.find("LeftOutHandler") != line.npos;
    EXPECT_EQ(mentions, 1u);
    EXPECT_TRUE(refused.empty());
    EXPECT_NE(world.last_error().find("unknown component type \"LeftOutHandlr\""),
              std::string::npos);

    // Registered for real, the name is a type again.
    EXPECT_EQ(engine::TypeRegistry::global().absent("Probe"), nullptr);
    // Declaring a registered type absent must change nothing. If it took effect, the registry
    // being global, later tests would have their Probes skipped.
    engine::TypeRegistry::global().add_absent("Probe", "nothing");
    EXPECT_EQ(engine::TypeRegistry::global().absent("Probe"), nullptr);
}

struct BadScene {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* label;
    // Pasted into the scene file unparsed, so it may be broken JSON or something other than an
    // array.
    const char* objects;  // the "objects" array
    const char* expect;   // part of the error message
};

class BadScenes : public ::testing::TestWithParam<BadScene> {};

// This suite does not use the Scenes fixture, so it registers the probe itself. The process id in
// the folder name keeps test runs in parallel processes apart, while cases within one process
// reuse the folder one after another.
TEST_P(BadScenes, FailWithAMessageNamingFileAndObjectAndLeaveTheOldSceneAlone) {
    register_probe();
    auto dir =
        std::filesystem::temp_directory_path() / ("engine-bad-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the World reads it. The other files are written the same way.
    std::ofstream(dir / "scenes.json")
        << R"({"scenes": [{"name": "Good", "file": "scenes/good.json"},
                                                          {"name": "Bad", "file": "scenes/bad.json"}]})";
    std::ofstream(dir / "scenes/good.json") << R"({"objects": [{"name": "Keeper"}]})";
    // For the "malformed" case the file reads {"objects": [{"name": "x",} and breaks off inside
    // the first object.
    std::ofstream(dir / "scenes/bad.json")
        << std::string("{\"objects\": ") + GetParam().objects + "}";
    {
        World w{engine::WorldConfig{dir.string(), nullptr, nullptr}};
        ASSERT_TRUE(w.load_scene_now("Good"));
        // load_scene has no result to check here; the failure shows after the tick, in last_error
        // and in the old scene still being active.
        w.load_scene("Bad");
        w.tick();
        EXPECT_NE(w.last_error().find("bad.json"), std::string::npos) << w.last_error();
        EXPECT_NE(w.last_error().find(GetParam().expect), std::string::npos) << w.last_error();
        EXPECT_EQ(w.active_scene_name(), "Good");
        EXPECT_NE(w.find("Keeper"), nullptr);
        // Counting finds leftovers whatever their name: Keeper alone makes 1, so an object left
        // from the half-built scene would make it 2.
        EXPECT_EQ(w.object_count(), 1u) << "nothing of the failed scene stays";
    }
    std::filesystem::remove_all(dir);
}

// Several numbers are picked to look valid if they wrapped to 32 bits: 18446744073709551116 is
// 2^64 - 500 and would become -500, 4294967298 is 2^32 + 2 and would become 2, and 4294967305 is
// 2^32 + 9 and would become layer 9. The floating-point cases separate two limits: 1e999 is too
// large even for a double and fails while the text is parsed, whereas 1e300 and -1e39 fit a double
// but not a float and fail at their field.
INSTANTIATE_TEST_SUITE_P(
    Engine, BadScenes,
    ::testing::Values(
        BadScene{"malformed", R"([{"name": "x",)", "malformed JSON"},
        BadScene{"unknown_type", R"([{"name": "Obj", "components": [{"type": "Nope"}]}])",
                 "Obj\": unknown component type \"Nope\""},
        BadScene{"unknown_field",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "colour": 1}]}])",
                 "Obj\": Probe: unknown field \"colour\""},
        BadScene{"dangling",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "target": "ghost"}]}])",
                 "Obj\": Probe.target: refers to unknown object id \"ghost\""},
        BadScene{"wrong_kind",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "number": "seven"}]}])",
                 "Probe.number: expects a number"},
        BadScene{"bad_enum",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "mode": "Remote"}]}])",
                 "unknown enumeration name"},
        BadScene{"missing_template",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "spawn": "Ghost"}]}])",
                 "unknown object template"},
        BadScene{"duplicate_id", R"([{"id": "a", "name": "One"}, {"id": "a", "name": "Two"}])",
                 "Two\": duplicate id"},
        BadScene{"unknown_key", R"([{"name": "Obj", "colour": 1}])", "Obj\": unknown key"},
        BadScene{"not_array", R"({"name": "Obj"})", "expects an array"},
        // Numbers: none aborts the load, wraps or turns into infinity; each names its field.
        BadScene{"beyond_double",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "speed": 1e999}]}])",
                 "number out of range at objects[0].components[0].speed (in \"Obj\"), line 1: "
                 "1e999"},
        BadScene{"beyond_double_in_position", R"([{"name": "Obj", "position": [0, -1e999, 0]}])",
                 "number out of range at objects[0].position[1] (in \"Obj\")"},
        BadScene{
            "unsigned_beyond_int",
            R"([{"name": "Obj", "components": [{"type": "Probe", "number": 18446744073709551116}]}])",
            "Obj\": Probe.number: number out of range"},
        BadScene{"just_beyond_int",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "number": 2147483648}]}])",
                 "Obj\": Probe.number: number out of range"},
        BadScene{"just_below_int",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "number": -2147483649}]}])",
                 "Obj\": Probe.number: number out of range"},
        BadScene{"just_beyond_int_written_with_a_point",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "number": 2147483648.0}]}])",
                 "Obj\": Probe.number: number out of range"},
        BadScene{"just_below_int_written_with_a_point",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "number": -2147483649.0}]}])",
                 "Obj\": Probe.number: number out of range"},
        BadScene{"beyond_float",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "speed": 1e300}]}])",
                 "Obj\": Probe.speed: number out of range"},
        BadScene{"beyond_float_in_vector",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "offset": [0, 0, -1e39]}]}])",
                 "Obj\": Probe.offset: [2] number out of range"},
        BadScene{"beyond_float_in_transform", R"([{"name": "Obj", "scale": [1e300, 1, 1]}])",
                 "Obj\": \"scale\": number out of range"},
        BadScene{"enum_beyond_int",
                 R"([{"name": "Obj", "components": [{"type": "Probe", "mode": 4294967298}]}])",
                 "Obj\": Probe.mode: enumeration value out of range"},
        BadScene{"layer_beyond_int", R"([{"name": "Obj", "layer": 4294967305}])",
                 "Obj\": \"layer\" expects a whole number 0..31"},
        BadScene{"unknown_layer", R"([{"name": "Obj", "layer": "Nowhere"}])",
                 "Obj\": unknown layer name \"Nowhere\""},
        BadScene{"layer_out_of_range", R"([{"name": "Obj", "layer": 32}])",
                 "\"layer\" expects a whole number 0..31 or a layer name"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SceneBounds, TemplatesThatMultiplyEndInAnErrorNotInExhaustedMemory) {
    // Thirteen templates, each four copies of the one before: 4^12 objects if nothing stops it.
    auto dir =
        std::filesystem::temp_directory_path() / ("engine-bound-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    std::ofstream(dir / "scenes.json")
        << R"({"scenes": [{"name": "Good", "file": "scenes/good.json"},
                          {"name": "Huge", "file": "scenes/huge.json"}]})";
    std::ofstream(dir / "scenes/good.json") << R"({"objects": [{"name": "Keeper"}]})";
    std::ofstream(dir / "scenes/huge.json") << R"({"objects": [{"prefab": "T12"}]})";
    std::ofstream(dir / "prefabs/T0.json") << R"({"name": "Leaf"})";
    // Each file holds only four references to the template below it, so the data stays tiny while
    // the objects multiply. Counting the inner ones too, Tn makes (4^(n+1) - 1) / 3 objects: 85
    // for T3, 87381 for T8 and over 22 million for T12.
    for (int i = 1; i <= 12; ++i) {
        const std::string copy = "{\"prefab\": \"T" + std::to_string(i - 1) + "\"}";
        std::ofstream(dir / ("prefabs/T" + std::to_string(i) + ".json"))
            << "{\"name\": \"T" << i << "\", \"children\": [" << copy << ", " << copy << ", "
            << copy << ", " << copy << "]}";
    }
    {
        World w{engine::WorldConfig{dir.string(), nullptr, nullptr}};
        ASSERT_TRUE(w.load_scene_now("Good"));
        EXPECT_FALSE(w.load_scene_now("Huge"));
        EXPECT_NE(w.last_error().find("one load makes more than 100000 objects"), std::string::npos)
            << w.last_error();
        EXPECT_EQ(w.active_scene_name(), "Good");
        // The load was stopped part-way, so what it had built by then must be gone again, leaving
        // Keeper.
        EXPECT_EQ(w.object_count(), 1u);
        EXPECT_EQ(w.instantiate("T12"), nullptr) << "the bound holds for instances made in play";
        // T3's 85 objects fit only because the count starts afresh with each call; objects counted
        // for the refused T12 must not weigh on it.
        EXPECT_NE(w.instantiate("T3"), nullptr) << "a template within the bound still works";
    }
    std::filesystem::remove_all(dir);
}

// Instantiates its template field as it wakes, the way the start-up object makes the
// configuration controller.
struct SpawnOnAwake : engine::Component {
    engine::PrefabRef spawn;
    // Ties the "spawn" key of the data to the member, so the template name is in place when awake
    // uses it.
    static void describe(engine::Describer<SpawnOnAwake>& d) {
        d.field("spawn", &SpawnOnAwake::spawn);
    }
    void awake() override {
        // Each awake instantiates once, so the total tells how deep the nesting went.
        ++made;
        world().instantiate(spawn);
    }
    // Shared by all instances, since every level of the nesting is a new component. It keeps its
    // value between runs, so a test sets it to 0 before each one.
    static inline int made = 0;
};

// A template naming itself (or its partner) in a component field recurses through awake and
// instantiate, which no check on the data sees: the nesting is bounded, with an error naming
// the template, instead of overflowing the stack.
TEST(SceneTemplates, ATemplateInstantiatingItselfFromAwakeEndsInAnError) {
    auto dir =
        std::filesystem::temp_directory_path() / ("engine-selfref-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    std::ofstream(dir / "scenes.json")
        << R"({"scenes": [{"name": "Title", "file": "scenes/title.json"}]})";
    std::ofstream(dir / "scenes/title.json")
        << R"({"objects": [{"name": "Keeper"}, {"prefab": "RefLoop"}]})";
    std::ofstream(dir / "prefabs/RefLoop.json")
        << R"({"name": "RefLoop", "components": [{"type": "SpawnOnAwake", "spawn": "RefLoop"}]})";
    std::ofstream(dir / "prefabs/Ping.json")
        << R"({"name": "Ping", "components": [{"type": "SpawnOnAwake", "spawn": "Pong"}]})";
    std::ofstream(dir / "prefabs/Pong.json")
        << R"({"name": "Pong", "components": [{"type": "SpawnOnAwake", "spawn": "Ping"}]})";
    // The registry outlives the test, so a repeated run in the same process finds the type already
    // there and must not add it twice.
    if (!engine::TypeRegistry::global().find("SpawnOnAwake"))
        engine::TypeRegistry::global().add<SpawnOnAwake>("SpawnOnAwake");
    {
        World w{engine::WorldConfig{dir.string(), nullptr, nullptr}};
        SpawnOnAwake::made = 0;
        // The load itself succeeds: the refusal happens deep inside awake, where instantiate fails
        // for the innermost copy only, and the objects around it stay.
        ASSERT_TRUE(w.load_scene_now("Title")) << w.last_error();
        EXPECT_NE(w.last_error().find("template \"RefLoop\": not built"), std::string::npos)
            << w.last_error();
        EXPECT_NE(w.last_error().find("more than 32 deep"), std::string::npos);
        // The RefLoop placed by the scene is the first of the 32, followed by 31 nested copies;
        // the instantiate call made by the last of them is refused.
        EXPECT_EQ(SpawnOnAwake::made, 32);
        EXPECT_NE(w.find("Keeper"), nullptr);

        SpawnOnAwake::made = 0;
        EXPECT_NE(w.instantiate("Ping"), nullptr) << "the outermost instance stands";
        EXPECT_EQ(SpawnOnAwake::made, 32);
        // The two alternate, Ping waking at odd depths and Pong at even ones. Number 32 is a Pong,
        // which asks for a Ping, so that is the template the error names.
        EXPECT_NE(w.last_error().find("template \"Ping\": not built"), std::string::npos)
            << w.last_error();
        w.tick();  // the world goes on
    }
    std::filesystem::remove_all(dir);
}

TEST(SceneTemplates, BuiltIntoASceneTheyMayNameItsObjects) {
    auto dir =
        std::filesystem::temp_directory_path() / ("engine-inscene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    std::ofstream(dir / "scenes.json")
        << R"({"scenes": [{"name": "Mission", "file": "scenes/mission.json"}]})";
    std::ofstream(dir / "scenes/mission.json")
        << R"({"objects": [{"id": "hud", "name": "Hud"}, {"id": "own", "name": "SceneOwn"},
                           {"id": "level", "name": "Level", "active": false}]})";
    // Its own "own" wins over the scene's; "hud" is the scene's.
    std::ofstream(dir / "prefabs/Place.json") << R"({"name": "Place", "children": [
               {"id": "own", "name": "Own"},
               {"name": "Wired", "components": [{"type": "Probe", "target": "hud", "items": ["own"]}]}]})";
    std::ofstream(dir / "prefabs/Lost.json")
        << R"({"name": "Lost", "components": [{"type": "Probe", "target": "nowhere"}]})";
    register_probe();
    {
        World w{engine::WorldConfig{dir.string(), nullptr, nullptr}};
        ASSERT_TRUE(w.load_scene_now("Mission"));
        // Level is inactive, and so is whatever is built under it. It is still found by its id,
        // and the references of the new objects must be filled in all the same.
        engine::GameObject* level = w.find_by_data_id("level");
        ASSERT_NE(level, nullptr);
        // Place refers to "hud", an id that exists only in the scene. A plain instance looks up
        // ids within its own template, so it fails as a whole and returns null.
        EXPECT_EQ(w.instantiate("Place", level), nullptr) << "a plain instance keeps to itself";

        engine::GameObject* place = w.instantiate_in_scene("Place", level);
        ASSERT_NE(place, nullptr) << w.last_error();
        // Children keep the order of the data: 0 is Own and 1 is Wired, which carries the Probe.
        auto* probe = place->children()[1]->get_component<Probe>();
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->target, w.find_by_data_id("hud"));
        ASSERT_EQ(probe->items.size(), 1u);
        // The id "own" exists in the scene as well, on SceneOwn. The template is searched first,
        // so the item must be the sibling built with it.
        EXPECT_EQ(probe->items[0], place->children()[0]);
        // Falling back to the scene does not loosen the check: an id found in neither place still
        // refuses the instance, and the error names it.
        EXPECT_EQ(w.instantiate_in_scene("Lost", level), nullptr);
        EXPECT_NE(w.last_error().find("nowhere"), std::string::npos) << w.last_error();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Scenes, UnknownSceneOrPositionIsALogLineNotACrash) {
    ASSERT_TRUE(world.load_scene_now("First"));
    // Both bad requests are made before the tick, one by name and one by position. Neither may
    // disturb the loaded scene when the tick comes to them.
    world.load_scene("Nowhere");
    world.load_scene(42);
    world.tick();
    EXPECT_EQ(world.active_scene_name(), "First");
    // The immediate form reports failure through its result, so the caller knows without a tick.
    EXPECT_FALSE(world.load_scene_now("Broken"));
}

}  // namespace
