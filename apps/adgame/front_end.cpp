#include "apps/adgame/front_end.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "apps/adgame/ad_overlay.hpp"
#include "apps/adgame/operator_view.hpp"
#include "game/mission/play_settings.hpp"
#include "game/mission/player_bindings.hpp"
#include "platform/device/log.hpp"
#include "platform/input/input.hpp"
#include "platform/render/renderer.hpp"
#include "platform/sdk/journal.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/press.hpp"
#include "platform/ui/rect_layout.hpp"
#include "platform/window/audio.hpp"
#include "platform/window/events.hpp"
#include "platform/window/window.hpp"

namespace adgame {

// The path is a macro fixed when the program is built; open() uses it when the options name no
// font.
std::string default_font_file() {
    return ADGAME_FONT_FILE;
}

std::string default_sounds_dir() {
    return ADGAME_SOUNDS_DIR;
}

// Goes straight to the ad overlay; unlike the font and the sounds, it has no option in open() that
// replaces it.
std::string default_creatives_dir() {
    return ADGAME_CREATIVES_DIR;
}

namespace {}  // namespace

struct FrontEnd::Impl {
    Session& session;
    FrontEndOptions options;
    std::unique_ptr<window::Window> win;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<window::Mixer> mixer;
    AdOverlay overlay{default_creatives_dir()};
    long long overlay_pointer = -1;  // a press the overlay took, until it comes up
    bool controls_gated = false;     // a full-screen ad holds the keyboard and mouse
    std::chrono::steady_clock::time_point last_frame = std::chrono::steady_clock::now();

    // The run's quality: the option when given, else the player's setting.
    render::Quality quality() {
        if (options.quality) return *options.quality;
        const auto& store = session.device().settings();
        if (!store.has_key("GraphicsQuality")) return render::Quality::Medium;
        return render::quality_from_setting(store.get_int("GraphicsQuality"));
    }
    double frame_ms = 0;
    std::string scene;  // the active scene at the latest frame; a change ends the loops
    window::EventPump pump;
    ui::Layout layout;
    std::vector<window::PointerEvent> pointers;
    bool quit = false;
    bool focused = true;
    bool first_frame_shown = false;
    float time_scale_before_pause = 1.0f;
    bool audio_paused_before = false;
    bool debug = false;
    OperatorView operator_view;
    std::array<int, 3> volumes{-1, -1, -1};  // master, music, effects, as the mixer has them

    // The mouse or finger holding a UI button down.
    ui::PressTracker press;
    // Fingers on the on-screen controls, with the names they drive kept for the release.
    struct Touch {
        long long id;
        engine::GameObject* object;
        std::string button, horizontal, vertical;
        bool look = false;  // a drag that looks around
        float look_rate = 0;
        float cx = 0, cy = 0, radius = 1;  // a stick's centre and full tilt, pixels
        float lx = 0, ly = 0;              // where a look drag was last, pixels
        // A stick's pictures and where scene data put them (units, and their centres in pixels).
        engine::GameObject *base = nullptr, *knob = nullptr;
        ui::Vec2 base_rest, knob_rest;
        float base_px = 0, base_py = 0, knob_px = 0, knob_py = 0;
    };
    std::vector<Touch> touches;

    Impl(Session& s, const FrontEndOptions& o) : session(s), options(o), pump(o.touch) {
        pointers.reserve(64);
        touches.reserve(16);
        debug = o.debug_overlay;
    }

    void release_touch(const Touch& t) {
        auto& src = session.controls().scripted();
        if (!t.button.empty()) src.release(t.button);
        if (!t.look) {
            if (!t.horizontal.empty()) src.set_axis(t.horizontal, 0);
            if (!t.vertical.empty()) src.set_axis(t.vertical, 0);
        }
        place(t.base, t.base_rest);
        place(t.knob, t.knob_rest);
    }

    static void place(engine::GameObject* o, ui::Vec2 at) {
        if (auto* r = o ? o->get_component<ui::RectLayout>() : nullptr) r->position = at;
    }

    // Moves a stick picture so its centre is at the pixel (x, y); layout units grow upward.
    void place_centre(engine::GameObject* o, ui::Vec2 rest, float rest_x, float rest_y, float x,
                      float y) const {
        const float s = std::fmax(1e-3f, layout.scale());
        place(o, {rest.x + (x - rest_x) / s, rest.y - (y - rest_y) / s});
    }

