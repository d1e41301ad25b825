#!/usr/bin/env python3
"""Builds the game's character, weapon and prop models as glTF 2.0 binaries (.glb).

Every model is made here from boxes, prisms and low spheres, with its skeleton and its
animation clips, so nothing is downloaded and the output is ours. Run it after changing a model
and commit the files it writes:

    python3 scripts/make-models.py content/models

Conventions the game relies on (content/models/README.md says the same for the assets):
  - glTF axes: +Y up, the model faces +Z, metres. The loader mirrors X into the engine's
    left-handed frame.
  - Every model is skinned, weapons too (their moving parts are joints), one mesh, one
    primitive, so one draw call each.
  - COLOR_0 holds the vertex colour; its alpha marks the parts that take the colour the scene
    gives the object (a soldier's uniform, a civilian's shirt): 1 takes it, 0 keeps its own.
  - Joint names and clip names are what the game looks up; tests/platform/render checks them.
  - The player's first-person arms, one model per weapon in that weapon's space, are made by
    scripts/models/arms.py from the weapons' own points and clips.
"""
import json
import math
import os
import struct
import sys

# ---- small vector and quaternion helpers (quaternions are (x, y, z, w), as glTF stores them) --


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def norm(a):
    n = length(a)
    return mul(a, 1 / n) if n > 1e-9 else (0.0, 0.0, 0.0)


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


QI = (0.0, 0.0, 0.0, 1.0)


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def qconj(q):
    return (-q[0], -q[1], -q[2], q[3])


def qrot(q, v):
    u = (q[0], q[1], q[2])
    t = mul(cross(u, v), 2)
    return add(add(v, mul(t, q[3])), cross(u, t))


def qaxis(axis, deg):
    a = math.radians(deg) / 2
    n = norm(axis)
    return (n[0] * math.sin(a), n[1] * math.sin(a), n[2] * math.sin(a), math.cos(a))


def rx(deg):
    return qaxis((1, 0, 0), deg)


def ry(deg):
    return qaxis((0, 1, 0), deg)


def rz(deg):
    return qaxis((0, 0, 1), deg)


def qchain(*qs):
    out = QI
    for q in qs:
        out = qmul(out, q)
    return out


def qfrom_to(a, b):
    """Shortest rotation taking direction a onto direction b."""
    a, b = norm(a), norm(b)
    d = dot(a, b)
    if d < -0.9999:
        axis = cross((1, 0, 0), a)
        if length(axis) < 1e-6:
            axis = cross((0, 1, 0), a)
        return qaxis(axis, 180)
    c = cross(a, b)
    q = (c[0], c[1], c[2], 1 + d)
    n = math.sqrt(sum(x * x for x in q))
    return tuple(x / n for x in q)


def qslerp(a, b, t):
    d = sum(x * y for x, y in zip(a, b))
    if d < 0:
        b, d = tuple(-x for x in b), -d
    if d > 0.9995:
        q = tuple(x + (y - x) * t for x, y in zip(a, b))
    else:
        th = math.acos(d)
        s = math.sin(th)
        wa, wb = math.sin((1 - t) * th) / s, math.sin(t * th) / s
        q = tuple(wa * x + wb * y for x, y in zip(a, b))
    n = math.sqrt(sum(x * x for x in q))
    return tuple(x / n for x in q)


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


# ---- mesh building --------------------------------------------------------------------------


class Mesh:
    """One skinned mesh: every vertex follows one joint (the parts are rigid)."""

    def __init__(self):
        self.pos, self.nrm, self.uv, self.col, self.joint, self.idx = [], [], [], [], [], []

    def quad(self, corners, colour, joint, tint):
        a, b, c, d = corners
        n = norm(cross(sub(b, a), sub(d, a)))
        base = len(self.pos)
        # Box-mapped coordinates in metres, so a texture tiles at the same size on every part.
        major = max(range(3), key=lambda i: abs(n[i]))
        u_axis, v_axis = [(1, 2), (0, 2), (0, 1)][major]
        for p in corners:
            self.pos.append(p)
            self.nrm.append(n)
            self.uv.append((p[u_axis] * 4, p[v_axis] * 4))
            self.col.append(tuple(colour) + (1.0 if tint else 0.0,))
            self.joint.append(joint)
        self.idx += [base, base + 1, base + 2, base, base + 2, base + 3]

    def box(self, joint, centre, size, colour, tint=False, taper=(1.0, 1.0), rot=QI):
        """A box, its top face (+Y) scaled by taper (x, z) for limbs that narrow."""
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2

        def p(sx, sy, sz):
            k = taper if sy > 0 else (1.0, 1.0)
            return add(centre, qrot(rot, (sx * hx * k[0], sy * hy, sz * hz * k[1])))

        faces = [
            [p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)],      # +Z front
            [p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1)],  # -Z
            [p(1, -1, 1), p(1, -1, -1), p(1, 1, -1), p(1, 1, 1)],      # +X
            [p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1)],  # -X
            [p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), p(-1, 1, -1)],      # +Y
            [p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1)],  # -Y
        ]
        for f in faces:
            self.quad(f, colour, joint, tint)

    def prism(self, joint, centre, radius, length_, colour, sides=8, axis="z", tint=False, radius2=None):
        """A closed n-sided prism along an axis (barrels, scopes, tubes)."""
        r2 = radius if radius2 is None else radius2
        rot = {"z": QI, "x": ry(90), "y": rx(-90)}[axis]

        def ring(z, r):
            return [add(centre, qrot(rot, (r * math.cos(2 * math.pi * (i + 0.5) / sides),
                                           r * math.sin(2 * math.pi * (i + 0.5) / sides), z)))
                    for i in range(sides)]
        back, front = ring(-length_ / 2, radius), ring(length_ / 2, r2)
        for i in range(sides):
            j = (i + 1) % sides
            self.quad([back[i], back[j], front[j], front[i]], colour, joint, tint)
        fc, bc = add(centre, qrot(rot, (0, 0, length_ / 2))), add(centre, qrot(rot, (0, 0, -length_ / 2)))
        for i in range(sides):
            j = (i + 1) % sides
            self.tri(front[i], front[j], fc, colour, joint, tint)
            self.tri(back[j], back[i], bc, colour, joint, tint)

    def tri(self, a, b, c, colour, joint, tint):
        n = norm(cross(sub(b, a), sub(c, a)))
        base = len(self.pos)
        for p in (a, b, c):
            self.pos.append(p)
            self.nrm.append(n)
            self.uv.append((p[0] * 4, p[1] * 4))
            self.col.append(tuple(colour) + (1.0 if tint else 0.0,))
            self.joint.append(joint)
        self.idx += [base, base + 1, base + 2]

    def ellipsoid(self, joint, centre, radii, colour, rings=5, segs=8, tint=False, top_only=False, flat_bottom=False):
        """A low sphere with flat faces; top_only keeps the upper half (helmets)."""
        lo = rings // 2 if top_only else 0

        def p(i, k):
            th = math.pi * i / rings  # from the top
            ph = 2 * math.pi * k / segs
            return add(centre, (radii[0] * math.sin(th) * math.cos(ph), radii[1] * math.cos(th),
                                radii[2] * math.sin(th) * math.sin(ph)))
        last = rings - lo
        for i in range(last):
            for k in range(segs):
                a, b, c, d = p(i, k), p(i, k + 1), p(i + 1, k + 1), p(i + 1, k)
                if i == 0:
                    self.tri(a, c, d, colour, joint, tint)
                elif i == rings - 1:
                    self.tri(a, b, d, colour, joint, tint)
                else:
                    self.quad([a, b, c, d], colour, joint, tint)
        if top_only or flat_bottom:
            ring = [p(last, k) for k in range(segs)]
            bottom = add(centre, (0, radii[1] * math.cos(math.pi * last / rings), 0))
            for k in range(segs):
                self.tri(ring[(k + 1) % segs], ring[k], bottom, colour, joint, tint)


