#pragma once
// The renderer's only owner of GL objects beyond a pass's own program: shader programs,
// textures behind generation-checked handles, static meshes and the off-screen frame. Passes
// ask it for what they bind and never keep a raw texture name across frames.

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

#include "platform/base/result.hpp"
#include "platform/render/handle_pool.hpp"
#include "platform/render/primitives.hpp"

namespace render {

// A linked program from vertex and fragment source, or why the driver refused it.
base::Result<GLuint> link_program(const char* vertex, const char* fragment);

using TextureHandle = Handle;

// A vertex array over a static mesh: positions at location 0, normals at 1, uvs at 2.
struct MeshBuffer {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei index_count = 0;
};

class GlDevice {
  public:
    GlDevice() = default;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Makes the plain white texture; needs the context current.
    void init();

    // How a texture is sampled: a picture (UI, font) filters and clamps at its edges; a surface
    // repeats across a wall and has mipmaps, so it stays calm far away.
    enum class Sampling { Nearest, Picture, Surface };

    // RGBA rows top to bottom, as pictures are decoded.
    TextureHandle add_texture(int width, int height, const std::uint8_t* rgba, Sampling sampling);
    // Replaces the pixels behind a live handle (same or a new size).
    void replace_texture(TextureHandle h, int width, int height, const std::uint8_t* rgba);
    void remove_texture(TextureHandle h);
    // The GL name to bind: the white texture for a stale or empty handle.
    GLuint texture(TextureHandle h) const;
    GLuint white() const { return white_; }
    std::size_t texture_count() const { return textures_.size(); }

    // Uploads a mesh and leaves its vertex array bound, so the caller can add attributes.
    MeshBuffer add_mesh(const MeshData& data);

    // The off-screen frame every pass draws into, made or resized to fit.
    void bind_target(int width, int height);
    GLuint target() const { return fbo_; }
    int target_width() const { return fbo_width_; }
    int target_height() const { return fbo_height_; }

  private:
    HandlePool<GLuint> textures_;
    GLuint white_ = 0;
    GLuint fbo_ = 0, color_rb_ = 0, depth_rb_ = 0;
    int fbo_width_ = 0, fbo_height_ = 0;
};

}  // namespace render
