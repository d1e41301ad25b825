#pragma once
// Component types of the menus: the title screen, the level menu and the weapon shop.

namespace game {

// Registers MainMenuz, MainMenuuu, Gun_Selection, Guns_Specification and Unlok_Wepons.
// Safe to call repeatedly.
void register_menus_types();

}  // namespace game
