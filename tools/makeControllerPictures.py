#!/usr/bin/env python3
"""Draws the two controller pictures that the program embeds and writes them as RGBA PNGs:

  ControllerDrawing.png (1400 x 862): a game pad seen from the front, on which the controls window
      marks its parts; each stick, button and the D-pad is drawn at the point of the parts table
      (fractions of the picture's width and height), so the marks land on them.
  ControllerHint.png (421 x 144): the reminder shown under the games' main menus while a pad is
      connected: the D-pad between up and down arrows (move), the south button (choose) and the east
      button (back).

Run once; the results are kept in the source tree (ZembraSource/KorvLib/data/embedded):
  tools/makeControllerPictures.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

DRAWING_SIZE = (1400, 862)
HINT_SIZE = (421, 144)

# The parts' points and sizes: x, y as fractions of the width and height, radius as a fraction of
# the width (the same table as the controls window's).
LEFT_TRIGGER = (0.196, 0.073, 0.040)
LEFT_SHOULDER = (0.219, 0.202, 0.045)
LEFT_STICK = (0.208, 0.518, 0.064)
BACK = (0.418, 0.513, 0.024)
DPAD = (0.358, 0.720, 0.073)
RIGHT_TRIGGER = (0.790, 0.073, 0.040)
RIGHT_SHOULDER = (0.773, 0.202, 0.045)
NORTH = (0.790, 0.404, 0.036)
EAST = (0.862, 0.503, 0.036)
WEST = (0.710, 0.507, 0.036)
SOUTH = (0.783, 0.610, 0.036)
START = (0.581, 0.513, 0.024)
RIGHT_STICK = (0.642, 0.774, 0.064)

BODY = (52, 54, 62)
BODY_EDGE = (96, 100, 112)
WELL = (28, 29, 34)
STICK_RING = (70, 73, 82)
STICK_KNOB = (112, 116, 128)
BUTTON = (40, 42, 48)
BUTTON_RIM = (150, 154, 166)
FACE_RIMS = {"south": (60, 170, 90), "east": (205, 70, 60), "west": (70, 120, 215), "north": (225, 195, 60)}


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rgba = bytearray(width * height * 4)

    def blend(self, x, y, colour, coverage):
        if coverage <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        a = min(coverage, 1.0) * (colour[3] / 255.0 if len(colour) > 3 else 1.0)
        i = (y * self.width + x) * 4
        old_a = self.rgba[i + 3] / 255.0
        out_a = a + old_a * (1 - a)
        for k in range(3):
            old = self.rgba[i + k] * old_a * (1 - a)
            self.rgba[i + k] = int(round((colour[k] * a + old) / out_a)) if out_a > 0 else 0
        self.rgba[i + 3] = int(round(out_a * 255))

    def shape(self, box, distance, colour):
        """Fills where the signed distance (negative inside) is below 0, smoothed over one pixel."""
        x0, y0, x1, y1 = (int(math.floor(box[0])) - 1, int(math.floor(box[1])) - 1, int(math.ceil(box[2])) + 1,
                          int(math.ceil(box[3])) + 1)
        for y in range(max(y0, 0), min(y1, self.height)):
            for x in range(max(x0, 0), min(x1, self.width)):
                d = distance(x + 0.5, y + 0.5)
                self.blend(x, y, colour, 0.5 - d)

    def disc(self, cx, cy, r, colour):
        self.shape((cx - r, cy - r, cx + r, cy + r), lambda x, y: math.hypot(x - cx, y - cy) - r, colour)

    def ring(self, cx, cy, r, width, colour):
        self.shape((cx - r - width, cy - r - width, cx + r + width, cy + r + width),
                   lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2, colour)

    def rounded_rect(self, x0, y0, x1, y1, radius, colour):
        cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

        def distance(x, y):
            qx, qy = abs(x - cx) - hx + radius, abs(y - cy) - hy + radius
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
        self.shape((x0, y0, x1, y1), distance, colour)

    def polygon(self, points, colour):
        """A convex polygon given clockwise on screen (y down)."""
        xs, ys = [p[0] for p in points], [p[1] for p in points]

        def distance(x, y):
            worst = -1e9
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                ex, ey = bx - ax, by - ay
                length = math.hypot(ex, ey)
                worst = max(worst, ((x - ax) * ey - (y - ay) * ex) / length)
            return worst
        self.shape((min(xs), min(ys), max(xs), max(ys)), distance, colour)

    def png(self):
        raw = b"".join(b"\0" + bytes(self.rgba[y * self.width * 4:(y + 1) * self.width * 4]) for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dpad(pic, cx, cy, r, colour, edge):
    arm = r * 0.36
    pic.rounded_rect(cx - r, cy - arm - 3, cx + r, cy + arm + 3, arm * 0.5, edge)
    pic.rounded_rect(cx - arm - 3, cy - r, cx + arm + 3, cy + r, arm * 0.5, edge)
    pic.rounded_rect(cx - r + 3, cy - arm, cx + r - 3, cy + arm, arm * 0.45, colour)
    pic.rounded_rect(cx - arm, cy - r + 3, cx + arm, cy + r - 3, arm * 0.45, colour)


def draw_controller():
    W, H = DRAWING_SIZE
    pic = Picture(W, H)
    at = lambda part: (part[0] * W, part[1] * H, part[2] * W)

    # Triggers and shoulders behind the body.
    for trigger, shoulder in ((LEFT_TRIGGER, LEFT_SHOULDER), (RIGHT_TRIGGER, RIGHT_SHOULDER)):
        tx, ty, tr = at(trigger)
        pic.rounded_rect(tx - 2.2 * tr, ty - 1.1 * tr, tx + 2.2 * tr, ty + 2.4 * tr, 0.9 * tr, BODY_EDGE)
        pic.rounded_rect(tx - 2.0 * tr, ty - 0.9 * tr, tx + 2.0 * tr, ty + 2.4 * tr, 0.8 * tr, BUTTON)
        sx, sy, sr = at(shoulder)
        pic.rounded_rect(sx - 2.6 * sr, sy - 0.75 * sr, sx + 2.6 * sr, sy + 0.95 * sr, 0.7 * sr, BODY_EDGE)
        pic.rounded_rect(sx - 2.45 * sr, sy - 0.6 * sr, sx + 2.45 * sr, sy + 0.8 * sr, 0.6 * sr, BUTTON)

    # The body: a wide top joined to two grips, an edge first, then the face.
    for grow, colour in ((8, BODY_EDGE), (0, BODY)):
        pic.rounded_rect(0.10 * W - grow, 0.24 * H - grow, 0.90 * W + grow, 0.72 * H + grow, 0.16 * W, colour)
        for gx in (0.205, 0.795):
            pic.disc(gx * W, 0.62 * H, 0.15 * W + grow, colour)
            pic.disc(gx * W + (0.03 if gx < 0.5 else -0.03) * W, 0.80 * H, 0.105 * W + grow, colour)
        pic.rounded_rect(0.30 * W - grow, 0.50 * H - grow, 0.70 * W + grow, 0.86 * H + grow, 0.08 * W, colour)

    # Sticks: a well, a ring and a knob.
    for stick in (LEFT_STICK, RIGHT_STICK):
        x, y, r = at(stick)
        pic.disc(x, y, r * 1.12, WELL)
        pic.disc(x, y, r, STICK_RING)
        pic.disc(x, y, r * 0.66, STICK_KNOB)
        pic.ring(x, y, r * 0.5, 3, STICK_RING)

    # The D-pad.
    x, y, r = at(DPAD)
    pic.disc(x, y, r * 1.05, WELL)
    dpad(pic, x, y, r * 0.92, BUTTON, BUTTON_RIM)

    # Back and start: small round buttons.
    for small in (BACK, START):
        x, y, r = at(small)
        pic.disc(x, y, r * 1.25, WELL)
        pic.disc(x, y, r, BUTTON_RIM)
        pic.disc(x, y, r * 0.82, BUTTON)

    # Face buttons: dark discs with coloured rims (the window writes the names on them).
    for part, name in ((SOUTH, "south"), (EAST, "east"), (WEST, "west"), (NORTH, "north")):
        x, y, r = at(part)
        pic.disc(x, y, r * 1.18, WELL)
        pic.disc(x, y, r, FACE_RIMS[name])
        pic.disc(x, y, r * 0.84, BUTTON)
    return pic


def draw_hint():
    W, H = HINT_SIZE
    pic = Picture(W, H)
    pic.rounded_rect(2, 2, W - 2, H - 2, 26, (16, 16, 22, 190))
    pic.rounded_rect(4, 4, W - 4, H - 4, 24, (40, 42, 50, 150))
    # Move: the D-pad between an up and a down arrow.
    cx, cy = 84, H / 2
    dpad(pic, cx, cy, 40, (70, 73, 82), (200, 204, 214))
    for sign in (-1, 1):
        tip = cy + sign * 62
        pic.polygon([(cx - 14, tip - sign * 14), (cx + 14, tip - sign * 14), (cx, tip)][::sign], (220, 224, 232))
    # Choose: the south button; back: the east button.
    for x, rim in ((230, FACE_RIMS["south"]), (345, FACE_RIMS["east"])):
        pic.disc(x, cy, 44, (16, 16, 22))
        pic.disc(x, cy, 38, rim)
        pic.disc(x, cy, 30, (40, 42, 48))
    # A tick on the choose button, a backward arrow on the back button.
    pic.polygon([(212, 142 / 2 + 2), (222, 142 / 2 - 8), (232, 142 / 2 + 2), (222, 142 / 2 + 12)], (220, 224, 232))
    pic.polygon([(222, 142 / 2 + 12), (246, 142 / 2 - 14), (254, 142 / 2 - 6), (230, 142 / 2 + 20)], (220, 224, 232))
    pic.polygon([(326, cy), (344, cy - 16), (344, cy + 16)], (220, 224, 232))
    pic.rounded_rect(340, cy - 6, 366, cy + 6, 3, (220, 224, 232))
    return pic


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "ZembraSource", "KorvLib",
                                                                 "data", "embedded")
    for name, picture in (("ControllerDrawing.png", draw_controller()), ("ControllerHint.png", draw_hint())):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(picture.png())


if __name__ == "__main__":
    main()
