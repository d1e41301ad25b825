#pragma once
// Scenario steps written inline in a test, played on a session, and the report as text for a
// failure message.

#include <gtest/gtest.h>

#include <string>

#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"

namespace runner_test {

// `steps` is the JSON array of steps, "[...]".
inline adgame::PlayReport play_steps(adgame::Session& s, const std::string& steps) {
    auto scenario = adgame::parse_scenario(adgame::Json::parse(R"({"steps": )" + steps + "}"),
                                           adgame::default_step_registry());
    EXPECT_TRUE(scenario.ok()) << scenario.error();
    return adgame::play(scenario.ok() ? *scenario : adgame::Scenario{}, s);
}

inline std::string report_text(const adgame::PlayReport& r) {
    std::string out;
    for (const auto& l : r.lines()) out += l + "\n";
    return out;
}

}  // namespace runner_test
