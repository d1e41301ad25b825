"""The player's own arms in first person: one model per weapon, in that weapon's space.

Each arms model shares its weapon model's origin and axes (glTF, +Y up, the muzzle along +Z),
so the scene hangs it under the weapon's model object and it rides every kick, sway and dip
the game gives the gun. Sleeves take the colour the scene gives (the player's uniform), the
gloves keep their own. Clips, each as long as the weapon's own and sampled at the same times:
  - idle: both hands on the weapon (the bind pose hangs the arms straight down, so the scene
    plays this in a loop);
  - fire: the shotgun's left hand rides the pump back, the sniper's right hand works the bolt;
  - reload: the left hand takes the magazine out with the weapon's magazine joint and puts it
    back (on the shotgun it pumps with the fore-end).

Shoulders sit where a player's would under the eye, worked out from where the scene holds each
weapon under the camera (HOLD below is the scene's table, in the engine's frame: x right).
"""
import math

# Where scripts/scenes/gameplay.py holds each weapon under the camera (engine frame, x right).
HOLD = {"pistol": (0.2, -0.2, 0.52), "smg": (0.2, -0.23, 0.52), "rifle": (0.19, -0.23, 0.52),
        "shotgun": (0.19, -0.23, 0.52), "sniper": (0.2, -0.26, 0.6)}
# The shoulders under the eye (engine frame): a little wider than the body, below and behind.
SHOULDER = (0.17, -0.42, 0.1)
# Long enough that both hands reach a weapon held as far out as the scene holds them.
UPPER, FORE = 0.4, 0.38

SLEEVE = (1.0, 1.0, 1.0)      # takes the scene's colour
CUFF_TINT = True
GLOVE = (0.36, 0.28, 0.19)
KNUCKLE = (0.3, 0.23, 0.15)
SKIN = (0.78, 0.6, 0.46)      # the wrist between glove and cuff

# Per weapon: where the left hand holds it (the wrist, weapon space) and how the hand lies.
# "under": the palm up under the fore-end, fingers curling round its far side.
# "cup": over the right hand's fingers (the pistol's two-handed grip).
LEFT_HOLD = {"pistol": ((0.055, -0.06, 0.03), "cup"), "smg": ((0.05, -0.05, 0.17), "under"),
             "rifle": ((0.06, -0.005, 0.2), "under"), "shotgun": ((0.06, 0.0, 0.17), "under"),
             "sniper": ((0.06, 0.005, 0.15), "under")}
# Where the left hand takes the magazine: a point on it in its own bind space.
MAG_BOTTOM = {"pistol": (0.03, -0.1, -0.04), "smg": (0.04, -0.15, 0.08), "rifle": (0.04, -0.15, 0.12),
              "sniper": (0.04, -0.05, 0.02)}
BOLT = (-0.07, 0.05, -0.08)  # the sniper's bolt knob, on its action joint


def arms_skeleton(mm, kind):
    hx, hy, hz = HOLD[kind]

    def shoulder(side):
        # Engine x is glTF -x: the right shoulder lies towards glTF -x.
        ex = SHOULDER[0] * side
        return (-(ex - hx), SHOULDER[1] - hy, SHOULDER[2] - hz)
    joints = [("arms", None, (0, 0, 0))]
    for s, side in (("l", -1), ("r", 1)):
        joints += [(f"upper_arm_{s}", "arms", shoulder(side)), (f"forearm_{s}", f"upper_arm_{s}", (0, -UPPER, 0)),
                   (f"hand_{s}", f"forearm_{s}", (0, -FORE, 0))]
    return mm.Skeleton(joints)


def arms_mesh(mm, sk, kind):
    m = mm.Mesh()
    i, b = sk.index, sk.bind
    for s in "lr":
        mm.limb(m, sk, f"upper_arm_{s}", UPPER, 0.12, 0.12, SLEEVE, True, taper=0.85, top_pad=0.05)
        mm.limb(m, sk, f"forearm_{s}", FORE - 0.03, 0.095, 0.1, SLEEVE, True, taper=0.82)
        # A rolled cuff, then a strip of wrist before the glove.
        f = b[i[f"forearm_{s}"]]
        m.box(i[f"forearm_{s}"], mm.add(f, (0, -(FORE - 0.05), 0)), (0.1, 0.04, 0.105), (0.85, 0.85, 0.85), True)
        h = b[i[f"hand_{s}"]]
        m.box(i[f"hand_{s}"], mm.add(h, (0, 0.012, 0)), (0.06, 0.03, 0.065), SKIN)
        hand(m, i[f"hand_{s}"], h, 1 if s == "l" else -1)
    return m


def hand(m, j, wrist, inward):
    """A gloved hand hanging from the wrist along -Y, the palm towards +Z... bent round a grip:
    palm, a block of fingers curled in front, and the thumb on the side `inward` (+1: +x)."""
    add = lambda a, d: (a[0] + d[0], a[1] + d[1], a[2] + d[2])  # noqa: E731
    m.box(j, add(wrist, (0, -0.045, 0)), (0.035, 0.09, 0.08), GLOVE)                 # palm and back
    m.box(j, add(wrist, (0.022 * inward, -0.075, 0)), (0.03, 0.07, 0.078), KNUCKLE)  # curled fingers
    m.box(j, add(wrist, (0.02 * inward, -0.02, 0.045)), (0.025, 0.05, 0.025), GLOVE)  # thumb


