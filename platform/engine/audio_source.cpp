/*
 * Plays the clip through the world's device; returns false without a clip or device, or while
 * audio is paused.
 */
#include "platform/engine/audio_source.hpp"

#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"

namespace engine {

bool AudioSource::play_once() {
    if (clip.empty() || !world().has_device()) return false;
    auto& audio = world().device().audio();
    if (audio.paused()) return false;
    audio.play_sound(clip);
    return true;
}

}  // namespace engine
