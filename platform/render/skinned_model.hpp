#pragma once
// A model from a glTF file on a scene object, posed by its Animator. The game picks the clips
// (the shooter kit's character and weapon animators); this component advances them each frame
// and keeps the skinning matrices the renderer draws with. Plain data otherwise, so the
// headless runner animates the same way a window does.
//
// The models a world uses are read once each, through its ModelLibrary.

#include <map>
#include <memory>
#include <string>

#include "platform/device/log.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/type_registry.hpp"
#include "platform/render/animation.hpp"
#include "platform/render/model.hpp"

namespace engine {
class World;
}

namespace render {

class ModelLibrary {
  public:
    explicit ModelLibrary(engine::World& world) : world_(world) {}
    // The model at `name` under the content folder; null, logged once per name, when it
    // cannot be read.
    const Model* get(const std::string& name);

  private:
    engine::World& world_;
    std::map<std::string, std::unique_ptr<Model>, std::less<>> models_;
};

class SkinnedModel : public engine::Component {
  public:
    using ListedAs = SkinnedModel;  // World::live<SkinnedModel>() lists the enabled ones

    std::string model;                // glTF file under content/
    engine::Color color{1, 1, 1, 1};  // the colour of the parts the model leaves to the scene
    bool cast_shadows = true;
    std::string clip;  // played in a loop from the start; empty: driven by code

    static void describe(engine::Describer<SkinnedModel>& d) {
        d.field("model", &SkinnedModel::model)
            .field("color", &SkinnedModel::color)
            .field("cast_shadows", &SkinnedModel::cast_shadows)
            .field("clip", &SkinnedModel::clip);
    }

    void awake() override;
    void late_update() override;

    const Model* data() const { return data_; }
    // For choosing clips. The pose follows when someone reads it.
    Animator& animator() {
        stale_ = true;
        return animator_;
    }
    // The pose now, its matrices worked out on first reading after a change: a character
    // nobody draws (off screen, or a headless run) costs only its clock.
    const Animator& posed() const {
        if (stale_) {
            animator_.evaluate();
            stale_ = false;
        }
        return animator_;
    }
    int clip_index(std::string_view name) const { return data_ ? data_->clip_index(name) : -1; }
    // Where a named point of the model is now, in the object's local space; false when the
    // model has no such point.
    bool point_local(std::string_view name, engine::Vec3& out) const;

  private:
    const Model* data_ = nullptr;
    mutable Animator animator_;
    mutable bool stale_ = true;
};

}  // namespace render
