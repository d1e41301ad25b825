/*
 * Exercises sequences written as coroutines: when they start, wait, resume and stop. A sequence
 * runs at once up to its first wait, then the world's scheduler resumes it as ticks advance a
 * virtual clock, so seconds pass without real delay. Test components append to a log at each
 * stage, and the order or size of that log is what gets checked. Sequences are started by
 * registered name or from a Routine object, and delayed calls by method name.
 */
#include <gtest/gtest.h>

#include "platform/device/log.hpp"
#include "probe.hpp"

using engine::Routine;
using engine::World;

namespace {

struct Timed : engine::Component {
    std::vector<std::string> log;
    int fired = 0;

    static void describe(engine::Describer<Timed>& d) {
        // Registered names are what start_coroutine and invoke look up. real, inner, outer and
        // thrower are not listed, so tests pass their Routine directly.
        d.routine("scaled", &Timed::scaled)
            .routine("typed", &Timed::typed)
            .method("fire", &Timed::fire);
    }
    Routine scaled() {
        log.push_back("begin");
        co_await engine::wait_seconds(3);
        log.push_back("scaled-done");
    }
    Routine real() {
        co_await engine::wait_real_seconds(1);
        log.push_back("real-done");
    }
    // Taken by value so the text lives in the coroutine frame; a reference to a caller's temporary
    // would dangle after the first wait.
    Routine typed(std::string s) {
        for (char c : s) {
            log.push_back(std::string(1, c));
            co_await engine::wait_real_seconds(0.1);
        }
    }
    Routine inner() {
        co_await engine::next_frame();
        log.push_back("inner");
    }
    Routine outer() {
        co_await inner();
        log.push_back("outer");
    }
    Routine thrower() {
        co_await engine::next_frame();
        // Thrown after a wait, so it surfaces while the scheduler resumes the sequence and not
        // inside start_coroutine.
        throw std::runtime_error("boom");
    }
    void fire() { ++fired; }
};

struct Routines : ::testing::Test {
    void SetUp() override {
        if (!engine::TypeRegistry::global().find("Timed"))
            engine::TypeRegistry::global().add<Timed>("Timed");
        obj = world.create_object("o");
        t = obj->add_component<Timed>();
    }
    World world;  // 60 Hz virtual clock
    engine::GameObject* obj = nullptr;
    Timed* t = nullptr;
};

// Records each frame's update and, when asked, begins a sequence in one that waits for the
// next frame.
struct Stepper : engine::Component {
    std::vector<std::string> log;
    bool begin_in_update = false;
    std::string at(const char* what) {
        return std::string(what) + " " + std::to_string(world().time().frame_count);
    }
    void update() override {
        log.push_back(at("update"));
        // The body runs up to its wait within this call, so "begun" carries the same frame number
        // as the update.
        if (begin_in_update) start_coroutine(waits_a_frame());
        begin_in_update = false;
    }
    Routine waits_a_frame() {
        log.push_back(at("begun"));
        co_await engine::next_frame();
        log.push_back(at("resumed"));
    }
    Routine due_in_the_first_frame() {
        co_await engine::next_frame();
        log.push_back(at("due"));
    }
};

TEST(FrameOrder, UpdatesRunBeforeDueSequencesAndAWaitBegunInUpdateEndsNextFrame) {
    if (!engine::TypeRegistry::global().find("Stepper"))
        engine::TypeRegistry::global().add<Stepper>("Stepper");
    World world;
    auto* s = world.create_object("o")->add_component<Stepper>();
    world.tick();  // start, so the next frame is an ordinary one
    s->log.clear();
    s->begin_in_update = true;
    // Begun between frames, so its wait ends in the coming tick, whereas the one begun inside
    // update has to wait for the tick after.
    s->start_coroutine(s->due_in_the_first_frame());
    const auto first = world.time().frame_count + 1;
    world.tick();
    world.tick();
    const auto n = [&](const char* what, std::uint64_t frame) {
        return std::string(what) + " " + std::to_string(frame);
    };
    // With first = 2 the log reads update 2, begun 2, due 2, update 3, resumed 3.
    EXPECT_EQ(s->log,
              (std::vector<std::string>{n("update", first), n("begun", first), n("due", first),
                                        n("update", first + 1), n("resumed", first + 1)}));
}

TEST_F(Routines, RunsToTheFirstWaitAtOnceThenResumesWhenTheWaitEnds) {
    t->start_coroutine("scaled");
    EXPECT_EQ(t->log, std::vector<std::string>{"begin"});
    world.run_for(2.9);
    EXPECT_EQ(t->log.size(), 1u);
    // 2.9 + 0.11 = 3.01 s, just past the three second wait.
    world.run_for(0.11);
    EXPECT_EQ(t->log.back(), "scaled-done");
}

TEST_F(Routines, TimeScaleZeroHaltsScaledWaitsButNotRealOnes) {
    t->start_coroutine("scaled");
    t->start_coroutine(t->real());
    world.set_time_scale(0);
    world.run_for(10);
    EXPECT_EQ(t->log, (std::vector<std::string>{"begin", "real-done"}));
    world.set_time_scale(1);
    // The ten seconds at scale zero did not count towards the scaled wait, so all 3 s are still to
    // run.
    world.run_for(3.05);
    EXPECT_EQ(t->log.back(), "scaled-done");
}

TEST_F(Routines, TypingInRealTimeShowsTheFirstCharacterAtOnce) {
    world.set_time_scale(0);
    t->start_coroutine("typed", "ab");
    EXPECT_EQ(t->log, std::vector<std::string>{"a"});
    world.run_for(0.1);
    EXPECT_EQ(t->log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Routines, DeactivationStopsSequencesButNotDelayedCalls) {
    t->start_coroutine("scaled");
    ASSERT_TRUE(t->invoke("fire", 1.0));
    obj->set_active(false);
    // The delayed call is still pending here, so this count covers sequences only.
    EXPECT_EQ(world.scheduler().running_count(), 0u);
    world.run_for(4);
    EXPECT_EQ(t->fired, 1);
    obj->set_active(true);
    world.run_for(4);
    EXPECT_EQ(t->log, std::vector<std::string>{"begin"}) << "a stopped sequence never resumes";
}

TEST_F(Routines, DisablingTheComponentKeepsItsSequencesRunning) {
    t->start_coroutine("scaled");
    t->set_enabled(false);
    world.run_for(3.1);
    // Differs from deactivating the object, which stops its sequences.
    EXPECT_EQ(t->log.back(), "scaled-done");
}

TEST_F(Routines, DestroyCancelsSequencesAndDelayedCalls) {
    t->start_coroutine("scaled");
    t->invoke("fire", 0.5);
    world.destroy(obj);
    world.run_for(4);
    EXPECT_EQ(world.scheduler().running_count(), 0u);
    EXPECT_FALSE(world.scheduler().is_invoking(nullptr, {}));
}

TEST_F(Routines, StopByNameByHandleAndAll) {
    auto h = t->start_coroutine(t->real());
    t->start_coroutine("scaled");
    t->stop_coroutine("scaled");
    // Stopping by name ends "scaled" and leaves the sequence started from a Routine alone.
    EXPECT_TRUE(world.scheduler().running(h));
    t->stop_coroutine(h);
    EXPECT_FALSE(world.scheduler().running(h));
    t->start_coroutine("scaled");
    t->start_coroutine(t->real());
    t->stop_all_coroutines();
    world.run_for(5);
    // Each "begin" comes from a scaled sequence reaching its first wait; nothing after a wait was
    // logged, though 5 s exceeds both waits.
    EXPECT_EQ(t->log, (std::vector<std::string>{"begin", "begin"}));
}

TEST_F(Routines, NestedSequenceRunsToItsEndBeforeTheOuterGoesOn) {
    t->start_coroutine(t->outer());
    world.tick();
    world.tick();
    EXPECT_EQ(t->log, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(Routines, AThrowingSequenceEndsWithALogLineAndTheLoopGoesOn) {
    auto sink = std::make_shared<device::CaptureSink>();
    device::Log::global().add_sink(sink);
    t->start_coroutine(t->thrower());
    world.run_frames(3);
    // The log is global, so the sink is taken out again before later tests run.
    device::Log::global().remove_sink(sink);
    EXPECT_TRUE(sink->contains("boom"));
    EXPECT_EQ(world.scheduler().running_count(), 0u);
}

TEST_F(Routines, UnknownNamesAreRefused) {
    EXPECT_FALSE(t->start_coroutine("nope"));
    EXPECT_FALSE(t->invoke("nope", 1));
}

TEST_F(Routines, WaitUntilResumesOnceTheConditionHolds) {
    bool flag = false;
    // The lambda captures nothing and takes its state as parameters: captures would live in the
    // lambda object, not in the coroutine frame. Both references stay valid until the sequence
    // ends in this test.
    auto r = [](bool& f, std::vector<std::string>& log) -> Routine {
        co_await engine::wait_until([&f] { return f; });
        log.push_back("ready");
    };
    t->start_coroutine(r(flag, t->log));
    world.run_frames(5);
    EXPECT_TRUE(t->log.empty());
    flag = true;
    world.tick();
    EXPECT_EQ(t->log, std::vector<std::string>{"ready"});
}

}  // namespace
