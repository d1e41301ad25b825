#!/usr/bin/env python3
"""Writes the cross-promotion pictures the publisher folder serves: one icon and one
full-screen picture per promoted app, named by the app's package.

Only the standard library is used, so the pictures can be regenerated anywhere python3 runs.
The output depends on nothing but this file: same script, same pixels.

    scripts/make-promo-images.py [--out DIR]
"""

import argparse
import colorsys
import pathlib
import struct
import sys
import zlib

APPS = ["alpha", "bravo", "charlie", "delta", "echo",
        "foxtrot", "golf", "hotel", "india", "juliet"]
# Only the first six apps have a full-screen picture.
FULL_APPS = APPS[:6]

ICON_SIZE = (64, 64)
FULL_SIZE = (180, 320)


def package(app):
    return f"com.adgame.promo.{app}"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, pixel):
    """8-bit RGB, no interlace; pixel(x, y) returns (r, g, b)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type None
        for x in range(width):
            rows.extend(pixel(x, y))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def colour(index, lightness=0.5, saturation=0.65):
    # Hues spread by the golden angle keep neighbours in the list clearly apart.
    hue = (index * 0.381966) % 1.0
    r, g, b = colorsys.hls_to_rgb(hue, lightness, saturation)
    return (round(r * 255), round(g * 255), round(b * 255))


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


WHITE = (255, 255, 255)


def icon(index):
    width, height = ICON_SIZE
    base = colour(index)
    edge = colour(index, lightness=0.3)
    mark = index % 3
    cx, cy = (width - 1) / 2, (height - 1) / 2

    def pixel(x, y):
        if x < 4 or y < 4 or x >= width - 4 or y >= height - 4:
            return edge
        dx, dy = abs(x - cx), abs(y - cy)
        if mark == 0 and dx + dy <= 18:                 # diamond
            return WHITE
        if mark == 1 and dx * dx + dy * dy <= 16 * 16:  # disc
            return WHITE
        if mark == 2 and dx <= 16 and dy <= 16 and (x // 6) % 2 == 0:  # striped square
            return WHITE
        return base

    return png(width, height, pixel)


def full_screen(index):
    width, height = FULL_SIZE
    top = colour(index, lightness=0.65)
    bottom = colour(index, lightness=0.25)
    cx, cy = width // 2, height // 2

    def pixel(x, y):
        # A light band across the middle holding a "play" triangle.
        if abs(y - cy) <= 30:
            dx, dy = x - (cx - 12), abs(y - cy)
            if 0 <= dx <= 26 and dy <= (26 - dx) * 0.6:
                return bottom
            return WHITE
        if (x + y) % 24 < 2:  # thin diagonal pattern
            return mix(top, bottom, 0.5)
        return mix(top, bottom, y / (height - 1))

    return png(width, height, pixel)


def main(argv):
    default_out = pathlib.Path(__file__).resolve().parent.parent / "content" / "publisher" / "images"
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=default_out,
                        help="folder that receives icons/ and full/ (default: %(default)s)")
    args = parser.parse_args(argv)

    icons = args.out / "icons"
    full = args.out / "full"
    icons.mkdir(parents=True, exist_ok=True)
    full.mkdir(parents=True, exist_ok=True)
    for index, app in enumerate(APPS):
        (icons / f"{package(app)}.png").write_bytes(icon(index))
    for index, app in enumerate(FULL_APPS):
        (full / f"{package(app)}.png").write_bytes(full_screen(index))
    print(f"wrote {len(APPS)} icons and {len(FULL_APPS)} full-screen pictures to {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
