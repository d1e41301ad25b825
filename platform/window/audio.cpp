/*
 * Loads a folder of WAV files as mono 16-bit samples and mixes the sounding ones into stereo.
 * start() fills a slot of voices_, and mix() reads each voice on from its position, adds it to
 * sum_ and writes out the softened total. With a device open, mix() runs on SDL's audio thread, so
 * the methods that change voices, volumes or the pause flag hold the device lock. Voices point
 * into sounds_, which only the constructor fills, so those pointers stay good for the mixer's
 * life.
 */
#include "platform/window/audio.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/device/log.hpp"

namespace window {

namespace {

// Decodes a WAV file into the mixer's format; empty (with a log line) when it cannot.
std::vector<std::int16_t> load_wav(const std::string& path) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
        device::log("audio: cannot read " + path + ": " + SDL_GetError());
        return {};
    }
    SDL_AudioCVT cvt;
    std::vector<std::int16_t> out;
    // Negative means failure, zero that the file already has the wanted format, and one that
    // SDL_ConvertAudio must run.
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                        1, Mixer::kRate);
    if (built < 0) {
        device::log("audio: cannot convert " + path + ": " + SDL_GetError());
    } else {
        // SDL converts in place, so the buffer needs room for the largest stage of the conversion,
        // len_mult times the source.
        std::vector<Uint8> buffer(static_cast<std::size_t>(length) *
                                  static_cast<std::size_t>(cvt.len_mult));
        std::copy(data, data + length, buffer.begin());
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(length);
        if (built == 0 || SDL_ConvertAudio(&cvt) == 0) {
            // len_cvt is only filled in by a conversion; without one the source length stands. Two
            // bytes make a sample, so 1000 bytes give 500.
            const int bytes = built == 0 ? static_cast<int>(length) : cvt.len_cvt;
            out.resize(static_cast<std::size_t>(bytes) / 2);
            std::memcpy(out.data(), buffer.data(), out.size() * 2);
        }
    }
    SDL_FreeWAV(data);
    return out;
}

void callback(void* self, Uint8* stream, int bytes) {
    // A stereo frame of 16-bit samples takes 4 bytes: a request of 2048 bytes is 512 frames.
    static_cast<Mixer*>(self)->mix(reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

}  // namespace

Mixer::Mixer(const std::string& sounds_dir, Output output) : no_output_(output == Output::None) {
    std::error_code ec;
    // Given ec, a folder that cannot be opened yields an empty range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(sounds_dir, ec)) {
        if (entry.path().extension() != ".wav") continue;
        auto samples = load_wav(entry.path().string());
        // hit.wav is played as "hit". Leaving out empty sounds matters to mix(), which rewinds a
        // loop and reads its first sample without checking the size again.
        if (!samples.empty()) sounds_.emplace(entry.path().stem().string(), std::move(samples));
    }
    if (ec) device::log("audio: no sounds folder " + sounds_dir);
    sum_.resize(2 * 4096);  // the callback's largest request, so it never allocates
    if (output == Output::Device) open_device();
}

void Mixer::open_device() {
    if (tried_ || no_output_) return;
    // Set before the attempt, so a failed one is not repeated either.
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        device::log(std::string("audio: no sound device (") + SDL_GetError() +
                    "); the game plays on silently");
        return;
    }
    audio_initialised_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = callback;
    want.userdata = this;
    // With no changes allowed (the last 0), SDL converts for the hardware itself, and the callback
    // is asked for exactly the format in want.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        device::log(std::string("audio: no sound device (") + SDL_GetError() +
                    "); the game plays on silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_initialised_ = false;
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

Mixer::~Mixer() {
    // Closing stops the callback before the members it reads are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    if (audio_initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Mixer::play(const std::string& name) {
    start(name, {}, false);
}

void Mixer::play_placed(const std::string& name, const device::SoundPlacement& placement) {
    start(name, placement, false);
}

void Mixer::play_over_pause(const std::string& name) {
    start(name, {1, 0, device::kPriorityPlayer}, true);
}

