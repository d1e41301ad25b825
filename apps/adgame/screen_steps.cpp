/*
 * Registers the "screenshot" step, whose parser checks the file name while the scenario is loaded
 * and whose action hands it to the session's presenter when the step runs.
 */
#include "apps/adgame/screen_steps.hpp"

#include <string>

#include "apps/adgame/session.hpp"
#include "platform/device/log.hpp"

namespace adgame {

void register_screen_steps(StepRegistry& steps) {
    steps.add("screenshot", [](const Json& value, std::string& error) -> StepAction {
        std::string name;
        if (!read_text(value, name, error)) return {};
        // A bare file name: a scenario writes into the screenshot folder and nowhere else.
        if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
            error = "expects a file name without folders";
            return {};
        }
        // Captured by value, since the action runs after the parser's local name is gone.
        return [name](Session& s) -> StepOutcome {
            // Without a presenter the step logs and passes, so one scenario serves headless and
            // drawn runs.
            if (!s.presenter()) {
                device::log("screenshot: \"" + name + "\" skipped, nothing is drawn headless");
                return StepOutcome::pass();
            }
            std::string why;
            if (!s.presenter()->screenshot(name, why))
                return StepOutcome::fail("screenshot \"" + name + "\" not written: " + why);
            return StepOutcome::pass();
        };
    });
}

}  // namespace adgame
