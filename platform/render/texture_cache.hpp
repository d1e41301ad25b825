#pragma once
// The textures meshes and pictures draw with: files named in scene data, read once from the
// content folder, and pixels decoded by code (ad creatives), uploaded on first sight and again
// whenever a different picture turns up at a known address.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/frame_plan.hpp"
#include "platform/render/gl_device.hpp"
#include "platform/ui/image.hpp"

namespace render {

class TextureCache : public TextureKeys {
  public:
    TextureCache(GlDevice& device, std::string content_dir)
        : device_(device), content_dir_(std::move(content_dir)) {}

    // A mesh's texture by name, repeating and mipmapped: its key, loading it on first use; 0
    // (white) for one that will not load, which is logged once.
    std::uint32_t key_of(const std::string& name) override;
    GLuint by_key(std::uint32_t key) const;
    // A UI picture by name, clamped at its edges.
    GLuint named(const std::string& name);
    // Decoded pixels; white when they are not a valid picture.
    GLuint pixels(const ui::Texture& picture);
    // Lets go of pictures not drawn for a while (creatives come and go with the ads).
    void end_frame();
    std::size_t picture_count() const { return pictures_.size(); }
    const std::string& content_dir() const { return content_dir_; }

  private:
    struct Uploaded {
        TextureHandle handle;
        std::uint64_t stamp;
        std::uint64_t last_used;
    };

    GlDevice& device_;
    std::string content_dir_;
    std::uint32_t load(const std::string& name, GlDevice::Sampling sampling,
                       std::unordered_map<std::string, std::uint32_t>& keys);

    std::unordered_map<std::string, std::uint32_t> surface_keys_, picture_keys_;
    std::vector<TextureHandle> named_;  // key - 1
    std::unordered_map<const ui::Texture*, Uploaded> pictures_;
    std::uint64_t frame_ = 0;
};

}  // namespace render
