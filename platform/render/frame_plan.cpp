#include "platform/render/frame_plan.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/engine/camera.hpp"
#include "platform/engine/world.hpp"
#include "platform/render/view_volume.hpp"

namespace render {

namespace {

// The component of a live list that comes last in scene order, as a walk of the scene that
// kept the last one it met would choose.
template <class T>
const T* last_in_scene(engine::LiveList<T> list) {
    const T* last = nullptr;
    for (const T* c : list)
        if (!last || engine::World::made_before(last, c)) last = c;
    return last;
}

// Copies a live list in scene order: draws and cameras keep scene order among equal depths,
// so what they start from must not depend on the order things were enabled.
template <class T>
void in_scene_order(engine::LiveList<T> list, std::vector<const T*>& out) {
    out.clear();
    for (const T* c : list) out.push_back(c);
    auto before = [](const T* a, const T* b) { return engine::World::made_before(a, b); };
    if (!std::is_sorted(out.begin(), out.end(), before)) std::sort(out.begin(), out.end(), before);
}

SceneLighting lighting_of(const engine::World& world) {
    SceneLighting l;
    if (const auto* sun = last_in_scene(world.live<DirectionalLight>())) {
        l.sun_direction = sun->game_object().transform().forward();
        l.sun = {sun->color.r * sun->intensity, sun->color.g * sun->intensity,
                 sun->color.b * sun->intensity, 1};
    }
    const float len = l.sun_direction.length();
    if (len > 0) l.sun_direction = l.sun_direction * (1.0f / len);
    if (const auto* amb = last_in_scene(world.live<AmbientLight>()))
        l.ambient = {amb->color.r * amb->intensity, amb->color.g * amb->intensity,
                     amb->color.b * amb->intensity, 1};
    if (const auto* sky = last_in_scene(world.live<Sky>())) {
        l.has_sky = true;
        l.sky_top = sky->top;
        l.sky_horizon = sky->horizon;
    }
    if (const auto* fog = last_in_scene(world.live<Fog>())) {
        l.has_fog = true;
        l.fog_color = fog->color;
        l.fog_start = fog->start;
        l.fog_end = fog->end;
    }
    return l;
}

}  // namespace

FramePlan::FramePlan() {
    for (int i = 0; i < kPrimitiveCount; ++i)
        radius_[static_cast<std::size_t>(i)] =
            bounding_radius(make_primitive(static_cast<Primitive>(i), 0));
    draws_.reserve(4096);
    visible_.reserve(4096);
    batches_.reserve(256);
    views_.reserve(32);
    instances_.reserve(4096);
    cameras_.reserve(32);
    renderers_.reserve(4096);
}

void FramePlan::gather(const engine::World& world, TextureKeys& textures, ModelSlots* models) {
    draws_.clear();
    lighting_ = lighting_of(world);
    in_scene_order(world.live<engine::Camera>(), cameras_);
    in_scene_order(world.live<MeshRenderer>(), renderers_);
    for (const MeshRenderer* mr : renderers_) {
        const engine::Mat4& model = mr->game_object().transform().world_matrix();
        Draw d;
        d.shape = mr->mesh;
        d.texture = mr->texture.empty() ? 0 : textures.key_of(mr->texture);
        d.blended = mr->color.a < 0.999f;
        d.casts_shadow = mr->cast_shadows && !d.blended;
        d.centre = {model.m[12], model.m[13], model.m[14]};
        float radius = mesh_radius(d.shape);
        d.model_slot = -1;
        if (models && !mr->model.empty())
            d.model_slot = models->slot_of(mr->model, radius, d.model_far_slot);
        if (d.model_slot < 0) radius = mesh_radius(d.shape);
        d.radius = world_radius(model, radius);
        std::copy(std::begin(model.m), std::end(model.m), d.instance.model.begin());
        d.instance.color = {mr->color.r, mr->color.g, mr->color.b, mr->color.a};
        d.instance.emission = {mr->emission.r, mr->emission.g, mr->emission.b,
                               std::clamp(mr->gloss, 0.0f, 1.0f)};
        d.holder = nullptr;
        for (const engine::GameObject* o = mr->game_object().parent(); o && !d.holder;
             o = o->parent())
            for (const engine::Camera* c : cameras_)
                if (&c->game_object() == o) d.holder = o;
        draws_.push_back(d);
    }
    // By depth, keeping scene order among equals; an insertion sort, since a stable sort
    // would take a buffer every frame and there are only a few cameras.
    for (std::size_t i = 1; i < cameras_.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras_[j - 1]->depth > cameras_[j]->depth; --j)
            std::swap(cameras_[j - 1], cameras_[j]);
}

void FramePlan::plan(int width, int height) {
    shadow_ = {};
    views_.clear();
    batches_.clear();
    instances_.clear();
    for (const engine::Camera* cam : cameras_) plan_view(*cam, width, height);
}

// What lies outside the camera's view is left out, round shapes far away take a coarser mesh,
// and each mesh and texture pair is one instanced draw.
void FramePlan::plan_view(const engine::Camera& cam, int width, int height) {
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
    v.camera = &cam.game_object();
    v.view_proj =
        engine::Mat4::perspective(cam.field_of_view, v.aspect, cam.near_clip, cam.far_clip) *
        engine::Mat4::view(v.eye, v.rotation);
    const ViewVolume volume(v.view_proj, v.eye, cam.field_of_view, static_cast<float>(v.h));

    visible_.clear();
    for (std::size_t i = 0; i < draws_.size(); ++i) {
        const Draw& d = draws_[i];
        if (!volume.may_see(d.centre, d.radius)) continue;
        const float pixels = d.model_slot >= 0 ? volume.pixel_radius(d.centre, d.radius) : 0;
        if (d.model_slot >= 0 && pixels < model_cull_) continue;
        const int detail =
            d.model_slot < 0 && detail_levels(d.shape) > 1
                ? detail_for(volume.pixel_radius(d.centre, d.radius) * round_share(d.shape))
                : 0;
        const int slot = d.model_slot < 0      ? mesh_slot(d.shape, detail)
                         : pixels < model_far_ ? d.model_far_slot
                                               : d.model_slot;
        // Opaque surfaces near to far, so the depth test spares the shading of what they
        // hide; see-through ones far to near, so each tints what is behind it.
        const float depth =
            d.blended ? -(d.centre - v.eye).length() : volume.nearest(d.centre, d.radius);
        visible_.push_back({d.holder == &cam.game_object(), d.blended, slot, d.texture, depth,
                            static_cast<int>(i)});
    }
    // The world before what the camera holds; opaque first, then blended; within each, by mesh
    // and texture so each pair is one instanced draw. Scene order settles equal depths, so
    // frames repeat exactly.
    std::sort(visible_.begin(), visible_.end(), [](const Visible& a, const Visible& b) {
        if (a.held != b.held) return !a.held;
        if (a.blended != b.blended) return !a.blended;
        if (a.slot != b.slot) return a.slot < b.slot;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.draw < b.draw;
    });
    v.first_batch = batches_.size();
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        const Visible& e = visible_[i];
        if (i == 0 || e.slot != visible_[i - 1].slot || e.texture != visible_[i - 1].texture ||
            e.blended != visible_[i - 1].blended || e.held != visible_[i - 1].held)
            batches_.push_back({e.slot, e.texture, e.held, e.blended, instances_.size(), 0});
        instances_.push_back(draws_[static_cast<std::size_t>(e.draw)].instance);
        batches_.back().count++;
    }
    v.batch_count = batches_.size() - v.first_batch;
    v.first_held = v.first_batch;
    while (v.first_held < v.first_batch + v.batch_count && !batches_[v.first_held].held)
        ++v.first_held;
    v.first_blended = v.first_batch;
    while (v.first_blended < v.first_held && !batches_[v.first_blended].blended) ++v.first_blended;
    views_.push_back(v);
}

}  // namespace render

