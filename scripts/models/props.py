"""The levels' static props: crates, barrels, sandbags, vehicles, fences, trees, lamp posts,
roofs and window frames, written as unskinned glTF 2.0 binaries under content/models/props/.

Each model is one mesh with vertex colours (COLOR_0, alpha 1 where the scene's colour tints it)
and texture coordinates in metres (half a repeat a metre, as the engine maps its boxes), so a
level draws every copy of a model in one instanced call with the texture its scene names.
Sizes are the colliders' the scenes give them (scripts/scenes/props.py), origin at the centre
of that box unless a model says otherwise; +Y up, facing +Z.
"""

import math
import os
import random

PROPS_DIR = "props"

WOOD_DARK = (0.32, 0.2, 0.1)
WOOD = (0.55, 0.38, 0.2)
STEEL = (0.32, 0.33, 0.35)
RUBBER = (0.07, 0.07, 0.07)
GLASS = (0.16, 0.22, 0.28)
CHROME = (0.7, 0.7, 0.72)
WHITE = (1.0, 1.0, 1.0)
LIGHT = (1.0, 0.95, 0.75)
RED = (0.55, 0.08, 0.06)
CONCRETE = (0.62, 0.6, 0.56)
BARK = (0.33, 0.24, 0.15)
PALM_BARK = (0.5, 0.4, 0.27)
LEAF = (0.2, 0.42, 0.14)
PINE = (0.12, 0.28, 0.14)
PALM_LEAF = (0.3, 0.48, 0.16)


def _uv_metres(mesh, first):
    # make-models.py lays coordinates at 4 repeats a metre for the small weapon parts; props
    # tile at the world's half a repeat a metre.
    for i in range(first, len(mesh.uv)):
        u, v = mesh.uv[i]
        mesh.uv[i] = (u / 8, v / 8)


def crate(M, military=False):
    """Planks around a frame: edge battens, a diagonal brace on each side."""
    m = M()
    s = 1.2, 1.1, 1.2
    body = (0.4, 0.42, 0.28) if military else WOOD
    trim = (0.28, 0.3, 0.2) if military else WOOD_DARK
    m.box(0, (0, 0, 0), (s[0] - 0.06, s[1] - 0.06, s[2] - 0.06), body, tint=True)
    hx, hy, hz = s[0] / 2 - 0.04, s[1] / 2 - 0.04, s[2] / 2 - 0.04
    b = 0.1
    for x in (-hx, hx):  # vertical corner posts
        for z in (-hz, hz):
            m.box(0, (x, 0, z), (b, s[1], b), trim, tint=True)
    for y in (-hy, hy):  # top and bottom rails
        for z in (-hz, hz):
            m.box(0, (0, y, z), (s[0], b, b), trim, tint=True)
        for x in (-hx, hx):
            m.box(0, (x, y, 0), (b, b, s[2]), trim, tint=True)
    if military:  # a stencilled band and rope handles
        for z in (-hz - 0.01, hz + 0.01):
            m.box(0, (0, 0.0, z), (0.5, 0.16, 0.02), (0.85, 0.8, 0.6))
        for x in (-hx - 0.03, hx + 0.03):
            m.box(0, (x, 0.2, 0), (0.05, 0.06, 0.36), RUBBER)
    else:
        diag = math.degrees(math.atan2(s[1] - 0.2, s[0] - 0.2))
        for z in (-hz - 0.01, hz + 0.01):
            m.box(0, (0, 0, z), (math.hypot(s[0] - 0.2, s[1] - 0.2), b, 0.03), trim, tint=True,
                  rot=_rz(diag))
    return m


def _rz(deg):
    h = math.radians(deg) / 2
    return (0.0, 0.0, math.sin(h), math.cos(h))


def _ry(deg):
    h = math.radians(deg) / 2
    return (0.0, math.sin(h), 0.0, math.cos(h))


def _rx(deg):
    h = math.radians(deg) / 2
    return (math.sin(h), 0.0, 0.0, math.cos(h))


def barrel(m, centre, radius=0.3, height=0.9, colour=WHITE, lid=STEEL):
    """A drum standing on end, with two rolled hoops and rims."""
    x, y, z = centre
    m.prism(0, (x, y, z), radius, height - 0.04, colour, sides=9, axis="y", tint=True)
    for dy in (-height / 6, height / 6):
        m.prism(0, (x, y + dy, z), radius + 0.02, 0.06, tuple(c * 0.8 for c in colour), sides=9, axis="y",
                tint=True)
    m.prism(0, (x + radius * 0.45, y + height / 2 - 0.01, z), 0.05, 0.03, lid, sides=6, axis="y")


