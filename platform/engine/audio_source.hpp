#pragma once
// A sound attached to an object. Playing it goes through the device's audio: while the global
// audio pause is on nothing is heard, and the headless runner records what was played.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/type_registry.hpp"

namespace engine {

class AudioSource : public Component {
  public:
    std::string clip;  // sound name under content/

    static void describe(Describer<AudioSource>& d) {
        d.field("clip", &AudioSource::clip);
        d.method("Play", &AudioSource::play);
    }

    // Once, now; nothing while the audio is paused or without a clip. Returns whether it played.
    bool play_once();
    void play() { play_once(); }
};

}  // namespace engine
