#include "game/menus/menus.hpp"

#include "game/menus/level_menu.hpp"
#include "game/menus/setting_row.hpp"
#include "game/menus/title_menu.hpp"
#include "game/menus/weapon_shop.hpp"

namespace game {

void register_menus_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<MainMenuz>("MainMenuz");
    r.add<MainMenuuu>("MainMenuuu");
    r.add<Gun_Selection>("Gun_Selection");
    r.add<Guns_Specification>("Guns_Specification");
    r.add<Unlok_Wepons>("Unlok_Wepons");
    r.add<SettingRow>("SettingRow");
}

}  // namespace game
