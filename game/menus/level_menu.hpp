#pragma once
// The level menu: main page, level panel with buttons unlocked one by one, settings with the
// sound toggle, the quit dialog and the mission-information carousel. Its first visit after
// installation wipes the settings store.

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/ui/button.hpp"

namespace game {

class LevelMenu : public engine::Component {
  public:
    engine::GameObject* main_canvas = nullptr;
    engine::GameObject* level_panel = nullptr;
    engine::GameObject* quit_panel = nullptr;
    engine::GameObject* settings_panel = nullptr;
    engine::GameObject* sound_off_button = nullptr;
    engine::GameObject* sound_on_button = nullptr;
    std::vector<ui::Button*> level_buttons;  // position k selects level k + 1
    engine::GameObject* loading = nullptr;
    engine::GameObject* modepanel = nullptr;
    engine::GameObject* mission_info_panel = nullptr;
    std::vector<engine::GameObject*> mission;   // pages at entries 1..last; entry 0 is not a page
    engine::GameObject* left_button = nullptr;  // hidden while the last page is shown
    int i = 1;                                  // the carousel page shown

    static void describe(engine::Describer<LevelMenu>& d);

    void awake() override;
    void start() override;

    void update_gui();
    void select_level(int level_number);
    void on_menu_button(const std::string& btn_name);
    void quit();
    void next_page();
    void previous_page();
    // Target of select_level's delayed call.
    void load_gun_selection();

  private:
    void turn_page(int step);
};

}  // namespace game
