#pragma once
// Virtual buttons and axes by name, the way game code reads its controls:
//
//     auto& in = world.service<input::Controls>();
//     if (in.get_button_down("Jump")) ...
//     float h = in.get_axis("Horizontal");
//
// States are latched once, at the very start of each frame (an Early hook, before any start or
// update), from every attached InputSource; everything read during a frame, and between
// frames, is that frame's latch. A button changes state at most once per latch: a press and a
// release that arrive together show as pressed this frame and released the next, so a tap is
// never lost. Unknown names read as not held and 0.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace input {

struct InputChange {
    // Axis: a position (a stick's tilt), held until changed and clamped to -1..1.
    // Delta: an amount moved since the previous latch (a mouse); the amounts of one latch add
    // up, nothing caps them, and the axis is back at 0 on a latch that brings none.
    enum class Kind { Press, Release, Axis, Delta };
    Kind kind;
    std::string name;
    float value = 0;
};

// Where changes come from. The headless runner and tests use ScriptedSource; the windowed front
// end will add sources that turn keyboard, mouse and touch events (the on-screen VirtualButton
// and VirtualJoystick overlay) into changes, each attached with Controls::add_source.
class InputSource {
  public:
    virtual ~InputSource() = default;
    // Appends every change since the previous call, oldest first.
    virtual void drain(std::vector<InputChange>& out) = 0;
};

// Changes queued by code; calls between frames take effect at the next frame's start, calls
// made during a frame at the start of the one after.
class ScriptedSource : public InputSource {
  public:
    void press(std::string name);
    void release(std::string name);
    void tap(std::string name);  // press and release: down one frame, up the next
    void set_axis(std::string name, float value);
    void move_axis(std::string name, float amount);  // a Delta change
    std::size_t pending() const { return queue_.size(); }
    void drain(std::vector<InputChange>& out) override;

  private:
    std::vector<InputChange> queue_;
};

struct AxisSettings {
    // Units per (real) second the smoothed value moves toward the raw one; 0 or less: at once.
    float sensitivity = 3.0f;
    // The smoothed value drops to 0 at once when the raw value is 0 or points the other way.
    bool snap = true;
};

class Controls {
  public:
    explicit Controls(engine::World& world);
    ~Controls();
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

    bool get_button(std::string_view name) const;       // held
    bool get_button_down(std::string_view name) const;  // the first frame it is held
    bool get_button_up(std::string_view name) const;    // the first frame it is no longer held
    // Smoothed toward the raw value in real time, so menus at time scale 0 still respond.
    float get_axis(std::string_view name) const;
    // As set, clamped to -1..1; for a Delta axis the amount moved this latch, uncapped.
    float get_axis_raw(std::string_view name) const;

    // Attached from construction; what runner scripts and tests drive.
    ScriptedSource& scripted() { return *scripted_; }
    void add_source(std::shared_ptr<InputSource> source);
    void remove_source(const std::shared_ptr<InputSource>& source);

    void configure_axis(const std::string& name, AxisSettings settings);

    // The screen is a touch screen: the game shows its on-screen controls. On unless the
    // front end says the player has a keyboard and mouse.
    void set_touch_screen(bool on) { touch_screen_ = on; }
    bool touch_screen() const { return touch_screen_; }
    // Something covers the whole screen (a full-screen ad): the on-screen gameplay controls
    // take no touches until it is gone.
    void set_screen_covered(bool on) { screen_covered_ = on; }
    bool screen_covered() const { return screen_covered_; }

  private:
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct AxisState {
        AxisSettings settings;
        float raw = 0;
        float value = 0;
        bool delta = false;  // the latest change was a Delta: the next latch starts it at 0
    };

    void latch(double real_dt);

    engine::World& world_;
    int hook_ = 0;
    std::shared_ptr<ScriptedSource> scripted_;
    std::vector<std::shared_ptr<InputSource>> sources_;
    std::map<std::string, ButtonState, std::less<>> buttons_;
    std::map<std::string, AxisState, std::less<>> axes_;
    std::vector<InputChange> carried_;  // button changes held over to the next latch
    bool touch_screen_ = true;
    bool screen_covered_ = false;
};

}  // namespace input
