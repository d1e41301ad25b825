#!/usr/bin/env python3
"""Writes the pictures of the phone's on-screen controls under content/images/touch/: a round
button (a dark face, so its white label reads over a bright sky, and a bright rim), the floating
stick's base ring and its knob. Scene data tints them and the player's opacity setting fades
them.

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


def ring(width, face_grey, face_alpha):
    return lambda d: (1.0, 1.0) if d > 1 - width else (face_grey, face_alpha)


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


if __name__ == "__main__":
    main()
