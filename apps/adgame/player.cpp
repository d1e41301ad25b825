#include "apps/adgame/player.hpp"

#include <cstdio>
#include <exception>

namespace adgame {

namespace {
std::string seconds_fixed(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f s", s);
    return buf;
}
}  // namespace

PlayReport play(const Scenario& scenario, Session& session) {
    PlayReport report;
    for (const Step& step : scenario.steps) {
        ++report.steps_run;
        StepOutcome outcome;
        // A step from another module that throws ends the run as a failure, not a crash.
        try {
            outcome = step.run(session);
        } catch (const std::exception& e) {
            outcome = StepOutcome::fail(std::string("the step threw: ") + e.what());
        } catch (...) {
            outcome = StepOutcome::fail("the step threw");
        }
        // Scene loads and destroys a handler asked for apply now, as they would once a frame's
        // handlers return, so the next step sees their effect.
        session.world().flush();
        if (!outcome.ok) {
            report.passed = false;
            report.failed_index = step.index;
            report.failed_kind = step.kind;
            report.failure = std::move(outcome);
            break;
        }
    }
    report.seconds = session.elapsed_seconds();
    return report;
}

std::vector<std::string> PlayReport::lines() const {
    if (passed)
        return {"scenario passed: " + std::to_string(steps_run) + " steps in " +
                seconds_fixed(seconds) + " of clock time"};
    std::vector<std::string> out{"scenario failed at steps[" + std::to_string(failed_index) +
                                 "] (" + failed_kind + ") after " + seconds_fixed(seconds) + ": " +
                                 failure.message};
    for (const auto& line : failure.context) out.push_back("  " + line);
    return out;
}

}  // namespace adgame
