#!/usr/bin/env python3
"""Draws the meter gallery's images (images/meters/) with the standard library only: a vertical and a
horizontal lit bar (bar.png, hbar.png), an 8-frame segment series (seg1.png ... seg8.png: frame k lights
k - 1 of 7 segments), its peak series (pk1.png ... pk7.png: one segment each) and a lamp (lamp.png)."""
import os

import pngfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", "meters")
GREEN, YELLOW, RED = (0x3C, 0xC8, 0x6E), (0xE8, 0xD2, 0x3C), (0xE8, 0x46, 0x3C)
DARK, PEAK = (0x16, 0x18, 0x1E), (0x9C, 0xE8, 0xF4)
SEGMENTS, SEGMENT_H, WIDTH = 7, 17, 16


def write_png(name, width, height, pixel):
    pngfile.write_png(os.path.join(HERE, name),
                      [bytes(b for x in range(width) for b in pixel(x, y)) for y in range(height)])


def ramp(t):
    """Green at 0 through yellow at 0.7 to red at 1."""
    a, b, k = (GREEN, YELLOW, t / 0.7) if t <= 0.7 else (YELLOW, RED, (t - 0.7) / 0.3)
    return tuple(int(p + (q - p) * k + 0.5) for p, q in zip(a, b))


def bar(x, y, length, along):
    """A lit bar with a dark line every 6 pixels; `along` runs from the empty end (0) to the full one."""
    if along % 6 == 5:
        return DARK + (255,)
    return ramp(along / (length - 1)) + (255,)


def main():
    os.makedirs(HERE, exist_ok=True)
    write_png("bar.png", WIDTH, 120, lambda x, y: bar(x, y, 120, 119 - y))
    write_png("hbar.png", 160, 12, lambda x, y: bar(x, y, 160, x))
    height = SEGMENTS * SEGMENT_H + 1
    for frame in range(1, SEGMENTS + 2):
        def seg(x, y, lit=frame - 1):
            index = (height - 1 - y) // SEGMENT_H  # 0 at the bottom
            if y == 0 or (height - 1 - y) % SEGMENT_H == SEGMENT_H - 1 or x in (0, WIDTH - 1):
                return DARK + (255,)
            return (ramp(index / (SEGMENTS - 1)) if index < lit else DARK) + (255,)
        write_png("seg%d.png" % frame, WIDTH, height, seg)
    for frame in range(1, SEGMENTS + 1):
        write_png("pk%d.png" % frame, WIDTH, SEGMENT_H,
                  lambda x, y: (PEAK if 1 <= y <= SEGMENT_H - 2 and 1 <= x <= WIDTH - 2 else DARK) + (255,))

    def lamp(x, y):
        d = ((x - 9.5) ** 2 + (y - 9.5) ** 2) ** 0.5
        if d > 9.5:
            return (0, 0, 0, 0)
        return (0xFF, 0xB0, 0x3C, 255) if d < 7 else (0xB0, 0x6A, 0x20, 255)
    write_png("lamp.png", 20, 20, lamp)


if __name__ == "__main__":
    main()
