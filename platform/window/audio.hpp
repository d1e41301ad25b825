#pragma once
// The game's sounds through SDL audio: a small mixer of our own over one mono 16-bit device.
// The game's few short effects need no more than adding voices and clamping, and owning the
// mix keeps it exact for tests (SDL's disk driver records what we wrote, sample for sample).
//
// Names ending in "_loop" repeat until stop_loops() (a scene change) or another loop starts.
// When no device opens (no sound card), the game plays on silently after one log line.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/device/system.hpp"

namespace window {

class Mixer : public device::AudioSink {
  public:
    static constexpr int kRate = 22050;

    // Loads every NAME.wav of the folder and opens the default audio device.
    explicit Mixer(const std::string& sounds_dir);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    bool has_device() const { return device_ != 0; }
    std::size_t sound_count() const { return sounds_.size(); }

    void play(const std::string& name) override;
    void set_paused(bool paused) override;
    void stop_loops();

    // Adds the voices into `out` (silence when paused); the device callback calls it.
    void mix(std::int16_t* out, int frames);

  private:
    struct Voice {
        const std::vector<std::int16_t>* samples = nullptr;
        std::size_t position = 0;
        bool loop = false;
    };
    std::map<std::string, std::vector<std::int16_t>, std::less<>> sounds_;
    std::array<Voice, 16> voices_{};
    std::vector<std::string> missing_;  // names already reported
    std::uint32_t device_ = 0;          // SDL_AudioDeviceID
    bool paused_ = false;
};

}  // namespace window
