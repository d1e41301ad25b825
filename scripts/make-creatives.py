#!/usr/bin/env python3
"""Draws each simulated ad network's test creative as a PNG: a colour field with bands and a
simple geometric mark, different per network, made here from code (no logos, no brand art);
and NAME_icon.png, the square icon a native ad shows: the same mark on the same colour.

Usage: make-creatives.py OUT_DIR
"""
import os
import struct
import sys
import zlib

W, H = 320, 180

# network: (background, band, mark) colours
NETWORKS = {
    "admob": ((40, 120, 200), (250, 250, 250), (250, 200, 40)),
    "fb": ((60, 70, 150), (230, 230, 250), (120, 220, 160)),
    "adcolony": ((180, 60, 60), (250, 240, 230), (250, 160, 60)),
    "applovin": ((30, 150, 130), (240, 250, 250), (250, 110, 90)),
    "cb": ((90, 160, 60), (250, 250, 240), (60, 60, 60)),
    "irns": ((120, 60, 160), (245, 235, 250), (250, 210, 90)),
    "startapp": ((220, 120, 40), (255, 245, 230), (60, 120, 200)),
    "unityads": ((50, 50, 60), (230, 230, 230), (90, 200, 250)),
    "house": ((200, 40, 90), (255, 240, 245), (250, 230, 80)),
}


def in_mark(index, dx, dy, r):
    """Whether (dx, dy) from the centre lies on network `index`'s mark: a disc, a ring or a diamond."""
    shape = index % 3
    d2 = dx * dx + dy * dy
    if shape == 0:
        return d2 < r * r
    if shape == 1:
        return (r * 0.6) ** 2 < d2 < r * r
    return abs(dx) + abs(dy) < r


def picture(bg, band, mark, index):
    rows = []
    cx, cy, r = W * 0.72, H * 0.5, H * 0.3
    for y in range(H):
        row = bytearray()
        for x in range(W):
            c = bg
            if H * 0.72 < y < H * 0.86:
                c = band
            # A per-network mark, so creatives tell apart at a glance.
            if in_mark(index, x - cx, y - cy, r):
                c = mark
            # Stripes on the left: the network's index in binary, one stripe per bit.
            if 16 < x < 120 and 20 < y < 60 and ((index >> ((x - 16) // 26)) & 1) and (x - 16) % 26 < 20:
                c = band
            row += bytes((c[0], c[1], c[2], 255))
        rows.append(row)
    return rows


def icon(bg, band, mark, index, size=96):
    rows = []
    c0, r = size / 2, size * 0.34
    for y in range(size):
        row = bytearray()
        for x in range(size):
            c = bg
            if in_mark(index, x - c0, y - c0, r):
                c = mark
            # A light frame, so the icon stands apart from a white panel.
            if min(x, y, size - 1 - x, size - 1 - y) < 4:
                c = band
            row += bytes((c[0], c[1], c[2], 255))
        rows.append(row)
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]) // 4, len(rows), 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-creatives.py OUT_DIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    for i, (name, colours) in enumerate(sorted(NETWORKS.items())):
        write_png(os.path.join(sys.argv[1], name + ".png"), picture(*colours, i + 1))
        write_png(os.path.join(sys.argv[1], name + "_icon.png"), icon(*colours, i + 1))


if __name__ == "__main__":
    main()
