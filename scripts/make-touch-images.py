#!/usr/bin/env python3
"""Writes the pictures of the phone's on-screen controls under content/images/touch/: a round
button (a dark face, so its white icon reads over a bright sky, and a bright rim), the floating
stick's base ring and its knob, and the white icons drawn over the buttons (icon_*.png: fire,
reload, jump, crouch, grenade, switch weapon, use). Scene data tints them and the player's
opacity setting fades them.

Only the standard library is used; same script, same pixels. Run it after changing a shape and
commit the pictures:

    python3 scripts/make-touch-images.py
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "images", "touch")
SIZE = 128


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(size, shade):
    """8-bit RGBA; shade(d) gives (grey, opacity) at distance d (0 centre .. 1 edge)."""
    rows = bytearray()
    c = (size - 1) / 2
    for y in range(size):
        rows.append(0)
        for x in range(size):
            d = math.hypot(x - c, y - c) / (size / 2)
            # Two pixels of soft edge keep the circle smooth when it is scaled.
            grey, a = shade(d)
            a *= max(0.0, min(1.0, (1 - d) * size / 4))
            g = int(round(255 * grey))
            rows.extend((g, g, g, int(round(255 * max(0.0, min(1.0, a))))))
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def icon_png(size, inside, samples=4):
    """A white icon on a clear ground; inside(u, v) tells whether a point of the square
    (-1..1 each way, v down) is ink. Each pixel is the share of a samples x samples grid inside,
    so edges are smooth at any size the button is drawn."""
    rows = bytearray()
    step = 2.0 / size
    offsets = [(i + 0.5) / samples for i in range(samples)]
    for y in range(size):
        rows.append(0)
        for x in range(size):
            hits = 0
            for oy in offsets:
                v = -1 + (y + oy) * step
                for ox in offsets:
                    if inside(-1 + (x + ox) * step, v):
                        hits += 1
            a = int(round(255 * hits / (samples * samples)))
            rows.extend((255, 255, 255, a))
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def segment(u, v, a, b, half_width):
    """Within half_width of the segment a-b (a stroke with round ends)."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((u - a[0]) * dx + (v - a[1]) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - a[0] - t * dx, v - a[1] - t * dy) <= half_width


def polyline(u, v, points, half_width):
    return any(segment(u, v, points[i], points[i + 1], half_width) for i in range(len(points) - 1))


def triangle(u, v, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (v - p[1]) - (q[1] - p[1]) * (u - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def fire(u, v):
    # A crosshair: a ring, four ticks pointing in with a clear middle, and a dot.
    r = math.hypot(u, v)
    if abs(r - 0.56) <= 0.07 or r <= 0.1:
        return True
    return ((abs(u) <= 0.065 and 0.28 <= abs(v) <= 0.9) or
            (abs(v) <= 0.065 and 0.28 <= abs(u) <= 0.9))


def reload(u, v):
    # A circular arrow: most of a ring, open at the top right, its end an arrowhead.
    r = math.hypot(u, v)
    angle = math.degrees(math.atan2(-v, u)) % 360  # counter-clockwise from the right, v up
    if abs(r - 0.55) <= 0.1 and not (10 <= angle <= 75):
        return True
    # The head at the ring's end near 75 degrees, pointing along the ring (clockwise).
    end = math.radians(75)
    cx, cy = 0.55 * math.cos(end), -0.55 * math.sin(end)
    tx, ty = math.sin(end), math.cos(end)  # clockwise tangent on screen
    nx, ny = math.cos(end), -math.sin(end)  # outward
    tip = (cx + tx * 0.34, cy + ty * 0.34)
    return triangle(u, v, tip, (cx + nx * 0.27, cy + ny * 0.27), (cx - nx * 0.27, cy - ny * 0.27))


def jump(u, v):
    # Two chevrons pointing up, the upper one bolder.
    return (polyline(u, v, [(-0.55, -0.02), (0, -0.55), (0.55, -0.02)], 0.12) or
            polyline(u, v, [(-0.45, 0.5), (0, 0.08), (0.45, 0.5)], 0.09))


def crouch(u, v):
    # A chevron pointing down onto the ground line.
    return (polyline(u, v, [(-0.55, -0.5), (0, 0.02), (0.55, -0.5)], 0.12) or
            segment(u, v, (-0.62, 0.5), (0.62, 0.5), 0.085))


def grenade(u, v):
    # A round body scored into segments, its fuse head on top and the pin's ring beside it.
    body = math.hypot(u / 0.9, v - 0.2) <= 0.55
    scored = abs(u) <= 0.035 or abs(v - 0.2) <= 0.035
    if body and not scored:
        return True
    if -0.2 <= u <= 0.2 and -0.52 <= v <= -0.3:
        return True
    if segment(u, v, (0.2, -0.45), (0.55, -0.2), 0.06):  # the lever
        return True
    return abs(math.hypot(u + 0.38, v + 0.52) - 0.17) <= 0.05


def switch(u, v):
    # Two arrows, one right over one left: the next weapon.
    top = segment(u, v, (-0.62, -0.28), (0.3, -0.28), 0.085) or triangle(
        u, v, (0.68, -0.28), (0.26, -0.56), (0.26, 0.0))
    bottom = segment(u, v, (-0.3, 0.32), (0.62, 0.32), 0.085) or triangle(
        u, v, (-0.68, 0.32), (-0.26, 0.04), (-0.26, 0.6))
    return top or bottom


def use(u, v):
    # An open hand: a palm, four fingers and the thumb out to the left.
    if -0.42 <= u <= 0.36 and -0.05 <= v <= 0.45:
        return True
    if segment(u, v, (-0.03, 0.45), (-0.03, 0.55), 0.34):  # the heel of the hand, rounded
        return v <= 0.72
    for x, top in ((-0.32, -0.5), (-0.1, -0.7), (0.12, -0.66), (0.3, -0.45)):
        if segment(u, v, (x, 0.0), (x, top), 0.085):
            return True
    return segment(u, v, (-0.36, 0.3), (-0.7, -0.08), 0.1)


ICONS = {"icon_fire": fire, "icon_reload": reload, "icon_jump": jump, "icon_crouch": crouch,
         "icon_grenade": grenade, "icon_switch": switch, "icon_use": use}
ICON_SIZE = 96


def ring(width, face_grey, face_alpha):
    """A bright rim of this width (a share of the radius) around a face; the rim's inner edge
    blends over about a pixel and a half, so it stays smooth when the button is scaled."""
    def shade(d):
        t = max(0.0, min(1.0, (d - (1 - width)) * SIZE / 3 + 0.5))
        return face_grey + (1 - face_grey) * t, face_alpha + (1 - face_alpha) * t
    return shade


PICTURES = {
    "button": ring(0.08, 0.12, 0.55),     # a dark face with a bright rim
    "stick_base": ring(0.05, 0.1, 0.25),  # a faint disc with a thin rim
    "stick_knob": ring(0.10, 0.9, 0.75),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shade in PICTURES.items():
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png(SIZE, shade))
    for name, inside in ICONS.items():
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(icon_png(ICON_SIZE, inside))


if __name__ == "__main__":
    main()
