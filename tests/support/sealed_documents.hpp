#pragma once
// The game's configuration documents sealed for a publisher at another address than the
// build's: what a test or a benchmark needs to play the whole game against a server of its
// own on a free port.
//
// Needs ADGAME_CONFIG_PASSPHRASE, ADGAME_CONTENT_DIR and ADGAME_BINARY_DIR defined, and
// ads_config linked.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ads/config/string_cipher.hpp"

namespace testsupport {

inline std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The document source content/config/<name>.xml with the publisher's address (for example
// "http://127.0.0.1:40123") put in, sealed as the build seals it.
inline std::string sealed_document(const std::string& name, const std::string& base) {
    std::string text =
        read_bytes(std::filesystem::path(ADGAME_CONTENT_DIR) / "config" / (name + ".xml"));
    const std::string placeholder = "@PUBLISHER_URL@";
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + base.size()))
        text.replace(at, placeholder.size(), base);
    return ads::StringCipher::encrypt(text, ADGAME_CONFIG_PASSPHRASE).text;
}

// A copy of the build's packaged assets whose Data.xml sends the loading chain to base.
inline void write_packaged_assets(const std::filesystem::path& assets, const std::string& base) {
    namespace fs = std::filesystem;
    fs::create_directories(assets);
    fs::copy(fs::path(ADGAME_BINARY_DIR) / "assets", assets,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(assets / "Data.xml", std::ios::binary) << sealed_document("packaged", base);
}

// A publisher folder (the pictures of content/publisher and the two sealed documents) for a
// server at base.
inline void write_publisher_folder(const std::filesystem::path& folder, const std::string& base) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::copy(fs::path(ADGAME_CONTENT_DIR) / "publisher", folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(folder / "account.txt", std::ios::binary) << sealed_document("account", base);
    std::ofstream(folder / "game.txt", std::ios::binary) << sealed_document("game", base);
}

}  // namespace testsupport
