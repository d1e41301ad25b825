#pragma once
// The picture load the icon rotator and the house ad share: a catalogue picture comes from its
// cache file when that exists, otherwise from the network, and a downloaded picture is written
// to the cache for the next time.

#include <memory>
#include <string>

#include "platform/engine/routine.hpp"
#include "platform/ui/image.hpp"

namespace device {
class Device;
}

namespace ads {

struct PictureLoad {
    enum class Outcome {
        Shown,       // decoded; `texture` holds the pixels
        NotDecoded,  // the bytes are no PNG or JPEG we accept; nothing to show
        NotFetched,  // the download failed
    };
    Outcome outcome = Outcome::NotFetched;
    std::shared_ptr<const ui::Texture> texture;
    std::string detail;  // what went wrong, for the log
};

// Reads `cache_file` when it exists, else downloads `url`. Downloaded bytes are written to the
// cache exactly as they came, but only when they decode, and a cached file that does not decode
// is removed: either would otherwise be used for good, since cache files are never refreshed.
// The pixels are kept in the device's picture cache, so a picture shown again is not decoded
// again. A cached file completes at once; a download waits, and is decoded off the frame loop. The
// cache write happens off the frame loop and is not waited for, and is left out when the disk is
// nearly full.
engine::Routine load_catalogue_picture(device::Device& device, std::string cache_file,
                                       std::string url, PictureLoad& result);

// The diagnostic lines of a load that showed nothing; the download failure's first line is the
// fixed "icon not find".
void log_failed_picture(const PictureLoad& result);

}  // namespace ads
