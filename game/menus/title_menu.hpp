#pragma once
// The title screen: Play, More apps, Rate us and Exit, with an exit dialog. The first Play of a
// run shows the loading screen for ten seconds before the level menu; later ones go at once.

#include "game/mission/run_state.hpp"
#include "platform/engine/audio_source.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/per_world.hpp"
#include "platform/engine/type_registry.hpp"

namespace game {

class TitleMenu : public engine::Component {
  public:
    // Play has been pressed once in this run of the app (the loading pause happens once).
    inline static engine::WorldValue<RunState, bool, &RunState::firstcheck> firstcheck;

    engine::GameObject* dialogexit = nullptr;
    engine::GameObject* btplay = nullptr;
    engine::GameObject* btmoreapps = nullptr;
    engine::GameObject* btrateus = nullptr;
    engine::GameObject* btexit = nullptr;
    engine::GameObject* loading = nullptr;
    engine::AudioSource* button_sound = nullptr;  // null: the object's own audio source, if any

    static void describe(engine::Describer<TitleMenu>& d);

    void awake() override;
    void start() override;

    void show_title_buttons();
    void play();
    void load_next_scene();
    void more_apps();
    void rate_us();
    void exit_title();
    void confirm_exit();
    void cancel_exit();

  private:
    void click_sound();
    void set_title_buttons(bool on);
};

}  // namespace game
