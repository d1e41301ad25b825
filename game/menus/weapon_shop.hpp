#pragma once
// The weapon shop ("Gun_Selection" scene) and the mission-side hand-over of owned weapons.
//
//   WeaponSpecification  the figures of one weapon shown in the shop
//   WeaponShop           the shop screen: step through weapons, buy with cash, go on only
//                        while the weapon shown is owned
//   WeaponUnlocker       in the mission: marks every weapon stored as owned in the shooter kit
//
// Ownership is stored per weapon index as "gun" + index = 1; weapon 0 counts as owned in the
// shop without it.

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace game {

// Numbers as a player reads them: 30 -> "30", 2.5 -> "2.5", 1.25 -> "1.25".
std::string plain_number(float value);

class WeaponSpecification : public engine::Component {
  public:
    float bullets = 0;
    float reload_time = 0;
    float damage = 0;
    int price = 0;

    static void describe(engine::Describer<WeaponSpecification>& d);
};

class WeaponShop : public engine::Component {
  public:
    std::vector<engine::GameObject*> guns;  // each carries a WeaponSpecification
    ui::Text* bullet = nullptr;
    ui::Text* reload_time = nullptr;
    ui::Text* damage = nullptr;
    ui::Text* price = nullptr;
    ui::Text* total_cash = nullptr;
    ui::Button* next_button = nullptr;
    engine::GameObject* no_cash_dialog = nullptr;
    // Optional bars beside the figures, filled against the best of the shop's weapons: the
    // largest magazine and damage, the shortest reload (so a fuller bar is always better).
    ui::Image* bullet_bar = nullptr;
    ui::Image* reload_bar = nullptr;
    ui::Image* damage_bar = nullptr;
    int gun_index = 0;

    static void describe(engine::Describer<WeaponShop>& d);

    void start() override;
    void update() override;

    void hide_all_weapons();
    void show_weapon_figures();
    void buy_weapon();
    void hide_no_cash_dialog();
    void on_button_click(const std::string& button);

  private:
    // The weapon shown and its figures; null (with a log line) when the scene lacks them.
    WeaponSpecification* shown_spec() const;
    void fill_bars(const WeaponSpecification& shown) const;
    void show_index(int index);
};

class WeaponUnlocker : public engine::Component {
  public:
    std::vector<shooter::Weapon*> weapons;  // the player's weapons, in shop order

    static void describe(engine::Describer<WeaponUnlocker>& d);

    void start() override;
};

}  // namespace game
