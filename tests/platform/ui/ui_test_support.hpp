#pragma once
// Shared fixture: a world with the UI types and a receiver component registered, and the log
// captured so tests can read what a click reported.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"
#include "platform/ui/ui.hpp"

namespace uitest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// What buttons call in these tests.
struct Receiver : engine::Component {
    static void describe(engine::Describer<Receiver>& d) {
        d.method("menugame", &Receiver::menugame).method("ping", &Receiver::ping);
    }
    void menugame(const std::string& arg) { journal().push_back("menugame:" + arg); }
    void ping() { journal().push_back("ping"); }
};

struct UiFixture : ::testing::Test {
    void SetUp() override {
        ui::register_ui_types();
        auto& r = engine::TypeRegistry::global();
        if (!r.find("Receiver")) r.add<Receiver>("Receiver");
        journal().clear();
        device::Log::global().add_sink(log);
    }
    void TearDown() override { device::Log::global().remove_sink(log); }

    // Builds objects from scene-data JSON text; fails the test when the build fails.
    std::vector<engine::GameObject*> build(const std::string& text) {
        auto roots = world.build(engine::Json::parse(text), "test");
        EXPECT_FALSE(roots.empty()) << world.last_error();
        return roots;
    }

    std::shared_ptr<device::CaptureSink> log = std::make_shared<device::CaptureSink>();
    engine::World world;
};

}  // namespace uitest