def barrels(M):
    """Two drums side by side in a 1.8 x 1.1 x 0.9 box."""
    m = M()
    barrel(m, (-0.45, -0.05, 0), 0.38, 1.0)
    barrel(m, (0.45, -0.05, 0.05), 0.38, 1.0)
    return m


def sandbags(M):
    """Three courses of bags in a 2.6 x 1.0 x 0.7 wall, each course offset by half a bag."""
    m = M()
    bag_w, bag_h = 0.62, 0.3
    for row in range(3):
        y = -0.5 + bag_h / 2 + row * (bag_h + 0.03)
        shift = 0 if row % 2 == 0 else bag_w / 2
        depth = 0.66 - 0.06 * row
        n = 4 if row % 2 == 0 else 3
        for i in range(n):
            x = -1.3 + bag_w / 2 + 0.02 + i * (bag_w + 0.02) + shift
            shade = 1.0 - 0.06 * ((i + row) % 2)
            m.ellipsoid(0, (x, y, 0), (bag_w / 2 + 0.02, bag_h / 2 + 0.02, depth / 2), (shade, shade, shade),
                        rings=3, segs=6, tint=True)
    return m


def wheel(m, centre, radius, width):
    m.prism(0, centre, radius, width, RUBBER, sides=8, axis="x")
    m.box(0, centre, (width + 0.03, radius * 0.9, radius * 0.9), STEEL)


def truck(M):
    """A cargo truck in a 2.4 x 2.2 x 5 box (centre at the box's centre), cab at +Z."""
    m = M()
    ground = -1.1
    r = 0.45
    m.box(0, (0, ground + 0.75, 0), (2.1, 0.25, 4.8), RUBBER)  # chassis
    # Cab with a windscreen, side windows, lights and a grille.
    m.box(0, (0, ground + 1.45, 1.75), (2.3, 1.3, 1.4), WHITE, tint=True)
    m.box(0, (0, ground + 1.85, 2.46), (2.0, 0.55, 0.04), GLASS)
    for x in (-1.16, 1.16):
        m.box(0, (x, ground + 1.85, 1.8), (0.04, 0.5, 0.9), GLASS)
    m.box(0, (0, ground + 1.0, 2.47), (1.5, 0.35, 0.06), RUBBER)
    for x in (-0.85, 0.85):
        m.box(0, (x, ground + 1.05, 2.48), (0.25, 0.16, 0.04), LIGHT)
    m.box(0, (0, ground + 0.8, 2.5), (2.3, 0.18, 0.12), STEEL)  # bumper
    # Cargo bed with slatted sides under a canvas tilt.
    m.box(0, (0, ground + 1.0, -0.75), (2.4, 0.2, 3.3), WOOD_DARK)
    for x in (-1.15, 1.15):
        m.box(0, (x, ground + 1.35, -0.75), (0.1, 0.5, 3.3), WOOD)
    m.box(0, (0, ground + 1.35, -2.37), (2.4, 0.5, 0.1), WOOD)
    m.box(0, (0, ground + 1.85, -0.75), (2.3, 0.7, 3.2), WHITE, tint=True, taper=(0.92, 1.0))
    for z in (-2.0, -0.75, 0.5):  # the tilt's hoops
        m.box(0, (0, ground + 2.15, z), (2.2, 0.08, 0.08), (0.6, 0.6, 0.6), tint=True)
    for z in (1.6, -1.2, -2.05):
        for x in (-1.0, 1.0):
            wheel(m, (x, ground + r, z), r, 0.35)
    return m


