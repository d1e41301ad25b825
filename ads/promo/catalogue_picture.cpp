#include "ads/promo/catalogue_picture.hpp"

#include "platform/device/device.hpp"
#include "platform/device/log.hpp"

namespace ads {

namespace {

engine::Routine decode_into(device::Device& device, PictureLoad& result, const std::string& key,
                            std::vector<std::uint8_t> bytes, const std::string& source) {
    auto decode = device.pictures().decode(key, std::move(bytes));
    co_await engine::wait_done(decode);
    if (!decode->ok()) {
        result.outcome = PictureLoad::Outcome::NotDecoded;
        result.detail = source + ": " + decode->error();
        co_return;
    }
    result.outcome = PictureLoad::Outcome::Shown;
    result.texture = decode->picture();
}

}  // namespace

engine::Routine load_catalogue_picture(device::Device& device, std::string cache_file,
                                       std::string url, PictureLoad& result) {
    result = PictureLoad{};
    // Pictures are kept decoded under their cache file's name, whichever way they came.
    if (auto kept = device.pictures().find(cache_file)) {
        result.outcome = PictureLoad::Outcome::Shown;
        result.texture = std::move(kept);
        co_return;
    }
    auto& files = device.files();
    if (files.exists(cache_file)) {
        auto bytes = files.read_bytes(cache_file);
        if (!bytes) {
            result.outcome = PictureLoad::Outcome::NotDecoded;
            result.detail = cache_file + ": cannot be read";
            co_return;
        }
        // A file on disk completes within the step that started the load; the decoder's limits
        // keep that short. Only a download, which waits anyway, is decoded off the frame loop.
        auto picture = device.pictures().decode_now(cache_file, *bytes);
        if (picture) {
            result.outcome = PictureLoad::Outcome::Shown;
            result.texture = std::move(*picture);
        } else {
            result.outcome = PictureLoad::Outcome::NotDecoded;
            result.detail = cache_file + ": " + picture.error();
        }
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
    co_await decode_into(device, result, cache_file, request->bytes(), url);
    if (result.outcome != PictureLoad::Outcome::Shown) co_return;
    // The player's progress needs the last free bytes more than a promotion picture does; the
    // picture is shown either way and fetched again next time.
    if (!files.room_for_cache(request->bytes().size())) co_return;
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
