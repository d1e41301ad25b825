/*
 * Builds the phone's services from one DeviceConfig and works out where the settings database
 * lives.
 */
#include "platform/device/device.hpp"

namespace device {

namespace {

std::filesystem::path settings_file(const DeviceConfig& config, const FileSystem& files) {
    return config.settings_path.empty() ? files.data_dir() / "settings.db" : config.settings_path;
}

}  // namespace

// files_ is declared before settings_, so it is already built when settings_file() asks it for the
// data folder.
Device::Device(DeviceConfig config)
    : files_(config.assets_dir, config.data_dir),
      settings_(settings_file(config, files_)),
      fetch_(config.assets_dir, config.fetch),
      random_(config.seed),
      packages_(config.installed_packages),
      reachability_(config.reachability),
      platform_(config.platform),
      package_id_(std::move(config.package_id)) {
    opener_.set_hand_to_desktop(config.hand_urls_to_desktop);
}

}  // namespace device