    // Notes where a picture rests, before the first touch moves it.
    bool rest_of(engine::GameObject* o, ui::Vec2& units, float& px, float& py) const {
        const ui::ScreenRect* r = o ? layout.rect_of(o) : nullptr;
        auto* rl = o ? o->get_component<ui::RectLayout>() : nullptr;
        if (!r || !rl) return false;
        units = rl->position;
        px = r->x + r->width * 0.5f;
        py = r->y + r->height * 0.5f;
        return true;
    }

    // Lays the UI out again and forgets what the new layout no longer holds.
    void relayout() {
        layout.update(session.world(), win->width(), win->height());
        press.forget_missing(layout);
        for (std::size_t i = 0; i < touches.size();) {
            if (layout.rect_of(touches[i].object)) {
                ++i;
                continue;
            }
            release_touch(touches[i]);
            touches.erase(touches.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    void drive_stick(Touch& t, float x, float y) {
        auto& src = session.controls().scripted();
        if (t.look) {
            const float k = t.look_rate / std::fmax(1e-3f, layout.scale());
            if (x != t.lx) src.move_axis(t.horizontal, (x - t.lx) * k);
            if (y != t.ly) src.move_axis(t.vertical, (t.ly - y) * k);
            t.lx = x;
            t.ly = y;
            return;
        }
        if (t.horizontal.empty()) return;
        float dx = (x - t.cx) / t.radius, dy = (t.cy - y) / t.radius;
        src.set_axis(t.horizontal, std::fmax(-1.0f, std::fmin(1.0f, dx)));
        src.set_axis(t.vertical, std::fmax(-1.0f, std::fmin(1.0f, dy)));
        // The knob stays on the stick's rim when the thumb goes past it.
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len > 1) dx /= len, dy /= len;
        if (t.knob)
            place_centre(t.knob, t.knob_rest, t.knob_px, t.knob_py, t.cx + dx * t.radius,
                         t.cy - dy * t.radius);
    }

    void start_touch(Touch& t, float x, float y) {
        engine::GameObject* o = t.object;
        if (auto* vb = o->get_component<input::VirtualButton>()) {
            t.button = vb->button_name;
            session.controls().scripted().press(t.button);
        }
        if (auto* tl = o->get_component<input::TouchLook>()) {
            t.look = true;
            t.horizontal = tl->horizontal_axis;
            t.vertical = tl->vertical_axis;
            t.look_rate = tl->units_per_unit;
            t.lx = x;
            t.ly = y;
        }
        auto* vj = o->get_component<input::VirtualJoystick>();
        const ui::ScreenRect* r = layout.rect_of(o);
        if (!vj || !r) return;
        t.horizontal = vj->horizontal_axis;
        t.vertical = vj->vertical_axis;
        t.cx = vj->floating ? x : r->x + r->width * 0.5f;
        t.cy = vj->floating ? y : r->y + r->height * 0.5f;
        t.radius = std::fmax(1.0f, vj->radius > 0 ? vj->radius * layout.scale()
                                                  : std::fmin(r->width, r->height) * 0.5f);
        if (rest_of(vj->base, t.base_rest, t.base_px, t.base_py)) {
            t.base = vj->base;
            place_centre(t.base, t.base_rest, t.base_px, t.base_py, t.cx, t.cy);
        }
        if (rest_of(vj->knob, t.knob_rest, t.knob_px, t.knob_py)) t.knob = vj->knob;
        drive_stick(t, x, y);
    }

    // The topmost on-screen control under the point. The controls take touches only while
    // the mission plays: a panel (objective, pause, complete, failed, a dialog) halts the game
    // and gets every touch, as does anything covering the screen.
    engine::GameObject* control_at(float x, float y) const {
        const auto& controls = session.controls();
        if (!controls.touch_screen() || controls.screen_covered() ||
            session.world().time_scale() <= 0)
            return nullptr;
        const auto& e = layout.elements();
        for (auto it = e.rbegin(); it != e.rend(); ++it)
            if (it->rect.contains(x, y) && (it->object->get_component<input::VirtualButton>() ||
                                            it->object->get_component<input::VirtualJoystick>() ||
                                            it->object->get_component<input::TouchLook>()))
                return it->object;
        return nullptr;
    }

    void on_pointer(const window::PointerEvent& p) {
        using Kind = window::PointerEvent::Kind;
        // Ads on screen take presses before the game does; a full-screen one takes them all.
        if (p.kind == Kind::Down && overlay.press(session.world(), layout, p.x, p.y)) {
            overlay_pointer = p.id;
            return;
        }
        if (p.id == overlay_pointer) {
            if (p.kind == Kind::Up) overlay_pointer = -1;
            return;
        }
        if (overlay.covers_screen()) {
            // A press begun before the ad came up lands nowhere: neither on the ad (it takes only
            // presses that begin on it) nor on the game under it.
            drop_game_presses();
            return;
        }
        // Fingers (and the --touch mouse) drive the on-screen controls, except where a button
        // of the UI is (the pause button, a level's own buttons): the UI's buttons sit on top.
        if (p.id != 0) {
            if (p.kind == Kind::Down) {
                engine::GameObject* o = layout.button_at(p.x, p.y) ? nullptr : control_at(p.x, p.y);
                if (o) {
                    Touch t;
                    t.id = p.id;
                    t.object = o;
                    start_touch(t, p.x, p.y);
                    touches.push_back(std::move(t));
                    return;
                }
            } else {
                for (std::size_t i = 0; i < touches.size(); ++i) {
                    if (touches[i].id != p.id) continue;
                    if (p.kind == Kind::Up) {
                        release_touch(touches[i]);
                        touches.erase(touches.begin() + static_cast<std::ptrdiff_t>(i));
                    } else {
                        drive_stick(touches[i], p.x, p.y);
                    }
                    return;
                }
            }
        }
        // Then the UI.
        if (p.kind == Kind::Down)
            press.down(layout, p.id, p.x, p.y);
        else if (p.kind == Kind::Up)
            press.up(layout, p.id, p.x, p.y);
    }

    void drop_game_presses() {
        press.cancel();
        for (auto& t : touches) release_touch(t);
        touches.clear();
    }

    // The keyboard and mouse reach the game's controls only while no full-screen ad covers it.
    void gate_controls() {
        const bool covered = overlay.covers_screen();
        if (covered == controls_gated) return;
        controls_gated = covered;
        session.controls().set_screen_covered(covered);
        if (covered) {
            session.controls().remove_source(pump.source());
            drop_game_presses();
        } else {
            session.controls().add_source(pump.source());
        }
    }

    void set_focus(bool on) {
        // A repeated loss of focus must not get past here: it would save the time scale of 0 set
        // by the first one, and the game would stay stopped when focus came back.
        if (on == focused) return;
        focused = on;
        auto& world = session.world();
        auto& audio = session.device().audio();
        // As a phone pauses an app sent to the background: time and sound stop until it returns.
        if (!on) {
            time_scale_before_pause = world.time_scale();
            audio_paused_before = audio.paused();
            world.set_time_scale(0);
            audio.set_paused(true);
            device::log("window: focus lost, game paused");
        } else {
            // Restores what was saved, not 1: a game that was already paused when focus left stays
            // paused.
            world.set_time_scale(time_scale_before_pause);
            audio.set_paused(audio_paused_before);
            device::log("window: focus back, game resumed");
        }
    }
};

base::Result<std::unique_ptr<FrontEnd>> FrontEnd::open(Session& session,
                                                       const FrontEndOptions& options) {
    auto impl = std::make_unique<Impl>(session, options);
    window::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.offscreen = options.offscreen;
    auto win = window::Window::open(wo);
    if (!win) return base::error(win.error());
    impl->win = std::move(*win);
    render::RendererConfig rc;
    rc.content_dir = options.content_dir;
    rc.font_file = options.font_file.empty() ? default_font_file() : options.font_file;
    rc.show_in_window = !options.offscreen;
    rc.quality = impl->quality();
    impl->renderer = std::make_unique<render::Renderer>(std::move(rc));
    if (auto ready = impl->renderer->init(); !ready) return base::error(ready.error());
    // The sound device opens once the first frame is on screen (after_frame).
    impl->mixer = std::make_unique<window::Mixer>(
        options.sounds_dir.empty() ? default_sounds_dir() : options.sounds_dir,
        window::Mixer::Output::DeviceLater);
    session.device().audio().set_sink(impl->mixer.get());
    if (auto bound = impl->pump.set_bindings(game::player_bindings()); !bound)
        device::log("window: " + bound.error());
    session.controls().add_source(impl->pump.source());
    session.controls().set_touch_screen(options.touch);
    std::unique_ptr<FrontEnd> fe(new FrontEnd(std::move(impl)));
    session.set_presenter(fe.get());
    return fe;
}

FrontEnd::FrontEnd(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FrontEnd::~FrontEnd() {
    // Another presenter may have been set in the meantime; it is left in place.
    if (impl_->session.presenter() == this) impl_->session.set_presenter(nullptr);
    // The source and the mixer belong to impl_, which is freed after this body, so they are
    // detached while they still exist.
    impl_->session.controls().remove_source(impl_->pump.source());
    impl_->session.device().audio().set_sink(nullptr);
}

void FrontEnd::before_frame() {
    Impl& m = *impl_;
    m.pointers.clear();
    window::PumpResult r;
    m.pump.pump(m.win->width(), m.win->height(), m.pointers, r);
    if (r.quit) m.quit = true;
    if (r.focus_lost) m.set_focus(false);
    if (r.focus_gained) m.set_focus(true);
    if (r.toggle_debug) m.debug = !m.debug;
    if (r.toggle_placement) m.operator_view.toggle_placement();
    m.overlay.update(m.session.world());
    m.gate_controls();
    if (r.escape && !m.overlay.covers_screen()) {
        // The game pauses through its own button; Esc presses it when the screen has one.
        auto* pause = m.session.world().find("Pause");
        auto* b = pause ? pause->get_component<ui::Button>() : nullptr;
        if (b && b->interactable && b->is_active_and_enabled()) b->click();
    }
    if (m.pointers.empty()) return;
    m.relayout();
    m.overlay.update(m.session.world());
    for (const auto& p : m.pointers) m.on_pointer(p);
}

void FrontEnd::after_frame() {
    Impl& m = *impl_;
    if (m.session.world().active_scene_name() != m.scene) {
        m.scene = m.session.world().active_scene_name();
        m.mixer->stop_loops();
    }
    const game::PlaySettings prefs = game::PlaySettings::read(m.session.device().settings());
    const std::array<int, 3> volumes{prefs.master_volume, prefs.music_volume, prefs.effects_volume};
    if (volumes != m.volumes) {
        m.volumes = volumes;
        m.mixer->set_volumes(volumes[0] / 100.0f, volumes[1] / 100.0f, volumes[2] / 100.0f);
    }
    m.relayout();
    const int w = m.win->width(), h = m.win->height();
    m.renderer->set_quality(m.quality());
    m.renderer->begin_frame(w, h);
    m.renderer->draw_world(m.session.world(), m.layout, render::UiState{m.press.pressed()});
    m.overlay.update(m.session.world());
    m.overlay.draw(m.renderer->painter(), m.layout);
    const auto now = std::chrono::steady_clock::now();
    m.frame_ms = std::chrono::duration<double, std::milli>(now - m.last_frame).count();
    m.last_frame = now;
    if (m.debug) {
        std::vector<ui::ScreenRect> buttons;
        for (auto* b : m.session.world().find_objects_of_type<ui::Button>())
            if (const ui::ScreenRect* r = m.layout.rect_of(&b->game_object()))
                buttons.push_back(*r);
        m.operator_view.draw(m.renderer->painter(), m.session.world(), w, h, m.layout.scale(),
                             buttons);
    }
    m.renderer->end_frame();
    // Mouse look only in a mission being played with nothing over it.
    const bool look = !m.options.touch && m.focused && m.scene == "Gameplay" &&
                      m.session.world().time_scale() > 0 && !m.overlay.covers_screen();
    if (look != m.pump.mouse_look()) {
        m.pump.set_mouse_look(look);
        m.win->set_relative_mouse(look);
    }
    m.win->present();
    if (!m.first_frame_shown) {
        // The moment a cold start is measured to; the sound device opens only after it.
        m.first_frame_shown = true;
        device::log("window: first frame shown");
    }
    m.mixer->open_device();
}

base::Result<void> FrontEnd::screenshot(const std::string& name) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!impl_->renderer->read_pixels(rgba, w, h)) return base::error("no frame rendered yet");
    if (impl_->options.screenshot_dir.empty())
        return base::error("no screenshot folder given (--screenshot-dir)");
    std::error_code ec;
    std::filesystem::create_directories(impl_->options.screenshot_dir, ec);
    const std::string path = impl_->options.screenshot_dir + "/" + name + ".png";
    if (auto written = render::write_png(path, w, h, rgba); !written) return written;
    device::log("screenshot: wrote " + path);
    return {};
}

// Once set by before_frame the flag stays set, so the caller may ask at any time.
bool FrontEnd::quit_requested() const {
    return impl_->quit;
}

}  // namespace adgame

namespace adgame {

// Does everything after_frame does, presenting included, and then blocks in the renderer's wait().
void FrontEnd::draw_and_wait() {
    after_frame();
    impl_->renderer->wait();
}

void FrontEnd::wait() {
    impl_->renderer->wait();
}

// The reference leads into the renderer, so it must not be kept beyond the life of this front end.
const render::FrameStats& FrontEnd::frame_stats() const {
    return impl_->renderer->stats();
}

}  // namespace adgame
