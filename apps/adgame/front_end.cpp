#include "apps/adgame/front_end.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "apps/adgame/ad_overlay.hpp"
#include "platform/device/log.hpp"
#include "platform/input/input.hpp"
#include "platform/render/renderer.hpp"
#include "platform/sdk/journal.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/layout.hpp"
#include "platform/window/audio.hpp"
#include "platform/window/events.hpp"
#include "platform/window/window.hpp"

namespace adgame {

std::string default_font_file() {
    return ADGAME_FONT_FILE;
}

std::string default_sounds_dir() {
    return ADGAME_SOUNDS_DIR;
}

std::string default_creatives_dir() {
    return ADGAME_CREATIVES_DIR;
}

namespace {

// The mediation view: frame time, and the SDK journal as it happens, newest at the bottom.
void draw_debug(render::Painter& p, engine::World& world, int w, int h, float scale,
                double frame_ms) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float line = 18 * scale;
    const int rows = 16;
    const ui::ScreenRect panel{0, fh - line * (rows + 2), fw * 0.6f, line * (rows + 2)};
    p.rect(panel, {0, 0, 0, 0.72f});
    char text[256];
    std::snprintf(text, sizeof text, "%.2f ms  %.0f fps   frame %llu", frame_ms,
                  frame_ms > 0 ? 1000.0 / frame_ms : 0.0,
                  static_cast<unsigned long long>(world.time().frame_count));
    p.text({panel.x + 8 * scale, panel.y + 2 * scale, panel.width, line}, text, 14 * scale,
           {0.6f, 1, 0.6f, 1}, ui::TextAlign::Left);
    auto* journal = world.find_service<sdk::Journal>();
    if (!journal) return;
    const auto& entries = journal->entries();
    const std::size_t first = entries.size() > rows ? entries.size() - rows : 0;
    float y = panel.y + line * 1.5f;
    for (std::size_t i = first; i < entries.size(); ++i, y += line) {
        const auto& e = entries[i];
        std::string l = std::to_string(e.frame) + "  " + e.network + "." + e.operation;
        for (const auto& a : e.args) l += " " + a;
        if (l.size() > 110) l.resize(110);
        // Answers and shows stand out from the requests.
        const bool answer = e.operation.find("oad") == std::string::npos ||
                            e.operation.find("ed") != std::string::npos;
        p.text({panel.x + 8 * scale, y, panel.width, line}, l, 13 * scale,
               answer ? engine::Color{1, 0.9f, 0.5f, 1} : engine::Color{0.85f, 0.85f, 0.85f, 1},
               ui::TextAlign::Left);
    }
    (void)h;
}

}  // namespace

struct FrontEnd::Impl {
    Session& session;
    FrontEndOptions options;
    std::unique_ptr<window::Window> win;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<window::Mixer> mixer;
    AdOverlay overlay{default_creatives_dir()};
    long long overlay_pointer = -1;  // a press the overlay took, until it comes up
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
    float time_scale_before_pause = 1.0f;
    bool audio_paused_before = false;
    bool debug = false;

    // The mouse or finger holding a UI button down, and that button's object. Objects are only
    // trusted while the latest layout holds them: a scene change between frames frees them.
    long long press_pointer = -1;
    engine::GameObject* pressed = nullptr;
    // Fingers on the on-screen controls, with the names they drive kept for the release.
    struct Touch {
        long long id;
        engine::GameObject* object;
        std::string button, horizontal, vertical;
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
        if (!t.horizontal.empty()) src.set_axis(t.horizontal, 0);
        if (!t.vertical.empty()) src.set_axis(t.vertical, 0);
    }

