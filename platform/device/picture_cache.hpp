#pragma once
// Decoded pictures kept for their next showing, and decodes done away from the frame loop.
// A picture shown again (the icon rotator comes back to it, the house ad shows the same
// creative) is taken from here instead of being decoded again; the cache holds at most a
// budget of pixel bytes and lets the least recently used pictures go first.
//
// A decode handed over by poll() is always the one queued before the previous poll: the work
// runs on a worker thread meanwhile, and poll() waits for what is left of it, so the frame a
// picture appears in does not depend on how fast the machine is (a run on the virtual clock
// repeats), and a frame waits at most for one picture within the size limit.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/device/picture_decode.hpp"

namespace device {

class PictureDecode {
  public:
    const std::string& key() const { return key_; }
    bool done() const { return done_; }
    bool ok() const { return done_ && picture_ != nullptr; }
    const std::string& error() const { return error_; }  // empty unless done and failed
    const std::shared_ptr<const Picture>& picture() const { return picture_; }

  private:
    friend class PictureCache;
    explicit PictureDecode(std::string key) : key_(std::move(key)) {}

    std::string key_;
    bool done_ = false;
    std::shared_ptr<const Picture> picture_;
    std::string error_;
};

class PictureCache {
  public:
    // Four full-screen pictures at the size limit.
    static constexpr std::size_t kDefaultBudgetBytes = 64u << 20;

    explicit PictureCache(std::size_t budget_bytes = kDefaultBudgetBytes);
    // Drops the decodes still queued; none is handed over any more.
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture kept under `key`, now the most recently used; none when not kept.
    std::shared_ptr<const Picture> find(const std::string& key);
    // Decodes `bytes` off the frame loop and keeps the picture under `key` (which is also its
    // source for logs). A picture already kept is done at once, without decoding.
    std::shared_ptr<PictureDecode> decode(std::string key, std::vector<std::uint8_t> bytes);
    // Decodes on the calling thread and keeps the picture, for a caller whose load must complete
    // within its step (a file already on disk). The decoder's limits bound what this costs: a
    // frame waits at most for one picture within the size limit.
    base::Result<std::shared_ptr<const Picture>> decode_now(const std::string& key,
                                                            std::span<const std::uint8_t> bytes);
    // Once a frame: hands over the decodes queued before the previous call.
    void poll();
    std::size_t pending() const;  // queued or not yet handed over

    std::size_t bytes_kept() const { return bytes_kept_; }
    std::size_t pictures_kept() const { return index_.size(); }
    std::size_t decodes_run() const { return decodes_run_; }  // bytes actually decoded

  private:
    void keep(const std::shared_ptr<const Picture>& picture, const std::string& key);

    struct Worker;
    std::size_t budget_;
    std::size_t bytes_kept_ = 0;
    std::size_t decodes_run_ = 0;
    // Most recently used first.
    std::list<std::pair<std::string, std::shared_ptr<const Picture>>> recent_;
    std::unordered_map<std::string, decltype(recent_)::iterator> index_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace device
