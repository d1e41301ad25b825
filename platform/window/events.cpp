#include "platform/window/events.hpp"

#include <SDL2/SDL.h>

#include <cmath>

#include "platform/device/log.hpp"

namespace window {

namespace {

// Mouse motion in pixels to the look axis a stick at full tilt gives in one frame.
constexpr float kMouseLookPerPixel = 0.05f;

const char* key_button(SDL_Keycode key) {
    switch (key) {
        case SDLK_w:
        case SDLK_UP:
            return "Forward";
        case SDLK_s:
        case SDLK_DOWN:
            return "Back";
        case SDLK_a:
        case SDLK_LEFT:
            return "Left";
        case SDLK_d:
        case SDLK_RIGHT:
            return "Right";
        case SDLK_SPACE:
            return "Jump";
        case SDLK_c:
            return "Crouch";
        case SDLK_r:
            return "Reload";
        case SDLK_e:
            return "Use";
        case SDLK_g:
            return "Grenade";
        case SDLK_LSHIFT:
            return "Sprint";
        case SDLK_ESCAPE:
            return "Pause";
        case SDLK_1:
            return "Select Weapon 1";
        case SDLK_2:
            return "Select Weapon 2";
        case SDLK_3:
            return "Select Weapon 3";
        case SDLK_4:
            return "Select Weapon 4";
        case SDLK_5:
            return "Select Weapon 5";
        default:
            return nullptr;
    }
}

const char* controller_button(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return "Jump";
        case SDL_CONTROLLER_BUTTON_B:
            return "Crouch";
        case SDL_CONTROLLER_BUTTON_X:
            return "Reload";
        case SDL_CONTROLLER_BUTTON_Y:
            return "Select Next Weapon";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "Use";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "Grenade";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "Sprint";
        case SDL_CONTROLLER_BUTTON_START:
            return "Pause";
        default:
            return nullptr;
    }
}

float stick(Sint16 v) {
    return std::fmax(-1.0f, static_cast<float>(v) / 32767.0f);
}

}  // namespace

void EventSource::button(const char* name, bool down) {
    queue_.push_back(
        {down ? input::InputChange::Kind::Press : input::InputChange::Kind::Release, name, 0});
}

void EventSource::axis(const char* name, float value) {
    queue_.push_back({input::InputChange::Kind::Axis, name, value});
}

void EventSource::drain(std::vector<input::InputChange>& out) {
    // Mouse motion is a per-frame amount: what moved since the last frame, then back to rest.
    if (look_moved_ || mouse_dx_ != 0 || mouse_dy_ != 0) {
        axis("Mouse X", mouse_dx_ * kMouseLookPerPixel);
        axis("Mouse Y", -mouse_dy_ * kMouseLookPerPixel);
        look_moved_ = mouse_dx_ != 0 || mouse_dy_ != 0;
        mouse_dx_ = mouse_dy_ = 0;
    }
    if (wheel_moved_ || wheel_ != 0) {
        axis("Mouse Scroll Wheel", wheel_ > 0 ? 1.0f : wheel_ < 0 ? -1.0f : 0.0f);
        wheel_moved_ = wheel_ != 0;
        wheel_ = 0;
    }
    for (auto& c : queue_) out.push_back(std::move(c));
    queue_.clear();
}

EventPump::EventPump(bool mouse_is_finger) : mouse_is_finger_(mouse_is_finger) {}

EventPump::~EventPump() {
    for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
}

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
                if (e.key.repeat) break;
                const bool down = e.type == SDL_KEYDOWN;
                if (e.key.keysym.sym == SDLK_F1) {
                    if (down) result.toggle_debug = true;
                    break;
                }
                if (e.key.keysym.sym == SDLK_F2) {
                    if (down) result.toggle_placement = true;
                    break;
                }
                if (e.key.keysym.sym == SDLK_ESCAPE && down) result.escape = true;
                if (const char* name = key_button(e.key.keysym.sym)) src.button(name, down);
                break;
            }
            case SDL_MOUSEMOTION:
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
                if (mouse_look_) {
                    if (e.button.button == SDL_BUTTON_LEFT) {
                        fire_held_ = down;
                        src.button("Fire", down);
                    } else if (e.button.button == SDL_BUTTON_RIGHT) {
                        src.button("Zoom", down);
                    }
                    break;
                }
                // A fire held when the look ended must not stay held.
                if (fire_held_) {
                    fire_held_ = false;
                    src.button("Fire", false);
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
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                    controllers_.push_back(c);
                    device::log(std::string("window: game controller \"") +
                                (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?") +
                                "\" connected");
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const char* name = controller_button(e.cbutton.button))
                    src.button(name, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION: {
                const float v = stick(e.caxis.value);
                switch (e.caxis.axis) {
                    case SDL_CONTROLLER_AXIS_LEFTX:
                        src.axis("Joystick Move X", v);
                        break;
                    case SDL_CONTROLLER_AXIS_LEFTY:
                        src.axis("Joystick Move Y", -v);
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTX:
                        src.axis("Joystick Look X", v);
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTY:
                        src.axis("Joystick Look Y", -v);
                        break;
                    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                        src.axis("Xbox L Trigger", v);
                        break;
                    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
                        // The trigger fires past half-way and stops below it.
                        const bool held = v > 0.5f;
                        if (held != fire_held_) {
                            fire_held_ = held;
                            src.button("Fire", held);
                        }
                        break;
                    }
                    default:
                        break;
                }
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace window
