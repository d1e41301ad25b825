#pragma once
// The game's sounds through SDL audio: a small mixer of our own over one stereo 16-bit device.
// Voices are placed (gain and pan), capped (a few of one sound at a time, sixteen in all, the
// player's own sounds taking the place of lesser ones), scaled by the master, music and
// effects volumes, and the sum goes through a soft limiter, so a fight never clips. Owning the
// mix keeps it exact for tests (SDL's disk driver records what we wrote, sample for sample).
//
// Names ending in "_loop" repeat until stop_loops() (a scene change) or another loop starts;
// they are music unless named "amb_..." (a level's ambience, an effect). When no device opens
// (no sound card), the game plays on silently after one log line.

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

    // Where the mix goes: the default audio device, opened at once; the device, opened by
    // open_device() (finding it can take a tenth of a second, which a window would rather spend
    // after its first frame; sounds started before it opens play from then on); or nowhere, and
    // whoever owns the mixer calls mix() itself.
    enum class Output { Device, DeviceLater, None };

    // Loads every NAME.wav of the folder.
    explicit Mixer(const std::string& sounds_dir, Output output = Output::Device);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Once; a second call does nothing.
    void open_device();
    bool has_device() const { return device_ != 0; }
    std::size_t sound_count() const { return sounds_.size(); }

    static constexpr int kVoices = 16;
    static constexpr int kVoicesPerSound = 4;

    void play(const std::string& name) override;
    void play_placed(const std::string& name, const device::SoundPlacement& placement) override;
    void play_over_pause(const std::string& name) override;
    void set_paused(bool paused) override;
    void stop_loops();
    // 0..1 each; the master scales both others.
    void set_volumes(float master, float music, float effects);

    // Mixes `frames` stereo frames (left, right) into `out` (only the voices heard over the
    // pause, when paused); the device callback calls it.
    void mix(std::int16_t* out, int frames);

  private:
    struct Voice {
        const std::vector<std::int16_t>* samples = nullptr;
        std::size_t position = 0;
        bool loop = false;
        bool music = false;
        bool over_pause = false;
        float left = 1, right = 1;
        int priority = 0;
        std::uint64_t started = 0;
    };
    void start(const std::string& name, const device::SoundPlacement& placement, bool over_pause);
    std::map<std::string, std::vector<std::int16_t>, std::less<>> sounds_;
    std::array<Voice, kVoices> voices_{};
    std::uint64_t started_ = 0;
    float music_gain_ = 1, effects_gain_ = 1;
    std::vector<float> sum_;            // the callback's scratch, kept between calls
    std::vector<std::string> missing_;  // names already reported
    std::uint32_t device_ = 0;          // SDL_AudioDeviceID
    bool tried_ = false;                // open_device() has run
    bool no_output_ = false;            // Output::None: never opens a device
    bool audio_initialised_ = false;
    bool paused_ = false;
};

}  // namespace window
