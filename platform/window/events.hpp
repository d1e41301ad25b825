#pragma once
// The event pump: drains SDL's queue once per frame. Keys, mouse buttons and motion, the
// wheel and game controllers become changes of the game's virtual buttons and axes (the names
// game/mission reads); pointer presses go to the caller for the UI and the on-screen
// controls. Everything is driven by events, never by polling SDL's keyboard state, so events
// pushed by tests (or by a phone's system) act like real ones.

#include <memory>
#include <vector>

#include "platform/input/controls.hpp"
#include "platform/window/window.hpp"

namespace window {

// Changes queued by the pump, handed to the game's Controls at the next frame's latch.
class EventSource : public input::InputSource {
  public:
    void drain(std::vector<input::InputChange>& out) override;

  private:
    friend class EventPump;
    void button(const char* name, bool down);
    void axis(const char* name, float value);
    std::vector<input::InputChange> queue_;
    float mouse_dx_ = 0, mouse_dy_ = 0, wheel_ = 0;
    bool look_moved_ = false, wheel_moved_ = false;
};

struct PumpResult {
    bool quit = false;
    bool focus_lost = false;
    bool focus_gained = false;
    bool toggle_debug = false;      // F1
    bool toggle_placement = false;  // F2: moves the F1 view
    bool escape = false;            // Esc went down: the game's pause button, where there is one
};

class EventPump {
  public:
    // `mouse_is_finger`: the mouse acts as a finger (id 1) for the on-screen controls.
    explicit EventPump(bool mouse_is_finger = false);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    const std::shared_ptr<EventSource>& source() const { return source_; }
    // While on, mouse motion looks around and the left button fires; off, the mouse is a
    // pointer on the UI.
    void set_mouse_look(bool on) { mouse_look_ = on; }
    bool mouse_look() const { return mouse_look_; }

    // Drains the queue. Pointer events (pixels of a window `width` x `height`) are appended.
    void pump(int width, int height, std::vector<PointerEvent>& pointers, PumpResult& result);

  private:
    std::shared_ptr<EventSource> source_ = std::make_shared<EventSource>();
    std::vector<void*> controllers_;  // SDL_GameController
    bool mouse_is_finger_;
    bool mouse_look_ = false;
    bool fire_held_ = false;
};

}  // namespace window
