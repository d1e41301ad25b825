#pragma once
// Quads drawn one per record of a per-frame list (particles, decals): one vertex array whose
// attributes all advance once per instance, over one buffer refilled each frame. The quad's
// corners come from gl_VertexID in the pass's shader, so there is no vertex buffer of its own.

#include <GLES3/gl3.h>

#include <cstddef>
#include <initializer_list>

namespace render {

class InstanceStream {
  public:
    // `floats` floats at `offset` bytes into each record, read at shader location `location`.
    struct Attribute {
        GLuint location;
        GLint floats;
        std::size_t offset;
    };

    InstanceStream() = default;
    InstanceStream(const InstanceStream&) = delete;
    InstanceStream& operator=(const InstanceStream&) = delete;
    ~InstanceStream();

    // Makes the vertex array for records of `record_size` bytes, with room for `capacity`.
    void create(std::size_t record_size, std::initializer_list<Attribute> attributes,
                std::size_t capacity);
    // Room for at least `capacity` records; the buffer only ever grows.
    void reserve(std::size_t capacity);
    // The frame's records, `count` of them (at most the capacity).
    void upload(const void* records, std::size_t count);
    // Draws `count` quads, one per record uploaded.
    void draw(std::size_t count) const;

  private:
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t record_size_ = 0, capacity_ = 0;
};

}  // namespace render
