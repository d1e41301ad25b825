#include "platform/render/renderer.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "platform/device/log.hpp"
#include "platform/engine/camera.hpp"
#include "platform/render/primitives.hpp"
#include "platform/render/scene_components.hpp"
#include "platform/render/view_volume.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_layout.hpp"

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace render {

bool read_png(const std::string&, int&, int&, std::vector<std::uint8_t>&, std::string&);

namespace {

constexpr int kPrimitiveCount = 6;
constexpr int kAtlasSize = 1024;
constexpr int kFirstChar = 32;
constexpr int kCharCount = 224;  // printable ASCII and Latin-1
constexpr std::array<float, 6> kBakedSizes = {12, 18, 26, 38, 56, 84};

// Fragment shaders ask for highp, which ES 3.0 requires every GPU to have: Mesa's software
// rasteriser carries mediump out in emulated half floats, several times slower than full ones.
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_col0;
layout(location = 4) in vec4 i_col1;
layout(location = 5) in vec4 i_col2;
layout(location = 6) in vec4 i_col3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emission;
uniform mat4 u_view_proj;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_camera;
out vec3 v_eye;
out vec3 v_light;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_emission;
void main() {
    mat4 model = mat4(i_col0, i_col1, i_col2, i_col3);
    vec4 world = model * vec4(a_position, 1.0);
    // Lit per vertex: the primitives' faces are flat or finely divided, so it looks the same
    // as lighting each pixel, at a fraction of the fragment work.
    vec3 n = normalize(mat3(model) * a_normal);
    v_light = u_ambient + u_light_color * max(dot(n, -u_light_dir), 0.0);
    // The eye's offset interpolates exactly, so fog by distance stays right on a large face.
    v_eye = world.xyz - u_camera;
    v_uv = a_uv;
    v_color = i_color;
    v_emission = i_emission.rgb;
    gl_Position = u_view_proj * world;
}
)";

const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 v_eye;
in vec3 v_light;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_emission;
uniform sampler2D u_texture;
uniform vec3 u_fog_color;
uniform vec3 u_fog;  // start, end, on
out vec4 o_color;
void main() {
    vec4 base = v_color * texture(u_texture, v_uv);
    vec3 c = base.rgb * v_light + v_emission;
    if (u_fog.z > 0.5) {
        float d = length(v_eye);
        c = mix(c, u_fog_color, clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0));
    }
    o_color = vec4(c, base.a);
}
)";

const char* kSkyVertex = R"(#version 300 es
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane, behind everything
}
)";

const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 v_ndc;
uniform vec3 u_forward;
uniform vec3 u_right;  // scaled to the view's half width at distance 1
uniform vec3 u_up;     // scaled to the view's half height at distance 1
uniform vec3 u_top;
uniform vec3 u_horizon;
out vec4 o_color;
void main() {
    vec3 dir = normalize(u_forward + v_ndc.x * u_right + v_ndc.y * u_up);
    o_color = vec4(mix(u_horizon, u_top, clamp(dir.y, 0.0, 1.0)), 1.0);
}
)";

const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0,
                       0.0, 1.0);
}
)";

const char* kQuadFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shaders do not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint make_texture(int w, int h, const std::uint8_t* rgba, bool smooth) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

struct Instance {
    std::array<float, 16> model;
    std::array<float, 4> color;
    std::array<float, 4> emission;
};
static_assert(sizeof(Instance) == 24 * sizeof(float));

struct QuadVertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
};

