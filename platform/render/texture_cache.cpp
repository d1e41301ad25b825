/*
 * Turns picture names and decoded pixels into GL textures, handing back an integer key or the GL
 * name. Named files go into one growing list, with a separate name map per sampling mode, so a
 * name wanted both ways is uploaded twice. Decoded pictures are found by address, checked by
 * stamp, and let go once undrawn for long enough. Ages are counted in end_frame calls, so it needs
 * one call a frame.
 */
#include "platform/render/texture_cache.hpp"

#include "platform/device/log.hpp"
#include "platform/render/renderer.hpp"

namespace render {

namespace {

// A picture not drawn for this many frames is let go, checked every kSweepEvery frames: an ad
// shown now and then is uploaded again, and the freed ones do not pile up.
constexpr std::uint64_t kUnusedFrames = 120;
constexpr std::uint64_t kSweepEvery = 60;

}  // namespace

std::uint32_t TextureCache::key_of(const std::string& name) {
    return load(name, GlDevice::Sampling::Surface, surface_keys_);
}

GLuint TextureCache::named(const std::string& name) {
    return by_key(load(name, GlDevice::Sampling::Picture, picture_keys_));
}

std::uint32_t TextureCache::load(const std::string& name, GlDevice::Sampling sampling,
                                 std::unordered_map<std::string, std::uint32_t>& keys) {
    if (name.empty()) return 0;
    auto it = keys.find(name);
    if (it != keys.end()) return it->second;
    std::uint32_t key = 0;
    const std::string path = content_dir_ + "/" + name;
    auto picture = read_png(path);
    if (!picture) picture = read_png(path + ".png");
    if (!picture) {
        device::log("render: texture \"" + name + "\" not loaded (" + picture.error() +
                    "); drawn plain");
    } else {
        named_.push_back(
            device_.add_texture(picture->width, picture->height, picture->rgba.data(), sampling));
        // Keys are the index plus one, keeping 0 for white: the first file gets key 1 and by_key
        // reads named_[0].
        key = static_cast<std::uint32_t>(named_.size());
    }
    // A failed load is stored as 0 too, so the file is not tried or logged again.
    keys.emplace(name, key);
    return key;
}

GLuint TextureCache::by_key(std::uint32_t key) const {
    if (key == 0 || key > named_.size()) return device_.white();
    return device_.texture(named_[key - 1]);
}

GLuint TextureCache::pixels(const ui::Texture& picture) {
    if (!picture.valid()) return device_.white();
    const std::uint64_t stamp = picture.stamp.value();
    auto it = pictures_.find(&picture);
    if (it == pictures_.end()) {
        const TextureHandle h = device_.add_texture(
            picture.width, picture.height, picture.rgba.data(), GlDevice::Sampling::Picture);
        it = pictures_.emplace(&picture, Uploaded{h, stamp, frame_}).first;
    } else if (it->second.stamp != stamp) {
        // Another picture now lives where a freed one did.
        device_.replace_texture(it->second.handle, picture.width, picture.height,
                                picture.rgba.data());
        it->second.stamp = stamp;
    }
    it->second.last_used = frame_;
    return device_.texture(it->second.handle);
}

void TextureCache::end_frame() {
    ++frame_;
    if (frame_ % kSweepEvery != 0) return;
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // With its last use in frame 10, a picture survives the sweep at 120 (age 110) and goes in
        // the one at 180 (age 170).
        if (frame_ - it->second.last_used > kUnusedFrames) {
            device_.remove_texture(it->second.handle);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace render