# ---- skeletons ------------------------------------------------------------------------------

# name, parent, offset from the parent in the bind pose. The bind pose has no rotations, so a
# joint's bind position is the sum of offsets up its chain.
HUMAN = [
    ("root", None, (0, 0, 0)),
    ("hips", "root", (0, 0.95, 0)),
    ("spine", "hips", (0, 0.12, 0)),
    ("chest", "spine", (0, 0.22, 0)),
    ("neck", "chest", (0, 0.21, 0)),
    ("head", "neck", (0, 0.08, 0)),
    ("upper_arm_l", "chest", (0.2, 0.15, 0)),
    ("forearm_l", "upper_arm_l", (0, -0.28, 0)),
    ("hand_l", "forearm_l", (0, -0.25, 0)),
    ("upper_arm_r", "chest", (-0.2, 0.15, 0)),
    ("forearm_r", "upper_arm_r", (0, -0.28, 0)),
    ("hand_r", "forearm_r", (0, -0.25, 0)),
    ("thigh_l", "hips", (0.1, -0.04, 0)),
    ("shin_l", "thigh_l", (0, -0.43, 0)),
    ("foot_l", "shin_l", (0, -0.42, 0)),
    ("thigh_r", "hips", (-0.1, -0.04, 0)),
    ("shin_r", "thigh_r", (0, -0.43, 0)),
    ("foot_r", "shin_r", (0, -0.42, 0)),
]
SOLDIER_JOINTS = HUMAN + [("weapon", "root", (0, 0, 0))]
UPPER_ARM, FOREARM, THIGH, SHIN = 0.28, 0.25, 0.43, 0.42


class Skeleton:
    def __init__(self, joints):
        self.names = [j[0] for j in joints]
        self.index = {n: i for i, n in enumerate(self.names)}
        self.parent = [None if j[1] is None else self.index[j[1]] for j in joints]
        self.offset = [tuple(float(v) for v in j[2]) for j in joints]
        self.bind = []
        for i, off in enumerate(self.offset):
            p = self.parent[i]
            self.bind.append(off if p is None else add(self.bind[p], off))

    def __len__(self):
        return len(self.names)


class Pose:
    """Local rotation and translation per joint; world() runs the chain."""

    def __init__(self, sk):
        self.sk = sk
        self.rot = [QI] * len(sk)
        self.pos = list(sk.offset)

    def world(self, name):
        i = self.sk.index[name]
        chain = []
        while i is not None:
            chain.append(i)
            i = self.sk.parent[i]
        r, t = QI, (0.0, 0.0, 0.0)
        for j in reversed(chain):
            t = add(t, qrot(r, self.pos[j]))
            r = qmul(r, self.rot[j])
        return r, t

    def set_world_rot(self, name, world_rot):
        p = self.sk.parent[self.sk.index[name]]
        parent_rot = self.world(self.sk.names[p])[0] if p is not None else QI
        self.rot[self.sk.index[name]] = qmul(qconj(parent_rot), world_rot)

    def place(self, name, world_rot, world_pos):
        """Puts a joint whose parent is the root at a world transform."""
        i = self.sk.index[name]
        pr, pt = self.world(self.sk.names[self.sk.parent[i]])
        self.rot[i] = qmul(qconj(pr), world_rot)
        self.pos[i] = qrot(qconj(pr), sub(world_pos, pt))

    def reach(self, upper, lower, end, target, pole, l1, l2):
        """Two-bone reach: bends upper and lower so end lands on target (or as near as the
        limb allows), the middle joint bending towards pole."""
        start = self.world(upper)[1]
        to = sub(target, start)
        d = max(1e-4, min(length(to), (l1 + l2) * 0.999))
        dir_ = norm(to)
        # How far along the line the middle joint sits, and how far out towards the pole.
        a = (l1 * l1 - l2 * l2 + d * d) / (2 * d)
        h = math.sqrt(max(0.0, l1 * l1 - a * a))
        side = norm(sub(pole, mul(dir_, dot(pole, dir_))))
        mid = add(add(start, mul(dir_, a)), mul(side, h))
        tip = add(start, mul(dir_, d))
        # The limbs hang along -Y in the bind pose. Keep a bone's twist steady by aiming its
        # forward (+Z) at the pole side.
        self.set_world_rot(upper, aim_bone(sub(mid, start), side))
        self.set_world_rot(lower, aim_bone(sub(tip, mid), side))
        self.rot[self.sk.index[end]] = QI


