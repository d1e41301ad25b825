#pragma once
// A phone for tests: a scratch folder, device services (Android, on a local network, settings
// in memory) and a world on the virtual clock, with or without a content folder of the test's
// own. Fixtures inherit it to get `dir`, `dev` and `world`.

#include <optional>
#include <string>

#include "platform/device/device.hpp"
#include "platform/engine/world.hpp"
#include "scratch.hpp"

namespace testsupport {

struct Phone {
    Phone() : Phone(std::nullopt) {}
    // With a content folder inside `dir`, named by `content` ("" for `dir` itself), which the
    // fixture writes before the first scene loads.
    explicit Phone(std::optional<std::string> content)
        : world(engine::WorldConfig{
              content ? (content->empty() ? dir.path() : dir.path() / *content).string()
                      : std::string(),
              nullptr, &dev}) {}

    TempDir dir;
    device::Device dev{[this] {
        device::DeviceConfig c;
        c.assets_dir = dir.path();
        c.data_dir = dir.path() / "data";
        c.settings_path = ":memory:";
        return c;
    }()};
    engine::World world;
};

}  // namespace testsupport
