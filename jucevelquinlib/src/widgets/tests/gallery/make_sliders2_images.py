#!/usr/bin/env python3
"""Draws the sliders2 gallery's images (sliders2/) with the standard library only: a 16-frame knob, a
fader cap and four organ drawbars."""
import math
import os
from pngfile import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "sliders2")


def knob(frame, frames, size=48):
    """A dark disc with a light rim and a pointer swept over 270 degrees."""
    angle = math.radians(-135 + 270 * frame / (frames - 1))
    c = size / 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            d = math.hypot(dx, dy)
            # distance from the pointer's segment, from the centre out to the rim
            ux, uy = math.sin(angle), -math.cos(angle)
            t = max(0.0, min(c - 6, dx * ux + dy * uy))
            pointer = math.hypot(dx - t * ux, dy - t * uy)
            if d > c - 1:
                row += [0, 0, 0, 0]
            elif pointer < 2.2 and d > 6:
                row += [240, 180, 80, 255]
            elif d > c - 4:
                row += [150, 156, 170, 255]
            else:
                row += [44, 42, 52, 255]
        rows.append(row)
    return rows


def cap(width=28, height=14):
    rows = []
    for y in range(height):
        line = y in (height // 2 - 1, height // 2)
        rows.append(([230, 232, 240, 255] if line else [90, 94, 108, 255]) * width)
    return rows


def drawbar(colour, width=22, height=120):
    """A bar in the drawbar's colour with a white numbered head at its bottom."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            edge = x in (0, width - 1)
            if y >= height - 26:
                row += [120, 120, 126, 255] if edge else [236, 232, 222, 255]
            else:
                row += [30, 30, 34, 255] if edge else colour + [255]
        rows.append(row)
    return rows


def main():
    os.makedirs(os.path.join(OUT, "drawbars"), exist_ok=True)
    for frame in range(16):
        write_png(os.path.join(OUT, "knob%d.png" % (frame + 1)), knob(frame, 16))
    write_png(os.path.join(OUT, "cap.png"), cap())
    for i, colour in enumerate(([150, 60, 40], [150, 60, 40], [236, 232, 222], [40, 40, 44])):
        write_png(os.path.join(OUT, "drawbars", "%d.png" % (i + 1)), drawbar(colour))


if __name__ == "__main__":
    main()