def aim_bone(direction, forward_hint):
    """Rotation taking a bone's rest axis -Y onto direction, its +Z as near forward_hint."""
    down = norm(direction)
    q = qfrom_to((0, -1, 0), down)
    f = qrot(q, (0, 0, 1))
    want = norm(sub(forward_hint, mul(down, dot(forward_hint, down))))
    if length(want) < 1e-6:
        return q
    ang = math.degrees(math.atan2(dot(cross(f, want), down), dot(f, want)))
    return qmul(qaxis(down, ang), q)


# ---- the human body -------------------------------------------------------------------------

SKIN = [(0.86, 0.68, 0.52), (0.62, 0.45, 0.32), (0.42, 0.3, 0.22)]
BOOT = (0.12, 0.1, 0.08)
GLOVE = (0.12, 0.12, 0.1)
EYE = (0.08, 0.06, 0.05)
WHITE = (1.0, 1.0, 1.0)


def limb(m, sk, joint, child_len, width, depth, colour, tint, taper=0.8, top_pad=0.03):
    """A tapered box from a joint down to its child, hanging along -Y in the bind pose."""
    j = sk.index[joint]
    top = sk.bind[j]
    centre = add(top, (0, -(child_len - top_pad) / 2, 0))
    m.box(j, centre, (width, child_len + top_pad, depth), colour, tint, taper=(1 / taper, 1 / taper))


def body(sk, skin, trousers, trousers_tint, shirt_tint_parts=True, gloves=False, boots=BOOT):
    m = Mesh()
    i = sk.index
    b = sk.bind
    shirt = WHITE  # takes the scene's colour
    # Legs: thigh, shin, boot.
    for s in "lr":
        limb(m, sk, f"thigh_{s}", THIGH, 0.16, 0.17, trousers, trousers_tint, taper=0.82)
        limb(m, sk, f"shin_{s}", SHIN, 0.12, 0.13, trousers, trousers_tint, taper=0.85)
        f = b[i[f"foot_{s}"]]
        m.box(i[f"foot_{s}"], add(f, (0, -0.035, 0.05)), (0.12, 0.09, 0.27), boots)
    # Pelvis and torso.
    m.box(i["hips"], add(b[i["hips"]], (0, 0.0, 0)), (0.36, 0.2, 0.22), trousers, trousers_tint)
    m.box(i["spine"], add(b[i["spine"]], (0, 0.1, 0)), (0.33, 0.22, 0.2), shirt, shirt_tint_parts, taper=(1.1, 1.05))
    m.box(i["chest"], add(b[i["chest"]], (0, 0.09, 0)), (0.4, 0.24, 0.23), shirt, shirt_tint_parts, taper=(1.05, 0.95))
    m.box(i["neck"], add(b[i["neck"]], (0, 0.03, 0)), (0.1, 0.1, 0.1), skin)
    # Arms: sleeves take the shirt colour, hands the skin (or gloves).
    for s in "lr":
        limb(m, sk, f"upper_arm_{s}", UPPER_ARM, 0.11, 0.11, shirt, shirt_tint_parts, taper=0.85, top_pad=0.05)
        limb(m, sk, f"forearm_{s}", FOREARM - 0.02, 0.09, 0.09, shirt, shirt_tint_parts, taper=0.85)
        h = b[i[f"hand_{s}"]]
        m.box(i[f"hand_{s}"], add(h, (0, -0.045, 0.01)), (0.065, 0.1, 0.08), GLOVE if gloves else skin)
    # Head with a face: eyes and a nose, so the front reads at a glance.
    hc = add(b[i["head"]], (0, 0.12, 0.0))
    m.ellipsoid(i["head"], hc, (0.1, 0.125, 0.11), skin, rings=6, segs=8)
    for s in (-1, 1):
        m.box(i["head"], add(hc, (0.04 * s, 0.015, 0.098)), (0.03, 0.018, 0.02), EYE)
    m.box(i["head"], add(hc, (0, -0.02, 0.108)), (0.025, 0.04, 0.03), skin)
    return m, hc


def soldier_model(headgear):
    sk = Skeleton(SOLDIER_JOINTS)
    m, hc = body(sk, SKIN[0], WHITE, True, gloves=True)
    i = sk.index
    b = sk.bind
    vest = (0.22, 0.24, 0.18)
    pouch = (0.17, 0.19, 0.13)
    # A plate vest over chest and belly, pouches in front.
    m.box(i["chest"], add(b[i["chest"]], (0, 0.07, 0)), (0.43, 0.27, 0.27), vest)
    m.box(i["spine"], add(b[i["spine"]], (0, 0.1, 0)), (0.37, 0.16, 0.25), vest)
    for x in (-0.11, 0, 0.11):
        m.box(i["spine"], add(b[i["spine"]], (x, 0.11, 0.14)), (0.09, 0.1, 0.05), pouch)
    m.box(i["hips"], add(b[i["hips"]], (0, 0.08, 0)), (0.38, 0.05, 0.24), (0.1, 0.1, 0.08))  # belt
    if headgear == "helmet":
        m.ellipsoid(i["head"], add(hc, (0, 0.02, -0.005)), (0.13, 0.13, 0.14), (0.25, 0.27, 0.2),
                    rings=6, segs=10, top_only=True, tint=False)
        m.box(i["head"], add(hc, (0, 0.02, 0.0)), (0.25, 0.02, 0.27), (0.2, 0.22, 0.16))
    else:  # a soft cap with a peak
        m.prism(i["head"], add(hc, (0, 0.075, 0)), 0.112, 0.07, WHITE, sides=10, axis="y", tint=True)
        m.box(i["head"], add(hc, (0, 0.05, 0.13)), (0.17, 0.018, 0.09), WHITE, tint=True)
    rifle(m, i["weapon"], (0.12, 0.12, 0.11))
    return sk, m