def jeep(M):
    """An open utility vehicle with a spare wheel and a canvas top, in the same box as a truck."""
    m = M()
    ground = -1.1
    r = 0.42
    m.box(0, (0, ground + 0.95, 0), (2.1, 0.7, 4.4), WHITE, tint=True)  # body tub
    m.box(0, (0, ground + 1.35, 1.55), (2.05, 0.18, 1.2), WHITE, tint=True, taper=(1.0, 0.9))  # bonnet
    m.box(0, (0, ground + 1.75, 0.95), (1.9, 0.6, 0.05), GLASS, rot=_rx(-12))  # windscreen
    m.box(0, (0, ground + 2.05, 0.92), (2.0, 0.06, 0.08), RUBBER, rot=_rx(-12))
    m.box(0, (0, ground + 1.95, -0.8), (2.05, 0.08, 2.8), (0.55, 0.55, 0.5), tint=True)  # canvas top
    for x in (-0.98, 0.98):
        for z in (-2.1, 0.5):
            m.box(0, (x, ground + 1.6, z), (0.06, 0.75, 0.06), RUBBER)
    m.box(0, (0, ground + 1.0, 2.22), (1.7, 0.4, 0.08), RUBBER)  # grille
    for x in (-0.7, 0.7):
        m.prism(0, (x, ground + 1.05, 2.25), 0.11, 0.05, LIGHT, sides=8)
    m.box(0, (0, ground + 0.65, 2.3), (2.2, 0.14, 0.14), STEEL)
    for s in (-1, 1):
        m.box(0, (s * 1.08, ground + 0.8, 0), (0.1, 0.1, 4.0), RUBBER)  # sills
    wheel(m, (0, ground + 1.05, -2.3), 0.4, 0.28)  # the spare on the back
    for z in (1.45, -1.45):
        for x in (-1.0, 1.0):
            wheel(m, (x, ground + r, z), r, 0.32)
    return m


def van(M):
    """A town's delivery van, tall enough to fill the same box."""
    m = M()
    ground = -1.1
    r = 0.38
    m.box(0, (0, ground + 1.25, -0.35), (2.1, 1.7, 4.1), WHITE, tint=True)  # box body
    m.box(0, (0, ground + 0.95, 1.95), (2.0, 1.0, 0.8), WHITE, tint=True, taper=(1.0, 0.7))  # nose
    m.box(0, (0, ground + 1.65, 1.72), (1.9, 0.6, 0.08), GLASS, rot=_rx(-25))
    for x in (-1.06, 1.06):
        m.box(0, (x, ground + 1.6, 1.3), (0.04, 0.5, 0.8), GLASS)
    m.box(0, (0, ground + 0.7, 2.35), (2.05, 0.2, 0.12), CHROME)
    for x in (-0.75, 0.75):
        m.box(0, (x, ground + 1.0, 2.36), (0.3, 0.14, 0.04), LIGHT)
        m.box(0, (x, ground + 1.2, -2.42), (0.2, 0.3, 0.04), RED)
    m.box(0, (0, ground + 1.5, -0.35), (2.12, 0.3, 3.6), (0.85, 0.85, 0.85), tint=True)  # livery band
    for z in (1.45, -1.6):
        for x in (-0.95, 0.95):
            wheel(m, (x, ground + r, z), r, 0.28)
    return m


def lamp_post(M):
    """A post 5 m high with an arm; its globe is the scene's own glowing sphere at 5.1 m."""
    m = M()
    m.prism(0, (0, 0.15, 0), 0.18, 0.3, CONCRETE, sides=6, axis="y")
    m.prism(0, (0, 2.5, 0), 0.07, 4.9, WHITE, sides=6, axis="y", tint=True, radius2=0.05)
    m.box(0, (0, 5.45, 0), (0.5, 0.06, 0.5), WHITE, tint=True, taper=(0.4, 0.4))  # hood over the globe
    return m


def tank(M):
    """A storage tank 5 m across and high with a catwalk ring, a ladder and a domed roof."""
    m = M()
    m.prism(0, (0, 2.45, 0), 2.5, 4.9, WHITE, sides=16, axis="y", tint=True)
    for y in (1.2, 2.45, 3.7):
        m.prism(0, (0, y, 0), 2.53, 0.08, (0.8, 0.8, 0.8), sides=16, axis="y", tint=True)
    m.prism(0, (0, 5.05, 0), 2.5, 0.3, WHITE, sides=16, axis="y", tint=True, radius2=1.2)
    m.prism(0, (0, 4.95, 0), 2.75, 0.08, STEEL, sides=16, axis="y")  # catwalk
    for s in (-1, 1):
        m.box(0, (s * 0.22, 2.5, -2.6), (0.05, 5.0, 0.05), STEEL)
    for y in range(1, 10):
        m.box(0, (0, y * 0.5, -2.6), (0.44, 0.04, 0.04), STEEL)
    m.prism(0, (1.6, 0.4, -1.9), 0.2, 0.8, STEEL, sides=8, axis="y")
    return m


