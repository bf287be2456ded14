#!/usr/bin/env python3
"""Draws the envelope mixer's point images (<n>Off.png, <n>On.png for points 0 to 4) with the standard
library only, into the gallery's images/mixer/ and the envelopes fixture product's resources/mixer/."""
import os
from pngfile import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "..", ".."))
TARGETS = [os.path.join(HERE, "images", "mixer"),
           os.path.join(ROOT, "zelk", "tests", "fixture", "envelopes", "resources", "mixer")]
SIZE = 20
HUES = [(0xE8, 0x90, 0x7C), (0xE8, 0xC8, 0x7C), (0x7C, 0xE8, 0xA8), (0x7C, 0xC8, 0xE8), (0xB0, 0x7C, 0xE8)]


def disc(colour, on):
    """A ring of the point's colour; "On" fills it and adds a white rim. Antialiased by coverage."""
    rows = []
    c = SIZE / 2
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            d = ((x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2) ** 0.5
            outer = max(0.0, min(1.0, c - 0.5 - d + 0.5))
            if outer <= 0:
                row += [0, 0, 0, 0]
                continue
            if on:
                rim = d > c - 3
                r, g, b = (255, 255, 255) if rim else colour
                row += [r, g, b, int(255 * outer)]
            else:
                ring = max(0.0, min(1.0, d - (c - 4.5)))
                fill = 0.35
                alpha = ring + (1 - ring) * fill
                row += [colour[0], colour[1], colour[2], int(255 * outer * alpha)]
        rows.append(row)
    return rows


def main():
    for target in TARGETS:
        os.makedirs(target, exist_ok=True)
        for i, colour in enumerate(HUES):
            write_png(os.path.join(target, "pt%dOff.png" % i), disc(colour, False))
            write_png(os.path.join(target, "pt%dOn.png" % i), disc(colour, True))


if __name__ == "__main__":
    main()
