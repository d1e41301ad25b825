// The step kinds the runner itself provides; docs/scenario.md describes each one.

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "apps/adgame/scenario.hpp"
#include "apps/adgame/session.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/sdk/ad_slot.hpp"
#include "platform/ui/ui.hpp"

namespace adgame {

namespace {

// Turns the JSON value of each built-in scenario step into an action that runs against a Session.
// Work happens in two phases: a parser checks the value's shape and ranges and returns either an
// error or a StepAction, and the action later does the work and reports a pass or fail outcome. An
// action carries its own copies of the checked values, so it does not depend on the JSON it was
// read from. The small helpers come first, and the registry at the end ties each step kind's name
// to its parser.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Texts from the settings store may be any bytes; a failure message must still print.
std::string shown(const Json& value) {
    // The -1 keeps the dump on one line. The replace handler puts a substitute character in place
    // of invalid UTF-8, where the default strict handler would throw while the failure message is
    // being built.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A step whose value is one non-empty text.
template <class Make>
StepParser text_step(Make make) {
    // The parser owns a copy of make, so the temporary lambda passed in may be gone by the time a
    // step is parsed. The parser is const, so make must be callable as const.
    return [make](const Json& value) -> base::Result<StepAction> {
        auto text = read_text(value);
        if (!text) return base::error(text.error());
        return make(std::move(*text));
    };
}

// A step whose value is {"key": text, "value": V}, V read by `read`.
template <class V, class Read, class Make>
StepParser setting_step(Read read, Make make) {
    return [read, make](const Json& value) -> base::Result<StepAction> {
        // This has to come before the member reads below: indexing a const Json with a key it
        // lacks is undefined behaviour, not a null result.
        if (auto shape = check_members(value, {"key", "value"}, {}); !shape)
            return base::error(shape.error());
        auto key = read_text(value["key"], "\"key\"");
        if (!key) return base::error(key.error());
        // V cannot be deduced from the arguments, so callers name it explicitly, as in
        // setting_step<std::int32_t>.
        base::Result<V> v = read(value["value"]);
        if (!v) return base::error(v.error());
        return make(std::move(*key), std::move(*v));
    };
}

// Fixes the label used in error texts, which leaves the one-argument form that setting_step calls.
base::Result<std::int32_t> read_int_value(const Json& value) {
    return read_int32(value, "\"value\"");
}

// Empty texts are legitimate settings values, unlike names.
base::Result<std::string> read_string_value(const Json& value) {
    // Checked before get, which throws when the value is not a text.
    if (!value.is_string()) return base::error("\"value\" expects a text");
    return value.get<std::string>();
}

// Objects of every loaded scene by name, inactive ones included.
engine::GameObject* find_any(engine::World& world, const std::string& name) {
    // Walks the roots in order and returns the first match, testing a root before its descendants.
    // Several objects may share a name; the callers here only test for null, so it does not matter
    // to them which one comes back.
    for (auto* root : world.root_objects()) {
        if (root->name() == name) return root;
        if (auto* d = root->find_descendant(name)) return d;
    }
    return nullptr;
}

// Builds a failure whose context is a heading followed by the recent log lines, each indented by
// two spaces.
StepOutcome log_failure(Session& s, std::string message) {
    std::vector<std::string> context;
    for (auto& line : s.recent_log()) context.push_back("  " + line);
    // The heading is chosen before the insertion takes place, so empty() still tells whether any
    // log line was copied. With no lines the context is just "nothing logged yet".
    context.insert(context.begin(), context.empty() ? "nothing logged yet" : "latest log lines:");
    return StepOutcome::fail(std::move(message), std::move(context));
}

// Fails with what the store holds under key when it is not `expected`.
StepOutcome compare_setting(Session& s, const std::string& key, const Json& expected) {
    // Held in a local because actual below is a reference into it. The contains check must stay
    // ahead of the lookup, since all is const and may lack the key.
    const Json all = s.device().settings().dump();
    if (!all.contains(key))
        return StepOutcome::fail("setting " + quoted(key) + " is not set; expected " +
                                 shown(expected));
    const Json& actual = all[key];
    // Tells only texts from everything else. A stored text "5" against an expected 5 fails here,
    // with a message that names both kinds, instead of reaching the plain comparison.
    const bool same_kind = actual.is_string() == expected.is_string();
    if (!same_kind)
        return StepOutcome::fail(
            "setting " + quoted(key) + " holds " +
            (actual.is_string() ? "the text " : "the number ") + shown(actual) + "; expected " +
            (expected.is_string() ? "the text " : "the number ") + shown(expected));
    // Json compares numbers by value, so a 3 stored as unsigned still equals an expected signed 3.
    if (actual != expected)
        return StepOutcome::fail("setting " + quoted(key) + " is " + shown(actual) + "; expected " +
                                 shown(expected));
    return StepOutcome::pass();
}

// Taking the method as a member pointer lets hold, release and tap share one action. The captured
// name is const inside the lambda, so each run passes a copy and the action can run again.
StepAction input_step(std::string name, void (input::ScriptedSource::*act)(std::string)) {
    return [name = std::move(name), act](Session& s) {
        (s.controls().scripted().*act)(name);
        return StepOutcome::pass();
    };
}

// Used by wait_for_log when the step gives no "timeout_seconds".
constexpr double kDefaultWaitSeconds = 10;

}  // namespace

// The parsers capture nothing local to this function, so the registry stays valid once it is
// returned; the session arrives only when an action runs.
StepRegistry StepRegistry::with_builtin_steps() {
    StepRegistry r;

    // ---- time
    r.add("advance_seconds", [](const Json& value) -> base::Result<StepAction> {
        auto seconds = read_number(value);
        if (!seconds) return base::error(seconds.error());
        // Zero is accepted; -0.5 is refused while the step is parsed, before any time passes.
        if (*seconds < 0) return base::error("the value expects seconds, 0 or more");
        return StepAction([seconds = *seconds](Session& s) { return s.advance_seconds(seconds); });
    });
    r.add("advance_frames", [](const Json& value) -> base::Result<StepAction> {
        auto frames = read_count(value);
        if (!frames) return base::error(frames.error());
        return StepAction([frames = *frames](Session& s) { return s.advance_frames(frames); });
    });

    // ---- input
    r.add("click", text_step([](std::string name) -> StepAction {
              return [name](Session& s) {
                  // A person could not reach the game's buttons under a full-screen ad.
                  if (auto* hub = s.world().find_service<sdk::AdNetworks>()) {
                      // Asked when the step runs, not when it is parsed, because ads come and go
                      // during a scenario. A world without the ad service goes straight to the
                      // click.
                      const auto up = hub->on_screen();
                      if (!up.empty())
                          return StepOutcome::fail(
                              "cannot click " + quoted(name) + ": a full-screen " +
                              up.back()->network() +
                              " ad covers the screen (end it first: finish_ad or skip_ad)");
                  }
                  if (ui::click_by_name(s.world(), name)) return StepOutcome::pass();
                  return StepOutcome::fail("no active, interactable button named " + quoted(name));
              };
          }));
    r.add("hold", text_step([](std::string name) {
              return input_step(std::move(name), &input::ScriptedSource::press);
          }));
    r.add("release", text_step([](std::string name) {
              return input_step(std::move(name), &input::ScriptedSource::release);
          }));
    r.add("tap", text_step([](std::string name) {
              return input_step(std::move(name), &input::ScriptedSource::tap);
          }));
    r.add("axis", [](const Json& value) -> base::Result<StepAction> {
        if (auto shape = check_members(value, {"name", "value"}, {}); !shape)
            return base::error(shape.error());
        auto name = read_text(value["name"], "\"name\"");
        if (!name) return base::error(name.error());
        auto v = read_number(value["value"], "\"value\"");
        if (!v) return base::error(v.error());
        // Both ends are allowed: -1 and 1 pass, 1.01 is an error. The test is made on the double,
        // before it is narrowed to float.
        if (*v < -1 || *v > 1) return base::error("\"value\" expects a number from -1 to 1");
        return StepAction([name = *name, v = *v](Session& s) {
            s.controls().scripted().set_axis(name, static_cast<float>(v));
            return StepOutcome::pass();
        });
    });

    // ---- the phone
    r.add("set_reachability", [](const Json& value) -> base::Result<StepAction> {
        // Stays empty both for a value that is not a text and for an unknown name, so the one
        // error below covers both cases.
        std::optional<device::Reachability> reach;
        if (value.is_string()) reach = reachability_named(value.get<std::string>());
        if (!reach) return base::error("the value expects \"none\", \"carrier\" or \"lan\"");
        return StepAction([r = *reach](Session& s) {
            s.device().set_reachability(r);
            return StepOutcome::pass();
        });
    });
    r.add("set_platform", [](const Json& value) -> base::Result<StepAction> {
        std::optional<device::RuntimePlatform> platform;
        if (value.is_string()) platform = platform_named(value.get<std::string>());
        if (!platform) return base::error("the value expects \"android\" or \"other\"");
        return StepAction([p = *platform](Session& s) {
            s.device().set_platform(p);
            return StepOutcome::pass();
        });
    });

    // ---- the log
    r.add("expect_log", text_step([](std::string text) -> StepAction {
              return [text](Session& s) {
                  // Looks at the log as it stands and lets no time pass; wait_for_log is the step
                  // for a line that is still to come.
                  if (s.log().contains(text)) return StepOutcome::pass();
                  return log_failure(s, "expected a log line containing " + quoted(text));
              };
          }));
    r.add("expect_no_log", text_step([](std::string text) -> StepAction {
              return [text](Session& s) {
                  // Goes line by line so that the failure can quote the first offending one. A
                  // match anywhere within a line counts, and case matters.
                  for (const auto& line : s.log().lines())
                      if (line.find(text) != std::string::npos)
                          return StepOutcome::fail(
                              "expected no log line containing " + quoted(text),
                              {"found: " + line});
                  return StepOutcome::pass();
              };
          }));
    r.add("wait_for_log", [](const Json& value) -> base::Result<StepAction> {
        if (auto shape = check_members(value, {"text"}, {"timeout_seconds"}); !shape)
            return base::error(shape.error());
        auto read = read_text(value["text"], "\"text\"");
        if (!read) return base::error(read.error());
        double timeout = kDefaultWaitSeconds;
        // The member is optional, so its presence is tested before it is read.
        if (value.contains("timeout_seconds")) {
            auto given = read_number(value["timeout_seconds"], "\"timeout_seconds\"");
            if (!given) return base::error(given.error());
            if (*given <= 0) return base::error("\"timeout_seconds\" expects a number above 0");
            timeout = *given;
        }
        return StepAction([text = *read, timeout](Session& s) {
            // The predicate holds s and text by reference, so it must not be kept beyond this
            // call.
            StepOutcome out = s.advance_until([&] { return s.log().contains(text); }, timeout,
                                              "a log line containing " + quoted(text));
            if (out.ok) return out;
            // Keeps the message from the wait but replaces its context with the latest log lines.
            return log_failure(s, out.message);
        });
    });
    r.add("log", text_step([](std::string text) -> StepAction {
              return [text](Session&) {
                  device::log("scenario note: " + text);
                  return StepOutcome::pass();
              };
          }));

    // ---- scenes and objects
    r.add("expect_scene", text_step([](std::string name) -> StepAction {
              return [name](Session& s) {
                  const std::string& active = s.world().active_scene_name();
                  if (active == name) return StepOutcome::pass();
                  return StepOutcome::fail("expected the active scene " + quoted(name) +
                                           ", found " +
                                           (active.empty() ? "no scene" : quoted(active)));
              };
          }));
    r.add("expect_active", text_step([](std::string name) -> StepAction {
              return [name](Session& s) {
                  // The world's own lookup decides the outcome; find_any only picks the wording,
                  // telling an inactive object from a missing one.
                  if (s.world().find(name)) return StepOutcome::pass();
                  return StepOutcome::fail(
                      "expected an active object named " + quoted(name) + ", found " +
                      (find_any(s.world(), name) ? "only inactive ones" : "none"));
              };
          }));
    r.add("expect_inactive", text_step([](std::string name) -> StepAction {
              return [name](Session& s) {
                  // With several objects of the same name, one active object is enough to fail the
                  // step.
                  if (s.world().find(name))
                      return StepOutcome::fail("expected object " + quoted(name) +
                                               " to be inactive, but it is active");
                  // Without this check a misspelt name would pass as inactive.
                  if (!find_any(s.world(), name))
                      return StepOutcome::fail("expected an inactive object named " + quoted(name) +
                                               ", found none");
                  return StepOutcome::pass();
              };
          }));

    // ---- the settings store
    r.add("expect_setting_int",
          setting_step<std::int32_t>(
              read_int_value, [](std::string key, std::int32_t v) -> StepAction {
                  // The parentheses matter: Json{v} with braces can build a one-element array,
                  // which would never equal the stored number.
                  return [key, v](Session& s) { return compare_setting(s, key, Json(v)); };
              }));
    r.add("expect_setting_string",
          setting_step<std::string>(
              read_string_value, [](std::string key, std::string v) -> StepAction {
                  return [key, v](Session& s) { return compare_setting(s, key, Json(v)); };
              }));
    r.add("set_setting_int", setting_step<std::int32_t>(
                                 read_int_value, [](std::string key, std::int32_t v) -> StepAction {
                                     return [key, v](Session& s) {
                                         s.device().settings().set_int(key, v);
                                         return StepOutcome::pass();
                                     };
                                 }));
    r.add("set_setting_string",
          setting_step<std::string>(read_string_value,
                                    [](std::string key, std::string v) -> StepAction {
                                        return [key, v](Session& s) {
                                            // An empty text gets this far and is stored, since
                                            // read_string_value checks only the type.
                                            s.device().settings().set_string(key, v);
                                            return StepOutcome::pass();
                                        };
                                    }));
    return r;
}

}  // namespace adgame
