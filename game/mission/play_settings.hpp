#pragma once
// The player's own settings, kept in the settings store under these keys (whole numbers, as
// every other key of the game). Missing or out-of-range values read as the defaults, so a
// store written by an older build, or edited by hand, plays as a fresh install.

#include <cstdint>
#include <string_view>

namespace device {
class SettingsStore;
}

namespace game {

struct PlaySettings {
    static constexpr const char* kMasterVolume = "MasterVolume";    // percent
    static constexpr const char* kMusicVolume = "MusicVolume";      // percent
    static constexpr const char* kEffectsVolume = "EffectsVolume";  // percent
    static constexpr const char* kSensitivity = "LookSensitivity";  // percent of the default
    static constexpr const char* kInvertY = "InvertY";              // 0 or 1
    static constexpr const char* kStickAcceleration = "StickAcceleration";  // 1: sticks speed up
    static constexpr const char* kAimAssist = "AimAssist";                  // 1: assisted fire
    static constexpr const char* kTouchSize = "TouchSize";              // percent of the default
    static constexpr const char* kTouchOpacity = "TouchOpacity";        // percent
    static constexpr const char* kGraphicsQuality = "GraphicsQuality";  // 0 low, 1 medium, 2 high

    int master_volume = 100;
    int music_volume = 100;
    int effects_volume = 100;
    int sensitivity = 100;
    bool invert_y = false;
    bool stick_acceleration = true;
    bool aim_assist = true;
    int touch_size = 100;
    int touch_opacity = 100;
    int graphics_quality = 1;

    static PlaySettings read(const device::SettingsStore& store);
    void write(device::SettingsStore& store) const;
    // The value under one of the keys above (booleans as 0 or 1); -1 for another key.
    int get(std::string_view key) const;
};

}  // namespace game
