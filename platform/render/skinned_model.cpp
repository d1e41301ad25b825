/*
 * Loads models on demand into a cache by name and drives each component's animation clock. awake()
 * binds the model and starts its clip, late_update() moves time on and marks the pose stale, and
 * the joint matrices are worked out only when posed() is read.
 */
#include "platform/render/skinned_model.hpp"

#include "platform/engine/world.hpp"

namespace render {

const Model* ModelLibrary::get(const std::string& name) {
    if (auto it = models_.find(name); it != models_.end()) return it->second.get();
    std::unique_ptr<Model> m;
    const std::string root = world_.content().root();
    if (auto loaded = load_model(root.empty() ? name : root + "/" + name); !loaded)
        device::log("render: " + loaded.error() + "; not drawn");
    else
        m = std::make_unique<Model>(std::move(*loaded));
    // A failed load is stored as null too, so later calls find the entry and neither read the file
    // nor log again.
    return models_.emplace(name, std::move(m)).first->second.get();
}

void SkinnedModel::awake() {
    data_ = model.empty() ? nullptr : world().service<ModelLibrary>().get(model);
    animator_.bind(data_);
    if (!clip.empty()) animator_.play(clip_index(clip), 0);
    stale_ = true;
}

void SkinnedModel::late_update() {
    if (!data_) return;
    const float dt = static_cast<float>(world().time().delta_time);
    if (!(dt > 0)) return;  // halted: the pose holds
    animator_.advance(dt);
    stale_ = true;
}

bool SkinnedModel::point_local(std::string_view name, engine::Vec3& out) const {
    const ModelPoint* p = data_ ? data_->point(name) : nullptr;
    if (!p) return false;
    const auto joints = posed().model_space();
    // A joint index outside the pose's matrices, negative ones included once cast, leaves the
    // offset untransformed.
    out = static_cast<std::size_t>(p->joint) < joints.size()
              ? joints[static_cast<std::size_t>(p->joint)].transform_point(p->offset)
              : p->offset;
    return true;
}

}  // namespace render
