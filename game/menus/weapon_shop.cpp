/*
 * Shows one weapon at a time with its figures and sells it against the stored Total_Cash.
 * gun_index is the shared state: the left and right buttons move it through show_index, and both
 * the figures and buy_weapon act on the weapon it points to. A purchase is recorded only in the
 * settings store, as the value 1 under the weapon's key, from which show_weapon_figures works out
 * ownership and WeaponUnlocker sets its owned flags. Position in the list is a weapon's identity
 * throughout.
 */
#include "game/menus/weapon_shop.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ads/mediation/adscaller.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"
#include "platform/engine/world.hpp"

namespace game {

namespace {

// Index 3 gives "gun3". The shop's guns and the unlocker's weapons must list the same weapons in
// the same order, and reordering either list would attach stored purchases to different weapons.
std::string gun_key(int index) {
    return "gun" + std::to_string(index);
}

void show(ui::Text* label, std::string text) {
    if (label) label->text = std::move(text);
}

}  // namespace

std::string plain_number(float value) {
    if (value == 0) return "0";  // also folds -0 into "0"
    // Shortest text that reads back as the same float, never in exponent form: 0.1f shows as
    // "0.1", not as the nearest double's long tail.
    char buf[64];
    // The buffer holds any finite float in fixed form: the largest has 39 digits before the point,
    // and the tiniest need fewer than 50 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc()) return std::isnan(value) ? "nan" : "inf";
    return std::string(buf, r.ptr);
}

// ---- WeaponSpecification --------------------------------------------------------------------

void WeaponSpecification::describe(engine::Describer<WeaponSpecification>& d) {
    d.field("bullets", &WeaponSpecification::bullets)
        .field("reloadTime", &WeaponSpecification::reload_time)
        .field("damage", &WeaponSpecification::damage)
        .field("price", &WeaponSpecification::price);
}

// ---- WeaponShop -----------------------------------------------------------------------------

void WeaponShop::describe(engine::Describer<WeaponShop>& d) {
    d.field("guns", &WeaponShop::guns)
        .field("bullet", &WeaponShop::bullet)
        .field("reloadTime", &WeaponShop::reload_time)
        .field("damage", &WeaponShop::damage)
        .field("price", &WeaponShop::price)
        .field("total_cash", &WeaponShop::total_cash)
        .field("nextBtn", &WeaponShop::next_button)
        .field("noCashDialogue", &WeaponShop::no_cash_dialog)
        .field("bulletBar", &WeaponShop::bullet_bar)
        .field("reloadBar", &WeaponShop::reload_bar)
        .field("damageBar", &WeaponShop::damage_bar)
        .field("gun_index", &WeaponShop::gun_index);
    d.method("Hide_All_Guns", &WeaponShop::hide_all_weapons)
        .method("Set_Gun_Spec", &WeaponShop::show_weapon_figures)
        .method("UnLock_Gun", &WeaponShop::buy_weapon)
        .method("noCashHide", &WeaponShop::hide_no_cash_dialog)
        .method("Button_Click", &WeaponShop::on_button_click);
}

void WeaponShop::start() {
    gun_index = 0;
    hide_all_weapons();
    if (guns.empty()) {
        device::log("weapon shop: no weapons in the scene");
        return;
    }
    set_active(guns[0], true);
    show_weapon_figures();
}

void WeaponShop::update() {
    // The cash label is read afresh each frame, which is why buy_weapon does not update it.
    show(total_cash, std::to_string(world().device().settings().get_int("Total_Cash")));
}

void WeaponShop::hide_all_weapons() {
    for (auto* g : guns) set_active(g, false);
}

// gun_index is also a scene field, so it is checked before use. Null means the reason has already
// been logged, and callers just stop.
WeaponSpecification* WeaponShop::shown_spec() const {
    if (gun_index < 0 || static_cast<std::size_t>(gun_index) >= guns.size()) {
        device::log("weapon shop: weapon " + std::to_string(gun_index) + " is not in the scene");
        return nullptr;
    }
    auto* g = guns[static_cast<std::size_t>(gun_index)];
    auto* spec = g ? g->get_component<WeaponSpecification>() : nullptr;
    if (!spec)
        device::log("weapon shop: weapon " + std::to_string(gun_index) +
                    " has no Guns_Specification");
    return spec;
}

void WeaponShop::show_weapon_figures() {
    auto* spec = shown_spec();
    if (!spec) return;
    set_active(&spec->game_object(), true);
    show(bullet, plain_number(spec->bullets));
    show(reload_time, plain_number(spec->reload_time) + " Sec");
    show(damage, plain_number(spec->damage));
    fill_bars(*spec);
    // Weapon 0 shows as owned without any stored key, so the next button is usable from the start.
    bool owned = gun_index == 0 || world().device().settings().get_int(gun_key(gun_index)) == 1;
    if (next_button) next_button->interactable = owned;
    show(price, owned ? std::string("Un Locked") : std::to_string(spec->price));
}

// Bars are relative to the best weapon in the list: 30 bullets against a best of 120 fills a
// quarter. Reload time runs the other way, shortest being best, so 4 seconds against a best of 2
// fills half. The shown weapon comes from the same list, which keeps the fractions at or below 1.
void WeaponShop::fill_bars(const WeaponSpecification& shown) const {
    float most_bullets = 0, most_damage = 0, least_reload = 0;
    for (auto* g : guns) {
        const auto* spec = g ? g->get_component<WeaponSpecification>() : nullptr;
        if (!spec) continue;
        most_bullets = std::max(most_bullets, spec->bullets);
        most_damage = std::max(most_damage, spec->damage);
        // A least_reload of 0 means no usable time has been found yet. Times of zero or below are
        // skipped, otherwise one of them would count as the fastest.
        if (spec->reload_time > 0 && (least_reload <= 0 || spec->reload_time < least_reload))
            least_reload = spec->reload_time;
    }
    // Figures of zero or below (damaged scene data) show an empty bar, never a division by zero.
    auto fraction = [](float value, float best) {
        return value > 0 && best > 0 ? value / best : 0.0f;
    };
    if (bullet_bar) bullet_bar->set_fill_amount(fraction(shown.bullets, most_bullets));
    if (damage_bar) damage_bar->set_fill_amount(fraction(shown.damage, most_damage));
    if (reload_bar)
        reload_bar->set_fill_amount(
            shown.reload_time > 0 ? fraction(least_reload, shown.reload_time) : 0.0f);
}

void WeaponShop::buy_weapon() {
    auto& store = world().device().settings();
    // Checked before any cash is taken, so pressing buy again on a recorded purchase costs
    // nothing.
    if (store.get_int(gun_key(gun_index)) == 1) return;
    auto* spec = shown_spec();
    if (!spec) return;
    // Subtracting a negative price would add cash. With it ruled out and the cash check below
    // passed, the remainder lies between 0 and the old amount; 500 in cash buys a weapon priced
    // 500 and leaves 0.
    if (spec->price < 0) {
        device::log("weapon shop: weapon " + std::to_string(gun_index) +
                    " has a negative price, not sold");
        return;
    }
    int cash = store.get_int("Total_Cash");
    if (cash < spec->price) {
        set_active(no_cash_dialog, true);
        return;
    }
    store.set_int("Total_Cash", cash - spec->price);
    store.set_int(gun_key(gun_index), 1);
    device::log("bought weapon " + std::to_string(gun_index) + " for " +
                std::to_string(spec->price));
    show(price, "Un Locked");
    // Run after the key is stored, because it reads the key again to enable the next button.
    show_weapon_figures();
}

void WeaponShop::hide_no_cash_dialog() {
    set_active(no_cash_dialog, false);
}

// The index must already be valid for guns, as it is used unchecked. gun_index is set first
// because show_weapon_figures reads it.
void WeaponShop::show_index(int index) {
    gun_index = index;
    hide_all_weapons();
    set_active(guns[static_cast<std::size_t>(index)], true);
    show_weapon_figures();
}

void WeaponShop::on_button_click(const std::string& button) {
    const int count = static_cast<int>(guns.size());
    if (button == "left" || button == "right") {
        // An empty list has to leave here: the clamp below would get an upper limit of -1, under
        // its lower limit of 0.
        if (count == 0) {
            device::log("weapon shop: no weapons to step through");
            return;
        }
        // An index left out of range by scene data restarts the walk at an end.
        int at = std::clamp(gun_index, 0, count - 1);
        // The walk wraps at both ends: with four weapons, left from 0 goes to 3 and right from 3
        // goes to 0.
        if (button == "left")
            show_index(at == 0 ? count - 1 : at - 1);
        else
            show_index(at == count - 1 ? 0 : at + 1);
    } else if (button == "next") {
        world().load_scene("Gameplay");
        if (auto* a = ads::Adscaller::instance.in(world())) a->on_levelselection();
    } else if (button == "back") {
        world().load_scene(1);
    }
}

// ---- WeaponUnlocker -------------------------------------------------------------------------

void WeaponUnlocker::describe(engine::Describer<WeaponUnlocker>& d) {
    d.field("wapons", &WeaponUnlocker::weapons);
}

void WeaponUnlocker::start() {
    auto& store = world().device().settings();
    // Only ever sets the flag, so a weapon already marked as owned in the scene stays owned
    // without a stored key. An empty entry is skipped but still takes up its index, keeping later
    // weapons matched to their keys.
    for (std::size_t k = 0; k < weapons.size(); ++k)
        if (weapons[k] && store.get_int(gun_key(static_cast<int>(k))) == 1)
            weapons[k]->owned = true;
}

}  // namespace game