def container(M):
    """A shipping container, 6 x 2.6 x 2.4, ribbed sides, doors with bars at -X."""
    m = M()
    m.box(0, (0, 0, 0), (5.94, 2.54, 2.34), WHITE, tint=True)
    for i in range(13):
        x = -2.7 + i * 0.45
        for z in (-1.18, 1.18):
            m.box(0, (x, 0, z), (0.14, 2.3, 0.04), (0.85, 0.85, 0.85), tint=True)
    for y in (-1.25, 1.25):
        for z in (-1.15, 1.15):
            m.box(0, (0, y, z), (6.0, 0.1, 0.1), (0.7, 0.7, 0.7), tint=True)
    for x in (-2.97, 2.97):
        for z in (-1.15, 1.15):
            m.box(0, (x, 0, z), (0.1, 2.6, 0.1), (0.7, 0.7, 0.7), tint=True)
    for z in (-0.35, 0.35):
        m.box(0, (-3.0, 0, z), (0.05, 2.2, 0.05), STEEL)
    return m


def freight_car(M):
    """A boxcar, 6 x 2.6 x 2.4: a planked body on two bogies with wheels."""
    m = M()
    m.box(0, (0, 0.2, 0), (5.9, 2.0, 2.3), WHITE, tint=True)
    for i in range(11):
        m.box(0, (-2.5 + i * 0.5, 0.2, 1.16), (0.06, 1.9, 0.04), (0.75, 0.75, 0.75), tint=True)
        m.box(0, (-2.5 + i * 0.5, 0.2, -1.16), (0.06, 1.9, 0.04), (0.75, 0.75, 0.75), tint=True)
    m.box(0, (0, 1.25, 0), (6.0, 0.12, 2.4), (0.7, 0.7, 0.7), tint=True, taper=(1.0, 0.85))
    m.box(0, (0, 0.3, 1.18), (1.6, 1.7, 0.04), (0.8, 0.8, 0.8), tint=True)  # sliding door
    m.box(0, (0, -0.9, 0), (6.0, 0.2, 2.0), RUBBER)
    for x in (-2.1, 2.1):
        m.box(0, (x, -1.05, 0), (1.6, 0.2, 1.6), RUBBER)
        for dx in (-0.5, 0.5):
            m.prism(0, (x + dx, -1.05, 0), 0.24, 1.6, STEEL, sides=10, axis="z")
    return m


def rock(M, seed):
    """A boulder in a unit box: a squashed sphere pushed about, flat underneath."""
    m = M()
    rng = random.Random(seed)
    first = len(m.pos)
    m.ellipsoid(0, (0, 0, 0), (0.5, 0.5, 0.5), WHITE, rings=4, segs=7, tint=True)
    cache = {}
    for i in range(first, len(m.pos)):
        p = m.pos[i]
        key = tuple(round(c, 4) for c in p)
        if key not in cache:
            # Pushed in and out at random, the top cut flatter: a broken boulder, not a ball.
            k = 1.0 + rng.uniform(-0.3, 0.15) if abs(p[1]) < 0.49 else 1.0
            y = p[1] * (0.8 + 0.2 * k) + rng.uniform(-0.06, 0.06)
            cache[key] = (p[0] * k, max(-0.5, min(0.42, y)), p[2] * k)
        m.pos[i] = cache[key]
    _renormal(m, first)
    return m


def mound(M):
    """A drift of snow in a unit box, rounded on top."""
    m = M()
    m.ellipsoid(0, (0, -0.5, 0), (0.5, 1.0, 0.5), WHITE, rings=6, segs=10, tint=True, top_only=True)
    return m


def _renormal(m, first):
    # Every face is its own quad or triangle: recompute each face's normal from its corners.
    idx = m.idx
    for k in range(0, len(idx), 3):
        a, b, c = idx[k], idx[k + 1], idx[k + 2]
        if a < first:
            continue
        pa, pb, pc = m.pos[a], m.pos[b], m.pos[c]
        u = (pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2])
        v = (pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2])
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        ln = math.sqrt(sum(x * x for x in n)) or 1.0
        n = tuple(x / ln for x in n)
        for j in (a, b, c):
            m.nrm[j] = n


