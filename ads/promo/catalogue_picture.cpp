#include "ads/promo/catalogue_picture.hpp"

#include "ads/config/image_decode.hpp"
#include "platform/device/device.hpp"
#include "platform/device/log.hpp"

namespace ads {

namespace {

void decode_into(PictureLoad& result, std::span<const std::uint8_t> bytes,
                 const std::string& source) {
    std::string why;
    auto texture = decode_image(bytes, source, &why);
    if (!texture) {
        result.outcome = PictureLoad::Outcome::NotDecoded;
        result.detail = source + ": " + why;
        return;
    }
    result.outcome = PictureLoad::Outcome::Shown;
    result.texture = std::make_shared<const ui::Texture>(std::move(*texture));
}
}  // namespace

engine::Routine load_catalogue_picture(device::Device& device, std::string cache_file,
                                       std::string url, PictureLoad& result) {
    result = PictureLoad{};
    auto& files = device.files();
    if (files.exists(cache_file)) {
        auto bytes = files.read_bytes(cache_file);
        if (!bytes) {
            result.outcome = PictureLoad::Outcome::NotDecoded;
            result.detail = cache_file + ": cannot be read";
            co_return;
        }
        decode_into(result, *bytes, cache_file);
        // Cache files are never refreshed, so one that does not decode (a server's error page
        // cached by an older version, a damaged disk) would break this picture for good.
        if (result.outcome == PictureLoad::Outcome::NotDecoded && files.remove(cache_file))
            result.detail += "; removed it so the next load fetches the picture again";
        co_return;
    }
    auto request = device.fetch().get(url);
    co_await engine::wait_done(request);
    if (!request->ok()) {
        result.outcome = PictureLoad::Outcome::NotFetched;
        result.detail = url + ": " + request->error();
        co_return;
    }
    decode_into(result, request->bytes(), url);
    if (result.outcome != PictureLoad::Outcome::Shown) co_return;
    // Written away from the frame loop; the picture is shown either way, and a write that
    // fails is logged when the file system hands its result over.
    files.write_bytes_async(cache_file, request->bytes());
}

void log_failed_picture(const PictureLoad& result) {
    switch (result.outcome) {
        case PictureLoad::Outcome::Shown:
            return;
        case PictureLoad::Outcome::NotFetched:
            device::log("icon not find");
            device::log("promotion picture download failed: " + result.detail);
            return;
        case PictureLoad::Outcome::NotDecoded:
            device::log("promotion picture not decoded: " + result.detail);
            return;
    }
}

}  // namespace ads
