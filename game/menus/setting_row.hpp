#pragma once
// One line of the Settings screen: a whole-number setting of the player's (a key of
// game::PlaySettings) that the row's "-" and "+" buttons step within its range, written to the
// settings store at once; the row's value text shows it, as a name from `names` when given
// (Off / On, Low / Medium / High), else as the number and `suffix`.

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"

namespace game {

class SettingRow : public engine::Component {
  public:
    std::string key;
    int step = 10;
    int min = 0;
    int max = 100;
    std::vector<std::string> names;
    std::string suffix = "%";
    engine::GameObject* value_text = nullptr;

    static void describe(engine::Describer<SettingRow>& d);
    void start() override;
    void step_up() { change(step); }
    void step_down() { change(-step); }
    int value() const;

  private:
    void change(int by);
    void show();
};

}  // namespace game
