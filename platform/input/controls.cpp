/*
 * Turns queued input changes into per-frame button and axis state. Controls registers an Early
 * frame hook that runs latch, which drains the sources in attachment order into one list and
 * applies it; the getters only read the maps that latch updates. Button changes that have to wait
 * stay in carried_ and go ahead of newly drained ones at the next latch, so their order is kept.
 */
#include "platform/input/controls.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/engine/world.hpp"

namespace input {

// ---- ScriptedSource -------------------------------------------------------------------------

void ScriptedSource::press(std::string name) {
    queue_.push_back({InputChange::Kind::Press, std::move(name), 0});
}
void ScriptedSource::release(std::string name) {
    queue_.push_back({InputChange::Kind::Release, std::move(name), 0});
}
void ScriptedSource::tap(std::string name) {
    // Copies the name here because the release below moves it away.
    press(name);
    release(std::move(name));
}
void ScriptedSource::set_axis(std::string name, float value) {
    queue_.push_back({InputChange::Kind::Axis, std::move(name), value});
}
void ScriptedSource::move_axis(std::string name, float amount) {
    queue_.push_back({InputChange::Kind::Delta, std::move(name), amount});
}
void ScriptedSource::drain(std::vector<InputChange>& out) {
    for (auto& c : queue_) out.push_back(std::move(c));
    queue_.clear();
}

// ---- Controls -------------------------------------------------------------------------------

Controls::Controls(engine::World& world)
    : world_(world), scripted_(std::make_shared<ScriptedSource>()) {
    sources_.push_back(scripted_);
    hook_ = world_.add_frame_hook(engine::FramePhase::Early, [this](engine::World& w) {
        latch(w.time().unscaled_delta_time);
    });
}

Controls::~Controls() {
    // The hook captured this, so it must not outlive the object.
    world_.remove_frame_hook(hook_);
}

void Controls::add_source(std::shared_ptr<InputSource> source) {
    // A null source would be dereferenced by latch, and a repeated one is ignored.
    if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(std::move(source));
}

void Controls::remove_source(const std::shared_ptr<InputSource>& source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void Controls::configure_axis(const std::string& name, AxisSettings settings) {
    // Creates the axis if it is new; an existing one keeps its raw and smoothed values.
    axes_[name].settings = settings;
}

bool Controls::get_button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}
bool Controls::get_button_down(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}
bool Controls::get_button_up(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}
float Controls::get_axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.value;
}
float Controls::get_axis_raw(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.raw;
}

void Controls::latch(double real_dt) {
    for (auto& [name, b] : buttons_) b.down = b.up = false;

    std::vector<InputChange> changes = std::move(carried_);
    carried_.clear();
    for (auto& s : sources_) s->drain(changes);

    for (auto& [name, a] : axes_)
        if (a.delta) a.raw = 0;
    std::set<std::string, std::less<>> changed;
    for (auto& c : changes) {
        if (c.kind == InputChange::Kind::Axis) {
            // NaN would pass through clamp unchanged, so it becomes 0 first.
            float v = std::isnan(c.value) ? 0.0f : std::clamp(c.value, -1.0f, 1.0f);
            AxisState& a = axes_[c.name];
            a.raw = v;
            a.delta = false;
            continue;
        }
        if (c.kind == InputChange::Kind::Delta) {
            AxisState& a = axes_[c.name];
            // The first Delta on a positional axis discards the held position instead of adding to
            // it.
            if (!a.delta) a.raw = 0;
            a.delta = true;
            if (std::isfinite(c.value)) a.raw += c.value;
            continue;
        }
        // Press, release, press on a free button takes three latches: each applies one change and
        // carries the rest.
        if (changed.count(c.name)) {
            carried_.push_back(std::move(c));
            continue;
        }
        ButtonState& b = buttons_[c.name];
        bool press = c.kind == InputChange::Kind::Press;
        // A redundant change is dropped without entering changed, so a real one can still follow
        // in this latch.
        if (press == b.held) continue;  // pressing a held button, releasing a free one
        b.held = press;
        (press ? b.down : b.up) = true;
        changed.insert(c.name);
    }

    const float dt = static_cast<float>(real_dt);
    for (auto& [name, a] : axes_) {
        const float raw = a.raw;
        float& v = a.value;
        // With snap, a value of 0.4 and a raw of -1 restart from 0 rather than easing back through
        // it.
        if (a.settings.snap && (raw == 0.0f || (v != 0.0f && (v > 0.0f) != (raw > 0.0f)))) v = 0.0f;
        const float step = a.settings.sensitivity * dt;
        // Landing on raw within one step prevents overshoot: at sensitivity 3 and dt 0.1, a raw of
        // 1 gives 0.3, 0.6, 0.9, then 1.
        if (a.settings.sensitivity <= 0.0f || std::fabs(raw - v) <= step)
            v = raw;
        else
            v += raw > v ? step : -step;
    }
}

}  // namespace input
