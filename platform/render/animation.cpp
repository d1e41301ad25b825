/*
 * Turns keyframed clips into the matrices that skin a mesh. Sampling writes joint-local poses,
 * blending mixes two of them joint by joint, and the matrix steps chain the result down the
 * skeleton and apply the inverse bind matrices. Animator runs this path over buffers sized by
 * bind, which comes before anything else. Play calls choose clips, advance moves their clocks, and
 * evaluate reads those clocks to rebuild the pose and matrices, so a change shows up only after
 * evaluate.
 */
#include "platform/render/animation.hpp"

#include <algorithm>
#include <cmath>

namespace render {

using engine::Mat4;
using engine::Quat;
using engine::Vec3;

namespace {

Quat nlerp(Quat a, Quat b, float t) {
    // The short way round: q and -q are the same rotation.
    if (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z < 0) b = {-b.w, -b.x, -b.y, -b.z};
    Quat q{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
           a.z + (b.z - a.z) * t};
    const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    // Written as a negation so that a NaN length also falls back to a, as a near-zero one does,
    // instead of being divided by.
    if (!(n > 1e-12f)) return a;
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

// Maps a time into the clip. fmod keeps the sign of its input, so negative times are shifted up:
// -0.25 in a 1 s clip gives 0.75. A clip without length yields 0, because fmod by zero is NaN.
float wrap(float time, float duration) {
    if (!(duration > 0)) return 0;
    float t = std::fmod(time, duration);
    if (t < 0) t += duration;
    return t;
}

}  // namespace

void rest_pose(const Skeleton& skeleton, std::span<JointPose> pose) {
    const std::size_t n = std::min(pose.size(), skeleton.rest.size());
    std::copy_n(skeleton.rest.begin(), n, pose.begin());
}

// Writes just the joint parts that have a channel and leaves the rest of the pose as it was, so
// callers fill in the rest pose first. Key times must ascend for the binary search.
void sample_clip(const Clip& clip, float time, bool loop, std::span<JointPose> pose) {
    const float t = loop ? wrap(time, clip.duration) : std::clamp(time, 0.0f, clip.duration);
    for (const Channel& c : clip.channels) {
        if (c.joint < 0 || static_cast<std::size_t>(c.joint) >= pose.size() || c.times.empty())
            continue;
        const std::size_t width = c.path == Channel::Path::Rotation ? 4 : 3;
        // The key at or before t, and how far towards the next one t is.
        std::size_t k = 0;
        float f = 0;
        if (t >= c.times.back()) {
            k = c.times.size() - 1;
        } else if (t > c.times.front()) {
            // Here t lies strictly between the first and last key, so both k and k + 1 are valid.
            // With keys at 0, 0.5 and 1 and t = 0.6, upper_bound finds index 2, k is 1 and f is
            // 0.1 / 0.5 = 0.2.
            k = static_cast<std::size_t>(std::upper_bound(c.times.begin(), c.times.end(), t) -
                                         c.times.begin()) -
                1;
            const float span = c.times[k + 1] - c.times[k];
            f = c.step || !(span > 0) ? 0 : (t - c.times[k]) / span;
        }
        const float* a = c.values.data() + k * width;
        // With f at 0 both ends are the same key, which keeps the last key from reading past the
        // end of the values.
        const float* b = f > 0 ? a + width : a;
        JointPose& j = pose[static_cast<std::size_t>(c.joint)];
        switch (c.path) {
            case Channel::Path::Rotation:
                j.rotation = nlerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, f);
                break;
            case Channel::Path::Translation:
                j.translation = engine::lerp({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, f);
                break;
            case Channel::Path::Scale:
                j.scale = engine::lerp({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, f);
                break;
        }
    }
}

void blend_poses(std::span<const JointPose> a, std::span<const JointPose> b, float weight,
                 std::span<JointPose> out, std::span<const float> mask) {
    const std::size_t n = std::min({a.size(), b.size(), out.size()});
    for (std::size_t i = 0; i < n; ++i) {
        // An empty mask means full weight everywhere, while joints beyond the end of a shorter
        // mask get 0 and keep pose a.
        const float w = std::clamp(
            weight * (i < mask.size() ? mask[i] : (mask.empty() ? 1.0f : 0.0f)), 0.0f, 1.0f);
        // Copied before writing, since out may be the same span as a or b; evaluate relies on
        // this.
        const JointPose pa = a[i], pb = b[i];
        out[i].translation = engine::lerp(pa.translation, pb.translation, w);
        out[i].rotation = nlerp(pa.rotation, pb.rotation, w);
        out[i].scale = engine::lerp(pa.scale, pb.scale, w);
    }
}

void model_matrices(const Skeleton& skeleton, std::span<const JointPose> pose,
                    std::span<Mat4> out) {
    const std::size_t n = std::min({pose.size(), out.size(), skeleton.parents.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const Mat4 local = Mat4::trs(pose[i].translation, pose[i].rotation, pose[i].scale);
        const int p = skeleton.parents[i];
        // Needs parents stored before their children, so that the parent's matrix is already in
        // model space.
        out[i] = p < 0 ? local : out[static_cast<std::size_t>(p)] * local;
    }
}

void skin_matrices(const Skeleton& skeleton, std::span<const Mat4> model, std::span<Mat4> out) {
    const std::size_t n = std::min({model.size(), out.size(), skeleton.inverse_bind.size()});
    for (std::size_t i = 0; i < n; ++i) out[i] = model[i] * skeleton.inverse_bind[i];
}

// Gives 1 to the roots and their descendants, 0 elsewhere: parents {-1, 0, 1, 0} with root 1 give
// {0, 1, 1, 0}.
std::vector<float> joint_mask(const Skeleton& skeleton, std::span<const int> roots) {
    std::vector<float> mask(skeleton.size(), 0.0f);
    // Parents come first, so one pass down the list reaches every descendant.
    for (std::size_t i = 0; i < skeleton.size(); ++i) {
        if (std::find(roots.begin(), roots.end(), static_cast<int>(i)) != roots.end()) mask[i] = 1;
        const int p = skeleton.parents[i];
        if (p >= 0 && mask[static_cast<std::size_t>(p)] > 0) mask[i] = 1;
    }
    return mask;
}

// Drops the playing tracks and resizes the buffers to the new skeleton, leaving the rest pose
// ready to draw. The model is not copied, so it must outlive its use here; null empties the
// buffers.
void Animator::bind(const Model* model) {
    model_ = model;
    base_ = previous_ = overlay_ = Track{};
    fade_ = fade_left_ = 0;
    const std::size_t n = model ? model->skeleton.size() : 0;
    pose_.assign(n, JointPose{});
    scratch_.assign(n, JointPose{});
    overlay_mask_.assign(n, 0.0f);
    model_space_.assign(n, Mat4{});
    skin_.assign(n, Mat4{});
    if (model) {
        rest_pose(model->skeleton, pose_);
        model_matrices(model->skeleton, pose_, model_space_);
        skin_matrices(model->skeleton, model_space_, skin_);
    }
}

// Checks no upper bound: the play calls validate an index before a track stores it.
float Animator::clip_length(int clip) const {
    return model_ && clip >= 0 ? model_->clips[static_cast<std::size_t>(clip)].duration : 0;
}

void Animator::play(int clip, float fade, bool loop, float speed) {
    if (!model_ || clip < 0 || static_cast<std::size_t>(clip) >= model_->clips.size()) return;
    // Asking for the current clip again does not restart it, so game code can call this each
    // frame.
    if (clip == base_.clip) {
        base_.loop = loop;
        base_.speed = speed;
        return;
    }
    previous_ = base_;
    base_ = Track{clip, 0, speed, loop};
    fade_ = fade_left_ = previous_.clip >= 0 && fade > 0 ? fade : 0;
}

// Unlike play, this restarts the clip even when it is already running.
void Animator::play_overlay(int clip, float fade, std::span<const float> mask, float speed) {
    if (!model_ || clip < 0 || static_cast<std::size_t>(clip) >= model_->clips.size()) return;
    overlay_ = Track{clip, 0, speed, false};
    overlay_fade_ = std::max(0.0f, fade);
    for (std::size_t i = 0; i < overlay_mask_.size(); ++i)
        overlay_mask_[i] = mask.empty() ? 1.0f : (i < mask.size() ? mask[i] : 0.0f);
}

bool Animator::base_finished() const {
    return base_.clip >= 0 && !base_.loop && base_.time >= clip_length(base_.clip);
}

void Animator::advance(float dt) {
    if (!model_ || !(dt > 0)) return;
    auto step = [&](Track& t) {
        if (t.clip < 0) return;
        t.time += dt * t.speed;
        if (!t.loop)
            t.time = std::min(t.time, clip_length(t.clip));
        else if (t.time > 1e4f)
            t.time = wrap(t.time, clip_length(t.clip));  // keeps precision
    };
    step(base_);
    // The outgoing clip keeps moving while it fades instead of freezing.
    step(previous_);
    fade_left_ = std::max(0.0f, fade_left_ - dt);
    if (overlay_.clip >= 0) {
        overlay_.time += dt * overlay_.speed;
        // An overlay plays once and then releases its slot, leaving the base pose alone.
        if (overlay_.time >= clip_length(overlay_.clip)) overlay_.clip = -1;
    }
}

void Animator::evaluate() {
    if (!model_) return;
    const Skeleton& sk = model_->skeleton;
    const auto& clips = model_->clips;
    rest_pose(sk, pose_);
    if (base_.clip >= 0)
        sample_clip(clips[static_cast<std::size_t>(base_.clip)], base_.time, base_.loop, pose_);
    if (fade_left_ > 0 && previous_.clip >= 0) {
        rest_pose(sk, scratch_);
        sample_clip(clips[static_cast<std::size_t>(previous_.clip)], previous_.time, previous_.loop,
                    scratch_);
        // The weight rises from 0 to 1 as the fade runs out: with 0.1 s left of 0.3 s the new clip
        // has about 0.67.
        blend_poses(scratch_, pose_, 1 - fade_left_ / fade_, pose_);
    }
    if (overlay_.clip >= 0) {
        const float length = clip_length(overlay_.clip);
        // The overlay fades in and out over the same time, by its distance to the nearer end of
        // the clip. For a 2 s clip with a 0.25 s fade, time 1.9 gives 0.1 / 0.25 = 0.4. A clip
        // shorter than two fades never reaches full weight.
        float w = 1;
        if (overlay_fade_ > 0)
            w = std::clamp(std::min(overlay_.time, length - overlay_.time) / overlay_fade_, 0.0f,
                           1.0f);
        rest_pose(sk, scratch_);
        sample_clip(clips[static_cast<std::size_t>(overlay_.clip)], overlay_.time, false, scratch_);
        blend_poses(pose_, scratch_, w, pose_, overlay_mask_);
    }
    model_matrices(sk, pose_, model_space_);
    skin_matrices(sk, model_space_, skin_);
}

}  // namespace render
