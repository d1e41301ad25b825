/*
 * Registers the "screenshot" step, which checks its file name while the scenario is parsed and has
 * the session's presenter write the picture when the step runs.
 */
#include "apps/adgame/screen_steps.hpp"

#include <string>

#include "apps/adgame/session.hpp"
#include "platform/device/log.hpp"

namespace adgame {

void register_screen_steps(StepRegistry& steps) {
    steps.add("screenshot", [](const Json& value) -> base::Result<StepAction> {
        auto read = read_text(value);
        if (!read) return base::error(read.error());
        const std::string& name = *read;
        // A bare file name: a scenario writes into the screenshot folder and nowhere else.
        if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
            return base::error("expects a file name without folders");
        // The name is captured by copy because the action runs long after this parser has
        // returned.
        return StepAction([name](Session& s) -> StepOutcome {
            // Without a presenter the step logs and passes, so one scenario can run with or
            // without a window.
            if (!s.presenter()) {
                device::log("screenshot: \"" + name + "\" skipped, nothing is drawn headless");
                return StepOutcome::pass();
            }
            if (auto written = s.presenter()->screenshot(name); !written)
                return StepOutcome::fail("screenshot \"" + name +
                                         "\" not written: " + written.error());
            return StepOutcome::pass();
        });
    });
}

}  // namespace adgame