def palm(M):
    """A palm 7 m high: a leaning ringed trunk and drooping fronds. Origin at its foot."""
    m = M()
    lean = 0.0
    y = 0.0
    seg = 1.4
    for i in range(5):
        lean = 0.12 * i * i
        r = 0.2 - 0.016 * i
        m.prism(0, (lean, y + seg / 2, 0), r, seg, PALM_BARK if i % 2 else (0.42, 0.33, 0.22), sides=5, axis="y",
                radius2=r * 0.93)
        y += seg
    top = (lean, y, 0)
    for k in range(7):
        ang = 360 * k / 7 + 20
        droop = 22 + 10 * (k % 2)
        q = _qmul(_ry(ang), _rz(-droop))
        length = 2.6
        for part in range(2):
            off = length * (0.25 + 0.5 * part)
            d = _qrot(q, (off, 0, 0))
            c = (top[0] + d[0], top[1] + d[1] - 0.35 * part, top[2] + d[2])
            tilt = _qmul(q, _rz(-20 * part))
            m.box(0, c, (length / 2 + 0.1, 0.05, 0.7 - 0.25 * part), PALM_LEAF if k % 2 else (0.24, 0.4, 0.14),
                  rot=tilt)
    m.ellipsoid(0, (top[0], top[1] - 0.15, 0), (0.3, 0.3, 0.3), (0.35, 0.25, 0.12), rings=3, segs=6)
    return m


def pine(M):
    """A spruce 8 m high: a trunk under four stacked cones. Origin at its foot."""
    m = M()
    m.prism(0, (0, 1.2, 0), 0.22, 2.4, BARK, sides=5, axis="y", radius2=0.16)
    for i, (y, r, h) in enumerate(((2.2, 2.0, 2.8), (4.0, 1.5, 2.5), (5.6, 0.95, 2.4))):
        shade = (PINE[0] * (1 + 0.15 * i), PINE[1] * (1 + 0.1 * i), PINE[2] * (1 + 0.12 * i))
        m.prism(0, (0, y + h / 2, 0), r, h, shade, sides=7, axis="y", radius2=0.04)
    return m


def leafy(M):
    """A broad-leaved tree 7 m high: a forked trunk and a clumped crown. Origin at its foot."""
    m = M()
    m.prism(0, (0, 1.4, 0), 0.25, 2.8, BARK, sides=7, axis="y", radius2=0.18)
    for ang, tilt in ((0, 25), (140, 30), (250, 22)):
        q = _qmul(_ry(ang), _rz(tilt))
        d = _qrot(q, (0, 0.9, 0))
        m.prism(0, (d[0] * 0.9, 2.8 + d[1] * 0.9, d[2] * 0.9), 0.12, 1.8, BARK, sides=6, axis="y", radius2=0.08)
    for (x, y, z, r), shade in zip(((0, 5.0, 0, 2.0), (1.2, 4.3, 0.5, 1.4), (-1.1, 4.5, -0.6, 1.5),
                                    (0.2, 4.2, 1.3, 1.3), (-0.3, 6.0, -0.2, 1.3)),
                                   (1.0, 0.85, 0.92, 0.8, 1.1)):
        m.ellipsoid(0, (x, y, z), (r, r * 0.85, r), tuple(c * shade for c in LEAF), rings=3, segs=6)
    return m


def fence_concrete(M):
    """Precast panels between posts with a coping on top: 12 m of a 4 m wall, 1 m thick."""
    m = M()
    m.box(0, (0, 0, 0), (12.0, 3.7, 0.7), WHITE, tint=True)
    for x in (-5.85, 0.15):  # a post every 6 m; the next segment has the one at its end
        m.box(0, (x, 0, 0), (0.3, 4.0, 1.0), (0.9, 0.9, 0.9), tint=True)
    m.box(0, (0, 1.9, 0), (12.0, 0.2, 0.9), (0.85, 0.85, 0.85), tint=True)
    return m


def fence_wood(M):
    """A palisade of stakes on rails: 6 m of a 4 m wall, 1 m thick. The stakes face +Z, the
    level's side; outside stays plain boards."""
    m = M()
    m.box(0, (0, -0.2, 0), (6.0, 3.5, 0.5), (0.7, 0.7, 0.7), tint=True)  # the boards behind
    for i in range(12):
        x = -2.75 + i * 0.5
        h = 3.7 + 0.25 * ((i * 7) % 3) / 2
        m.box(0, (x, -2.0 + h / 2, 0.33), (0.42, h, 0.16), WHITE, tint=True, taper=(0.4, 1.0))
    for y in (-1.2, 0.9):
        m.box(0, (0, y, 0.45), (6.0, 0.16, 0.1), (0.55, 0.55, 0.55), tint=True)
    return m


