/*
 * Enters the menu components in the global type registry. Several registered names differ from
 * their class, such as "MainMenuuu" for LevelMenu, so look for both when tracing a component.
 */
#include "game/menus/menus.hpp"

#include "game/menus/level_menu.hpp"
#include "game/menus/setting_row.hpp"
#include "game/menus/title_backdrop.hpp"
#include "game/menus/title_menu.hpp"
#include "game/menus/weapon_shop.hpp"

namespace game {

void register_menus_types() {
    auto& r = engine::TypeRegistry::global();
    r.add<TitleMenu>("MainMenuz");
    r.add<LevelMenu>("MainMenuuu");
    r.add<WeaponShop>("Gun_Selection");
    r.add<WeaponSpecification>("Guns_Specification");
    r.add<WeaponUnlocker>("Unlok_Wepons");
    r.add<SettingRow>("SettingRow");
    r.add<TitleBackdrop>("TitleBackdrop");
}

}  // namespace game
