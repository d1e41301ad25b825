#!/usr/bin/env python3
"""Writes the menus' icons under content/images/menu/: white shapes on a clear ground, so scene
data tints them. The lock marks a level not yet open, the check a level won; the others sit on
the buttons whose meaning they show at a glance (play, back, settings, sound).

Only the standard library is used; same script, same pixels. Run it after changing a shape and
commit the pictures:

    python3 scripts/make-menu-icons.py
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "images", "menu")
SIZE = 64
SAMPLES = 4  # per axis: a shape's edges are smooth when the icon is scaled down


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(inside):
    """inside(x, y) with x, y in -1..1 (y up) says whether a point is in the shape."""
    rows = bytearray()
    for py in range(SIZE):
        rows.append(0)
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2
                    hits += bool(inside(x, y))
            rows.extend((255, 255, 255, int(round(255 * hits / SAMPLES ** 2))))
    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def box(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width


def lock(x, y):
    body = box(x, y, -0.62, -0.85, 0.62, 0.05)
    keyhole = math.hypot(x, y + 0.32) < 0.14 or box(x, y, -0.06, -0.62, 0.06, -0.32)
    r = math.hypot(x, y - 0.12)
    shackle = y >= 0.12 and 0.30 <= r <= 0.48 or box(x, y, -0.48, 0.0, -0.30, 0.12) or \
        box(x, y, 0.30, 0.0, 0.48, 0.12)
    return (body and not keyhole) or shackle


def check(x, y):
    return near_segment(x, y, -0.7, 0.0, -0.22, -0.55, 0.16) or \
        near_segment(x, y, -0.22, -0.55, 0.72, 0.6, 0.16)


def play(x, y):
    # A triangle pointing right, its centre of mass on the icon's centre.
    return x >= -0.5 and abs(y) <= (0.75 - x) * 0.62


def back(x, y):
    return near_segment(x, y, -0.6, 0.0, 0.7, 0.0, 0.13) or \
        near_segment(x, y, -0.6, 0.0, -0.05, 0.55, 0.13) or \
        near_segment(x, y, -0.6, 0.0, -0.05, -0.55, 0.13)


def gear(x, y):
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    tooth = math.cos(a * 8) > 0.25
    outer = 0.82 if tooth else 0.62
    return 0.24 <= r <= outer


def sound(x, y):
    speaker = box(x, y, -0.8, -0.25, -0.45, 0.25) or (-0.45 <= x <= 0.0 and abs(y) <= 0.25 + (x + 0.45) * 1.2)
    waves = x > 0.1 and abs(math.atan2(y, x)) < 0.8 and any(
        abs(math.hypot(x, y) - r) < 0.07 for r in (0.35, 0.6, 0.85))
    return speaker or waves


PICTURES = {"lock": lock, "check": check, "play": play, "back": back, "settings": gear,
            "sound": sound}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, inside in PICTURES.items():
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png(inside))


if __name__ == "__main__":
    main()
