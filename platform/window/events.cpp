/*
 * Empties SDL's event queue into pointer events, flags in PumpResult, and named input changes held
 * by the EventSource. set_bindings() turns control names into SDL codes, pump() looks each event's
 * code up in those tables, and drain() hands the queued changes to the caller along with the mouse
 * motion and wheel turns added up since its last call. Mouse motion and buttons serve either
 * bindings or pointer events, as set_mouse_look() decides, while keys and controllers work the
 * same in both modes.
 */
#include "platform/window/events.hpp"

#include <SDL2/SDL.h>

#include <cmath>

#include "platform/device/log.hpp"

namespace window {

namespace {

float stick(Sint16 v) {
    // Sint16 reaches down to -32768, which would give slightly less than -1; the cap makes both
    // ends exactly 1 in size.
    return std::fmax(-1.0f, static_cast<float>(v) / 32767.0f);
}

int mouse_button_code(const std::string& name) {
    if (name == "left") return SDL_BUTTON_LEFT;
    if (name == "middle") return SDL_BUTTON_MIDDLE;
    if (name == "right") return SDL_BUTTON_RIGHT;
    return -1;
}

const std::string* find_name(const auto& table, int code) {
    // The first match wins, so a control bound twice reports its first name. The pointer leads
    // into the table and is good only until set_bindings() rebuilds it.
    for (const auto& b : table)
        if (b.code == code) return &b.name;
    return nullptr;
}

}  // namespace

void EventSource::button(const std::string& name, bool down) {
    queue_.push_back(
        {down ? input::InputChange::Kind::Press : input::InputChange::Kind::Release, name, 0});
}

void EventSource::axis(const std::string& name, float value) {
    queue_.push_back({input::InputChange::Kind::Axis, name, value});
}

void EventSource::drain(std::vector<input::InputChange>& out) {
    // Mouse motion is an amount moved since the last frame, never capped: a fast flick turns
    // as far as the hand went.
    if (mouse_dx_ != 0 && !mouse_x_.empty())
        out.push_back({input::InputChange::Kind::Delta, mouse_x_, mouse_dx_ * units_per_pixel_});
    // SDL's y grows downward, so the sign is turned: 10 pixels up at 0.1 units a pixel is +1.
    if (mouse_dy_ != 0 && !mouse_y_.empty())
        out.push_back({input::InputChange::Kind::Delta, mouse_y_, -mouse_dy_ * units_per_pixel_});
    mouse_dx_ = mouse_dy_ = 0;
    // A turn is closed by a 0 in the next drain that sees none. One notch sends 1 now and 0 next
    // time, then nothing more; three notches in one frame still send 1.
    if ((wheel_moved_ || wheel_ != 0) && !wheel_axis_.empty()) {
        axis(wheel_axis_, wheel_ > 0 ? 1.0f : wheel_ < 0 ? -1.0f : 0.0f);
        wheel_moved_ = wheel_ != 0;
    }
    wheel_ = 0;
    // The queue keeps presses and releases in the order they came; the mouse deltas above go ahead
    // of them.
    for (auto& c : queue_) out.push_back(std::move(c));
    queue_.clear();
}

base::Result<void> EventPump::set_bindings(const input::Bindings& b) {
    // An unknown name is noted and skipped while the other bindings take effect, so an error
    // return still leaves filled tables. Two bad names are listed as key "Foo", mouse button
    // "side".
    std::string unknown;
    auto note = [&unknown](const std::string& what, const std::string& name) {
        unknown += (unknown.empty() ? "" : ", ") + what + " \"" + name + "\"";
    };
    keys_.clear();
    mouse_buttons_.clear();
    controller_buttons_.clear();
    controller_axes_.clear();
    triggers_.clear();
    for (const auto& k : b.keys) {
        const SDL_Keycode code = SDL_GetKeyFromName(k.control.c_str());
        if (code == SDLK_UNKNOWN)
            note("key", k.control);
        else
            keys_.push_back({static_cast<int>(code), k.button});
    }
    for (const auto& m : b.mouse_buttons) {
        const int code = mouse_button_code(m.control);
        if (code < 0)
            note("mouse button", m.control);
        else
            mouse_buttons_.push_back({code, m.button});
    }
    for (const auto& c : b.controller_buttons) {
        const auto code = SDL_GameControllerGetButtonFromString(c.control.c_str());
        if (code == SDL_CONTROLLER_BUTTON_INVALID)
            note("controller button", c.control);
        else
            controller_buttons_.push_back({static_cast<int>(code), c.button});
    }
    for (const auto& a : b.controller_axes) {
        const auto code = SDL_GameControllerGetAxisFromString(a.control.c_str());
        if (code == SDL_CONTROLLER_AXIS_INVALID)
            note("controller axis", a.control);
        else
            controller_axes_.push_back({static_cast<int>(code), a.axis, a.invert});
    }
    for (const auto& t : b.controller_axis_buttons) {
        const auto code = SDL_GameControllerGetAxisFromString(t.control.c_str());
        if (code == SDL_CONTROLLER_AXIS_INVALID)
            note("controller axis", t.control);
        else
            triggers_.push_back({static_cast<int>(code), t.button, t.threshold});
    }
    EventSource& src = *source_;
    src.mouse_x_ = b.mouse_x;
    src.mouse_y_ = b.mouse_y;
    src.wheel_axis_ = b.wheel;
    src.units_per_pixel_ = b.mouse_units_per_pixel;
    if (unknown.empty()) return {};
    return base::error("input bindings: unknown " + unknown);
}

void EventPump::set_mouse_look(bool on) {
    // A button still down is released here, since its coming up will no longer reach the bindings
    // and its name would stay pressed.
    if (!on)
        for (int held : mouse_held_)
            if (const auto* name = find_name(mouse_buttons_, held)) source_->button(*name, false);
    if (!on) mouse_held_.clear();
    mouse_look_ = on;
}

EventPump::EventPump(bool mouse_is_finger) : mouse_is_finger_(mouse_is_finger) {}

EventPump::~EventPump() {
    for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
}

// Flags in result are only raised and pointers is only appended to, so values from an earlier call
// remain unless the caller clears them.
void EventPump::pump(int width, int height, std::vector<PointerEvent>& pointers,
                     PumpResult& result) {
    EventSource& src = *source_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                result.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) result.focus_lost = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) result.focus_gained = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A held key keeps sending SDL_KEYDOWN; without this each repeat would queue
                // another press.
                if (e.key.repeat) break;
                const bool down = e.type == SDL_KEYDOWN;
                // F1 and F2 leave the switch here, so bindings on them have no effect; Escape
                // below raises its flag and still goes on to its binding.
                if (e.key.keysym.sym == SDLK_F1) {
                    if (down) result.toggle_debug = true;
                    break;
                }
                if (e.key.keysym.sym == SDLK_F2) {
                    if (down) result.toggle_placement = true;
                    break;
                }
                if (e.key.keysym.sym == SDLK_ESCAPE && down) result.escape = true;
                if (const auto* name = find_name(keys_, static_cast<int>(e.key.keysym.sym)))
                    src.button(*name, down);
                break;
            }
            case SDL_MOUSEMOTION:
                // Mouse look takes relative movement, summed for drain(); otherwise the position
                // goes out as a pointer move.
                if (mouse_look_) {
                    src.mouse_dx_ += static_cast<float>(e.motion.xrel);
                    src.mouse_dy_ += static_cast<float>(e.motion.yrel);
                } else {
                    pointers.push_back({PointerEvent::Kind::Move, mouse_is_finger_ ? 1 : 0,
                                        static_cast<float>(e.motion.x),
                                        static_cast<float>(e.motion.y)});
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                const int code = e.button.button;
                if (mouse_look_) {
                    if (const auto* name = find_name(mouse_buttons_, code)) {
                        src.button(*name, down);
                        // Erasing first keeps a code in the list once at most. Buttons without a
                        // binding are not listed, as set_mouse_look() has nothing to release for
                        // them.
                        std::erase(mouse_held_, code);
                        if (down) mouse_held_.push_back(code);
                    }
                    break;
                }
                if (e.button.button != SDL_BUTTON_LEFT) break;
                pointers.push_back({down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up,
                                    mouse_is_finger_ ? 1 : 0, static_cast<float>(e.button.x),
                                    static_cast<float>(e.button.y)});
                break;
            }
            case SDL_MOUSEWHEEL:
                src.wheel_ += static_cast<float>(e.wheel.y);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // SDL gives finger positions as fractions of the window, hence the scaling below:
                // x 0.5 at width 1280 is 640.
                const auto kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                                  : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                           : PointerEvent::Kind::Move;
                // Finger ids start at 2 so they never meet the mouse's 0 or the --touch mouse's 1.
                pointers.push_back({kind, 2 + static_cast<long long>(e.tfinger.fingerId),
                                    e.tfinger.x * static_cast<float>(width),
                                    e.tfinger.y * static_cast<float>(height)});
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // SDL sends button and axis events only for an opened controller. For this event,
                // which is a device index, as SDL_GameControllerOpen expects.
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                    controllers_.push_back(c);
                    device::log(std::string("window: game controller \"") +
                                (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?") +
                                "\" connected");
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const auto* name = find_name(controller_buttons_, e.cbutton.button))
                    src.button(*name, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION: {
                const float v = stick(e.caxis.value);
                for (const auto& a : controller_axes_)
                    if (a.code == e.caxis.axis) src.axis(a.name, a.invert ? -v : v);
                // An axis used as a button queues only changes of state. With a threshold of 0.5
                // and the button up, readings of 0.3, 0.6, 0.8 and 0.4 give a press at 0.6 and a
                // release at 0.4; exactly 0.5 counts as up.
                for (auto& t : triggers_) {
                    if (t.code != e.caxis.axis) continue;
                    const bool held = v > t.threshold;
                    if (held != t.held) {
                        t.held = held;
                        src.button(t.name, held);
                    }
                }
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace window