def civilian_model(variant):
    sk = Skeleton(HUMAN)
    trousers = [(0.2, 0.22, 0.3), (0.35, 0.3, 0.22)][variant]
    m, hc = body(sk, SKIN[1 + variant], trousers, False)
    i = sk.index
    hair = [(0.15, 0.1, 0.06), (0.08, 0.07, 0.06)][variant]
    if variant == 0:  # short hair
        m.ellipsoid(i["head"], add(hc, (0, 0.025, -0.01)), (0.108, 0.12, 0.118), hair, rings=6, segs=8, top_only=True)
    else:  # long hair and a skirt-like long coat
        m.ellipsoid(i["head"], add(hc, (0, 0.02, -0.015)), (0.112, 0.125, 0.12), hair, rings=6, segs=8, top_only=True)
        m.box(i["head"], add(hc, (0, -0.07, -0.08)), (0.2, 0.22, 0.06), hair)
        m.box(i["hips"], add(sk.bind[i["hips"]], (0, -0.12, 0)), (0.4, 0.3, 0.26), WHITE, True, taper=(0.9, 0.9))
    return sk, m


# ---- weapons --------------------------------------------------------------------------------

STEEL = (0.3, 0.31, 0.33)
BLACK = (0.07, 0.07, 0.08)
POLY = (0.14, 0.14, 0.13)
WOOD = (0.42, 0.26, 0.13)
OLIVE = (0.3, 0.32, 0.2)
TAN = (0.62, 0.52, 0.36)
LENS = (0.2, 0.35, 0.5)
BRASS = (0.8, 0.62, 0.25)


def rifle(m, j, colour):
    """The soldiers' rifle: barrel along +Z, grip at the origin."""
    m.box(j, (0, 0.04, 0.08), (0.05, 0.07, 0.4), colour)
    m.prism(j, (0, 0.05, 0.42), 0.012, 0.3, BLACK, sides=6)
    m.box(j, (0, 0.02, -0.22), (0.04, 0.1, 0.22), colour)
    m.box(j, (0, -0.06, 0.12), (0.035, 0.13, 0.05), BLACK, rot=rx(15))
    m.box(j, (0, -0.04, -0.01), (0.035, 0.1, 0.04), BLACK, rot=rx(-15))


# Each weapon: joints (body, plus what moves when it fires or reloads), parts, and the named
# points the game reads (muzzle, shell port, the grip the hand holds, the sight line).
WEAPON_JOINTS = [("body", None, (0, 0, 0)), ("action", "body", (0, 0, 0)), ("magazine", "body", (0, 0, 0))]


def weapon_pistol(m):
    m.box(1, (0, 0.045, 0.04), (0.03, 0.032, 0.19), STEEL)            # slide (the action)
    m.box(0, (0, 0.018, 0.035), (0.028, 0.024, 0.17), BLACK)          # frame
    m.box(0, (0, -0.045, -0.025), (0.03, 0.11, 0.045), POLY, rot=rx(-14))  # grip
    m.box(0, (0, -0.005, 0.03), (0.008, 0.03, 0.05), BLACK)           # trigger guard
    m.box(1, (0, 0.065, 0.12), (0.006, 0.008, 0.006), BLACK)          # front sight
    m.box(1, (0, 0.065, -0.045), (0.018, 0.008, 0.006), BLACK)        # rear sight
    m.box(2, (0, -0.07, -0.03), (0.022, 0.06, 0.035), BLACK, rot=rx(-14))  # magazine base
    return {"muzzle": (0, 0.045, 0.14), "shell_port": (-0.016, 0.05, 0.03), "grip": (0, -0.04, -0.02),
            "sight": (0, 0.072, 0.0)}


def weapon_smg(m):
    m.box(0, (0, 0.03, 0.05), (0.05, 0.07, 0.28), (0.2, 0.21, 0.23))   # receiver
    m.prism(0, (0, 0.04, 0.24), 0.014, 0.12, BLACK, sides=8)          # barrel
    m.box(1, (-0.028, 0.05, 0.06), (0.01, 0.015, 0.03), STEEL)        # cocking handle
    m.box(2, (0, -0.08, 0.08), (0.03, 0.16, 0.04), BLACK)             # straight magazine
    m.box(0, (0, -0.05, -0.03), (0.035, 0.1, 0.04), POLY, rot=rx(-12))  # grip
    m.box(0, (0, -0.03, 0.17), (0.03, 0.06, 0.03), POLY)              # front grip
    for x in (-0.02, 0.02):                                           # wire stock
        m.box(0, (x, 0.03, -0.17), (0.008, 0.01, 0.2), BLACK)
    m.box(0, (0, 0.0, -0.27), (0.05, 0.08, 0.012), BLACK)
    m.box(0, (0, 0.075, 0.05), (0.015, 0.015, 0.08), BLACK)           # sight rail
    return {"muzzle": (0, 0.04, 0.31), "shell_port": (-0.026, 0.05, 0.08), "grip": (0, -0.04, -0.03),
            "sight": (0, 0.09, 0.0)}


def weapon_rifle(m):
    m.box(0, (0, 0.035, 0.02), (0.055, 0.075, 0.38), OLIVE)           # receiver
    m.box(0, (0, 0.035, 0.3), (0.06, 0.06, 0.2), (0.2, 0.21, 0.15))  # handguard
    m.prism(0, (0, 0.04, 0.48), 0.012, 0.18, BLACK, sides=8)          # barrel
    m.box(0, (0, 0.04, 0.575), (0.02, 0.02, 0.03), BLACK)             # flash hider
    m.box(0, (0, 0.025, -0.27), (0.045, 0.1, 0.22), OLIVE, rot=rx(-4))  # stock
    m.box(0, (0, -0.04, -0.06), (0.035, 0.1, 0.04), POLY, rot=rx(-15))  # grip
    m.box(2, (0, -0.07, 0.09), (0.032, 0.12, 0.05), BLACK, rot=rx(12))  # magazine, curved
    m.box(2, (0, -0.14, 0.115), (0.03, 0.05, 0.048), BLACK, rot=rx(25))
    m.box(0, (0, 0.09, 0.02), (0.02, 0.03, 0.12), BLACK)              # carry handle and sight
    m.box(0, (0, 0.085, 0.33), (0.008, 0.04, 0.008), BLACK)           # front post
    m.box(1, (-0.03, 0.045, 0.05), (0.01, 0.015, 0.05), STEEL)        # charging handle
    return {"muzzle": (0, 0.04, 0.6), "shell_port": (-0.03, 0.05, 0.05), "grip": (0, -0.04, -0.06),
            "sight": (0, 0.11, 0.0)}


