/*
 * Puts the kit's component types into the engine's global type registry in one call, each under a
 * string that matches its class name.
 */
#include "platform/shooter/character_animator.hpp"
#include "platform/shooter/combat.hpp"
#include "platform/shooter/door.hpp"
#include "platform/shooter/nav_grid.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/shooter/weapon_animator.hpp"

namespace shooter {

void register_shooter_types() {
    auto& r = engine::TypeRegistry::global();
    // The string is independent of the template argument, so renaming a class does not change its
    // registered name. Damageable is abstract and has no entry; its subclasses are added
    // themselves.
    r.add<FPSPlayer>("FPSPlayer");
    r.add<PlayerWeapons>("PlayerWeapons");
    r.add<Weapon>("Weapon");
    r.add<EnemyAI>("EnemyAI");
    r.add<Civilian>("Civilian");
    r.add<NavGrid>("NavGrid");
    r.add<Door>("Door");
    r.add<Lever>("Lever");
    r.add<Grenade>("Grenade");
    r.add<CombatHud>("CombatHud");
    r.add<ObjectPool>("ObjectPool");
    r.add<ShellEjection>("ShellEjection");
    r.add<AmmoDisplay>("AmmoDisplay");
    r.add<HealthDisplay>("HealthDisplay");
    r.add<CharacterAnimator>("CharacterAnimator");
    r.add<WeaponAnimator>("WeaponAnimator");
}

}  // namespace shooter