def fence_wire(M):
    """A corrugated sheet wall on steel posts, barbed wire strung over it: 6 m of a 4 m wall.
    The ribs face +Z, the level's side."""
    m = M()
    m.box(0, (0, -0.35, 0), (6.0, 3.3, 0.3), WHITE, tint=True)
    for i in range(8):
        m.box(0, (-2.6 + i * 0.75, -0.35, 0.17), (0.25, 3.25, 0.05), (0.8, 0.8, 0.8), tint=True)
    for x in (-2.9,):
        m.box(0, (x, 0.0, 0), (0.16, 4.0, 0.16), STEEL)
        m.box(0, (x, 1.9, 0.2), (0.06, 0.06, 0.6), STEEL)
    for k in range(3):
        y = 1.5 + 0.2 * k
        m.box(0, (0, y, 0.1 + 0.12 * k), (5.9, 0.025, 0.025), STEEL)
    for i in range(6):  # coils of barbed wire
        m.prism(0, (-2.5 + i * 1.0, 1.65, 0), 0.2, 0.04, STEEL, sides=4, axis="x")
    return m


def roof_pitched(M):
    """A gable roof over a 1 x 1 plan, ridge along X, rising 1: scaled to the house."""
    m = M()
    a, b = (-0.5, 0, -0.5), (0.5, 0, -0.5)
    c, d = (0.5, 0, 0.5), (-0.5, 0, 0.5)
    r0, r1 = (-0.5, 1, 0), (0.5, 1, 0)
    col = WHITE
    m.quad([b, a, r0, r1], col, 0, True)  # south slope
    m.quad([d, c, r1, r0], col, 0, True)  # north slope
    m.tri(a, d, r0, (0.85, 0.85, 0.85), 0, True)  # gable ends
    m.tri(c, b, r1, (0.85, 0.85, 0.85), 0, True)
    m.quad([a, b, c, d], col, 0, True)  # underside
    return m


def window_frame(M):
    """The frame of a 1.8 x 0.9 opening through a 0.3 wall: jambs, head, a sill and a mullion.
    Centred on the opening, across the wall along Z."""
    m = M()
    w, h, t = 1.8, 0.9, 0.36
    col = WHITE
    m.box(0, (0, -h / 2 + 0.04, 0.04), (w + 0.2, 0.08, t + 0.1), col, tint=True)  # sill
    m.box(0, (0, h / 2 - 0.04, 0), (w + 0.1, 0.08, t), col, tint=True)
    for x in (-w / 2 + 0.04, w / 2 - 0.04):
        m.box(0, (x, 0, 0), (0.08, h, t), col, tint=True)
    m.box(0, (0, 0, 0), (0.05, h - 0.1, 0.05), col, tint=True)
    return m


def helicopter(M):
    """A utility helicopter, nose at +Z, origin at the middle of the cabin: the cabin and nose,
    an engine hump, a tail boom with its fin and rotor, skids on struts. The main rotor is the
    scene's own turning part."""
    m = M()
    m.box(0, (0, 0, 0.2), (2.0, 1.7, 3.2), WHITE, tint=True, taper=(0.85, 0.9))  # cabin
    m.box(0, (0, -0.15, 2.15), (1.7, 1.2, 0.9), WHITE, tint=True, taper=(0.8, 0.6))  # nose
    m.box(0, (0, 0.25, 2.35), (1.5, 0.75, 0.6), GLASS, rot=_rx(-20))  # windscreen
    for x in (-1.0, 1.0):
        m.box(0, (x, 0.25, 0.9), (0.04, 0.6, 1.0), GLASS)  # cockpit side windows
    m.box(0, (0, 1.05, -0.2), (1.1, 0.5, 2.0), (0.8, 0.8, 0.8), tint=True, taper=(0.7, 0.8))  # engine
    m.prism(0, (0, 1.35, 0), 0.12, 0.3, STEEL, sides=6, axis="y")  # rotor mast
    m.box(0, (0, 0.35, -3.6), (0.45, 0.45, 4.2), WHITE, tint=True, taper=(0.6, 1.0))  # tail boom
    m.box(0, (0, 0.95, -5.5), (0.1, 1.2, 0.7), WHITE, tint=True, taper=(1.0, 0.6))  # fin
    m.box(0, (0.12, 1.05, -5.5), (0.04, 0.1, 1.3), RUBBER)  # tail rotor
    m.box(0, (0.12, 1.05, -5.5), (0.04, 1.3, 0.1), RUBBER)
    for x in (-0.9, 0.9):
        m.box(0, (x, -1.1, 0.1), (0.12, 0.12, 3.5), STEEL)  # skids
        for z in (-0.8, 1.0):
            m.box(0, (x * 0.8, -0.8, z), (0.08, 0.6, 0.08), STEEL, rot=_rz(15 if x > 0 else -15))
    return m


