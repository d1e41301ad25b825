/*
 * Steps one stored number within its limits and displays it. The row keeps no copy of the value:
 * change reads it, writes the result, and show reads it back.
 */
#include "game/menus/setting_row.hpp"

#include <algorithm>

#include "game/mission/play_settings.hpp"
#include "platform/device/device.hpp"
#include "platform/device/settings_store.hpp"
#include "platform/engine/world.hpp"
#include "platform/ui/text.hpp"

namespace game {

void SettingRow::describe(engine::Describer<SettingRow>& d) {
    d.field("key", &SettingRow::key)
        .field("step", &SettingRow::step)
        .field("min", &SettingRow::min)
        .field("max", &SettingRow::max)
        .field("names", &SettingRow::names)
        .field("suffix", &SettingRow::suffix)
        .field("value_text", &SettingRow::value_text);
    d.method("Up", &SettingRow::step_up).method("Down", &SettingRow::step_down);
}

void SettingRow::start() {
    show();
}

int SettingRow::value() const {
    if (!world().has_device()) return min;
    return PlaySettings::read(world().device().settings()).get(key);
}

void SettingRow::change(int by) {
    // std::clamp is undefined when the upper limit is below the lower one, so a reversed range
    // changes nothing. Otherwise 95 with a step of 10 and a max of 100 stores 100.
    if (!world().has_device() || max < min) return;
    const int v = std::clamp(value() + by, min, max);
    world().device().settings().set_int(key, v);
    show();
}

void SettingRow::show() {
    auto* t = value_text ? value_text->get_component<ui::Text>() : nullptr;
    if (!t) return;
    const int v = value();
    // Names count from min: with min 1, value 2 shows names[1]. A value without a name shows as a
    // number.
    const int index = v - min;
    if (!names.empty())
        t->text = index >= 0 && index < static_cast<int>(names.size())
                      ? names[static_cast<std::size_t>(index)]
                      : std::to_string(v);
    else
        t->text = std::to_string(v) + suffix;
}

}  // namespace game
