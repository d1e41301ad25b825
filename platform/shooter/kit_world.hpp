#pragma once
// What the kit keeps per world: the live player rigs (so characters never search the scene
// for the player), a stagger counter for the characters' sight checks, and a fixed-seed random
// source for worlds that run without device services.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/device/device.hpp"
#include "platform/device/random.hpp"
#include "platform/engine/world.hpp"

namespace shooter {

class FPSPlayer;

class KitWorld {
  public:
    explicit KitWorld(engine::World& world) : world_(world) {}

    // Rigs join while enabled on an active object and leave when disabled.
    void add_player(FPSPlayer* p) {
        if (std::find(players_.begin(), players_.end(), p) == players_.end()) players_.push_back(p);
    }
    void remove_player(FPSPlayer* p) {
        players_.erase(std::remove(players_.begin(), players_.end(), p), players_.end());
    }
    // The first live rig, or null.
    FPSPlayer* player() const { return players_.empty() ? nullptr : players_.front(); }

    // 0..1, spread evenly over successive callers, so characters placed together do not all
    // cast their sight rays in the same frame.
    double next_stagger() {
        constexpr double kGolden = 0.6180339887498949;
        stagger_ += kGolden;
        stagger_ -= static_cast<double>(static_cast<std::int64_t>(stagger_));
        return stagger_;
    }

    // The device's seeded source when the world has one; a fixed seed otherwise, so runs
    // without device services still repeat.
    device::Random& random() { return world_.has_device() ? world_.device().random() : fallback_; }

  private:
    engine::World& world_;
    std::vector<FPSPlayer*> players_;
    double stagger_ = 0;
    device::Random fallback_{0x5eedu};
};

}  // namespace shooter
