#pragma once
// Poses from clips, on the CPU: sampling, blending, and the matrices a skinned draw needs.
// Nothing here allocates once an Animator is bound to its model, so a crowd animates every
// frame without touching the heap.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/model.hpp"

namespace render {

void rest_pose(const Skeleton& skeleton, std::span<JointPose> pose);
// Writes the channels of `clip` at `time` (wrapped when `loop`, held at the ends otherwise) into
// `pose`; joints the clip does not move keep what `pose` held.
void sample_clip(const Clip& clip, float time, bool loop, std::span<JointPose> pose);
// out = a towards b by weight (0 is a, 1 is b), per joint; mask, when given, scales the weight
// joint by joint. out may be a or b.
void blend_poses(std::span<const JointPose> a, std::span<const JointPose> b, float weight,
                 std::span<JointPose> out, std::span<const float> mask = {});
// Model-space matrix of each joint.
void model_matrices(const Skeleton& skeleton, std::span<const JointPose> pose,
                    std::span<engine::Mat4> out);
// Joint matrices for skinning: model-space times inverse bind.
void skin_matrices(const Skeleton& skeleton, std::span<const engine::Mat4> model,
                   std::span<engine::Mat4> out);

// Plays clips on one model: a base layer that cross-fades from clip to clip (idle, walk, aim,
// death), and one overlay for short actions played over it (fire, hit, reload), fading in and
// out, limited to the joints its mask names.
class Animator {
  public:
    // Sizes every buffer for the model; the only call that allocates. Null unbinds.
    void bind(const Model* model);
    const Model* model() const { return model_; }

    // Cross-fades the base layer to clip over `fade` seconds. The same clip again keeps
    // playing where it is. Out-of-range clips are ignored.
    void play(int clip, float fade, bool loop = true, float speed = 1);
    // Plays clip once over the base, at `speed`, its weight fading in and out over `fade`;
    // mask (one weight per joint, 0..1) says how much each joint follows it. A running
    // overlay is replaced.
    void play_overlay(int clip, float fade, std::span<const float> mask, float speed = 1);
    void stop_overlay() { overlay_.clip = -1; }
    // Back to the start of the base layer's clip (a one-shot played again).
    void rewind() { base_.time = 0; }

    void advance(float dt);
    // Samples, blends, and fills model() and skin().
    void evaluate();

    int base_clip() const { return base_.clip; }
    int overlay_clip() const { return overlay_.clip; }
    float base_time() const { return base_.time; }
    // True once a clip that does not loop has reached its end on the base layer.
    bool base_finished() const;
    std::span<const engine::Mat4> model_space() const { return model_space_; }
    std::span<const engine::Mat4> skin() const { return skin_; }
    std::span<const JointPose> pose() const { return pose_; }

  private:
    struct Track {
        int clip = -1;
        float time = 0;
        float speed = 1;
        bool loop = true;
    };
    float clip_length(int clip) const;

    const Model* model_ = nullptr;
    Track base_, previous_, overlay_;
    float fade_ = 0, fade_left_ = 0;  // base cross-fade, seconds
    float overlay_fade_ = 0;
    std::vector<float> overlay_mask_;
    std::vector<JointPose> pose_, scratch_;
    std::vector<engine::Mat4> model_space_, skin_;
};

// Per-joint weights: 1 for `joint` and every joint below it (also for each of `extra`), 0
// elsewhere. Allocates; build once per model.
std::vector<float> joint_mask(const Skeleton& skeleton, std::span<const int> roots);

}  // namespace render
