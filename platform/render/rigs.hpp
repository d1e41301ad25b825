#pragma once
// The names the game looks up in its models: which joints, clips and points each kind of model
// must have. The character and weapon animators read these, and a test holds every shipped
// model to them, so a regenerated model cannot quietly drop something the game plays.

#include <span>

namespace render {

namespace clip {
inline constexpr const char* kIdle = "idle";
inline constexpr const char* kWalk = "walk";
inline constexpr const char* kRun = "run";
inline constexpr const char* kCrouch = "crouch";
inline constexpr const char* kAim = "aim";
inline constexpr const char* kFire = "fire";
inline constexpr const char* kHit = "hit";
inline constexpr const char* kReload = "reload";
inline constexpr const char* kDeath = "death";
}  // namespace clip

namespace joint {
inline constexpr const char* kSpine = "spine";  // the upper body hangs from here
inline constexpr const char* kWeapon = "weapon";
inline constexpr const char* kHandRight = "hand_r";
inline constexpr const char* kHead = "head";
}  // namespace joint

namespace point {
inline constexpr const char* kMuzzle = "muzzle";
inline constexpr const char* kShellPort = "shell_port";
inline constexpr const char* kGrip = "grip";
inline constexpr const char* kSight = "sight";
}  // namespace point

struct RigNeeds {
    const char* file;  // under content/
    std::span<const char* const> joints;
    std::span<const char* const> clips;
    std::span<const char* const> points;
};

inline constexpr const char* kHumanJoints[] = {"root",   "hips",   "spine",  "chest", "head",
                                               "hand_l", "hand_r", "foot_l", "foot_r"};
inline constexpr const char* kSoldierJoints[] = {"root",   "hips",        "spine",  "chest",
                                                 "head",   "hand_l",      "hand_r", "foot_l",
                                                 "foot_r", joint::kWeapon};
inline constexpr const char* kSoldierClips[] = {clip::kIdle,   clip::kWalk,   clip::kRun,
                                                clip::kCrouch, clip::kAim,    clip::kFire,
                                                clip::kHit,    clip::kReload, clip::kDeath};
inline constexpr const char* kCivilianClips[] = {clip::kIdle, clip::kWalk, clip::kRun, clip::kHit,
                                                 clip::kDeath};
inline constexpr const char* kWeaponJoints[] = {"body", "action", "magazine"};
inline constexpr const char* kWeaponClips[] = {clip::kFire, clip::kReload};
inline constexpr const char* kArmsJoints[] = {"arms",        "upper_arm_l", "forearm_l", "hand_l",
                                              "upper_arm_r", "forearm_r",   "hand_r"};
inline constexpr const char* kArmsClips[] = {clip::kIdle, clip::kFire, clip::kReload};
inline constexpr const char* kWeaponPoints[] = {point::kMuzzle, point::kShellPort, point::kGrip,
                                                point::kSight};

// Soldier files by headgear, civilians by look, weapons in shop order.
inline constexpr const char* kSoldierModels[] = {"models/soldier_helmet.glb",
                                                 "models/soldier_cap.glb"};
inline constexpr const char* kCivilianModels[] = {"models/civilian_0.glb", "models/civilian_1.glb"};
inline constexpr const char* kWeaponModels[] = {"models/pistol.glb", "models/smg.glb",
                                                "models/rifle.glb", "models/shotgun.glb",
                                                "models/sniper.glb"};
// The player's arms holding each weapon, in the weapon's own space: the same order.
inline constexpr const char* kArmsModels[] = {"models/arms_pistol.glb", "models/arms_smg.glb",
                                              "models/arms_rifle.glb", "models/arms_shotgun.glb",
                                              "models/arms_sniper.glb"};

inline std::span<const RigNeeds> shipped_models() {
    static const RigNeeds all[] = {
        {kSoldierModels[0], kSoldierJoints, kSoldierClips, {}},
        {kSoldierModels[1], kSoldierJoints, kSoldierClips, {}},
        {kCivilianModels[0], kHumanJoints, kCivilianClips, {}},
        {kCivilianModels[1], kHumanJoints, kCivilianClips, {}},
        {kWeaponModels[0], kWeaponJoints, kWeaponClips, kWeaponPoints},
        {kWeaponModels[1], kWeaponJoints, kWeaponClips, kWeaponPoints},
        {kWeaponModels[2], kWeaponJoints, kWeaponClips, kWeaponPoints},
        {kWeaponModels[3], kWeaponJoints, kWeaponClips, kWeaponPoints},
        {kWeaponModels[4], kWeaponJoints, kWeaponClips, kWeaponPoints},
        {kArmsModels[0], kArmsJoints, kArmsClips, {}},
        {kArmsModels[1], kArmsJoints, kArmsClips, {}},
        {kArmsModels[2], kArmsJoints, kArmsClips, {}},
        {kArmsModels[3], kArmsJoints, kArmsClips, {}},
        {kArmsModels[4], kArmsJoints, kArmsClips, {}},
    };
    return all;
}

}  // namespace render
