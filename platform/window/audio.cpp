/*
 * Loads the WAV files of a folder and mixes them into one mono stream. Game code starts and stops
 * voices, while SDL calls mix() through the callback on its own audio thread. Voices and the
 * paused flag are shared between the two, so they are changed under the device lock, which SDL
 * itself holds during the callback. Voices point into the loaded sounds, which are all in place
 * before the device opens.
 */
#include "platform/window/audio.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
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
    // Negative means failure, 0 that the data already has the wanted format, and 1 that a
    // conversion is needed.
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                        1, Mixer::kRate);
    if (built < 0) {
        device::log("audio: cannot convert " + path + ": " + SDL_GetError());
    } else {
        // SDL converts in place and the data may grow on the way, so the buffer has len_mult times
        // the source size.
        std::vector<Uint8> buffer(static_cast<std::size_t>(length) *
                                  static_cast<std::size_t>(cvt.len_mult));
        std::copy(data, data + length, buffer.begin());
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(length);
        if (built == 0 || SDL_ConvertAudio(&cvt) == 0) {
            const int bytes = built == 0 ? static_cast<int>(length) : cvt.len_cvt;
            out.resize(static_cast<std::size_t>(bytes) / 2);
            std::memcpy(out.data(), buffer.data(), out.size() * 2);
        }
    }
    SDL_FreeWAV(data);
    return out;
}

// Samples are 16-bit mono, so 1024 bytes are 512 frames.
void callback(void* self, Uint8* stream, int bytes) {
    static_cast<Mixer*>(self)->mix(reinterpret_cast<std::int16_t*>(stream), bytes / 2);
}

}  // namespace

Mixer::Mixer(const std::string& sounds_dir) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        device::log(std::string("audio: no sound device (") + SDL_GetError() +
                    "); the game plays on silently");
        return;
    }
    std::error_code ec;
    // With the error code, opening a missing folder gives an empty range instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(sounds_dir, ec)) {
        if (entry.path().extension() != ".wav") continue;
        auto samples = load_wav(entry.path().string());
        // An empty sound must stay out: a looping voice that wraps in mix() reads sample 0 without
        // checking again.
        if (!samples.empty()) sounds_.emplace(entry.path().stem().string(), std::move(samples));
    }
    if (ec) device::log("audio: no sounds folder " + sounds_dir);
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = callback;
    want.userdata = this;
    // Allowing no changes makes SDL convert for the hardware itself, so mix() can count on the
    // wanted format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        device::log(std::string("audio: no sound device (") + SDL_GetError() +
                    "); the game plays on silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused; the callback starts only now, with the sounds loaded.
    SDL_PauseAudioDevice(device_, 0);
}

Mixer::~Mixer() {
    if (device_) {
        // Closing comes first, as it ends the callbacks that use this object.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else if (SDL_WasInit(SDL_INIT_AUDIO)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void Mixer::play(const std::string& name) {
    auto it = sounds_.find(name);
    if (it == sounds_.end()) {
        // Each missing name is logged once, however often it is played.
        if (std::find(missing_.begin(), missing_.end(), name) == missing_.end()) {
            missing_.push_back(name);
            device::log("audio: no sound \"" + name + "\"");
        }
        return;
    }
    // "rain_loop" loops; a bare "_loop" does not, as something must precede the suffix.
    const bool loop = name.size() > 5 && name.compare(name.size() - 5, 5, "_loop") == 0;
    if (device_) SDL_LockAudioDevice(device_);
    Voice* slot = nullptr;
    for (Voice& v : voices_) {
        if (loop && v.loop) {
            // The loop already playing goes on; another loop gives way to it.
            if (v.samples == &it->second) {
                slot = nullptr;
                if (device_) SDL_UnlockAudioDevice(device_);
                return;
            }
            v = {};
        }
    }
    for (Voice& v : voices_)
        if (!v.samples) {
            slot = &v;
            break;
        }
    // All voices busy: the one nearest its end is cut for the new sound.
    if (!slot) {
        slot = &voices_[0];
        for (Voice& v : voices_)
            if (!v.loop && v.samples->size() - v.position < slot->samples->size() - slot->position)
                slot = &v;
    }
    *slot = {&it->second, 0, loop};
    if (device_) SDL_UnlockAudioDevice(device_);
}

void Mixer::set_paused(bool paused) {
    if (device_) SDL_LockAudioDevice(device_);
    paused_ = paused;
    // What was sounding when the game paused does not resume mid-shot; a loop holds its place.
    if (paused)
        for (Voice& v : voices_)
            if (!v.loop) v = {};
    if (device_) SDL_UnlockAudioDevice(device_);
}

void Mixer::stop_loops() {
    if (device_) SDL_LockAudioDevice(device_);
    for (Voice& v : voices_)
        if (v.loop) v = {};
    if (device_) SDL_UnlockAudioDevice(device_);
}

void Mixer::mix(std::int16_t* out, int frames) {
    // SDL does not clear the buffer, and the voices below add to what it holds.
    std::fill(out, out + frames, std::int16_t{0});
    if (paused_) return;
    for (Voice& v : voices_) {
        if (!v.samples) continue;
        for (int i = 0; i < frames; ++i) {
            // Tested before each read, so a sound of exactly 512 samples fills a 512-frame block
            // and frees its voice in the next.
            if (v.position >= v.samples->size()) {
                if (!v.loop) {
                    v = {};
                    break;
                }
                v.position = 0;
            }
            // Summed as int, since 30000 + 10000 would not fit 16 bits; the clamp gives 32767.
            const int s = out[i] + (*v.samples)[v.position++];
            out[i] = static_cast<std::int16_t>(std::clamp(s, -32768, 32767));
        }
    }
}

}  // namespace window
