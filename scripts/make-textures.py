#!/usr/bin/env python3
"""Makes the tiling surface textures the levels draw with, from code (no photographs): each
a 128 x 128 RGB PNG that repeats seamlessly, mostly light and grey, so the mesh's own colour
(each theme's palette) tints it. The renderer makes the mipmaps when it loads them.

Usage: make-textures.py [OUT_DIR]   (default: content/textures next to this script)
The output is committed; run this after changing a pattern.
"""
import math
import os
import random
import struct
import sys
import zlib

N = 128  # texels; a texture covers 2 m, so 64 texels a metre


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Noise:
    """Value noise that wraps every `period` cells, so what is built from it tiles."""

    def __init__(self, seed, period):
        rng = random.Random(seed)
        self.p = period
        self.v = [[rng.random() for _ in range(period)] for _ in range(period)]

    def at(self, x, y):
        # x, y in 0..1 over the texture.
        fx, fy = x * self.p, y * self.p
        ix, iy = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        p = self.p
        a, b = self.v[iy % p][ix % p], self.v[iy % p][(ix + 1) % p]
        c, d = self.v[(iy + 1) % p][ix % p], self.v[(iy + 1) % p][(ix + 1) % p]
        return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty


def fbm(seed, octaves, base=4):
    layers = [Noise(seed * 31 + i, base << i) for i in range(octaves)]

    def f(x, y):
        total, amp, norm = 0.0, 1.0, 0.0
        for n in layers:
            total += n.at(x, y) * amp
            norm += amp
            amp *= 0.5
        return total / norm
    return f


def build(fn, tint=(1.0, 1.0, 1.0), mean=0.86):
    """Samples fn(x, y) -> brightness at every texel, then scales it so the texture's average is
    `mean`: a textured wall keeps about the brightness its colour alone had."""
    vals = [[fn((i + 0.5) / N, (j + 0.5) / N) for i in range(N)] for j in range(N)]
    avg = sum(map(sum, vals)) / (N * N)
    k = mean / max(avg, 1e-3)
    rows = []
    for r in vals:
        row = []
        for v in r:
            for t in tint:
                row.append(max(0, min(255, int(round(v * k * t * 255)))))
        rows.append(row)
    return rows


def sand():
    grain, ripple = fbm(1, 3, 16), fbm(2, 2, 2)
    return build(lambda x, y: 0.8 + 0.12 * grain(x, y) + 0.06 * math.sin(2 * math.pi * (3 * y + 0.6 * ripple(x, y))))


def dirt():
    blot, fine = fbm(3, 3, 4), fbm(4, 2, 32)
    rng = random.Random(5)
    pebbles = [(rng.random(), rng.random(), rng.uniform(0.01, 0.025)) for _ in range(40)]

    def f(x, y):
        v = 0.6 + 0.3 * blot(x, y) + 0.12 * fine(x, y)
        for px, py, r in pebbles:
            dx, dy = min(abs(x - px), 1 - abs(x - px)), min(abs(y - py), 1 - abs(y - py))
            if dx * dx + dy * dy < r * r:
                v += 0.15
        return v
    return build(f, (1.0, 0.97, 0.92))


def grass():
    blot, blade = fbm(6, 3, 4), Noise(7, 64)
    return build(lambda x, y: 0.55 + 0.3 * blot(x, y) + 0.25 * blade.at(x, y * 0.25 + 0.1 * blot(y, x)),
                 (0.95, 1.0, 0.9))


def concrete():
    fine, blot = fbm(8, 2, 32), fbm(9, 3, 4)

    def f(x, y):
        v = 0.75 + 0.1 * fine(x, y) + 0.12 * blot(x, y)
        if min(x % 0.5, 0.5 - x % 0.5) < 0.006 or min(y, 1 - y) < 0.006:
            v -= 0.18  # the joints between slabs
        return v
    return build(f)


def plaster():
    blot, fine = fbm(10, 4, 2), fbm(11, 2, 32)
    return build(lambda x, y: 0.75 + 0.18 * blot(x, y) + 0.06 * fine(x, y))


def brick():
    rows, per_row = 8, 4
    blot, fine = fbm(12, 2, 8), fbm(13, 2, 32)
    rng = random.Random(14)
    shade = [[rng.uniform(0.8, 1.05) for _ in range(per_row)] for _ in range(rows)]

    def f(x, y):
        r = int(y * rows)
        xo = (x + (0.5 / per_row if r % 2 else 0)) % 1.0
        c = int(xo * per_row)
        fy, fx = y * rows - r, xo * per_row - c
        if fy < 0.1 or fx < 0.05:
            return 0.95 + 0.05 * fine(x, y)  # mortar
        return shade[r][c] * (0.7 + 0.15 * blot(x, y) + 0.1 * fine(x, y))
    return build(f)


def metal():
    streak, blot = Noise(15, 64), fbm(16, 3, 4)

    def f(x, y):
        v = 0.78 + 0.08 * streak.at(x * 0.1, y) + 0.1 * blot(x, y)
        if min(x % 0.5, 0.5 - x % 0.5) < 0.008:
            v -= 0.25  # panel seams
        for rx in (0.04, 0.46, 0.54, 0.96):
            for ry in (0.1, 0.3, 0.5, 0.7, 0.9):
                if (x - rx) ** 2 + (y - ry) ** 2 < 0.00012:
                    v += 0.15  # rivets
        return v
    return build(f, (0.97, 0.99, 1.0))


def wood():
    grain, knot = Noise(17, 32), fbm(18, 2, 4)
    rng = random.Random(19)
    boards = 4
    tone = [rng.uniform(0.85, 1.05) for _ in range(boards)]

    def f(x, y):
        b = int(x * boards)
        fx = x * boards - b
        if fx < 0.04 or fx > 0.96:
            return 0.35  # the gap between planks
        g = math.sin(2 * math.pi * (fx * 3 + 4 * grain.at(b / boards + fx * 0.05, y * 0.5) + b))
        return tone[b] * (0.72 + 0.1 * g + 0.12 * knot(x, y))
    return build(f, (1.0, 0.93, 0.82))


def asphalt():
    fine, blot = fbm(20, 2, 64), fbm(21, 3, 4)
    rng = random.Random(22)
    speck = [[rng.random() < 0.04 for _ in range(N)] for _ in range(N)]

    def f(x, y):
        v = 0.6 + 0.2 * fine(x, y) + 0.15 * blot(x, y)
        if speck[int(y * N)][int(x * N)]:
            v += 0.25
        return v
    return build(f)


def water_edge():
    blot, ripple = fbm(23, 3, 4), Noise(24, 16)
    return build(lambda x, y: 0.6 + 0.25 * blot(x, y) + 0.15 * math.sin(2 * math.pi * (2 * y + ripple.at(x, y))),
                 (0.9, 0.97, 1.0))


def cloth():
    blot = fbm(25, 3, 4)

    def f(x, y):
        wx, wy = math.sin(2 * math.pi * 32 * x), math.sin(2 * math.pi * 32 * y)
        return 0.75 + 0.06 * (wx * wy) + 0.04 * wx + 0.15 * blot(x, y)
    return build(f, (1.0, 0.97, 0.9))


KINDS = {"sand": sand, "dirt": dirt, "grass": grass, "concrete": concrete, "plaster": plaster,
         "brick": brick, "metal": metal, "wood": wood, "asphalt": asphalt, "water_edge": water_edge,
         "cloth": cloth}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content",
                                                              "textures")
    os.makedirs(out, exist_ok=True)
    for name, make in KINDS.items():
        write_png(os.path.join(out, name + ".png"), make())


if __name__ == "__main__":
    main()
