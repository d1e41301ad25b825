/*
 * Registers the steps that check objects in the world and the one that turns the player's view.
 * Each parser validates its value up front and captures plain copies; the action looks its objects
 * up only when it runs, since they may not exist when the scenario is parsed. The expect steps
 * read the world as it stands and advance no frames. look_at instead steers the scripted controls
 * while Session::advance_until runs frames, so it uses up clock time and can hit the run's cap.
 */
#include "apps/adgame/world_steps.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "apps/adgame/session.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "platform/input/controls.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/layers.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/text.hpp"

namespace adgame {

namespace {

using engine::GameObject;
using engine::Vec3;

using engine::kPi;
constexpr double kLookTimeout = 5;  // clock seconds look_at may take
constexpr float kLookWithin = 1;    // degrees off the object that count as looking at it

std::string in_quotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::string shown(Vec3 v) {
    char buf[96];
    // snprintf stops at the buffer's size, so very large coordinates are cut short rather than
    // written past the end.
    std::snprintf(buf, sizeof buf, "[%.2f, %.2f, %.2f]", static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    return buf;
}

base::Result<Vec3> read_vec3(const Json& value, std::string_view what) {
    // The size is settled before the elements are indexed below. Whole numbers are accepted as
    // well as fractions, and all are narrowed to float.
    if (!value.is_array() || value.size() != 3 ||
        !std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_number(); }))
        return base::error(std::string(what) + " expects three numbers");
    return Vec3{value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
}

// Visits an object before its children, depth first. The callback is passed by reference so that
// one set of captured state serves the whole walk, and it must not change the child lists being
// looped over. Activity is not tested here; that is left to the callback.
template <class F>
void each_object(GameObject* o, F& f) {
    f(*o);
    for (GameObject* c : o->children()) each_object(c, f);
}

// Where to look at an object: the middle of its collider when it has one.
Vec3 centre_of(GameObject& o) {
    if (auto* c = o.get_component<physics::Collider>()) {
        // A collider reaching from height 0 to 2 gives a point at height 1, even if the object's
        // own position is at its base.
        const physics::Aabb b = c->bounds();
        return (b.min + b.max) * 0.5f;
    }
    return o.transform().position();
}

using engine::degrees;

}  // namespace

void register_world_steps(StepRegistry& r) {
    r.add("expect_near", [](const Json& value) -> base::Result<StepAction> {
        // This comes first because the lines below index the three keys without testing that they
        // are there.
        if (auto shape = check_members(value, {"object", "position", "within"}, {}); !shape)
            return base::error(shape.error());
        auto name = read_text(value["object"], "\"object\"");
        if (!name) return base::error(name.error());
        auto at = read_vec3(value["position"], "\"position\"");
        if (!at) return base::error(at.error());
        auto within = read_number(value["within"], "\"within\"");
        if (!within) return base::error(within.error());
        if (*within < 0) return base::error("\"within\" expects a distance of 0 or more");
        return StepAction([name = *name, at = *at, within = *within](Session& s) {
            GameObject* o = s.world().find(name);
            if (!o) return StepOutcome::fail("no active object named " + in_quotes(name));
            const Vec3 p = o->transform().position();
            const float d = (p - at).length();
            // The limit itself counts as near: an object at [3, 0, 4] is 5 from the origin, so
            // "within" 5 passes and 4.9 fails.
            if (d <= within) return StepOutcome::pass();
            return StepOutcome::fail(in_quotes(name) + " is at " + shown(p) + ", " +
                                     std::to_string(d) + " from " + shown(at) +
                                     "; expected within " + std::to_string(within));
        });
    });
    r.add("expect_text", [](const Json& value) -> base::Result<StepAction> {
        if (auto shape = check_members(value, {"object", "text"}, {}); !shape)
            return base::error(shape.error());
        auto name = read_text(value["object"], "\"object\"");
        if (!name) return base::error(name.error());
        // Not read_text, which refuses an empty string: expecting a Text to show nothing is
        // allowed here.
        if (!value["text"].is_string()) return base::error("\"text\" expects a text");
        return StepAction([name = *name, text = value["text"].get<std::string>()](Session& s) {
            GameObject* o = s.world().find(name);
            if (!o) return StepOutcome::fail("no active object named " + in_quotes(name));
            auto* t = o->get_component<ui::Text>();
            if (!t) return StepOutcome::fail(in_quotes(name) + " has no Text");
            if (t->text == text) return StepOutcome::pass();
            return StepOutcome::fail(in_quotes(name) + " shows " + in_quotes(t->text) +
                                     ", expected " + in_quotes(text));
        });
    });
    r.add("expect_count", [](const Json& value) -> base::Result<StepAction> {
        if (auto shape = check_members(value, {"active"}, {"name", "tag", "layer"}); !shape)
            return base::error(shape.error());
        const int keys = static_cast<int>(value.contains("name")) +
                         static_cast<int>(value.contains("tag")) +
                         static_cast<int>(value.contains("layer"));
        // Naming both a name and a tag gives 2, and naming none gives 0; both are refused. With
        // exactly one present, the choice of "by" below cannot hide a second key.
        if (keys != 1)
            return base::error(
                "expects exactly one of \"name\", \"tag\", \"layer\" besides \"active\"");
        auto read_active = read_count(value["active"], "\"active\"");
        if (!read_active) return base::error(read_active.error());
        const std::uint64_t active = *read_active;
        std::string by = value.contains("name") ? "name" : value.contains("tag") ? "tag" : "layer";
        std::string text;
        // Stays at -1 until a valid layer is found, so an unsuitable number or a value of another
        // type ends in the error below.
        int layer = -1;
        if (by == "layer") {
            const Json& l = value["layer"];
            if (l.is_number_integer()) {
                // Read at full width: 4294967296 taken as an int would be layer 0.
                const bool negative = !l.is_number_unsigned() && l.get<std::int64_t>() < 0;
                if (!negative && l.get<std::uint64_t>() < physics::layer::kCount)
                    layer = static_cast<int>(l.get<std::uint64_t>());
            } else if (l.is_string()) {
                layer = physics::layer_index(l.get<std::string>());
            }
            if (layer < 0 || layer >= physics::layer::kCount)
                return base::error("\"layer\" expects a layer number 0 to 31 or a layer name");
        } else {
            auto read = read_text(value[by], "\"" + by + "\"");
            if (!read) return base::error(read.error());
            text = std::move(*read);
        }
        return StepAction([by, text, layer, active](Session& s) {
            std::uint64_t n = 0;
            // Inactive objects are skipped before any comparison. Only the criterion in "by" is
            // compared, so the unused text or layer cannot match by accident.
            auto count = [&](GameObject& o) {
                if (!o.active_in_hierarchy()) return;
                if ((by == "name" && o.name() == text) || (by == "tag" && o.compare_tag(text)) ||
                    (by == "layer" && o.layer() == layer))
                    ++n;
            };
            for (GameObject* root : s.world().root_objects()) each_object(root, count);
            // The count must match exactly: with 2 expected, finding 3 fails, and an "active" of 0
            // states that no such object is present.
            if (n == active) return StepOutcome::pass();
            const std::string what = by == "layer" ? "on layer " + std::to_string(layer)
                                                   : "with " + by + " " + in_quotes(text);
            return StepOutcome::fail("expected " + std::to_string(active) + " active objects " +
                                     what + ", found " + std::to_string(n));
        });
    });
    r.add("look_at", [](const Json& value) -> base::Result<StepAction> {
        auto read = read_text(value);
        if (!read) return base::error(read.error());
        return StepAction([name = *read](Session& s) {
            auto* player = s.world().find_object_of_type<shooter::FPSPlayer>();
            if (!player || !player->camera) return StepOutcome::fail("no player rig with a camera");
            GameObject* target = s.world().find(name);
            if (!target) return StepOutcome::fail("no active object named " + in_quotes(name));
            // Frames run during the turn and may destroy the target, so it is held weakly and
            // checked again on each pass.
            engine::Weak<GameObject> weak = target;
            auto& in = s.world().service<input::Controls>().scripted();
            float yaw = 0, pitch = 0;
            // Recomputes both angles from the current positions, since target and camera can move
            // between frames. It dereferences the weak reference without a test, so call it only
            // after checking that the target still exists.
            auto errors = [&] {
                const Vec3 to = centre_of(*weak.get()) - player->camera->transform().position();
                const Vec3 f = player->camera->transform().forward();
                const float flat = std::sqrt(to.x * to.x + to.z * to.z);
                // Headings are measured from +z toward +x. A target at 170 degrees seen from -170
                // differs by 340, which the loops below bring to -20, so the view turns the short
                // way round.
                yaw = degrees(std::atan2(to.x, to.z)) - degrees(std::atan2(f.x, f.z));
                while (yaw > 180) yaw -= 360;
                while (yaw < -180) yaw += 360;
                // The clamp keeps a component that rounding has pushed just past 1 from making
                // asin return NaN, which would never satisfy the tolerance test.
                pitch = degrees(std::atan2(to.y, flat)) -
                        degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
            };
            // Replacing a zero or negative speed with 1 avoids dividing by zero or steering away
            // from the target.
            const float per = player->look_speed > 0 ? player->look_speed : 1;
            // The stick, a frame at a time: at most full deflection, easing in at the end.
            StepOutcome out = s.advance_until(
                [&] {
                    // A vanished target ends the wait as if it had succeeded; the test after the
                    // loop turns that into a failure.
                    if (!weak) return true;
                    errors();
                    if (std::fabs(yaw) <= kLookWithin && std::fabs(pitch) <= kLookWithin)
                        return true;
                    // With a look speed of 2, an error of 10 degrees gives 2.5, held to full
                    // deflection at 1, while 1.5 degrees gives 0.375.
                    in.set_axis("Mouse X", std::clamp(0.5f * yaw / per, -1.0f, 1.0f));
                    in.set_axis("Mouse Y", std::clamp(0.5f * pitch / per, -1.0f, 1.0f));
                    return false;
                },
                kLookTimeout, "the view to turn toward " + in_quotes(name));
            // Both axes are centred before any result is returned, timeout and cap included, so
            // this step's last deflection does not carry into the next one.
            in.set_axis("Mouse X", 0);
            in.set_axis("Mouse Y", 0);
            if (!out.ok) return out;
            if (!weak)
                return StepOutcome::fail(in_quotes(name) + " went away while turning toward it");
            return StepOutcome::pass();
        });
    });
}

}  // namespace adgame