def _qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def _qrot(q, v):
    x, y, z, w = q
    p = _qmul(_qmul(q, (v[0], v[1], v[2], 0.0)), (-x, -y, -z, w))
    return p[:3]


# name -> builder(Mesh class); the scenes name these files (scripts/scenes/props.py).
MODELS = {
    "crate": lambda M: crate(M),
    "crate_military": lambda M: crate(M, military=True),
    "barrels": barrels,
    "sandbags": sandbags,
    "truck": truck,
    "jeep": jeep,
    "van": van,
    "lamp_post": lamp_post,
    "tank": tank,
    "container": container,
    "freight_car": freight_car,
    "rock": lambda M: rock(M, 7),
    "mound": mound,
    "palm": palm,
    "pine": pine,
    "leafy": leafy,
    "fence_concrete": fence_concrete,
    "fence_wood": fence_wood,
    "fence_wire": fence_wire,
    "roof_pitched": roof_pitched,
    "helicopter": helicopter,
    "window_frame": window_frame,
}


# ---- far versions: what a prop shows past a few dozen metres, where its detail is a pixel or
# two. The world pass picks `NAME_far.glb` by the prop's size on screen.

def crate_far(M, military=False):
    m = M()
    body = (0.4, 0.42, 0.28) if military else WOOD
    trim = (0.28, 0.3, 0.2) if military else WOOD_DARK
    m.box(0, (0, 0, 0), (1.14, 1.04, 1.14), body, tint=True)
    for x in (-0.56, 0.56):
        for z in (-0.56, 0.56):
            m.box(0, (x, 0, z), (0.1, 1.1, 0.1), trim, tint=True)
    return m


def sandbags_far(M):
    m = M()
    for row in range(3):
        y = -0.5 + 0.15 + row * 0.33
        m.box(0, (0, y, 0), (2.56 - 0.2 * (row % 2), 0.32, 0.66 - 0.06 * row), (0.95, 0.95, 0.95), tint=True,
              taper=(0.96, 0.8))
    return m


def barrels_far(M):
    m = M()
    for x, z in ((-0.45, 0), (0.45, 0.05)):
        m.prism(0, (x, -0.05, z), 0.39, 1.0, WHITE, sides=6, axis="y", tint=True)
    return m


def pine_far(M):
    m = M()
    m.prism(0, (0, 1.0, 0), 0.2, 2.0, BARK, sides=4, axis="y")
    for y, r, h in ((2.0, 2.0, 3.2), (4.4, 1.3, 3.3)):
        m.prism(0, (0, y + h / 2, 0), r, h, PINE, sides=5, axis="y", radius2=0.04)
    return m


def palm_far(M):
    m = M()
    m.prism(0, (0.5, 3.5, 0), 0.17, 7.0, PALM_BARK, sides=4, axis="y", radius2=0.13)
    top = (1.2, 7.0, 0)
    for k in range(4):
        q = _qmul(_ry(90 * k + 20), _rz(-28))
        d = _qrot(q, (1.2, 0, 0))
        m.box(0, (top[0] + d[0], top[1] + d[1], top[2] + d[2]), (2.6, 0.05, 0.6), PALM_LEAF, rot=q)
    return m


def leafy_far(M):
    m = M()
    m.prism(0, (0, 1.5, 0), 0.25, 3.0, BARK, sides=4, axis="y")
    m.ellipsoid(0, (0, 4.8, 0), (2.2, 1.8, 2.2), LEAF, rings=3, segs=5)
    return m


def vehicle_far(M, cab_high):
    m = M()
    ground = -1.1
    m.box(0, (0, ground + 1.2, -0.3), (2.2, 1.3 if not cab_high else 1.6, 4.2), WHITE, tint=True)
    m.box(0, (0, ground + 1.2, 1.9), (2.1, 1.2, 0.8), WHITE, tint=True, taper=(1.0, 0.7))
    for z in (1.45, -1.45):
        m.box(0, (0, ground + 0.42, z), (2.2, 0.8, 0.8), RUBBER)  # a pair of wheels and the axle
    return m


