#!/usr/bin/env python3
"""Draws the cables gallery's images (cables/, or the folder given as the argument: the patch bay's host
fixture takes them into zelk/tests/fixture/cables/resources/images) with the standard library only: two
pedals and four effect boxes (a painted body, two knobs and a footswitch), and the pedal board's cable
pictures: the in cable, an out and a direct-out cable per slot, the links between slots k apart, and the
two no-stomp cables."""
import math
import os
import sys

import pngfile

HERE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "cables")
SLOT = 70  # the board's slot width in the gallery


def write_png(name, width, height, pixel):
    os.makedirs(HERE, exist_ok=True)
    rows = [b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)]
    pngfile.write_png(os.path.join(HERE, name), rows)


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour)


def stomp_box(name, width, height, body):
    knobs = [(width * 0.3, height * 0.28), (width * 0.7, height * 0.28)]
    switch = (width * 0.5, height * 0.74)

    def pixel(x, y):
        cx, cy = x + 0.5, y + 0.5
        # rounded body, darker rim
        r = 6
        dx = max(r - cx, 0, cx - (width - r))
        dy = max(r - cy, 0, cy - (height - r))
        d = math.hypot(dx, dy)
        if d > r:
            return (0, 0, 0, 0)
        for kx, ky in knobs:
            k = math.hypot(cx - kx, cy - ky)
            if k <= width * 0.12:
                return (30, 30, 34, 255) if k > width * 0.04 else (220, 220, 220, 255)
        if math.hypot(cx - switch[0], cy - switch[1]) <= width * 0.13:
            return (200, 200, 205, 255)
        if d > r - 2 or cx < 2 or cy < 2 or cx > width - 2 or cy > height - 2:
            return shade(body, 0.6) + (255,)
        return shade(body, 1.0 - 0.25 * cy / height) + (255,)

    write_png(name, width, height, pixel)


def cable(name, width, height, colour, curve):
    """A 4-pixel cable along y = curve(x) (x and y in 0..1 of the image)."""

    def pixel(x, y):
        t = (x + 0.5) / width
        centre = curve(t) * (height - 6) + 3
        d = abs(y + 0.5 - centre)
        if d > 2.5:
            return (0, 0, 0, 0)
        return shade(colour, 1.25 - d * 0.2) + (255,)

    write_png(name, width, height, pixel)


RED, BLUE, GREY = (200, 60, 50), (60, 120, 210), (120, 120, 128)

stomp_box("pedal_fuzz.png", 60, 80, (214, 120, 40))
stomp_box("pedal_drive.png", 60, 80, (60, 160, 90))
for effect, colour in [("chorus", (80, 140, 220)), ("phaser", (170, 80, 200)), ("delay", (220, 190, 60)),
                       ("echo", (90, 200, 200))]:
    stomp_box("fx_" + effect + ".png", 50, 66, colour)

cable("in1.png", 24, 14, GREY, lambda t: 0.5 + 0.5 * math.sin(t * math.pi))
# The out cables all start at the pedal and run to the right of slot k.
for k in range(1, 6):
    width = (k - 1) * SLOT + 60
    cable("out%d.png" % k, width, 16, RED, lambda t: 0.0 if t < 0.8 else math.sin((t - 0.8) / 0.2 * math.pi / 2))
    cable("direct%d.png" % k, width, 16, BLUE, lambda t: 1.0 if t < 0.8 else math.cos((t - 0.8) / 0.2 * math.pi / 2))
for k in range(1, 5):
    cable("link%d.png" % k, k * SLOT - 20, 14, GREY, lambda t: 1.0 - math.sin(t * math.pi))
cable("nostomp.png", 120, 12, RED, lambda t: 0.5)
cable("nostompdirect.png", 120, 12, BLUE, lambda t: 0.5)
