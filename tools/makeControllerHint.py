#!/usr/bin/env python3
"""Draws the controller-hint picture that the program embeds (a plain game pad with its buttons)
and writes it as an RGBA PNG. Run once; the result is kept in the source tree."""
import math, struct, sys, zlib

W, H = 512, 320
px = bytearray(W * H * 4)

def blend(x, y, c):
    if 0 <= x < W and 0 <= y < H:
        i = (y * W + x) * 4
        a = c[3] / 255.0
        for k in range(3):
            px[i + k] = int(px[i + k] * (1 - a) + c[k] * a)
        px[i + 3] = max(px[i + 3], c[3])

def disc(cx, cy, r, c):
    for y in range(int(cy - r - 1), int(cy + r + 2)):
        for x in range(int(cx - r - 1), int(cx + r + 2)):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                blend(x, y, c)

def rect(x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            blend(x, y, c)

body = (58, 60, 68, 255)
dark = (32, 33, 38, 255)
# Body: two grips joined by a bar.
for cx in (150, 362):
    disc(cx, 170, 95, body)
rect(150, 90, 362, 250, body)
disc(120, 250, 60, body)
disc(392, 250, 60, body)
# Sticks and pad.
disc(180, 215, 34, dark); disc(180, 215, 22, (90, 92, 100, 255))
disc(320, 215, 34, dark); disc(320, 215, 22, (90, 92, 100, 255))
rect(96, 140, 152, 160, dark); rect(114, 122, 134, 178, dark)
# Face buttons: south green, east red, west blue, north yellow.
for (dx, dy, c) in ((0, 22, (60, 180, 90, 255)), (22, 0, (210, 70, 60, 255)),
                    (-22, 0, (70, 120, 220, 255)), (0, -22, (230, 200, 60, 255))):
    disc(392 + dx, 150 + dy, 12, c)
# Back and start.
rect(226, 140, 250, 152, dark); rect(262, 140, 286, 152, dark)
# Shoulders.
rect(100, 62, 200, 80, dark); rect(312, 62, 412, 80, dark)

def png(width, height, rgba):
    raw = b"".join(b"\0" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

open(sys.argv[1] if len(sys.argv) > 1 else "ControllerHint.png", "wb").write(png(W, H, px))
