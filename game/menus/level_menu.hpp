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

class MainMenuuu : public engine::Component {
  public:
    engine::GameObject* MainCanvas = nullptr;
    engine::GameObject* levelpanel = nullptr;
    engine::GameObject* quitepanel = nullptr;
    engine::GameObject* settingpanel = nullptr;
    engine::GameObject* SoundOffBtn = nullptr;
    engine::GameObject* SoundOnnBtn = nullptr;
    std::vector<ui::Button*> LevelBtns;  // position k selects level k + 1
    engine::GameObject* loading = nullptr;
    engine::GameObject* modepanel = nullptr;
    engine::GameObject* missionss = nullptr;
    std::vector<engine::GameObject*> mission;  // pages at entries 1..last; entry 0 is not a page
    engine::GameObject* lftbutton = nullptr;   // hidden while the last page is shown
    int i = 1;                                 // the carousel page shown

    static void describe(engine::Describer<MainMenuuu>& d);

    void awake() override;
    void start() override;

    void UpdatGui();
    void SelectLevel(int LevelIndex);
    void MenuFunction(const std::string& btn_name);
    void Quite();
    void changerplus();
    void changerminus();
    // Target of SelectLevel's delayed call.
    void load_gun_selection();

  private:
    void turn_page(int step);
};

}  // namespace game
