#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/audio.hpp"

namespace {

// A mono 16-bit WAV at the mixer's rate holding one constant level, so what the mixer puts
// out is the plain sum of the voices sounding.
void write_level(const std::filesystem::path& file, std::int16_t level, int frames) {
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = static_cast<std::uint32_t>(frames) * 2;
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(window::Mixer::kRate);
    u32(window::Mixer::kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    const std::vector<std::int16_t> samples(static_cast<std::size_t>(frames), level);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

class MixerTest : public ::testing::Test {
  protected:
    static constexpr std::int16_t kEnemyLevel = 600, kPlayerLevel = 2500;
    static constexpr int kEnemySounds = 12;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("adgame-mixer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // The enemies' shots ring for a second, the player's for a quarter: the player's is
        // always the voice nearest its end, the one a plain "oldest/shortest goes" rule drops.
        for (int i = 0; i < kEnemySounds; ++i)
            write_level(dir / ("enemy_" + std::to_string(i) + ".wav"), kEnemyLevel,
                        window::Mixer::kRate);
        write_level(dir / "player_shot.wav", kPlayerLevel, window::Mixer::kRate / 4);
        mixer = std::make_unique<window::Mixer>(dir.string(), window::Mixer::Output::None);
    }
    void TearDown() override {
        mixer.reset();
        std::filesystem::remove_all(dir);
    }

    // The left channel of the next few frames (all voices are centred, so both sides match).
    int level_now() {
        std::vector<std::int16_t> out(2 * 64);
        mixer->mix(out.data(), 64);
        EXPECT_EQ(out[0], out[1]);
        EXPECT_EQ(out[0], out[126]) << "the level changed within one short mix";
        return out[0];
    }

    void enemy_fires(int sound) {
        mixer->play_placed("enemy_" + std::to_string(sound), {1.0f, 0.0f, device::kPriorityWorld});
    }

    std::filesystem::path dir;
    std::unique_ptr<window::Mixer> mixer;
};

// Forty enemies firing fill every voice; the player's own shot still sounds, one enemy shot
// makes way for it, and no later enemy shot takes its voice while it rings.
TEST_F(MixerTest, ThePlayersGunTakesAVoiceFromEnemyGunfireAndKeepsIt) {
    ASSERT_EQ(mixer->sound_count(), static_cast<std::size_t>(kEnemySounds + 1));
    // Two shots each of eight sounds: every voice busy, no sound at its own cap.
    for (int i = 0; i < window::Mixer::kVoices; ++i) enemy_fires(i % 8);
    const int all_enemies = level_now();
    ASSERT_NEAR(all_enemies, window::Mixer::kVoices * kEnemyLevel, 2);

    mixer->play_placed("player_shot", {1.0f, 0.0f, device::kPriorityPlayer});
    const int with_player = (window::Mixer::kVoices - 1) * kEnemyLevel + kPlayerLevel;
    EXPECT_NEAR(level_now(), with_player, 2) << "the player's shot did not sound";

    // More enemies open fire with sounds not yet at their cap, so each needs a busy voice.
    for (int round = 0; round < 3; ++round)
        for (int i = 8; i < kEnemySounds; ++i) enemy_fires(i);
    EXPECT_NEAR(level_now(), with_player, 2) << "enemy gunfire took the player's voice";
}

// A sound is heard a few times at once at most; a fifth start of it replaces its oldest voice
// instead of taking another.
TEST_F(MixerTest, OneSoundHoldsAtMostItsCapOfVoices) {
    for (int i = 0; i < window::Mixer::kVoicesPerSound + 3; ++i) enemy_fires(0);
    EXPECT_NEAR(level_now(), window::Mixer::kVoicesPerSound * kEnemyLevel, 2);
}

}  // namespace
