#pragma once
// A sound attached to an object. Playing it goes through the device's audio: while the global
// audio pause is on nothing is heard, and the headless runner records what was played.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"

namespace engine {

class AudioSource : public Component {
  public:
    std::string clip;             // sound name under content/
    bool play_on_enable = false;  // a scene's music or a level's ambience: starts with its object

    static void describe(Describer<AudioSource>& d) {
        d.field("clip", &AudioSource::clip).field("play_on_enable", &AudioSource::play_on_enable);
        d.method("Play", &AudioSource::play);
    }
    void on_enable() override {
        if (play_on_enable) play_once();
    }

    // Once, now; nothing while the audio is paused or without a clip. Returns whether it played.
    bool play_once();
    void play() { play_once(); }
};

}  // namespace engine
