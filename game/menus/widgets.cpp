/*
 * Animates the menu widgets a little each frame: arcs and bars through their image's fill amount,
 * spinners through their rotation. Image widgets look up their image in start() and fetch it
 * through own_image() on each update, doing nothing when it is missing. Pulsing buttons have no
 * update at all: each finished tween starts the opposite one until cancelled. The timed swap runs
 * as a coroutine found by its registered name, and register_widget_types() enters the concrete
 * types in the global registry.
 */
#include "game/menus/widgets.hpp"

#include <cmath>
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "platform/ui/image.hpp"

namespace game {

namespace {

// Scaled frame time, so whatever multiplies by it stands still while the time scale is 0.
float frame_time(const engine::Component& c) {
    return static_cast<float>(c.world().time().delta_time);
}

}  // namespace

// ---- image widgets ----------------------------------------------------------------------------

void ImageWidget::start() {
    // Derived start() overrides must call this first; until it has run, own_image() finds nothing.
    image_ = game_object().get_component<ui::Image>();
}

ui::Image* ImageWidget::own_image() {
    ui::Image* img = image_.get();
    if (!img) refs_.once(*this, "Image", "no Image on its object");
    return img;
}

void Loading::describe(engine::Describer<Loading>& d) {
    d.field("rotateSpeed", &Loading::degrees_per_second)
        .field("openSpeed", &Loading::open_speed)
        .field("closeSpeed", &Loading::close_speed)
        .field("up", &Loading::up);
    // The string is the name change_size() is registered under; update() calls the method
    // directly.
    d.method("changeSize", &Loading::change_size);
}

void Loading::update() {
    transform().rotate({0.0f, 0.0f, degrees_per_second * frame_time(*this)});
    change_size();
}

// The speeds are amounts per call, not per second. Opening from 0.298 gives 0.303, which passes
// 0.3, so the same call turns round and closes to 0.293.
void Loading::change_size() {
    ui::Image* img = own_image();
    if (!img) return;
    // One pass may both reach a bound and turn back, so the arc never rests on a bound.
    if (up && img->fill_amount() < kOpen) img->set_fill_amount(img->fill_amount() + open_speed);
    if (img->fill_amount() >= kOpen && up) up = false;
    if (!up && img->fill_amount() >= kClosed)
        img->set_fill_amount(img->fill_amount() - close_speed);
    // Closing from 0.025 gives 0.015, below 0.02, so the next call opens again.
    if (img->fill_amount() < kClosed && !up) up = true;
}

void FillLoop::start() {
    ImageWidget::start();
    // Empties the bar so the first fill starts at 0 whatever amount the image was set up with.
    if (ui::Image* img = own_image()) img->set_fill_amount(0.0f);
}

void FillLoop::update() {
    ui::Image* img = own_image();
    if (!img) return;
    // The restart needs a fill of exactly 1, so it depends on the image capping larger amounts at
    // 1. The full bar stays for one frame before it empties.
    if (img->fill_amount() == 1.0f)
        img->set_fill_amount(0.0f);
    else
        img->set_fill_amount(img->fill_amount() + frame_time(*this) * speed);
}

void LoadingText::describe(engine::Describer<LoadingText>& d) {
    d.field("speed", &LoadingText::speed)
        .field("text", &LoadingText::text)
        .field("textNormal", &LoadingText::message_text);
}

void LoadingText::start() {
    ImageWidget::start();
    if (ui::Image* img = own_image()) img->set_fill_amount(0.0f);
}

void LoadingText::update() {
    ui::Image* img = own_image();
    if (!img) return;
    if (img->fill_amount() == 1.0f) {
        img->set_fill_amount(0.0f);
        // The reset frame writes only the percentage; the message keeps its last wording until p
        // reaches 1 again.
        if (refs_.check(*this, text, "text")) text->text = "0%";
        return;
    }
    img->set_fill_amount(img->fill_amount() + frame_time(*this) * speed);
    // Rounds down, so 0.335 gives 33 and "Loading", while 0.345 gives 34 and "Loading...". At p =
    // 0 no range matches and the message is left alone.
    const int p = static_cast<int>(std::floor(img->fill_amount() * 100.0f));
    if (refs_.check(*this, message_text, "textNormal")) {
        if (p >= 1 && p <= 33)
            message_text->text = "Loading";
        else if (p >= 34 && p <= 67)
            message_text->text = "Loading...";
        else if (p >= 68 && p <= 100)
            message_text->text = "Please wait...";
    }
    if (refs_.check(*this, text, "text")) text->text = std::to_string(p) + "%";
}

// ---- spinners ---------------------------------------------------------------------------------

void Spin2D::update() {
    // The sign comes from the subclass: 1 or -1 times the same speed.
    const float step = direction() * degrees_per_second * frame_time(*this);
    // Drops whole turns from a long frame: at 200 degrees per second, 2 seconds give 400, applied
    // as 40. fmod keeps the sign, so -400 becomes -40.
    transform().rotate({0.0f, 0.0f, std::fmod(step, 360.0f)});
}

void StepSpinner::update() {
    // Despite its name, degrees_per_second counts steps here: each whole number added to
    // currentvalue is one 72-degree jump.
    currentvalue += frame_time(*this) * degrees_per_second;
    // Whole steps of a fifth of a turn; the remainder keeps the angle small on long waits.
    const double step = std::fmod(std::floor(static_cast<double>(currentvalue)), 5.0);
    // Sets the angle outright instead of adding to it, so x and y are held at 0. A currentvalue of
    // 7.4 floors to 7, leaves 2 after the remainder, and gives -144 degrees.
    transform().set_euler_angles({0.0f, 0.0f, static_cast<float>(step * -72.0)});
}

// ---- button swap ------------------------------------------------------------------------------

void DelayedButton::describe(engine::Describer<DelayedButton>& d) {
    d.field("button1", &DelayedButton::button1).field("button2", &DelayedButton::button2);
    // start() launches the routine by this string, so the two must stay the same.
    d.routine("swap_buttons", &DelayedButton::swap_buttons);
}

void DelayedButton::start() {
    switch_ref(*this, refs_, button1, "button1", false);
    switch_ref(*this, refs_, button2, "button2", true);
    start_coroutine("swap_buttons");
}

engine::Routine DelayedButton::swap_buttons() {
    // Waits in game time, so a halted time scale delays the swap.
    co_await engine::wait_seconds(kSwapSeconds);
    switch_ref(*this, refs_, button1, "button1", true);
    switch_ref(*this, refs_, button2, "button2", false);
}

void FirstRunBombButton::start() {
    switch_ref(*this, refs_, bombbutton, "bombbutton", true);
}

// ---- pulsing buttons --------------------------------------------------------------------------

namespace {

// InOutSine slows to rest at both ends, so the change between shrinking and growing has no visible
// jerk.
tween::TweenOptions pulse_options(std::function<void()> then) {
    tween::TweenOptions o;
    o.ease = tween::Ease::InOutSine;
    o.real_time = true;  // pulses on paused screens too
    o.on_complete = std::move(then);
    return o;
}

}  // namespace

void Pulse::shrink() {
    const Shape s = shape();
    // Through a weak reference: the component may be removed while its object keeps tweening.
    auto next = engine::while_alive(this, [](Pulse& p) { p.grow(); });
    // The target is the scale at this moment times the factor: 1.0 shrinks to 0.9, and grow()
    // multiplies by 1.1111112 to return to about 1.0. The two factors must stay reciprocal, or the
    // button drifts in size with every cycle.
    id1 = world()
              .service<tween::Tweener>()
              .scale(&game_object(), transform().local_scale() * s.shrink, s.seconds,
                     pulse_options(next))
              .id()
              .value;
}

void Pulse::grow() {
    const Shape s = shape();
    auto next = engine::while_alive(this, [](Pulse& p) { p.shrink(); });
    id2 = world()
              .service<tween::Tweener>()
              .scale(&game_object(), transform().local_scale() * s.grow, s.seconds,
                     pulse_options(next))
              .id()
              .value;
}

// Either tween may be the running one, so both ids are cancelled; stopping the running one also
// breaks the chain. The tweener is looked up as optional, and without one there is nothing to
// cancel.
void Pulse::cancel_both() {
    if (auto* tweener = world().find_service<tween::Tweener>()) {
        tweener->cancel(tween::TweenId{id1});
        tweener->cancel(tween::TweenId{id2});
    }
}

// ---- registration -----------------------------------------------------------------------------

void PanelBacking::late_update() {
    auto* own = game_object().get_component<ui::Image>();
    if (!own) return;
    const auto* shown =
        panel && panel->active_in_hierarchy() ? panel->get_component<ui::Image>() : nullptr;
    engine::Color c = color;
    // The plate takes its full alpha as soon as the panel's image is at all visible: an image
    // alpha of 0.1 still gives color.a. A missing or inactive panel, one without an image, or an
    // image alpha of 0 hides the plate.
    c.a = shown && shown->color.a > 0 ? color.a : 0.0f;
    own->color = c;
}

// The strings are the registered names and often differ from the C++ ones, such as "simplerotate"
// for StepSpinner, so renaming a class must leave them alone. The shared bases are not registered.
void register_widget_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<Loading>("Loading");
    r.add<PanelBacking>("PanelBacking");
    r.add<LoadingBar>("loadingbar");
    r.add<ColorfulLoadingBar>("loadingcolorful");
    r.add<LoadingText>("loadingtext");
    r.add<AnticlockwiseSpinner>("rotatetotate");
    r.add<SimpleLoading>("SimpleLoading");
    r.add<StepSpinner>("simplerotate");
    r.add<DelayedButton>("buttonon");
    r.add<FirstRunBombButton>("buttononn");
    r.add<BubblePulse>("bubbleEffect");
    r.add<BigBubblePulse>("bubbleEffectBig");
    r.add<BubbleFast>("BubbleFast");
}

}  // namespace game
