/*
 * Makes the GL objects the passes draw with and hands them out: shader programs, textures kept
 * behind pool handles, static mesh vertex arrays and one off-screen frame. Textures pass through
 * one upload step that sets both pixels and sampling, whether they are new or replaced. init() has
 * to run before texture() can fall back to the white texture, whose name is 0 until then. The
 * calls change GL bindings and do not put the earlier ones back.
 */
#include "platform/render/gl_device.hpp"

namespace render {

namespace {

// Gives back a shader the caller must delete, or the driver's log. A shader that fails is deleted
// here, so an error leaves nothing to free.
base::Result<GLuint> compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed so the text ends properly even if the driver writes nothing; a longer log is cut
        // to fit.
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        return base::error(std::string("shader does not compile: ") + log);
    }
    return s;
}

// Gives the texture fresh storage, so the same name can take an image of another size, and leaves
// it bound.
void upload(GLuint t, int w, int h, const std::uint8_t* rgba, GlDevice::Sampling sampling) {
    using S = GlDevice::Sampling;
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLint mag = sampling == S::Nearest ? GL_NEAREST : GL_LINEAR;
    // Set for every texture, because GL's default minifying filter expects mipmaps and a texture
    // without them would count as incomplete.
    GLint min = mag;
    if (sampling == S::Surface) {
        // Built from the level just uploaded, so it has to follow glTexImage2D: an 8x8 image gains
        // levels of 4x4, 2x2 and 1x1.
        glGenerateMipmap(GL_TEXTURE_2D);
        min = GL_LINEAR_MIPMAP_LINEAR;
    }
    const GLint wrap = sampling == S::Surface ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace

// On success the caller owns the program; on each failing path the shaders and program made so far
// are deleted first.
base::Result<GLuint> link_program(const char* vs, const char* fs) {
    const auto compiled_v = compile(GL_VERTEX_SHADER, vs);
    if (!compiled_v) return base::error(compiled_v.error());
    const GLuint v = *compiled_v;
    const auto compiled_f = compile(GL_FRAGMENT_SHADER, fs);
    if (!compiled_f) {
        glDeleteShader(v);
        return base::error(compiled_f.error());
    }
    const GLuint f = *compiled_f;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader still attached is only marked for deletion and goes when the program does, so the
    // program is all that is left to own.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        return base::error(std::string("shaders do not link: ") + log);
    }
    return p;
}

void GlDevice::init() {
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    upload(white_, 1, 1, px, Sampling::Nearest);
}

TextureHandle GlDevice::add_texture(int width, int height, const std::uint8_t* rgba,
                                    Sampling sampling) {
    GLuint t = 0;
    glGenTextures(1, &t);
    upload(t, width, height, rgba, sampling);
    return textures_.add(t);
}

// The GL name stays the same, so handles to it remain good; a stale handle changes nothing. The
// new pixels are sampled as a Picture.
void GlDevice::replace_texture(TextureHandle h, int width, int height, const std::uint8_t* rgba) {
    if (const GLuint* t = textures_.get(h)) upload(*t, width, height, rgba, Sampling::Picture);
}

void GlDevice::remove_texture(TextureHandle h) {
    // The pool gives the name back only for a live handle, so removing the same texture twice
    // deletes it once.
    if (auto t = textures_.remove(h)) glDeleteTextures(1, &*t);
}

GLuint GlDevice::texture(TextureHandle h) const {
    const GLuint* t = textures_.get(h);
    return t ? *t : white_;
}

MeshBuffer GlDevice::add_mesh(const MeshData& data) {
    MeshBuffer m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    // Must be bound before the attribute pointers are set, since each one records the buffer bound
    // at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, u)));
    // The vertex array remembers this binding, so it is made while the array is bound. Indices are
    // 16-bit, which limits one mesh to 65536 vertices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.index_count = static_cast<GLsizei>(data.indices.size());
    return m;
}

void GlDevice::bind_target(int w, int h) {
    // Storage is made again only when the size changes; the three GL names are made once and kept,
    // so target() stays the same across a resize.
    if (!fbo_ || w != fbo_width_ || h != fbo_height_) {
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenRenderbuffers(1, &color_rb_);
            glGenRenderbuffers(1, &depth_rb_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, color_rb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_rb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_rb_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb_);
        fbo_width_ = w;
        fbo_height_ = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

}  // namespace render