std::uint8_t channel(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

// Next code point of UTF-8 text; malformed bytes read as '?'.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return '?';
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

struct Renderer::Impl : Painter {
    RendererConfig config;
    FrameStats* stats = nullptr;
    int width = 0, height = 0;

    GLuint mesh_program = 0, sky_program = 0, quad_program = 0;
    GLint u_view_proj = -1, u_light_dir = -1, u_light_color = -1, u_ambient = -1, u_camera = -1,
          u_fog_color = -1, u_fog = -1, u_mesh_texture = -1;
    GLint u_sky_forward = -1, u_sky_right = -1, u_sky_up = -1, u_sky_top = -1, u_sky_horizon = -1;
    GLint u_screen = -1, u_quad_texture = -1;

    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei index_count = 0;
        float radius = 0;  // around the origin, holding every vertex
    };
    // Each primitive at each of its detail levels, at slot_of(shape, detail).
    std::array<Mesh, kPrimitiveCount * kDetailLevels> meshes;
    GLuint instance_buffer = 0;
    std::size_t instance_capacity = 0;
    GLuint sky_vao = 0;
    GLuint quad_vao = 0, quad_vbo = 0;
    GLuint white = 0;
    GLuint fbo = 0, color_rb = 0, depth_rb = 0;
    int fbo_width = 0, fbo_height = 0;
    bool drawn = false;

    // Font.
    std::vector<unsigned char> font_data;
    stbtt_fontinfo font{};
    GLuint atlas = 0;
    std::array<std::array<stbtt_packedchar, kCharCount>, kBakedSizes.size()> glyphs{};
    std::array<float, kBakedSizes.size()> ascent{}, descent{};

    // Textures by content path; 0 marks one that failed to load (logged once).
    std::unordered_map<std::string, GLuint> named_textures;
    struct Uploaded {
        GLuint id = 0;
        std::weak_ptr<const ui::Texture> owner;
    };
    std::unordered_map<const ui::Texture*, GLuint> pixel_textures;

    // Per-frame lists, kept from frame to frame so a steady frame allocates nothing.
    struct Draw {  // a mesh renderer that is on
        Primitive shape;
        GLuint texture;
        bool blended;
        float radius;  // around `centre`, holding the whole mesh
        engine::Vec3 centre;
        Instance instance;
        // The camera object it hangs under (the in-hand weapon), or null: that camera draws it
        // in a pass of its own over the world, so a wall in front of the player never cuts it.
        const engine::GameObject* holder;
    };
    std::vector<Draw> draws;
    struct Visible {  // a draw one camera sees, with what decides its place in the order
        bool held;
        bool blended;
        int slot;
        GLuint texture;
        float depth;
        int draw;
    };
    std::vector<Visible> visible;
    struct Batch {  // one instanced draw: `count` instances from `first` in `batch`
        int slot;
        GLuint texture;
        bool held;
        bool blended;
        std::size_t first, count;
    };
    std::vector<Batch> batches;
    struct View {  // one camera's part of the frame
        int x = 0, y = 0, w = 0, h = 0;
        float fov = 60, aspect = 1;
        engine::Vec3 eye;
        engine::Quat rotation;
        engine::Mat4 view_proj;
        std::size_t first_batch = 0, batch_count = 0;
    };
    std::vector<View> views;
    std::vector<Instance> batch;  // the frame's instances, every view's in turn
    std::vector<const engine::Camera*> cameras;
    std::vector<const MeshRenderer*> renderers;
    std::vector<QuadVertex> quads;
    GLuint quad_texture = 0;

    // Scene settings of the frame.
    const DirectionalLight* sun = nullptr;
    const AmbientLight* ambient = nullptr;
    const Sky* sky = nullptr;
    const Fog* fog = nullptr;

    bool init(std::string& error) {
        mesh_program = link(kMeshVertex, kMeshFragment, error);
        if (!mesh_program) return false;
        sky_program = link(kSkyVertex, kSkyFragment, error);
        if (!sky_program) return false;
        quad_program = link(kQuadVertex, kQuadFragment, error);
        if (!quad_program) return false;
        u_view_proj = glGetUniformLocation(mesh_program, "u_view_proj");
        u_light_dir = glGetUniformLocation(mesh_program, "u_light_dir");
        u_light_color = glGetUniformLocation(mesh_program, "u_light_color");
        u_ambient = glGetUniformLocation(mesh_program, "u_ambient");
        u_camera = glGetUniformLocation(mesh_program, "u_camera");
        u_fog_color = glGetUniformLocation(mesh_program, "u_fog_color");
        u_fog = glGetUniformLocation(mesh_program, "u_fog");
        u_mesh_texture = glGetUniformLocation(mesh_program, "u_texture");
        u_sky_forward = glGetUniformLocation(sky_program, "u_forward");
        u_sky_right = glGetUniformLocation(sky_program, "u_right");
        u_sky_up = glGetUniformLocation(sky_program, "u_up");
        u_sky_top = glGetUniformLocation(sky_program, "u_top");
        u_sky_horizon = glGetUniformLocation(sky_program, "u_horizon");
        u_screen = glGetUniformLocation(quad_program, "u_screen");
        u_quad_texture = glGetUniformLocation(quad_program, "u_texture");

        glGenBuffers(1, &instance_buffer);
        for (int i = 0; i < kPrimitiveCount; ++i) {
            const auto shape = static_cast<Primitive>(i);
            for (int detail = 0; detail < detail_levels(shape); ++detail) build_mesh(shape, detail);
        }
        glGenVertexArrays(1, &sky_vao);

        glGenVertexArrays(1, &quad_vao);
        glGenBuffers(1, &quad_vbo);
        glBindVertexArray(quad_vao);
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, r)));
        glBindVertexArray(0);

        const std::uint8_t px[4] = {255, 255, 255, 255};
        white = make_texture(1, 1, px, false);
        if (!load_font(error)) return false;
        quads.reserve(6 * 4096);
        draws.reserve(4096);
        visible.reserve(4096);
        batches.reserve(256);
        views.reserve(32);
        batch.reserve(4096);
        cameras.reserve(32);
        renderers.reserve(4096);
        return glGetError() == GL_NO_ERROR || (error = "GL error while setting up", false);
    }

    void build_mesh(Primitive shape, int detail) {
        const MeshData data = make_primitive(shape, detail);
        Mesh& m = meshes[static_cast<std::size_t>(slot_of(shape, detail))];
        m.radius = bounding_radius(data);
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.index_count = static_cast<GLsizei>(data.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
        for (int c = 0; c < 6; ++c) {
            const GLuint loc = static_cast<GLuint>(3 + c);
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(static_cast<std::size_t>(c) * 16));
            glVertexAttribDivisor(loc, 1);
        }
        glBindVertexArray(0);
    }

    bool load_font(std::string& error) {
        std::ifstream in(config.font_file, std::ios::binary);
        if (!in) {
            error = "cannot open the font " + config.font_file;
            return false;
        }
        font_data.assign(std::istreambuf_iterator<char>(in), {});
        if (!stbtt_InitFont(&font, font_data.data(),
                            stbtt_GetFontOffsetForIndex(font_data.data(), 0))) {
            error = "not a TrueType font: " + config.font_file;
            return false;
        }
        std::vector<unsigned char> alpha(static_cast<std::size_t>(kAtlasSize) * kAtlasSize);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, alpha.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) {
            error = "cannot bake the font";
            return false;
        }
        stbtt_PackSetOversampling(&pack, 1, 1);
        for (std::size_t i = 0; i < kBakedSizes.size(); ++i) {
            if (!stbtt_PackFontRange(&pack, font_data.data(), 0, kBakedSizes[i], kFirstChar,
                                     kCharCount, glyphs[i].data())) {
                stbtt_PackEnd(&pack);
                error = "the font does not fit its atlas";
                return false;
            }
            float a = 0, d = 0, gap = 0;
            stbtt_GetScaledFontVMetrics(font_data.data(), 0, kBakedSizes[i], &a, &d, &gap);
            ascent[i] = a;
            descent[i] = d;
        }
        stbtt_PackEnd(&pack);
        std::vector<std::uint8_t> rgba(alpha.size() * 4, 255);
        for (std::size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
        atlas = make_texture(kAtlasSize, kAtlasSize, rgba.data(), true);
        return true;
    }

    void ensure_target(int w, int h) {
        if (fbo && w == fbo_width && h == fbo_height) return;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &color_rb);
            glGenRenderbuffers(1, &depth_rb);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, color_rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_rb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb);
        fbo_width = w;
        fbo_height = h;
        drawn = false;
    }

    // ---- textures
    GLuint texture_named(const std::string& name) {
        if (name.empty()) return white;
        auto it = named_textures.find(name);
        if (it != named_textures.end()) return it->second ? it->second : white;
        GLuint id = 0;
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        std::string err;
        std::string path = config.content_dir + "/" + name;
        if (!read_png(path, w, h, rgba, err) && !read_png(path + ".png", w, h, rgba, err))
            device::log("render: texture \"" + name + "\" not loaded (" + err + "); drawn plain");
        else
            id = make_texture(w, h, rgba.data(), true);
        named_textures.emplace(name, id);
        return id ? id : white;
    }

    GLuint texture_of(const ui::Texture& pixels) {
        auto it = pixel_textures.find(&pixels);
        if (it != pixel_textures.end()) return it->second;
        if (!pixels.valid()) return white;
        // Creatives come and go with the ads; an address seen again after its picture was freed
        // would show the old one, so the cache is keyed by address and dropped when it grows.
        if (pixel_textures.size() > 64) {
            for (auto& [k, id] : pixel_textures) glDeleteTextures(1, &id);
            pixel_textures.clear();
        }
        GLuint id = make_texture(pixels.width, pixels.height, pixels.rgba.data(), true);
        pixel_textures.emplace(&pixels, id);
        return id;
    }

    // ---- 3D
    // The component of a live list that comes last in scene order, as a walk of the scene that
    // kept the last one it met would choose.
    template <class T>
    static const T* last_in_scene(engine::LiveList<T> list) {
        const T* last = nullptr;
        for (const T* c : list)
            if (!last || engine::World::made_before(last, c)) last = c;
        return last;
    }

    // Copies a live list in scene order: draws and cameras keep scene order among equal depths,
    // so what they start from must not depend on the order things were enabled.
    template <class T>
    static void in_scene_order(engine::LiveList<T> list, std::vector<const T*>& out) {
        out.clear();
        for (const T* c : list) out.push_back(c);
        auto before = [](const T* a, const T* b) { return engine::World::made_before(a, b); };
        if (!std::is_sorted(out.begin(), out.end(), before))
            std::sort(out.begin(), out.end(), before);
    }

    void gather(const engine::World& world) {
        draws.clear();
        sun = last_in_scene(world.live<DirectionalLight>());
        ambient = last_in_scene(world.live<AmbientLight>());
        sky = last_in_scene(world.live<Sky>());
        fog = last_in_scene(world.live<Fog>());
        in_scene_order(world.live<engine::Camera>(), cameras);
        in_scene_order(world.live<MeshRenderer>(), renderers);
        for (const MeshRenderer* mr : renderers) {
            const engine::Mat4& model = mr->game_object().transform().world_matrix();
            Draw d;
            d.shape = mr->mesh;
            d.texture = mr->texture.empty() ? white : texture_named(mr->texture);
            d.blended = mr->color.a < 0.999f;
            d.centre = {model.m[12], model.m[13], model.m[14]};
            d.radius = world_radius(model, meshes[slot_of(d.shape, 0)].radius);
            std::copy(std::begin(model.m), std::end(model.m), d.instance.model.begin());
            d.instance.color = {mr->color.r, mr->color.g, mr->color.b, mr->color.a};
            d.instance.emission = {mr->emission.r, mr->emission.g, mr->emission.b, 0};
            d.holder = nullptr;
            for (const engine::GameObject* o = mr->game_object().parent(); o && !d.holder;
                 o = o->parent())
                for (const engine::Camera* c : cameras)
                    if (&c->game_object() == o) d.holder = o;
            draws.push_back(d);
        }
        // By depth, keeping scene order among equals; an insertion sort, since a stable sort
        // would take a buffer every frame and there are only a few cameras.
        for (std::size_t i = 1; i < cameras.size(); ++i)
            for (std::size_t j = i; j > 0 && cameras[j - 1]->depth > cameras[j]->depth; --j)
                std::swap(cameras[j - 1], cameras[j]);
    }

    static int slot_of(Primitive shape, int detail) {
        return static_cast<int>(shape) * kDetailLevels + detail;
    }

    // Works out what one camera draws, appending its instances to the frame's list: what lies
    // outside its view is left out, round shapes far away take a coarser mesh, and each
    // mesh and texture pair is one instanced draw.
    void plan_view(const engine::Camera& cam) {
        const auto& vp = cam.viewport;
        View v;
        v.x = static_cast<int>(std::lround(vp.x * static_cast<float>(width)));
        v.y = static_cast<int>(std::lround(vp.y * static_cast<float>(height)));
        v.w = static_cast<int>(std::lround(vp.width * static_cast<float>(width)));
        v.h = static_cast<int>(std::lround(vp.height * static_cast<float>(height)));
        if (v.w <= 0 || v.h <= 0) return;
        const auto& t = cam.game_object().transform();
        v.aspect = cam.aspect > 0 ? cam.aspect : static_cast<float>(v.w) / static_cast<float>(v.h);
        v.fov = cam.field_of_view;
        v.eye = t.position();
        v.rotation = t.rotation();
        v.view_proj =
            engine::Mat4::perspective(cam.field_of_view, v.aspect, cam.near_clip, cam.far_clip) *
            engine::Mat4::view(v.eye, v.rotation);
        const ViewVolume volume(v.view_proj, v.eye, cam.field_of_view, static_cast<float>(v.h));

        visible.clear();
        for (std::size_t i = 0; i < draws.size(); ++i) {
            const Draw& d = draws[i];
            if (!volume.may_see(d.centre, d.radius)) continue;
            const int detail = detail_levels(d.shape) > 1
                                   ? detail_for(volume.pixel_radius(d.centre, d.radius))
                                   : 0;
            // Opaque surfaces near to far, so the depth test spares the shading of what they
            // hide; see-through ones far to near, so each tints what is behind it.
            const float depth =
                d.blended ? -(d.centre - v.eye).length() : volume.nearest(d.centre, d.radius);
            visible.push_back({d.holder == &cam.game_object(), d.blended, slot_of(d.shape, detail),
                               d.texture, depth, static_cast<int>(i)});
        }
        // Opaque first, then blended; within each, by mesh and texture so each pair is one
        // instanced draw. Scene order settles equal depths, so frames repeat exactly.
        std::sort(visible.begin(), visible.end(), [](const Visible& a, const Visible& b) {
            if (a.held != b.held) return !a.held;
            if (a.blended != b.blended) return !a.blended;
            if (a.slot != b.slot) return a.slot < b.slot;
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.depth != b.depth) return a.depth < b.depth;
            return a.draw < b.draw;
        });
        v.first_batch = batches.size();
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const Visible& e = visible[i];
            if (i == 0 || e.slot != visible[i - 1].slot || e.texture != visible[i - 1].texture ||
                e.blended != visible[i - 1].blended || e.held != visible[i - 1].held)
                batches.push_back({e.slot, e.texture, e.held, e.blended, batch.size(), 0});
            batch.push_back(draws[static_cast<std::size_t>(e.draw)].instance);
            batches.back().count++;
        }
        v.batch_count = batches.size() - v.first_batch;
        views.push_back(v);
    }

    // Every instance of the frame goes up in one buffer; each batch draws its own range.
    void upload_instances() {
        if (batch.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
        const std::size_t bytes = batch.size() * sizeof(Instance);
        if (bytes > instance_capacity) {
            instance_capacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.data());
    }

    void draw_view(const View& v) {
        stats->cameras++;
        glViewport(v.x, v.y, v.w, v.h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(v.x, v.y, v.w, v.h);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);

        const std::size_t all_end = v.first_batch + v.batch_count;
        std::size_t end = v.first_batch;
        while (end < all_end && !batches[end].held) ++end;
        std::size_t first_blended = v.first_batch;
        while (first_blended < end && !batches[first_blended].blended) ++first_blended;
        if (v.batch_count > 0) {
            use_mesh_program(v);
            for (std::size_t b = v.first_batch; b < first_blended; ++b) draw_batch(batches[b]);
        }
        // The sky last among the opaque things, at the far plane: it shades only the pixels
        // that nothing covers.
        if (sky) {
            glDepthMask(GL_FALSE);
            glUseProgram(sky_program);
            const float ty = std::tan(v.fov * engine::kDegToRad * 0.5f);
            const engine::Vec3 f = v.rotation * engine::Vec3::forward();
            const engine::Vec3 r = v.rotation * engine::Vec3::right() * (ty * v.aspect);
            const engine::Vec3 u = v.rotation * engine::Vec3::up() * ty;
            glUniform3f(u_sky_forward, f.x, f.y, f.z);
            glUniform3f(u_sky_right, r.x, r.y, r.z);
            glUniform3f(u_sky_up, u.x, u.y, u.z);
            glUniform3f(u_sky_top, sky->top.r, sky->top.g, sky->top.b);
            glUniform3f(u_sky_horizon, sky->horizon.r, sky->horizon.g, sky->horizon.b);
            glBindVertexArray(sky_vao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            stats->draw_calls++;
            stats->triangles += 1;
        }
        if (first_blended < end) {
            if (sky) use_mesh_program(v);
            glEnable(GL_BLEND);
            // The frame stays opaque: see-through surfaces tint it, they do not punch holes.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            for (std::size_t b = first_blended; b < end; ++b) draw_batch(batches[b]);
        }
        // What the camera holds, over the finished world with a depth buffer of its own.
        if (end < all_end) {
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glClear(GL_DEPTH_BUFFER_BIT);
            use_mesh_program(v);
            for (std::size_t b = end; b < all_end; ++b) {
                if (batches[b].blended) {
                    glEnable(GL_BLEND);
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                }
                draw_batch(batches[b]);
            }
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
    }

    void use_mesh_program(const View& v) {
        glUseProgram(mesh_program);
        glUniformMatrix4fv(u_view_proj, 1, GL_FALSE, v.view_proj.m);
        engine::Vec3 dir{0.3f, -1.0f, 0.5f};
        engine::Color sun_color{0.8f, 0.8f, 0.75f, 1};
        float sun_intensity = 1.0f;
        if (sun) {
            dir = sun->game_object().transform().forward();
            sun_color = sun->color;
            sun_intensity = sun->intensity;
        }
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        if (len > 0) dir = dir * (1.0f / len);
        glUniform3f(u_light_dir, dir.x, dir.y, dir.z);
        glUniform3f(u_light_color, sun_color.r * sun_intensity, sun_color.g * sun_intensity,
                    sun_color.b * sun_intensity);
        engine::Color amb = ambient ? ambient->color : engine::Color{0.35f, 0.35f, 0.4f, 1};
        const float ai = ambient ? ambient->intensity : 1.0f;
        glUniform3f(u_ambient, amb.r * ai, amb.g * ai, amb.b * ai);
        glUniform3f(u_camera, v.eye.x, v.eye.y, v.eye.z);
        if (fog) {
            glUniform3f(u_fog_color, fog->color.r, fog->color.g, fog->color.b);
            glUniform3f(u_fog, fog->start, fog->end, 1.0f);
        } else {
            glUniform3f(u_fog, 0, 0, 0);
        }
        glUniform1i(u_mesh_texture, 0);
        glActiveTexture(GL_TEXTURE0);
    }

    void draw_batch(const Batch& b) {
        const Mesh& m = meshes[static_cast<std::size_t>(b.slot)];
        glBindVertexArray(m.vao);
        // The instance attributes start at this batch's first instance.
        glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
        for (int c = 0; c < 6; ++c)
            glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE,
                                  sizeof(Instance),
                                  reinterpret_cast<void*>(b.first * sizeof(Instance) +
                                                          static_cast<std::size_t>(c) * 16));
        glBindTexture(GL_TEXTURE_2D, b.texture);
        const auto count = static_cast<GLsizei>(b.count);
        glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_SHORT, nullptr, count);
        stats->draw_calls++;
        stats->instances += count;
        stats->triangles += static_cast<std::int64_t>(m.index_count / 3) * count;
    }

    // ---- 2D
    void use_texture(GLuint t) {
        if (t != quad_texture && !quads.empty()) flush();
        quad_texture = t;
    }

    void flush() {
        if (quads.empty()) return;
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUseProgram(quad_program);
        glUniform2f(u_screen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(u_quad_texture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, quad_texture ? quad_texture : white);
        glBindVertexArray(quad_vao);
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertex)),
                     quads.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
        stats->draw_calls++;
        stats->triangles += static_cast<std::int64_t>(quads.size() / 3);
        quads.clear();
        glDisable(GL_BLEND);
    }

    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              engine::Color c) {
        const std::uint8_t r = channel(c.r), g = channel(c.g), b = channel(c.b), a = channel(c.a);
        if (a == 0) return;
        const QuadVertex tl{x0, y0, u0, v0, r, g, b, a}, tr{x1, y0, u1, v0, r, g, b, a},
            bl{x0, y1, u0, v1, r, g, b, a}, br{x1, y1, u1, v1, r, g, b, a};
        quads.push_back(tl);
        quads.push_back(bl);
        quads.push_back(br);
        quads.push_back(tl);
        quads.push_back(br);
        quads.push_back(tr);
    }

    // A picture turned by `degrees` about its centre (counter-clockwise on screen, as scene
    // data's z rotation turns a UI element).
    void turned_picture(const ui::ScreenRect& r, GLuint texture, engine::Color c, float fill,
                        float degrees) {
        use_texture(texture);
        fill = std::clamp(fill, 0.0f, 1.0f);
        const std::uint8_t cr = channel(c.r), cg = channel(c.g), cb = channel(c.b),
                           ca = channel(c.a);
        if (ca == 0) return;
        const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
        const float a = -degrees * engine::kDegToRad;  // screen y points down
        const float cs = std::cos(a), sn = std::sin(a);
        auto corner = [&](float x, float y, float u, float v) {
            const float dx = x - cx, dy = y - cy;
            return QuadVertex{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs, u, v, cr, cg, cb, ca};
        };
        const float x1 = r.x + r.width * fill, y1 = r.y + r.height;
        const QuadVertex tl = corner(r.x, r.y, 0, 0), tr = corner(x1, r.y, fill, 0),
                         bl = corner(r.x, y1, 0, 1), br = corner(x1, y1, fill, 1);
        quads.insert(quads.end(), {tl, bl, br, tl, br, tr});
    }

    void rect(const ui::ScreenRect& r, engine::Color color) override {
        use_texture(white);
        quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, color);
    }

    void picture(const ui::ScreenRect& r, const ui::Texture& pixels, engine::Color tint,
                 float fill) override {
        use_texture(texture_of(pixels));
        fill = std::clamp(fill, 0.0f, 1.0f);
        quad(r.x, r.y, r.x + r.width * fill, r.y + r.height, 0, 0, fill, 1, tint);
    }

    void picture_named(const ui::ScreenRect& r, GLuint texture, engine::Color tint, float fill) {
        use_texture(texture);
        fill = std::clamp(fill, 0.0f, 1.0f);
        quad(r.x, r.y, r.x + r.width * fill, r.y + r.height, 0, 0, fill, 1, tint);
    }

    std::size_t size_index(float pixel_size) const {
        for (std::size_t i = 0; i < kBakedSizes.size(); ++i)
            if (kBakedSizes[i] >= pixel_size) return i;
        return kBakedSizes.size() - 1;
    }

    const stbtt_packedchar& glyph(std::size_t size, std::uint32_t cp) const {
        if (cp < kFirstChar || cp >= kFirstChar + kCharCount) cp = '?';
        return glyphs[size][cp - kFirstChar];
    }

    float line_width(std::string_view line, std::size_t size, float scale) const {
        float w = 0;
        for (std::size_t i = 0; i < line.size();)
            w += glyph(size, next_code_point(line, i)).xadvance;
        return w * scale;
    }

    float text_width(std::string_view text, float pixel_size) override {
        const std::size_t s = size_index(pixel_size);
        return line_width(text, s, pixel_size / kBakedSizes[s]);
    }

    void text(const ui::ScreenRect& r, std::string_view text, float pixel_size, engine::Color color,
              ui::TextAlign align) override {
        if (text.empty() || pixel_size < 1) return;
        use_texture(atlas);
        const std::size_t s = size_index(pixel_size);
        const float scale = pixel_size / kBakedSizes[s];
        const float line_height = (ascent[s] - descent[s]) * scale * 1.15f;
        std::size_t lines =
            1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        float top = r.y + (r.height - line_height * static_cast<float>(lines)) * 0.5f;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(start, end - start);
            const float w = line_width(line, s, scale);
            float x = align == ui::TextAlign::Left    ? r.x
                      : align == ui::TextAlign::Right ? r.x + r.width - w
                                                      : r.x + (r.width - w) * 0.5f;
            const float baseline =
                top + (line_height - (ascent[s] - descent[s]) * scale) * 0.5f + ascent[s] * scale;
            // Whole pixels keep small text sharp.
            x = std::round(x);
            const float by = std::round(baseline);
            for (std::size_t i = 0; i < line.size();) {
                const stbtt_packedchar& g = glyph(s, next_code_point(line, i));
                if (g.x1 > g.x0)
                    quad(x + g.xoff * scale, by + g.yoff * scale, x + g.xoff2 * scale,
                         by + g.yoff2 * scale, g.x0 / static_cast<float>(kAtlasSize),
                         g.y0 / static_cast<float>(kAtlasSize),
                         g.x1 / static_cast<float>(kAtlasSize),
                         g.y1 / static_cast<float>(kAtlasSize), color);
                x += g.xadvance * scale;
            }
            top += line_height;
            start = end + 1;
        }
    }

    void draw_ui(const ui::Layout& layout, const UiState& state) {
        const float scale = layout.scale();
        for (const ui::LaidOut& e : layout.elements()) {
            const engine::GameObject& o = *e.object;
            const ui::Button* button = o.get_component<ui::Button>();
            float shade = 1.0f, fade = 1.0f;
            if (button) {
                if (!button->interactable || !button->enabled())
                    fade = 0.5f;
                else if (button == state.pressed)
                    shade = 0.75f;
            }
            if (const auto* img = o.get_component<ui::Image>(); img && img->enabled()) {
                engine::Color c = img->color;
                c = {c.r * shade, c.g * shade, c.b * shade, c.a * fade};
                const GLuint tex = img->pixels() && img->pixels()->valid()
                                       ? texture_of(*img->pixels())
                                       : texture_named(img->texture);
                float turn = o.transform().euler_angles().z;
                if (turn > 180) turn -= 360;
                if (std::fabs(turn) > 0.01f)
                    turned_picture(e.rect, tex, c, img->fill_amount(), turn);
                else
                    picture_named(e.rect, tex, c, img->fill_amount());
            }
            if (const auto* t = o.get_component<ui::Text>(); t && t->enabled()) {
                // A label on a disabled button fades with it.
                const ui::Button* owner = button;
                if (!owner && o.parent()) owner = o.parent()->get_component<ui::Button>();
                engine::Color c = t->color;
                if (owner && (!owner->interactable || !owner->enabled())) c.a *= 0.5f;
                text(e.rect, t->text, t->font_size * scale, c, t->alignment);
            }
        }
    }
};

