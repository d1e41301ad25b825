#pragma once
// A phone for tests below the ad layer: a scratch folder, device services (Android, on a
// local network, settings in memory) and a world on the virtual clock. Fixtures inherit it to
// get `dir`, `dev` and `world`.

#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "scratch.hpp"

namespace testsupport {

struct Phone {
    TempDir dir;
    device::Device dev{[this] {
        device::DeviceConfig c;
        c.assets_dir = dir.path();
        c.data_dir = dir.path() / "data";
        c.settings_path = ":memory:";
        return c;
    }()};
    engine::World world{engine::WorldConfig{{}, nullptr, &dev}};
};

}  // namespace testsupport