    // Lays the UI out again and forgets what the new layout no longer holds.
    void relayout() {
        layout.update(session.world(), win->width(), win->height());
        if (pressed && !layout.rect_of(pressed)) {
            pressed = nullptr;
            press_pointer = -1;
        }
        for (std::size_t i = 0; i < touches.size();) {
            if (layout.rect_of(touches[i].object)) {
                ++i;
                continue;
            }
            release_touch(touches[i]);
            touches.erase(touches.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    void drive_stick(const Touch& t, float x, float y) {
        const ui::ScreenRect* r = layout.rect_of(t.object);
        if (!r || t.horizontal.empty()) return;
        const float cx = r->x + r->width * 0.5f, cy = r->y + r->height * 0.5f;
        const float half = std::fmax(1.0f, std::fmin(r->width, r->height) * 0.5f);
        auto& src = session.controls().scripted();
        src.set_axis(t.horizontal, std::fmax(-1.0f, std::fmin(1.0f, (x - cx) / half)));
        src.set_axis(t.vertical, std::fmax(-1.0f, std::fmin(1.0f, (cy - y) / half)));
    }

    // The topmost on-screen control under the point.
    engine::GameObject* control_at(float x, float y) const {
        const auto& e = layout.elements();
        for (auto it = e.rbegin(); it != e.rend(); ++it)
            if (it->rect.contains(x, y) && (it->object->get_component<input::VirtualButton>() ||
                                            it->object->get_component<input::VirtualJoystick>()))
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
        if (overlay.covers_screen()) return;
        // Fingers (and the --touch mouse) drive the on-screen controls first.
        if (p.id != 0) {
            if (p.kind == Kind::Down) {
                if (engine::GameObject* o = control_at(p.x, p.y)) {
                    Touch t{p.id, o, {}, {}, {}};
                    if (auto* vb = o->get_component<input::VirtualButton>()) {
                        t.button = vb->button_name;
                        session.controls().scripted().press(t.button);
                    }
                    if (auto* vj = o->get_component<input::VirtualJoystick>()) {
                        t.horizontal = vj->horizontal_axis;
                        t.vertical = vj->vertical_axis;
                        drive_stick(t, p.x, p.y);
                    }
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
        // Then the UI: a press on a button and a release on the same button is a click.
        if (p.kind == Kind::Down && press_pointer < 0) {
            if (ui::Button* b = layout.button_at(p.x, p.y)) {
                pressed = &b->game_object();
                press_pointer = p.id;
            }
        } else if (p.kind == Kind::Up && p.id == press_pointer) {
            engine::GameObject* o = pressed;
            pressed = nullptr;
            press_pointer = -1;
            ui::Button* b = layout.button_at(p.x, p.y);
            if (b && &b->game_object() == o) b->click();
        }
    }

    void set_focus(bool on) {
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
            world.set_time_scale(time_scale_before_pause);
            audio.set_paused(audio_paused_before);
            device::log("window: focus back, game resumed");
        }
    }
};

std::unique_ptr<FrontEnd> FrontEnd::open(Session& session, const FrontEndOptions& options,
                                         std::string& error) {
    auto impl = std::make_unique<Impl>(session, options);
    window::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.offscreen = options.offscreen;
    impl->win = window::Window::open(wo, error);
    if (!impl->win) return nullptr;
    render::RendererConfig rc;
    rc.content_dir = options.content_dir;
    rc.font_file = options.font_file.empty() ? default_font_file() : options.font_file;
    rc.show_in_window = !options.offscreen;
    rc.quality = impl->quality();
    impl->renderer = std::make_unique<render::Renderer>(std::move(rc));
    if (!impl->renderer->init(error)) return nullptr;
    impl->mixer = std::make_unique<window::Mixer>(options.sounds_dir.empty() ? default_sounds_dir()
                                                                             : options.sounds_dir);
    session.device().audio().set_sink(impl->mixer.get());
    session.controls().add_source(impl->pump.source());
    std::unique_ptr<FrontEnd> fe(new FrontEnd(std::move(impl)));
    session.set_presenter(fe.get());
    return fe;
}

FrontEnd::FrontEnd(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FrontEnd::~FrontEnd() {
    if (impl_->session.presenter() == this) impl_->session.set_presenter(nullptr);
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
    if (r.escape) {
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
    m.relayout();
    const int w = m.win->width(), h = m.win->height();
    m.renderer->set_quality(m.quality());
    m.renderer->begin_frame(w, h);
    const ui::Button* pressed = m.pressed ? m.pressed->get_component<ui::Button>() : nullptr;
    m.renderer->draw_world(m.session.world(), m.layout, render::UiState{pressed});
    m.overlay.update(m.session.world());
    m.overlay.draw(m.renderer->painter(), m.layout);
    const auto now = std::chrono::steady_clock::now();
    m.frame_ms = std::chrono::duration<double, std::milli>(now - m.last_frame).count();
    m.last_frame = now;
    if (m.debug)
        draw_debug(m.renderer->painter(), m.session.world(), w, h, m.layout.scale(), m.frame_ms);
    m.renderer->end_frame();
    // Mouse look only in a mission being played with nothing over it.
    const bool look = !m.options.touch && m.focused && m.scene == "Gameplay" &&
                      m.session.world().time_scale() > 0 && !m.overlay.covers_screen();
    if (look != m.pump.mouse_look()) {
        m.pump.set_mouse_look(look);
        m.win->set_relative_mouse(look);
    }
    m.win->present();
}

bool FrontEnd::screenshot(const std::string& name, std::string& error) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!impl_->renderer->read_pixels(rgba, w, h)) {
        error = "no frame rendered yet";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(impl_->options.screenshot_dir, ec);
    const std::string path = impl_->options.screenshot_dir + "/" + name + ".png";
    if (!render::write_png(path, w, h, rgba, error)) return false;
    device::log("screenshot: wrote " + path);
    return true;
}

bool FrontEnd::quit_requested() const {
    return impl_->quit;
}

}  // namespace adgame

namespace adgame {

void FrontEnd::draw_and_wait() {
    after_frame();
    impl_->renderer->wait();
}

const render::FrameStats& FrontEnd::frame_stats() const {
    return impl_->renderer->stats();
}

}  // namespace adgame
