#pragma once
// Component types of the menus: the title screen, the level menu and the weapon shop.

namespace game {

// Registers TitleMenu, LevelMenu, WeaponShop, WeaponSpecification and WeaponUnlocker.
// Safe to call repeatedly.
void register_menus_types();

}  // namespace game