def weapon_shotgun(m):
    m.prism(0, (0, 0.05, 0.3), 0.016, 0.6, STEEL, sides=8)            # barrel
    m.prism(0, (0, 0.018, 0.22), 0.013, 0.42, BLACK, sides=8)         # tube under it
    m.box(0, (0, 0.035, -0.02), (0.05, 0.07, 0.2), BLACK)             # receiver
    m.box(1, (0, 0.018, 0.2), (0.045, 0.045, 0.14), WOOD)             # pump (the action)
    m.box(0, (0, 0.0, -0.25), (0.045, 0.09, 0.3), WOOD, rot=rx(-8))   # stock
    m.box(0, (0, -0.03, -0.07), (0.035, 0.08, 0.04), WOOD, rot=rx(-25))
    m.box(0, (0, 0.075, 0.58), (0.006, 0.012, 0.006), BRASS)          # bead sight
    for k in range(4):                                                # shells on the side
        m.box(0, (0.03, 0.03, -0.06 + k * 0.025), (0.012, 0.018, 0.018), (0.7, 0.1, 0.08))
    return {"muzzle": (0, 0.05, 0.61), "shell_port": (-0.028, 0.04, 0.0), "grip": (0, -0.03, -0.08),
            "sight": (0, 0.08, 0.0)}


def weapon_sniper(m):
    m.box(0, (0, 0.03, 0.0), (0.055, 0.07, 0.36), TAN)                # receiver and fore-end
    m.box(0, (0, 0.03, 0.25), (0.05, 0.05, 0.2), TAN)
    m.prism(0, (0, 0.045, 0.55), 0.013, 0.5, BLACK, sides=8, radius2=0.011)  # long barrel
    m.box(0, (0, 0.045, 0.81), (0.03, 0.03, 0.05), BLACK)             # muzzle brake
    m.box(0, (0, 0.01, -0.3), (0.045, 0.12, 0.26), TAN, rot=rx(-5))   # stock
    m.box(0, (0, 0.085, -0.28), (0.035, 0.03, 0.12), TAN)             # cheek rest
    m.prism(0, (0, 0.12, 0.02), 0.022, 0.3, BLACK, sides=10)          # scope tube
    m.prism(0, (0, 0.12, 0.19), 0.03, 0.06, BLACK, sides=10)          # objective bell
    m.prism(0, (0, 0.12, -0.14), 0.026, 0.04, BLACK, sides=10)        # eyepiece
    m.prism(0, (0, 0.12, 0.222), 0.025, 0.004, LENS, sides=10)
    for z in (-0.06, 0.1):                                            # scope rings
        m.box(0, (0, 0.085, z), (0.02, 0.04, 0.02), BLACK)
    m.box(1, (-0.045, 0.05, -0.08), (0.04, 0.012, 0.012), STEEL)      # bolt handle
    m.prism(1, (-0.065, 0.05, -0.08), 0.01, 0.02, STEEL, sides=6, axis="x")
    m.box(2, (0, -0.03, 0.02), (0.035, 0.05, 0.07), BLACK)            # box magazine
    for x in (-0.02, 0.02):                                           # folded bipod
        m.box(0, (x, 0.0, 0.3), (0.01, 0.01, 0.18), BLACK)
    return {"muzzle": (0, 0.045, 0.84), "shell_port": (-0.03, 0.05, -0.05), "grip": (0, -0.04, -0.14),
            "sight": (0, 0.12, -0.16)}


WEAPONS = {"pistol": weapon_pistol, "smg": weapon_smg, "rifle": weapon_rifle, "shotgun": weapon_shotgun,
           "sniper": weapon_sniper}
# How each one's action moves when it fires (metres back along -Z) and how its reload goes.
ACTION = {"pistol": 0.03, "smg": 0.025, "rifle": 0.03, "shotgun": 0.07, "sniper": 0.06}


# ---- clips ----------------------------------------------------------------------------------

# A clip is sampled from a function of time that sets a Pose; frames per second of the keys.
FPS = 15


def human_stand(p, hips_y=0.0, lean=0.0, turn=0.0):
    p.pos[p.sk.index["hips"]] = add(p.sk.offset[p.sk.index["hips"]], (0, hips_y, 0))
    p.rot[p.sk.index["spine"]] = qmul(rx(lean), ry(turn))


def hold_weapon(p, grip_world, rot_world, left_at, soldier=True):
    """Hands on a rifle: the weapon at grip_world/rot_world, right hand on its grip, left
    hand on its fore-end at left_at (weapon space)."""
    if soldier:
        p.place("weapon", rot_world, grip_world)
    right = add(grip_world, qrot(rot_world, (0, -0.02, -0.01)))
    left = add(grip_world, qrot(rot_world, left_at))
    p.reach("upper_arm_r", "forearm_r", "hand_r", right, (-0.6, -0.6, -0.5), UPPER_ARM, FOREARM)
    p.reach("upper_arm_l", "forearm_l", "hand_l", left, (0.8, -0.6, -0.2), UPPER_ARM, FOREARM)
    for s in "lr":
        p.set_world_rot(f"hand_{s}", rot_world)


def chest_frame(p):
    return p.world("chest")


def low_ready(p, breathe=0.0):
    cr, ct = chest_frame(p)
    rot = qmul(cr, rx(25 + breathe))
    grip = add(ct, qrot(cr, (-0.1, -0.05, 0.2)))
    hold_weapon(p, grip, rot, (0, 0.0, 0.3))


def shoulder_aim(p, kick=0.0, sway=0.0, loose=0.0):
    cr, ct = chest_frame(p)
    rot = qchain(cr, ry(sway), rx(-kick * 60 + loose))
    grip = add(ct, qrot(cr, (-0.13, 0.1 + kick * 0.2, 0.25 - kick)))
    hold_weapon(p, grip, rot, (0, 0.0, 0.3))


def plant_feet(p, left, right, knee=(0, 0, 1)):
    p.reach("thigh_l", "shin_l", "foot_l", left, knee, THIGH, SHIN)
    p.reach("thigh_r", "shin_r", "foot_r", right, knee, THIGH, SHIN)
    for s in "lr":
        p.set_world_rot(f"foot_{s}", p.world("root")[0])


