#!/usr/bin/env python3
"""Reads the embedded controller pictures back with the fixtures' PNG decoder and checks their sizes
and, on the drawing, the pixels at the points where the controls window marks the parts: each
stick's knob, each button's face and the D-pad's centre is opaque and of its colour, the corners and
the space between the triggers are transparent. Exits 1 with the failures listed.

  checkControllerPictures.py FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "fixtures"))
from pngPixels import decode  # noqa: E402  the PNG decoder of the fixtures, independent of the program


def read_png(path):
    width, height, channels, pixels = decode(path)
    assert channels == 4, "not 8-bit RGBA"
    stride = width * 4
    return width, height, [pixels[y * stride:(y + 1) * stride] for y in range(height)]


def pixel(rows, x, y):
    line = rows[int(y)]
    return tuple(line[int(x) * 4:int(x) * 4 + 4])


def near(a, b, tolerance=6):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def main():
    folder = sys.argv[1]
    failures = []
    w, h, _ = read_png(f"{folder}/ControllerHint.png")
    if (w, h) != (421, 144):
        failures.append(f"ControllerHint.png is {w} x {h}, not 421 x 144")

    W, H, rows = read_png(f"{folder}/ControllerDrawing.png")
    if (W, H) != (1400, 862):
        failures.append(f"ControllerDrawing.png is {W} x {H}, not 1400 x 862")
    else:
        knob, face, rims = (112, 116, 128, 255), (40, 42, 48, 255), (150, 154, 166, 255)
        # Parts (x, y as fractions of the size) and the colour expected at their point.
        checks = [
            ("left stick", 0.208, 0.518, knob), ("right stick", 0.642, 0.774, knob),
            ("south button", 0.783, 0.610, face), ("east button", 0.862, 0.503, face),
            ("west button", 0.710, 0.507, face), ("north button", 0.790, 0.404, face),
            ("back", 0.418, 0.513, face), ("start", 0.581, 0.513, face), ("D-pad", 0.358, 0.720, face),
            ("left trigger", 0.196, 0.073, face), ("right trigger", 0.790, 0.073, face),
            ("left shoulder", 0.219, 0.202, face), ("right shoulder", 0.773, 0.202, face),
        ]
        for name, fx, fy, colour in checks:
            got = pixel(rows, fx * W, fy * H)
            if not near(got, colour):
                failures.append(f"{name} at ({fx * W:.0f}, {fy * H:.0f}) is {got}, not {colour}")
        # The south button's coloured rim lies 0.92 of its radius right of its centre.
        got = pixel(rows, 0.783 * W + 0.92 * 0.036 * W, 0.610 * H)
        if not near(got, (60, 170, 90, 255), 30):
            failures.append(f"the south button's rim is {got}, not green")
        # The back button's light rim likewise.
        got = pixel(rows, 0.418 * W + 0.91 * 0.024 * W, 0.513 * H)
        if not near(got, rims, 30):
            failures.append(f"the back button's rim is {got}, not light grey")
        for name, x, y in (("top-left corner", 0, 0), ("bottom-right corner", W - 1, H - 1), ("between the triggers", W / 2, 0.06 * H)):
            if pixel(rows, x, y)[3] != 0:
                failures.append(f"the {name} is not transparent: {pixel(rows, x, y)}")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
