#pragma once
// Small self-running screen widgets of the menus: loading spinners and bars, the timed button
// swap and the pulsing "bubble" buttons. Each works on the image, text and transform of its own
// object; rotations are about the screen axis, z. Frame time is the scaled time of the frame.

#include <cstdint>

#include "game/mission/motion_refs.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/engine/weak.hpp"
#include "platform/tween/tweener.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace game {

// Base of the widgets that drive their own object's image; looks it up when first run.
class ImageWidget : public engine::Component {
  public:
    void start() override;
    ui::Image* image() const { return image_.get(); }

  protected:
    // The image, or null after logging once that the object has none.
    ui::Image* own_image();

  private:
    engine::Weak<ui::Image> image_;
    MissingRefLog refs_;
};

// Spinner whose arc opens to 0.3 and closes to 0.02 while it turns.
class Loading final : public ImageWidget {
  public:
    float degrees_per_second = 200.0f;
    float open_speed = 0.005f;
    float close_speed = 0.01f;
    bool up = true;

    static constexpr float kOpen = 0.3f;
    static constexpr float kClosed = 0.02f;

    static void describe(engine::Describer<Loading>& d);
    void update() override;
    void change_size();
};

// Bar that fills at `speed` per second and starts over once full.
class FillLoop : public ImageWidget {
  public:
    float speed = 1.0f;

    void start() override;
    void update() override;

  protected:
    template <class T>
    static void describe_common(engine::Describer<T>& d) {
        d.field("speed", &FillLoop::speed);
    }
};

class LoadingBar final : public FillLoop {
  public:
    static void describe(engine::Describer<LoadingBar>& d) { describe_common(d); }
};

class ColorfulLoadingBar final : public FillLoop {
  public:
    static void describe(engine::Describer<ColorfulLoadingBar>& d) { describe_common(d); }
};

// Bar with a percentage and a message that changes as it fills.
class LoadingText final : public ImageWidget {
  public:
    float speed = 200.0f;
    ui::Text* text = nullptr;          // "<p>%"
    ui::Text* message_text = nullptr;  // "Loading", "Loading..." or "Please wait..."

    static void describe(engine::Describer<LoadingText>& d);
    void start() override;
    void update() override;

  private:
    MissingRefLog refs_;
};

// Turns its local rotation about z by `rotateSpeed` degrees per second (clockwise on screen for
// SimpleLoading, which turns the other way).
class Spin2D : public engine::Component {
  public:
    float degrees_per_second = 200.0f;
    void update() override;

  protected:
    template <class T>
    static void describe_common(engine::Describer<T>& d) {
        d.field("rotateSpeed", &Spin2D::degrees_per_second);
    }
    virtual float direction() const = 0;
};

class AnticlockwiseSpinner final : public Spin2D {
  public:
    static void describe(engine::Describer<AnticlockwiseSpinner>& d) { describe_common(d); }

  protected:
    float direction() const override { return 1.0f; }
};

class SimpleLoading final : public Spin2D {
  public:
    static void describe(engine::Describer<SimpleLoading>& d) { describe_common(d); }

  protected:
    float direction() const override { return -1.0f; }
};

// Five-step spinner: jumps by -72 degrees each time `currentvalue` passes a whole number.
class StepSpinner final : public engine::Component {
  public:
    float degrees_per_second = 200.0f;
    float currentvalue = 0.0f;

    static void describe(engine::Describer<StepSpinner>& d) {
        d.field("rotateSpeed", &StepSpinner::degrees_per_second)
            .field("currentvalue", &StepSpinner::currentvalue);
    }
    void update() override;
};

// Shows `button2` for the first 10 seconds of game time, then `button1` instead.
class DelayedButton final : public engine::Component {
  public:
    engine::GameObject* button1 = nullptr;
    engine::GameObject* button2 = nullptr;

    static constexpr double kSwapSeconds = 10.0;

    static void describe(engine::Describer<DelayedButton>& d);
    void start() override;
    engine::Routine swap_buttons();

  private:
    MissingRefLog refs_;
};

// Switches `bombbutton` on when first run.
class FirstRunBombButton final : public engine::Component {
  public:
    engine::GameObject* bombbutton = nullptr;

    static void describe(engine::Describer<FirstRunBombButton>& d) {
        d.field("bombbutton", &FirstRunBombButton::bombbutton);
    }
    void start() override;

  private:
    MissingRefLog refs_;
};

// Behind a native ad panel drawn over the mission: the panel's own background is the ad's
// (white, mostly see-through), so this plate under it is opaque whenever the ad shows it, and
// the 3D view never shows through the ad's text.
class PanelBacking final : public engine::Component {
  public:
    engine::GameObject* panel = nullptr;
    engine::Color color{0.55f, 0.55f, 0.57f, 1};

    static void describe(engine::Describer<PanelBacking>& d) {
        d.field("panel", &PanelBacking::panel).field("color", &PanelBacking::color);
    }
    void late_update() override;
};

// A button that breathes: a shrink tween and a grow tween, each starting the other when it
// completes, in unscaled time so it pulses on paused screens too.
class Pulse : public engine::Component {
  public:
    // Latest shrink (id1) and grow (id2) tweens, 0 before the first; cancelling both stops it.
    std::uint64_t id1 = 0;
    std::uint64_t id2 = 0;

  protected:
    struct Shape {
        float shrink;    // factor of the current scale
        float grow;      // factor back from the shrunk scale
        double seconds;  // per tween
    };
    virtual Shape shape() const = 0;

    void shrink();
    void grow();
    void cancel_both();

    template <class T>
    static void describe_ids(engine::Describer<T>& d) {
        d.field("id1", &Pulse::id1).field("id2", &Pulse::id2);
    }
};

class BubblePulse final : public Pulse {
  public:
    static void describe(engine::Describer<BubblePulse>&) {}
    void start() override { shrink(); }

  protected:
    Shape shape() const override { return {0.9f, 1.1111112f, 0.6}; }
};

class BigBubblePulse final : public Pulse {
  public:
    static void describe(engine::Describer<BigBubblePulse>& d) { describe_ids(d); }
    void on_enable() override { shrink(); }
    void on_disable() override { cancel_both(); }

  protected:
    Shape shape() const override { return {0.88f, 1.1363636f, 0.6}; }
};

class BubbleFast final : public Pulse {
  public:
    static void describe(engine::Describer<BubbleFast>& d) { describe_ids(d); }
    void on_enable() override { shrink(); }
    void on_disable() override { cancel_both(); }

  protected:
    Shape shape() const override { return {0.98f, 1.0204082f, 0.2}; }
};

// Registers every widget above under its class name. Safe to call repeatedly.
void register_widget_types();

}  // namespace game