void Mixer::start(const std::string& name, const device::SoundPlacement& placement,
                  bool over_pause) {
    auto it = sounds_.find(name);
    if (it == sounds_.end()) {
        if (std::find(missing_.begin(), missing_.end(), name) == missing_.end()) {
            missing_.push_back(name);
            device::log("audio: no sound \"" + name + "\"");
        }
        return;
    }
    const auto* samples = &it->second;
    const bool loop = name.size() > 5 && name.compare(name.size() - 5, 5, "_loop") == 0;
    if (device_) SDL_LockAudioDevice(device_);
    Voice* slot = nullptr;
    int same = 0;
    Voice* oldest_same = nullptr;
    for (Voice& v : voices_) {
        if (!v.samples) {
            if (!slot) slot = &v;
            continue;
        }
        if (loop && v.loop) {
            // The loop already playing goes on; another loop gives way to it.
            if (v.samples == samples) {
                if (device_) SDL_UnlockAudioDevice(device_);
                return;
            }
            v = {};
            if (!slot) slot = &v;
            continue;
        }
        if (v.samples == samples && !v.loop) {
            ++same;
            if (!oldest_same || v.started < oldest_same->started) oldest_same = &v;
        }
    }
    // A few of one sound at once: forty rifles are heard as a few, the oldest giving way.
    if (same >= kVoicesPerSound) slot = oldest_same;
    // All voices busy: the least important one, nearest its end, unless all matter more.
    if (!slot) {
        // An equal priority gives way; a higher one or a loop does not. With no candidate, slot
        // stays null and the new sound is dropped.
        for (Voice& v : voices_) {
            if (v.loop || v.priority > placement.priority) continue;
            if (!slot || v.priority < slot->priority ||
                (v.priority == slot->priority &&
                 v.samples->size() - v.position < slot->samples->size() - slot->position))
                slot = &v;
        }
    }
    if (slot) {
        // Constant power across the pan, so a sound keeps its loudness as it moves around.
        const float pan = std::clamp(placement.pan, -1.0f, 1.0f);
        // Pan -1..1 becomes an angle of 0..90 degrees. In the centre cos and sin are both 0.707,
        // which the 1.414 in gain brings back to 1 a side; at pan 1 the left gets 0 and the right
        // 1.414.
        const float angle = (pan + 1) * 0.25f * 3.14159265f;
        const float gain = std::clamp(placement.gain, 0.0f, 1.0f) * 1.41421356f;
        *slot = {samples,
                 0,
                 loop,
                 loop && name.rfind("amb_", 0) != 0,
                 over_pause,
                 std::cos(angle) * gain,
                 std::sin(angle) * gain,
                 placement.priority,
                 ++started_};
    }
    if (device_) SDL_UnlockAudioDevice(device_);
}

void Mixer::set_volumes(float master, float music, float effects) {
    master = std::clamp(master, 0.0f, 1.0f);
    if (device_) SDL_LockAudioDevice(device_);
    // The products are taken once here, so mix() needs a single factor per voice: master 0.5 and
    // music 0.8 give 0.4.
    music_gain_ = master * std::clamp(music, 0.0f, 1.0f);
    effects_gain_ = master * std::clamp(effects, 0.0f, 1.0f);
    if (device_) SDL_UnlockAudioDevice(device_);
}

void Mixer::set_paused(bool paused) {
    if (device_) SDL_LockAudioDevice(device_);
    paused_ = paused;
    // What was sounding when the game paused does not resume mid-shot; a loop holds its place.
    if (paused)
        for (Voice& v : voices_)
            if (!v.loop && !v.over_pause) v = {};
    if (device_) SDL_UnlockAudioDevice(device_);
}

void Mixer::stop_loops() {
    if (device_) SDL_LockAudioDevice(device_);
    for (Voice& v : voices_)
        if (v.loop) v = {};
    if (device_) SDL_UnlockAudioDevice(device_);
}

namespace {

// Full scale is 1. Below the knee the mix passes untouched; above it the curve bends toward a
// ceiling just under full scale and never passes it, however many voices add up (the bend's
// limit is reached in floating point long before the sum grows large).
float soft_clip(float x) {
    constexpr float kKnee = 0.6f, kCeiling = 0.97f;
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    // The slope is 1 at the knee, so the two parts join without a corner. An x of 1 gives 0.6 +
    // 0.37 * tanh(0.4 / 0.37), about 0.89.
    const float y = kKnee + (kCeiling - kKnee) * std::tanh((a - kKnee) / (kCeiling - kKnee));
    return x < 0 ? -y : y;
}

}  // namespace

void Mixer::mix(std::int16_t* out, int frames) {
    const std::size_t n = static_cast<std::size_t>(frames) * 2;
    if (sum_.size() < n) sum_.resize(n);
    std::fill(sum_.begin(), sum_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    for (Voice& v : voices_) {
        // A voice skipped for the pause keeps its position, which is how a loop holds its place.
        if (!v.samples || (paused_ && !v.over_pause)) continue;
        const float bus = v.music ? music_gain_ : effects_gain_;
        const float l = v.left * bus / 32768.0f, r = v.right * bus / 32768.0f;
        for (int i = 0; i < frames; ++i) {
            // Checked before each read, so a sound that ends exactly with the block keeps its slot
            // until a later call. Clearing the voice nulls samples, hence the break.
            if (v.position >= v.samples->size()) {
                if (!v.loop) {
                    v = {};
                    break;
                }
                v.position = 0;
            }
            const float s = static_cast<float>((*v.samples)[v.position++]);
            sum_[2 * static_cast<std::size_t>(i)] += s * l;
            sum_[2 * static_cast<std::size_t>(i) + 1] += s * r;
        }
    }
    // The ceiling of 0.97 keeps the result within about 31784 either way, so the cast to 16 bits
    // cannot overflow.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(soft_clip(sum_[i]) * 32767.0f));
}

}  // namespace window
