/*
 * Loads the player's settings from the key-value store into a plain struct and saves them back.
 * Reading checks each value against its range, while writing stores the fields as they stand.
 * On/off settings are kept as 0 or 1.
 */
#include "game/mission/play_settings.hpp"

#include <utility>

#include "platform/device/settings_store.hpp"

namespace game {

namespace {

// A value out of range gives the default, not the nearest limit: a stored sensitivity of 500 is
// not cut to 400.
int read_in(const device::SettingsStore& store, const char* key, int def, int lo, int hi) {
    const int v = store.get_int(key, def);
    return v < lo || v > hi ? def : v;
}

}  // namespace

PlaySettings PlaySettings::read(const device::SettingsStore& store) {
    PlaySettings s;
    s.master_volume = read_in(store, kMasterVolume, s.master_volume, 0, 100);
    s.music_volume = read_in(store, kMusicVolume, s.music_volume, 0, 100);
    s.effects_volume = read_in(store, kEffectsVolume, s.effects_volume, 0, 100);
    s.sensitivity = read_in(store, kSensitivity, s.sensitivity, 10, 400);
    // A stored 2 falls outside 0 to 1, so it reads as the default: off here, on for the next two.
    s.invert_y = read_in(store, kInvertY, 0, 0, 1) == 1;
    s.stick_acceleration = read_in(store, kStickAcceleration, 1, 0, 1) == 1;
    s.aim_assist = read_in(store, kAimAssist, 1, 0, 1) == 1;
    s.touch_size = read_in(store, kTouchSize, s.touch_size, 50, 200);
    s.touch_opacity = read_in(store, kTouchOpacity, s.touch_opacity, 20, 100);
    s.graphics_quality = read_in(store, kGraphicsQuality, s.graphics_quality, 0, 2);
    return s;
}

int PlaySettings::get(std::string_view key) const {
    const std::pair<const char*, int> values[] = {
        {kMasterVolume, master_volume},   {kMusicVolume, music_volume},
        {kEffectsVolume, effects_volume}, {kSensitivity, sensitivity},
        {kInvertY, invert_y ? 1 : 0},     {kStickAcceleration, stick_acceleration ? 1 : 0},
        {kAimAssist, aim_assist ? 1 : 0}, {kTouchSize, touch_size},
        {kTouchOpacity, touch_opacity},   {kGraphicsQuality, graphics_quality}};
    for (const auto& [k, v] : values)
        if (key == k) return v;
    // An unknown key gives -1, which no setting loaded by read can hold, since all ranges start at
    // 0 or above.
    return -1;
}

// No range check here: a field set out of range is stored, and the next read replaces it with the
// default.
void PlaySettings::write(device::SettingsStore& store) const {
    store.set_int(kMasterVolume, master_volume);
    store.set_int(kMusicVolume, music_volume);
    store.set_int(kEffectsVolume, effects_volume);
    store.set_int(kSensitivity, sensitivity);
    store.set_int(kInvertY, invert_y ? 1 : 0);
    store.set_int(kStickAcceleration, stick_acceleration ? 1 : 0);
    store.set_int(kAimAssist, aim_assist ? 1 : 0);
    store.set_int(kTouchSize, touch_size);
    store.set_int(kTouchOpacity, touch_opacity);
    store.set_int(kGraphicsQuality, graphics_quality);
}

}  // namespace game
