#pragma once
// Plays a checked scenario against a started session, step by step, stopping at the first
// step that fails.

#include <cstddef>
#include <string>
#include <vector>

#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"

namespace adgame {

struct PlayReport {
    bool passed = true;
    std::size_t steps_run = 0;  // the failed step included
    double seconds = 0;         // clock time the run took
    // Set when a step failed.
    std::size_t failed_index = 0;
    std::string failed_kind;
    StepOutcome failure;

    // "scenario passed: ..." or "scenario failed at steps[I] (KIND): ...", then the context
    // lines indented; one log line each.
    std::vector<std::string> lines() const;
};

PlayReport play(const Scenario& scenario, Session& session);

}  // namespace adgame