def _qrot_point(mm, r, t, p):
    return mm.add(t, mm.qrot(r, p))


def left_hold(mm, kind):
    at, how = LEFT_HOLD[kind]
    if how == "under":
        # Palm up: the hand's length (-Y) runs towards the player's right (glTF -x) under the
        # fore-end; its palm (+x side of the bone, the thumb side) faces up.
        rot = mm.rz(-90)
    else:
        rot = mm.qchain(mm.rz(-55), mm.rx(-20))
    return at, rot


def right_hold(mm, points):
    g = points["grip"]
    rot = mm.qchain(mm.rx(-18), mm.rz(8))
    wrist = mm.add(g, mm.qrot(rot, (0, 0.055, -0.005)))
    return wrist, rot


def pose_arms(mm, p, kind, points, weapon_rot, weapon_pos, left_w=None, right_w=None, check=False):
    """Both hands on the weapon as it is posed now: weapon_rot/pos give the action (1) and
    magazine (2) joints' transforms; left_w/right_w, when given, are (target, rot, weight)
    the hand leaves its hold for."""
    def blend(hold, other):
        if other is None:
            return hold
        (t0, r0), (t1, r1, w) = hold, other
        return mm.lerp(t0, t1, w), mm.qslerp(r0, r1, w)
    lt, lr = left_hold(mm, kind)
    if kind == "shotgun":  # the left hand is on the pump, which is the action
        lt = _qrot_point(mm, weapon_rot[1], weapon_pos[1], lt)
    rt, rr = right_hold(mm, points)
    lt, lr = blend((lt, lr), left_w)
    rt, rr = blend((rt, rr), right_w)
    for side, target in (("l", lt), ("r", rt)) if check else ():
        gap = mm.length(mm.sub(target, p.world(f"upper_arm_{side}")[1]))
        assert gap < UPPER + FORE, f"arms_{kind}: the {side} hand cannot reach ({gap:.2f} m)"
    # Elbows down and out.
    p.reach("upper_arm_r", "forearm_r", "hand_r", rt, (-0.7, -0.7, 0.1), UPPER, FORE)
    p.reach("upper_arm_l", "forearm_l", "hand_l", lt, (0.7, -0.7, 0.1), UPPER, FORE)
    p.set_world_rot("hand_r", rr)
    p.set_world_rot("hand_l", lr)


def arms_clips(mm, sk, kind, points):
    """The arms' clips, sampled frame by frame against the weapon's own clips."""
    wsk = mm.Skeleton(mm.WEAPON_JOINTS)
    weapon = dict(mm.weapon_clips(wsk, kind, points))
    out = [("idle", _idle(mm, sk, kind, points))]
    for name in ("fire", "reload"):
        times, rots, poss = weapon[name]
        duration = times[-1]
        frames_rot, frames_pos = [], []
        for k, t in enumerate(times):
            u = t / duration
            p = mm.Pose(sk)
            left_w = right_w = None
            if name == "reload" and kind in MAG_BOTTOM:
                w = mm.smooth(u / 0.2) * (1 - mm.smooth((u - 0.62) / 0.2))
                mag = _qrot_point(mm, rots[k][2], poss[k][2], MAG_BOTTOM[kind])
                left_w = (mm.add(mag, (0.0, -0.02, 0.0)), mm.qchain(mm.rz(-90), mm.rx(-10)), w)
            if kind == "sniper" and (name == "fire" or name == "reload"):
                a, z = (0.15, 0.85) if name == "fire" else (0.8, 1.0)
                w = mm.smooth((u - a) / 0.12) * (1 - mm.smooth((u - (z - 0.12)) / 0.12))
                knob = _qrot_point(mm, rots[k][1], poss[k][1], BOLT)
                right_w = (mm.add(knob, (0.0, 0.05, -0.01)), mm.rz(10), w)
            pose_arms(mm, p, kind, points, rots[k], poss[k], left_w, right_w)
            frames_rot.append(list(p.rot))
            frames_pos.append(list(p.pos))
        out.append((name, (times, frames_rot, frames_pos)))
    return out


def _idle(mm, sk, kind, points):
    rest_rot, rest_pos = [mm.QI] * 3, [(0.0, 0.0, 0.0)] * 3
    p = mm.Pose(sk)
    pose_arms(mm, p, kind, points, rest_rot, rest_pos, check=True)
    times = [0.0, 2.0]
    return times, [list(p.rot)] * 2, [list(p.pos)] * 2


def build_all(mm, out_dir, weapon_points):
    """Writes arms_<kind>.glb for every weapon; returns (name, triangles) for each."""
    import os
    made = []
    for kind, points in weapon_points.items():
        sk = arms_skeleton(mm, kind)
        m = arms_mesh(mm, sk, kind)
        name = f"arms_{kind}"
        made.append((name, mm.write_glb(os.path.join(out_dir, name + ".glb"), name, sk, m,
                                        arms_clips(mm, sk, kind, points))))
    return made