Renderer::Renderer(RendererConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
    impl_->stats = &stats_;
}

Renderer::~Renderer() = default;

bool Renderer::init(std::string& error) {
    return impl_->init(error);
}

void Renderer::begin_frame(int width, int height) {
    stats_ = {};
    impl_->width = width;
    impl_->height = height;
    impl_->ensure_target(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0.08f, 0.09f, 0.11f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::draw_world(const engine::World& world, const ui::Layout& layout,
                          const UiState& state) {
    impl_->gather(world);
    impl_->views.clear();
    impl_->batches.clear();
    impl_->batch.clear();
    for (const engine::Camera* cam : impl_->cameras) impl_->plan_view(*cam);
    impl_->upload_instances();
    for (const auto& view : impl_->views) impl_->draw_view(view);
    impl_->draw_ui(layout, state);
}

Painter& Renderer::painter() {
    return *impl_;
}

void Renderer::end_frame() {
    impl_->flush();
    if (impl_->config.show_in_window) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, impl_->width, impl_->height, 0, 0, impl_->width, impl_->height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    impl_->drawn = true;
}

void Renderer::wait() const {
    glFinish();
}

bool Renderer::read_pixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    if (!impl_->drawn) return false;
    width = impl_->fbo_width;
    height = impl_->fbo_height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows come bottom-up.
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return true;
}

}  // namespace render
