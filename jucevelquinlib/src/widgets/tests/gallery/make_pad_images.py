#!/usr/bin/env python3
"""Draws the pads gallery's images (pads/, or the folder given as the argument: the pads' host fixture takes
them into zelk/tests/fixture/pads/resources/images) with the standard library only: the joystick's film
strip "joy_49.png" (frames joy_491.png ... joy_4949.png: a dark square with a 7 x 7 grid of dim dots and
the frame's position lit, row by row from the top-left), the matrix cells "cellOn.png" and "cellOff.png",
and the pin "pin.png"."""
import math
import os
import sys

import pngfile

HERE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "pads")
SIDE = 70  # a joystick frame
GRID = 7


def write_png(name, width, height, pixel):
    os.makedirs(HERE, exist_ok=True)
    rows = [b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)]
    pngfile.write_png(os.path.join(HERE, name), rows)


def disc(cx, cy, x, y, r):
    """Coverage of a disc of radius r about (cx, cy) at the pixel (x, y), softened over one pixel."""
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    return max(0.0, min(1.0, r + 0.5 - d))


def joystick_frame(frame):
    column, row = (frame - 1) % GRID, (frame - 1) // GRID
    step = SIDE / GRID

    def pixel(x, y):
        base = (28, 30, 38)
        # the border
        if x < 2 or y < 2 or x >= SIDE - 2 or y >= SIDE - 2:
            return (90, 96, 112, 255)
        gx, gy = int(x // step), int(y // step)
        cx, cy = (gx + 0.5) * step, (gy + 0.5) * step
        if (gx, gy) == (column, row):
            a = disc(cx, cy, x, y, step * 0.45)
            lit = (255, 176, 64)
            return tuple(int(b + (l - b) * a) for b, l in zip(base, lit)) + (255,)
        a = disc(cx, cy, x, y, 1.5)
        dot = (80, 86, 100)
        return tuple(int(b + (d - b) * a) for b, d in zip(base, dot)) + (255,)

    return pixel


def cell(on):
    def pixel(x, y):
        inside = 3 <= x < 27 and 3 <= y < 27
        if not inside:
            return (0, 0, 0, 0)
        if x < 5 or y < 5 or x >= 25 or y >= 25:
            return (120, 126, 140, 255)
        return (90, 200, 120, 255) if on else (36, 38, 46, 255)

    return pixel


def pin(x, y):
    a = disc(10, 10, x, y, 8.5)
    return (240, 240, 250, int(255 * a)) if a > 0 else (0, 0, 0, 0)


for f in range(1, GRID * GRID + 1):
    write_png("joy_49%d.png" % f, SIDE, SIDE, joystick_frame(f))
write_png("cellOn.png", 30, 30, cell(True))
write_png("cellOff.png", 30, 30, cell(False))
write_png("pin.png", 20, 20, pin)