def gait(p, phase, stride, lift, bob, lean):
    """Walking or running: the feet swing in opposite phase, each lifting on its way forward."""
    human_stand(p, hips_y=-bob * (0.5 + 0.5 * math.cos(4 * math.pi * phase)), lean=lean,
                turn=6 * math.sin(2 * math.pi * phase))
    feet = []
    for k, x in ((0, 0.1), (0.5, -0.1)):
        a = 2 * math.pi * (phase + k)
        z = stride * math.sin(a)
        y = 0.085 + lift * max(0.0, math.cos(a))
        feet.append((x, y, z))
    plant_feet(p, feet[0], feet[1])


def arm_swing(p, phase, amount, elbow):
    for s, k in (("l", 0.5), ("r", 0.0)):
        swing = amount * math.sin(2 * math.pi * (phase + k))
        p.set_world_rot(f"upper_arm_{s}", qmul(p.world("chest")[0], qmul(rx(-swing), rz(6 if s == "l" else -6))))
        p.rot[p.sk.index[f"forearm_{s}"]] = rx(-elbow - max(0.0, swing) * 0.5)


def idle_soldier(p, t, d):
    b = math.sin(2 * math.pi * t / d)
    human_stand(p, hips_y=-0.01 + 0.005 * b)
    plant_feet(p, (0.13, 0.085, 0.03), (-0.13, 0.085, -0.05))
    p.rot[p.sk.index["chest"]] = rx(1.5 * b)
    low_ready(p, breathe=2 * b)


def walk_soldier(p, t, d):
    gait(p, t / d, 0.3, 0.12, 0.04, 4)
    low_ready(p, breathe=3 * math.sin(4 * math.pi * t / d))


def run_soldier(p, t, d):
    gait(p, t / d, 0.5, 0.22, 0.07, 14)
    low_ready(p, breathe=6 * math.sin(4 * math.pi * t / d))


def crouch_soldier(p, t, d):
    b = math.sin(2 * math.pi * t / d)
    human_stand(p, hips_y=-0.4 + 0.005 * b, lean=18)
    p.pos[p.sk.index["hips"]] = add(p.pos[p.sk.index["hips"]], (0, 0, -0.12))
    plant_feet(p, (0.15, 0.085, 0.22), (-0.14, 0.06, -0.28))
    p.rot[p.sk.index["chest"]] = rx(-10)
    shoulder_aim(p, sway=0.8 * b)


def aim_soldier(p, t, d):
    b = math.sin(2 * math.pi * t / d)
    human_stand(p, hips_y=-0.02, lean=3, turn=-8)
    plant_feet(p, (0.15, 0.085, 0.12), (-0.14, 0.085, -0.12))
    shoulder_aim(p, sway=0.8 * b, loose=0.5 * math.cos(2 * math.pi * t / d))


def fire_soldier(p, t, d):
    kick = math.exp(-t / 0.05) * (1 - math.exp(-t / 0.008)) * 0.12 if t > 0 else 0.0
    human_stand(p, hips_y=-0.02, lean=3 - kick * 40, turn=-8)
    plant_feet(p, (0.15, 0.085, 0.12), (-0.14, 0.085, -0.12))
    shoulder_aim(p, kick=kick)


def hit_soldier(p, t, d):
    k = math.sin(math.pi * min(1.0, t / d)) * math.exp(-t / (d * 0.6))
    human_stand(p, hips_y=-0.05 * k, lean=-18 * k, turn=12 * k)
    p.pos[p.sk.index["hips"]] = add(p.pos[p.sk.index["hips"]], (0, 0, -0.08 * k))
    plant_feet(p, (0.13, 0.085, 0.03), (-0.13, 0.085, -0.05 - 0.1 * k))
    p.rot[p.sk.index["neck"]] = rx(-20 * k)
    low_ready(p, breathe=-20 * k)


def reload_soldier(p, t, d):
    u = t / d
    tilt = smooth(u / 0.15) * (1 - smooth((u - 0.85) / 0.15))
    human_stand(p, hips_y=-0.02, lean=6 * tilt)
    plant_feet(p, (0.13, 0.085, 0.05), (-0.13, 0.085, -0.08))
    cr, ct = chest_frame(p)
    rot = qchain(cr, rx(30 * tilt), rz(-35 * tilt))
    grip = add(ct, qrot(cr, (-0.1, -0.08, 0.22)))
    p.place("weapon", rot, grip)
    # The left hand pulls the magazine, goes to the belt for a new one, and slaps it home.
    mag = add(grip, qrot(rot, (0, -0.08, 0.1)))
    belt = add(p.world("hips")[1], qrot(p.world("hips")[0], (0.15, 0.0, 0.12)))
    if u < 0.3:
        left = mag
    elif u < 0.55:
        left = lerp(mag, belt, smooth((u - 0.3) / 0.25))
    elif u < 0.8:
        left = lerp(belt, mag, smooth((u - 0.55) / 0.25))
    else:
        left = add(grip, qrot(rot, (0, 0, 0.3 - 0.3 * (1 - smooth((u - 0.8) / 0.2)))))
    right = add(grip, qrot(rot, (0, -0.02, -0.01)))
    p.reach("upper_arm_r", "forearm_r", "hand_r", right, (-0.6, -0.6, -0.5), UPPER_ARM, FOREARM)
    p.reach("upper_arm_l", "forearm_l", "hand_l", left, (0.8, -0.6, -0.2), UPPER_ARM, FOREARM)


