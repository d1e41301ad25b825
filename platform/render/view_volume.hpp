#pragma once
// What one camera can see, so the renderer decides on the CPU what to send at all and how
// finely: the six planes around its view, and how large a shape looks from it. GL-free.

#include <array>

#include "platform/engine/math.hpp"

namespace render {

class ViewVolume {
  public:
    // `view_proj` takes world space to clip space (depth -1..1); `eye` is where the camera is,
    // `fov_y_deg` its vertical field of view and `pixels_high` its viewport's height.
    ViewVolume(const engine::Mat4& view_proj, engine::Vec3 eye, float fov_y_deg, float pixels_high);

    // False only when the sphere lies wholly outside the view, so it could draw nothing.
    bool may_see(engine::Vec3 centre, float radius) const;
    // From the eye to the sphere's nearest point; 0 with the eye inside it.
    float nearest(engine::Vec3 centre, float radius) const;
    // How many pixels the sphere's outline reaches from its centre on screen.
    float pixel_radius(engine::Vec3 centre, float radius) const;

  private:
    std::array<std::array<float, 4>, 6> planes_{};  // inside where a*x + b*y + c*z + d >= 0
    engine::Vec3 eye_;
    float pixels_at_unit_distance_ = 0;
};

// The radius of a mesh of radius `local` around its origin once `model` has scaled it.
float world_radius(const engine::Mat4& model, float local);

}  // namespace render
