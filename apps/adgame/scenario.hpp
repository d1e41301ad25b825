#pragma once
// Scenario files: the script a headless run plays against the game.
//
//     {"description": "optional text",
//      "steps": [{"advance_seconds": 2.5}, {"click": "PlayButton"}, {"expect_scene": "Main Menu"}]}
//
// Each step is an object with exactly one key, its kind; the value is whatever that kind takes.
// A kind is a name in a StepRegistry bound to a parser that checks the value and hands back
// what to run. The whole file is checked before the game starts, so a typo in step 40 is
// reported at once rather than after a long run.
//
// Another module adds kinds of its own by registering parsers, without touching this file:
//
//     void register_ad_steps(adgame::StepRegistry& steps) {
//         steps.add("finish_ad", [](const adgame::Json& v) -> base::Result<adgame::StepAction> {
//             auto network = adgame::read_text(v);
//             if (!network) return base::error(network.error());
//             return adgame::StepAction([n = *network](adgame::Session& s) {
//                 ...; return adgame::StepOutcome::pass(); });
//         });
//     }

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.hpp"

namespace adgame {

using Json = nlohmann::json;
class Session;

// What a step found. Failures say what was expected and what was there instead; context holds
// extra lines worth showing with it (the latest log lines for a log expectation).
struct StepOutcome {
    bool ok = true;
    std::string message;
    std::vector<std::string> context;

    static StepOutcome pass() { return {}; }
    static StepOutcome fail(std::string message, std::vector<std::string> context = {}) {
        return {false, std::move(message), std::move(context)};
    }
};

// A checked step, ready to run. It is called between frames; it may advance frames itself
// through the session. Pending scene loads are applied after it returns.
using StepAction = std::function<StepOutcome(Session&)>;

// Checks a step's value and returns its action, or why the value is not one. The message need
// not name the step: the scenario parser prefixes its index and kind.
using StepParser = std::function<base::Result<StepAction>(const Json& value)>;

class StepRegistry {
  public:
    // The kinds documented in docs/scenario.md.
    static StepRegistry with_builtin_steps();

    // False, leaving the registry as it was, when the kind is empty or already taken: two
    // modules claiming one name is a mistake to report, not to resolve silently.
    bool add(std::string kind, StepParser parser);
    const StepParser* find(std::string_view kind) const;
    std::vector<std::string> kinds() const;  // sorted

  private:
    std::map<std::string, StepParser, std::less<>> parsers_;
};

// The runner's registry: the built-in kinds and every module's (hooked in apps/adgame/modules.cpp).
StepRegistry default_step_registry();

struct Step {
    std::size_t index = 0;  // position in "steps"
    std::string kind;
    Json value;
    StepAction run;
};

struct Scenario {
    std::string description;
    std::vector<Step> steps;
};

// Both fail on anything malformed; errors about one step start with "steps[INDEX] (KIND)".
base::Result<Scenario> parse_scenario(const Json& document, const StepRegistry& registry);
base::Result<Scenario> load_scenario_file(const std::string& path, const StepRegistry& registry);

// ---- for step parsers: strict readers that say what they expected ---------------------------
// `what` names the value in the message ("\"timeout_seconds\""); the default suits a value that
// is the whole step.

// An object whose keys are all in required or optional, with every required one present.
base::Result<void> check_members(const Json& value,
                                 std::initializer_list<std::string_view> required,
                                 std::initializer_list<std::string_view> optional);
base::Result<std::string> read_text(const Json& value, std::string_view what = "the value");
// Finite number.
base::Result<double> read_number(const Json& value, std::string_view what = "the value");
// Whole number within 32 bits (what the settings store holds).
base::Result<std::int32_t> read_int32(const Json& value, std::string_view what = "the value");
// Whole number, zero or more.
base::Result<std::uint64_t> read_count(const Json& value, std::string_view what = "the value");

}  // namespace adgame