def death(p, t, d, soldier=True, drop_from=None):
    """Knees give, the body tips backwards and lies on its back; a held weapon falls free."""
    u = min(1.0, t / d)
    buckle = smooth(u / 0.35)
    fall = min(1.0, max(0.0, (u - 0.15) / 0.65)) ** 2  # gravity: slow, then fast
    settle = smooth((u - 0.8) / 0.2)
    root = p.sk.index["root"]
    angle = -88 * fall
    p.rot[root] = rx(angle)
    # Pivot about the heels, lift so the back rests on the ground, slide back a little.
    p.pos[root] = (0, 0.13 * fall, -0.35 * fall)
    bend = 1 - settle
    human_stand(p, hips_y=-0.22 * buckle * bend, lean=10 * buckle * bend)
    p.rot[p.sk.index["neck"]] = rx(-25 * fall + 15 * buckle * (1 - fall))
    p.rot[p.sk.index["chest"]] = rx(-8 * fall)
    for s, side in (("l", 1), ("r", -1)):
        p.rot[p.sk.index[f"thigh_{s}"]] = rx(-40 * buckle * bend + 5 * settle)
        p.rot[p.sk.index[f"shin_{s}"]] = rx(70 * buckle * bend + 8 * settle)
        # Flung out and lying flat beside the body, not raised.
        p.rot[p.sk.index[f"upper_arm_{s}"]] = qmul(rz(side * (10 + 55 * fall)), rx(12 * fall))
        p.rot[p.sk.index[f"forearm_{s}"]] = rx(-12 * fall)
        p.rot[p.sk.index[f"foot_{s}"]] = rx(-20 * buckle * bend)
    if soldier and drop_from is not None:
        g_rot, g_pos = drop_from
        # Let go at once; it drops beside the body, turns onto its side and stays.
        k = min(1.0, u / 0.55) ** 2
        bounce = 0.05 * math.sin(math.pi * min(1.0, max(0.0, (u - 0.55) / 0.15)))
        land = (g_pos[0] - 0.35, 0.03, g_pos[2] + 0.25)
        pos = lerp(g_pos, land, k)
        pos = (pos[0], pos[1] + bounce, pos[2])
        rot = qslerp(g_rot, qmul(ry(70), rz(90)), min(1.0, k * 1.1))
        # The weapon joint hangs from the tipping root: undo the root for a world placement.
        p.place("weapon", rot, pos)


def idle_civilian(p, t, d):
    b = math.sin(2 * math.pi * t / d)
    human_stand(p, hips_y=-0.01 + 0.005 * b)
    plant_feet(p, (0.12, 0.085, 0.02), (-0.12, 0.085, -0.02))
    p.rot[p.sk.index["chest"]] = rx(1.5 * b)
    for s, side in (("l", 1), ("r", -1)):
        p.rot[p.sk.index[f"upper_arm_{s}"]] = qmul(rz(side * 6), rx(-3 * b))
        p.rot[p.sk.index[f"forearm_{s}"]] = rx(-12)
    p.rot[p.sk.index["head"]] = ry(10 * math.sin(2 * math.pi * t / d / 2))


def walk_civilian(p, t, d):
    gait(p, t / d, 0.28, 0.1, 0.035, 2)
    arm_swing(p, t / d, 22, 15)


def run_civilian(p, t, d):
    gait(p, t / d, 0.5, 0.22, 0.07, 16)
    arm_swing(p, t / d, 50, 80)
    p.rot[p.sk.index["neck"]] = rx(-10)


def hit_civilian(p, t, d):
    k = math.sin(math.pi * min(1.0, t / d)) * math.exp(-t / (d * 0.6))
    human_stand(p, hips_y=-0.06 * k, lean=25 * k)
    plant_feet(p, (0.12, 0.085, 0.02), (-0.12, 0.085, -0.02))
    for s, side in (("l", 1), ("r", -1)):
        p.rot[p.sk.index[f"upper_arm_{s}"]] = qmul(rz(side * 10), rx(-70 * k))
        p.rot[p.sk.index[f"forearm_{s}"]] = rx(-100 * k)


# name, duration (s), loops, pose function
SOLDIER_CLIPS = [
    ("idle", 2.4, True, idle_soldier), ("walk", 1.0, True, walk_soldier), ("run", 0.66, True, run_soldier),
    ("crouch", 2.0, True, crouch_soldier), ("aim", 2.0, True, aim_soldier), ("fire", 0.3, False, fire_soldier),
    ("hit", 0.45, False, hit_soldier), ("reload", 2.0, False, reload_soldier), ("death", 1.2, False, None),
]
CIVILIAN_CLIPS = [
    ("idle", 3.0, True, idle_civilian), ("walk", 1.1, True, walk_civilian), ("run", 0.62, True, run_civilian),
    ("hit", 0.45, False, hit_civilian), ("death", 1.2, False, None),
]


def sample_clip(sk, duration, loop, fn):
    frames = max(2, int(round(duration * FPS)) + 1)
    times = [duration * k / (frames - 1) for k in range(frames)]
    rots, poss = [], []
    for t in times:
        p = Pose(sk)
        fn(p, t if not loop or t < duration else 0.0, duration)
        rots.append(list(p.rot))
        poss.append(list(p.pos))
    return times, rots, poss


def human_clips(sk, clips, soldier):
    out = []
    for name, dur, loop, fn in clips:
        if name == "death":
            base = Pose(sk)
            (idle_soldier if soldier else idle_civilian)(base, 0.0, 2.4)
            held = base.world("weapon") if soldier else None

            def fn(p, t, d, held=held):
                death(p, t, d, soldier, held)
        out.append((name, sample_clip(sk, dur, loop, fn)))
    return out


def weapon_clips(sk, kind, points):
    back = ACTION[kind]

    def fire(p, t, d):
        u = t / d
        k = smooth(u / 0.25) * (1 - smooth((u - 0.35) / 0.65))
        p.pos[1] = (0, 0, -back * k)

    def reload(p, t, d):
        u = t / d
        if kind == "shotgun":  # pumps shells in: the fore-end cycles three times
            k = abs(math.sin(3 * math.pi * min(1.0, u / 0.9)))
            p.pos[1] = (0, 0, -back * k)
            return
        out = smooth(u / 0.25) * (1 - smooth((u - 0.6) / 0.25))
        p.pos[2] = (0, -0.25 * out, 0.02 * out)
        p.rot[2] = rx(-25 * out)
        cock = smooth((u - 0.85) / 0.07) * (1 - smooth((u - 0.92) / 0.08))
        p.pos[1] = (0, 0, -back * cock)

    return [("fire", sample_clip(sk, 0.12 if kind != "sniper" and kind != "shotgun" else 0.5, False, fire)),
            ("reload", sample_clip(sk, 1.0, False, reload))]


# ---- glTF writing ---------------------------------------------------------------------------