namespace render {

void FramePlan::plan_shadow(float reach, int texels) {
    shadow_ = {};
    const View* main = nullptr;
    for (const View& v : views_)
        if (!main || v.w * v.h > main->w * main->h) main = &v;
    if (!main || reach <= 0 || texels <= 0) return;
    // The square the map covers sits ahead of the eye, where most of what the view shows is.
    const engine::Vec3 ahead = main->rotation * engine::Vec3::forward();
    engine::Vec3 flat{ahead.x, 0, ahead.z};
    const float flat_len = flat.length();
    flat = flat_len > 1e-4f ? flat * (1.0f / flat_len) : engine::Vec3{0, 0, 0};
    const engine::Vec3 centre = main->eye + flat * (reach * 0.5f);
    const engine::Vec3 dir = lighting_.sun_direction;
    const engine::Quat rotation = engine::Quat::look_rotation(
        dir, std::fabs(dir.y) > 0.99f ? engine::Vec3::forward() : engine::Vec3::up());
    // Far enough back that tall casters behind the square still reach it.
    constexpr float kBehind = 60.0f;
    const float depth = 2 * reach + 2 * kBehind;
    engine::Mat4 view = engine::Mat4::view(centre - dir * (reach + kBehind), rotation);
    // Whole texels: the map's grid stays put in the world as the camera moves, so shadow
    // edges do not crawl.
    const float texel = 2 * reach / static_cast<float>(texels);
    const engine::Vec3 origin = view.transform_point(centre);
    view.m[12] -= origin.x - std::floor(origin.x / texel) * texel;
    view.m[13] -= origin.y - std::floor(origin.y / texel) * texel;
    // Left-handed orthographic: x, y over the square, z from 0 to `depth` onto -1..1; the
    // square is centred on the (snapped) centre.
    const engine::Vec3 c = view.transform_point(centre);
    engine::Mat4 ortho;
    ortho.m[0] = 1 / reach;
    ortho.m[5] = 1 / reach;
    ortho.m[10] = 2 / depth;
    ortho.m[12] = -c.x / reach;
    ortho.m[13] = -c.y / reach;
    ortho.m[14] = -1;
    shadow_.view_proj = ortho * view;
    shadow_.on = true;

    visible_.clear();
    for (std::size_t i = 0; i < draws_.size(); ++i) {
        const Draw& d = draws_[i];
        if (!d.casts_shadow) continue;
        const engine::Vec3 p = view.transform_point(d.centre);
        if (std::fabs(p.x - c.x) > reach + d.radius || std::fabs(p.y - c.y) > reach + d.radius ||
            p.z < -d.radius || p.z > depth + d.radius)
            continue;
        // A coarser mesh casts the same shadow at a map texel's size.
        const int slot =
            d.model_slot >= 0 ? d.model_far_slot : mesh_slot(d.shape, detail_levels(d.shape) - 1);
        visible_.push_back({false, false, slot, 0, 0, static_cast<int>(i)});
    }
    std::sort(visible_.begin(), visible_.end(), [](const Visible& a, const Visible& b) {
        return a.slot != b.slot ? a.slot < b.slot : a.draw < b.draw;
    });
    shadow_.first_batch = batches_.size();
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        const Visible& e = visible_[i];
        if (i == 0 || e.slot != visible_[i - 1].slot)
            batches_.push_back({e.slot, 0, false, false, instances_.size(), 0});
        instances_.push_back(draws_[static_cast<std::size_t>(e.draw)].instance);
        batches_.back().count++;
    }
    shadow_.batch_count = batches_.size() - shadow_.first_batch;
    // With nothing to cast a shadow the map is not drawn at all (menus).
    shadow_.on = shadow_.batch_count > 0;
}

}  // namespace render
