/*
 * Keeps one growing GL buffer of per-instance records and the vertex array that reads it, and
 * draws a quad for each record. create() comes first; then each frame calls reserve(), upload()
 * and draw() in that order.
 */
#include "platform/render/instance_stream.hpp"

namespace render {

InstanceStream::~InstanceStream() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

void InstanceStream::create(std::size_t record_size, std::initializer_list<Attribute> attributes,
                            std::size_t capacity) {
    record_size_ = record_size;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A capacity of 0 leaves the buffer without storage until reserve() makes some.
    if (capacity > 0) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * record_size_), nullptr,
                     GL_DYNAMIC_DRAW);
        capacity_ = capacity;
    }
    for (const Attribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(record_size_),
                              reinterpret_cast<const void*>(a.offset));
        // Steps once per instance, so all four corners of a quad read the same record.
        glVertexAttribDivisor(a.location, 1);
    }
    glBindVertexArray(0);
}

// Growing discards the old records, so it belongs before upload(). The buffer's name is unchanged,
// so the vertex array still points at it.
void InstanceStream::reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    capacity_ = capacity;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * record_size_), nullptr,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void InstanceStream::upload(const void* records, std::size_t count) {
    if (count == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * record_size_), records);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void InstanceStream::draw(std::size_t count) const {
    glBindVertexArray(vao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
    glBindVertexArray(0);
}

}  // namespace render
