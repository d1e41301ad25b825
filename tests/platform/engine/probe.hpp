/*
 * Gives the engine tests a component whose lifecycle callbacks each append "label:event" to one
 * process-wide list. Its described fields cover the kinds of value scene data can set, from
 * numbers to object references and enumerations, so the same type serves the loading tests. Tests
 * register it first, clear the list, act on a world and compare.
 */
#pragma once
// A component that records its lifecycle calls into a shared journal, for ordering tests.

#include <string>
#include <vector>

#include "platform/engine/type_registry.hpp"
#include "platform/engine/world.hpp"

namespace enginetest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

struct Probe : engine::Component {
    std::string label = "p";
    int number = 0;
    float speed = 0;
    bool flag = false;
    engine::Vec3 offset;
    engine::GameObject* target = nullptr;
    Probe* peer = nullptr;
    std::vector<engine::GameObject*> items;
    std::vector<int> values;
    engine::PrefabRef spawn;
    enum class Mode { Local, Acount, Global } mode = Mode::Local;
    int updates = 0;
    int arg_calls = 0;
    std::string last_arg;

    static void describe(engine::Describer<Probe>& d) {
        // These names are the keys scene files use. updates, arg_calls and last_arg are left out,
        // so data cannot set them.
        d.field("label", &Probe::label)
            .field("number", &Probe::number)
            .field("speed", &Probe::speed)
            .field("flag", &Probe::flag)
            .field("offset", &Probe::offset)
            .field("target", &Probe::target)
            .field("peer", &Probe::peer)
            .field("items", &Probe::items)
            .field("values", &Probe::values)
            .field("spawn", &Probe::spawn)
            .field("mode", &Probe::mode, {{"local", 0}, {"Acount", 1}, {"Global", 2}});
        d.method("ping", &Probe::ping).method("say", &Probe::say);
    }

    // Uses the label at the moment of the call: "p:awake" until a test or scene data changes it.
    void note(const char* what) { journal().push_back(label + ":" + what); }
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        ++updates;
        note("update");
    }
    void late_update() override { note("late"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
    void ping() { note("ping"); }
    void say(const std::string& s) {
        ++arg_calls;
        last_arg = s;
    }
};

inline void register_probe() {
    // The registry is global while fixtures call this for each test, so the type is added once.
    if (!engine::TypeRegistry::global().find("Probe"))
        engine::TypeRegistry::global().add<Probe>("Probe");
}

}  // namespace enginetest