class Glb:
    def __init__(self):
        self.bin = bytearray()
        self.views, self.accessors = [], []

    def _view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.views.append(view)
        return len(self.views) - 1

    def accessor(self, values, kind, comp="f", target=None, minmax=False, normalized=False):
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        flat = [v for row in values for v in (row if width > 1 else [row])]
        fmt = {"f": "f", "H": "H", "B": "B"}[comp]
        data = struct.pack("<%d%s" % (len(flat), fmt), *flat)
        acc = {"bufferView": self._view(data, target), "componentType": {"f": 5126, "H": 5123, "B": 5121}[comp],
               "count": len(values), "type": kind}
        if normalized:
            acc["normalized"] = True
        if minmax:
            rows = [row if width > 1 else [row] for row in values]
            acc["min"] = [min(r[i] for r in rows) for i in range(width)]
            acc["max"] = [max(r[i] for r in rows) for i in range(width)]
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def write(self, path, doc):
        """Writes the glTF binary container: the JSON chunk, then the buffer chunk."""
        js = json.dumps(doc, separators=(",", ":")).encode()
        js += b" " * (-len(js) % 4)
        while len(self.bin) % 4:
            self.bin.append(0)
        total = 12 + 8 + len(js) + 8 + len(self.bin)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, total))
            f.write(struct.pack("<II", len(js), 0x4E4F534A) + js)
            f.write(struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin))


def write_glb(path, name, sk, mesh, clips, points=None):
    g = Glb()
    r4 = lambda v: [round(x, 5) for x in v]  # noqa: E731
    attrs = {
        "POSITION": g.accessor([r4(p) for p in mesh.pos], "VEC3", target=34962, minmax=True),
        "NORMAL": g.accessor([r4(n) for n in mesh.nrm], "VEC3", target=34962),
        "TEXCOORD_0": g.accessor([r4(u) for u in mesh.uv], "VEC2", target=34962),
        "COLOR_0": g.accessor([r4(c) for c in mesh.col], "VEC4", target=34962),
        "JOINTS_0": g.accessor([(j, 0, 0, 0) for j in mesh.joint], "VEC4", comp="B", target=34962),
        "WEIGHTS_0": g.accessor([(1.0, 0.0, 0.0, 0.0) for _ in mesh.joint], "VEC4", target=34962),
    }
    assert len(mesh.pos) < 65536
    indices = g.accessor(mesh.idx, "SCALAR", comp="H", target=34963)
    nodes = []
    for i, jn in enumerate(sk.names):
        node = {"name": jn}
        if any(sk.offset[i]):
            node["translation"] = r4(sk.offset[i])
        kids = [k for k, p in enumerate(sk.parent) if p == i]
        nodes.append(node)
        if kids:
            node["children"] = kids
    # Named points (muzzle, shell port...) hang from the first joint.
    for pname, pos in (points or {}).items():
        nodes.append({"name": pname, "translation": r4(pos)})
        nodes[0].setdefault("children", []).append(len(nodes) - 1)
    ibm = []
    for b in sk.bind:
        ibm.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -b[0], -b[1], -b[2], 1])
    skin = {"joints": list(range(len(sk))), "skeleton": 0, "inverseBindMatrices": g.accessor(ibm, "MAT4")}
    mesh_node = len(nodes)
    nodes.append({"name": name, "mesh": 0, "skin": 0})
    animations = []
    for cname, (times, rots, poss) in clips:
        samplers, channels = [], []
        t_acc = g.accessor([round(t, 5) for t in times], "SCALAR", minmax=True)
        for j in range(len(sk)):
            for path_, series in (("rotation", [r[j] for r in rots]), ("translation", [p[j] for p in poss])):
                rest = QI if path_ == "rotation" else sk.offset[j]
                if all(max(abs(a - b) for a, b in zip(v, rest)) < 1e-5 for v in series):
                    continue  # never leaves the bind pose
                out = g.accessor([r4(v) for v in series], "VEC4" if path_ == "rotation" else "VEC3")
                samplers.append({"input": t_acc, "output": out, "interpolation": "LINEAR"})
                channels.append({"sampler": len(samplers) - 1, "target": {"node": j, "path": path_}})
        animations.append({"name": cname, "samplers": samplers, "channels": channels})
    doc = {
        "asset": {"version": "2.0", "generator": "scripts/make-models.py"},
        "scene": 0,
        "scenes": [{"name": name, "nodes": [0, mesh_node]}],
        "nodes": nodes,
        "materials": [{"name": name, "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1],
                                                              "metallicFactor": 0, "roughnessFactor": 0.8}}],
        "meshes": [{"name": name, "primitives": [{"attributes": attrs, "indices": indices, "material": 0}]}],
        "skins": [skin],
        "animations": animations,
        "accessors": g.accessors,
        "bufferViews": g.views,
        "buffers": [{"byteLength": len(g.bin)}],
    }
    g.write(path, doc)
    return len(mesh.idx) // 3


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "models")
    os.makedirs(out, exist_ok=True)
    made = []
    for gear in ("helmet", "cap"):
        sk, m = soldier_model(gear)
        made.append((f"soldier_{gear}", write_glb(os.path.join(out, f"soldier_{gear}.glb"), f"soldier_{gear}", sk, m,
                                                  human_clips(sk, SOLDIER_CLIPS, True))))
    for v in (0, 1):
        sk, m = civilian_model(v)
        made.append((f"civilian_{v}", write_glb(os.path.join(out, f"civilian_{v}.glb"), f"civilian_{v}", sk, m,
                                                human_clips(sk, CIVILIAN_CLIPS, False))))
    weapon_points = {}
    for kind, build in WEAPONS.items():
        sk = Skeleton(WEAPON_JOINTS)
        m = Mesh()
        points = weapon_points[kind] = build(m)
        made.append((kind, write_glb(os.path.join(out, f"{kind}.glb"), kind, sk, m, weapon_clips(sk, kind, points),
                                     points)))
    # The player's arms holding each weapon (scripts/models/arms.py) and the levels' static props
    # (scripts/models/props.py) live in modules of their own.
    from models import arms, props
    made += arms.build_all(sys.modules[__name__], out, weapon_points)
    made += props.write_all(out, Mesh, Glb)
    for name, tris in made:
        print(f"{name}: {tris} triangles")


if __name__ == "__main__":
    main()