def fence_wood_far(M):
    m = M()
    m.box(0, (0, -0.05, 0.1), (6.0, 3.9, 0.7), WHITE, tint=True)
    return m


def fence_wire_far(M):
    m = M()
    m.box(0, (0, -0.35, 0), (6.0, 3.3, 0.4), WHITE, tint=True)
    m.box(0, (-2.9, 0.0, 0), (0.16, 4.0, 0.16), STEEL)
    return m


def fence_concrete_far(M):
    # The coping joins the panels; the posts stay, since they are what breaks up a long wall.
    m = M()
    m.box(0, (0, 0.05, 0), (12.0, 3.8, 0.8), WHITE, tint=True)
    for x in (-5.85, 0.15):
        m.box(0, (x, 0, 0), (0.3, 4.0, 1.0), (0.9, 0.9, 0.9), tint=True)
    return m


def lamp_post_far(M):
    m = M()
    m.prism(0, (0, 2.5, 0), 0.07, 5.0, WHITE, sides=3, axis="y", tint=True)
    m.box(0, (0, 5.45, 0), (0.5, 0.06, 0.5), WHITE, tint=True)
    return m


def window_frame_far(M):
    # Jambs, head and sill as one slab round the opening's edge is the frame's outline; the
    # mullion is gone, and the opening still shows through.
    m = M()
    w, h, t = 1.8, 0.9, 0.36
    m.box(0, (0, -h / 2 + 0.04, 0.04), (w + 0.2, 0.08, t + 0.1), WHITE, tint=True)
    m.box(0, (0, h / 2 - 0.04, 0), (w + 0.1, 0.08, t), WHITE, tint=True)
    for x in (-w / 2 + 0.04, w / 2 - 0.04):
        m.box(0, (x, 0, 0), (0.08, h, t), WHITE, tint=True)
    return m


FAR_MODELS = {
    "crate": lambda M: crate_far(M),
    "crate_military": lambda M: crate_far(M, military=True),
    "sandbags": sandbags_far,
    "barrels": barrels_far,
    "pine": pine_far,
    "palm": palm_far,
    "leafy": leafy_far,
    "truck": lambda M: vehicle_far(M, True),
    "jeep": lambda M: vehicle_far(M, False),
    "van": lambda M: vehicle_far(M, True),
    "fence_wood": fence_wood_far,
    "fence_wire": fence_wire_far,
    "fence_concrete": fence_concrete_far,
    "lamp_post": lamp_post_far,
    "window_frame": window_frame_far,
}


def write_static_glb(path, name, mesh, Glb):
    """One unskinned mesh: positions, normals, metre coordinates and vertex colours."""
    import json
    import struct
    g = Glb()
    r4 = lambda v: [round(x, 5) for x in v]  # noqa: E731
    attrs = {
        "POSITION": g.accessor([r4(p) for p in mesh.pos], "VEC3", target=34962, minmax=True),
        "NORMAL": g.accessor([r4(n) for n in mesh.nrm], "VEC3", target=34962),
        "TEXCOORD_0": g.accessor([r4(u) for u in mesh.uv], "VEC2", target=34962),
        "COLOR_0": g.accessor([r4(c) for c in mesh.col], "VEC4", target=34962),
    }
    assert len(mesh.pos) < 65536
    indices = g.accessor(mesh.idx, "SCALAR", comp="H", target=34963)
    doc = {
        "asset": {"version": "2.0", "generator": "scripts/make-models.py"},
        "scene": 0,
        "scenes": [{"name": name, "nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "materials": [{"name": name, "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1],
                                                              "metallicFactor": 0, "roughnessFactor": 0.8}}],
        "meshes": [{"name": name, "primitives": [{"attributes": attrs, "indices": indices, "material": 0}]}],
        "accessors": g.accessors,
        "bufferViews": g.views,
        "buffers": [{"byteLength": len(g.bin)}],
    }
    g.write(path, doc)
    return len(mesh.idx) // 3


def write_all(out, Mesh, Glb):
    """Writes every prop under out/props/; returns (name, triangles) for each."""
    folder = os.path.join(out, PROPS_DIR)
    os.makedirs(folder, exist_ok=True)
    made = []
    builds = list(MODELS.items()) + [(f"{name}_far", build) for name, build in FAR_MODELS.items()]
    for name, build in builds:
        m = build(Mesh)
        _uv_metres(m, 0)
        made.append((f"props/{name}", write_static_glb(os.path.join(folder, f"{name}.glb"), name, m, Glb)))
    return made
