// HUD texts: ammunition and health of the player rig.

#include <cmath>
#include <string>

#include "platform/engine/world.hpp"
#include "platform/shooter/kit_world.hpp"
#include "platform/shooter/shooter.hpp"
#include "platform/ui/text.hpp"

namespace shooter {

namespace {

// The label on the display's own object; null, with one log line, when it has none.
ui::Text* label(engine::Component& display, engine::Weak<ui::Text>& cache,
                device::LogOnce& warned) {
    if (!cache) cache = display.game_object().get_component<ui::Text>();
    if (!cache)
        warned(std::string(display.type_name()) + " \"" + display.game_object().name() +
               "\": no Text on its object");
    return cache.get();
}

// The rig named in scene data, else the one live in the world.
FPSPlayer* rig(engine::Component& display, FPSPlayer* named) {
    return named ? named : display.world().service<KitWorld>().player();
}

}  // namespace

void AmmoDisplay::describe(engine::Describer<AmmoDisplay>& d) {
    d.field("player", &AmmoDisplay::player);
}

void AmmoDisplay::update() {
    ui::Text* text = label(*this, text_, warned_);
    if (!text) return;
    FPSPlayer* p = rig(*this, player);
    PlayerWeapons* rack = p ? p->weapons() : nullptr;
    const Weapon* w = rack ? rack->drawn() : nullptr;
    const int ammo = w ? w->ammo : 0;
    const int reserve = w ? w->reserve_ammo : 0;
    // Only on change: the label is read every frame, the numbers change a few times a second.
    if (written_ && ammo == shown_ammo_ && reserve == shown_reserve_) return;
    text->text = std::to_string(ammo) + " / " + std::to_string(reserve);
    shown_ammo_ = ammo;
    shown_reserve_ = reserve;
    written_ = true;
}

void HealthDisplay::describe(engine::Describer<HealthDisplay>& d) {
    d.field("player", &HealthDisplay::player);
}

void HealthDisplay::update() {
    ui::Text* text = label(*this, text_, warned_);
    if (!text) return;
    FPSPlayer* p = rig(*this, player);
    // Rounded up, so a living player never reads 0.
    const int health = p && p->health > 0 ? static_cast<int>(std::ceil(p->health)) : 0;
    if (written_ && health == shown_) return;
    text->text = std::to_string(health);
    shown_ = health;
    written_ = true;
}

}  // namespace shooter
