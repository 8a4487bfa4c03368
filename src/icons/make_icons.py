#!/usr/bin/python3
"""Draws the word processor's document icon and writes the package's icon files into docs/:
32x32.png, 128x128.png, 128x128@2x.png, icon.icns (128 and 256 pixel PNG entries) and icon.ico
(six PNG images of 32, 16, 24, 48, 64 and 256 pixels, in that order: the first one is the default
window icon that the build embeds). Only the standard library is used, so the files can be redrawn
anywhere: /usr/bin/python3 src/icons/make_icons.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BLUE = (0x1F, 0x5F, 0xB8)
PAPER = (0xFF, 0xFF, 0xFF)


def pixel(x, y, n):
    """RGBA of pixel (x, y) of an n x n icon: a blue rounded square holding a white page with
    three text lines."""
    u, v = (x + 0.5) / n, (y + 0.5) / n
    r = 0.18
    cx, cy = min(max(u, r), 1 - r), min(max(v, r), 1 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    if 0.28 <= u <= 0.72 and 0.2 <= v <= 0.8:
        for top in (0.34, 0.48, 0.62):
            if top <= v <= top + 0.06 and 0.34 <= u <= 0.66:
                return BLUE + (255,)
        return PAPER + (255,)
    return BLUE + (255,)


def png(n):
    rows = b"".join(b"\x00" + bytes(c for x in range(n) for c in pixel(x, y, n)) for y in range(n))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    ihdr = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def ico(sizes):
    images = [png(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def icns(entries):
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def write(name, data):
    with open(os.path.join(HERE, "docs", name), "wb") as f:
        f.write(data)


write("32x32.png", png(32))
write("128x128.png", png(128))
write("128x128@2x.png", png(256))
write("icon.icns", icns([(b"ic07", png(128)), (b"ic08", png(256))]))
write("icon.ico", ico([32, 16, 24, 48, 64, 256]))
