#pragma once
// A network by its names, header-only so that a build which leaves the network out can still
// say what it left out: the shipped scenes and prefabs name the network's component types, and
// the loader skips those components (one log line each) instead of refusing the file.

#include <span>
#include <string_view>

namespace ads {

struct NetworkIdentity {
    std::string_view folder;   // its folder under ads/networks/ and its ADGAME_AD_NETWORKS name
    std::string_view token;    // its order token in the configuration document
    std::string_view journal;  // the network its simulated SDK writes to the journal as
    std::span<const std::string_view> scene_types;
};

}  // namespace ads
