#!/usr/bin/env python3
"""Draws the slider views' gallery images (views/) with the standard library only:
- dial1.png ... dial24.png: a 48-pixel knob strip, transparent outside the disc, a lit arc and a pointer
  swept over 270 degrees; dialhover1.png ... dialhover24.png the same with a light rim (the hover strip);
- steps1.png ... steps3.png: three lamps in a row, frame k lighting lamp k (a 3-step switch);
- mark1.png ... mark16.png: a 40 x 8 gauge lit to k / 16 (the marker strip);
- glyphs0.png ... glyphs11.png: 14 x 20 seven-segment digits 0-9, a minus (10) and a blank (11);
- cap.png, caphover.png: a 28-pixel knob cap with a light edge, lighter when hovered; plate.png: a 48-pixel
  back plate with dots around the ring (tinted by bg-image-color); glow.png: a soft ring shown while the
  ring is hovered."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "gallery"))
from pngfile import write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "views")
CLEAR = (0, 0, 0, 0)
BODY, RIM, RIM_HOVER = (0x2A, 0x2C, 0x34, 255), (0x55, 0x58, 0x66, 255), (0xB8, 0xBC, 0xD0, 255)
LIT, UNLIT, POINTER = (0x4C, 0xC8, 0xE8, 255), (0x3A, 0x3D, 0x48, 255), (0xF2, 0xF2, 0xF2, 255)


def image(name, width, height, pixel):
    write_png(os.path.join(OUT, name), [bytes(b for x in range(width) for b in pixel(x, y)) for y in range(height)])


def dial(frame, frames, rim, size=48):
    value = (frame - 1) / (frames - 1)
    c = size / 2
    sweep = math.radians(270)
    start = math.radians(-135)

    def pixel(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        d = math.hypot(dx, dy)
        if d > c - 0.5:
            return CLEAR
        if d > c - 3:
            return rim
        angle = math.atan2(dx, -dy)
        if c - 9 < d <= c - 4:
            if angle < start - 0.01 or angle > -start + 0.01:
                return BODY
            return LIT if angle <= start + sweep * value else UNLIT
        pointer = start + sweep * value
        ux, uy = math.sin(pointer), -math.cos(pointer)
        t = max(0.0, min(c - 11, dx * ux + dy * uy))
        if math.hypot(dx - t * ux, dy - t * uy) < 1.8 and d > 4:
            return POINTER
        return BODY
    return pixel


def lamps(frame):
    def pixel(x, y):
        lamp = x // 20
        d = math.hypot(x % 20 - 9.5, y - 9.5)
        if d > 8.5:
            return CLEAR
        return (0xF0, 0xB4, 0x3C, 255) if lamp == frame - 1 else UNLIT
    return pixel


def gauge(frame, frames, width=40, height=8):
    lit = round(width * frame / frames)

    def pixel(x, y):
        if y in (0, height - 1) or x in (0, width - 1):
            return RIM
        return (0xF0, 0x6C, 0x8C, 255) if x < lit else BODY
    return pixel


# Seven segments: a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
DIGITS = {0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc", 7: "abc",
          8: "abcdefg", 9: "abcdfg", 10: "g", 11: ""}


def glyph(index, width=14, height=20):
    lit = DIGITS[index]

    def on(x, y):
        t, mid, b = 1, height // 2, height - 2
        return (("a" in lit and y in (t, t + 1) and 2 <= x <= width - 3) or
                ("g" in lit and y in (mid - 1, mid) and 2 <= x <= width - 3) or
                ("d" in lit and y in (b - 1, b) and 2 <= x <= width - 3) or
                ("f" in lit and x in (1, 2) and t + 1 <= y <= mid) or
                ("b" in lit and x in (width - 3, width - 2) and t + 1 <= y <= mid) or
                ("e" in lit and x in (1, 2) and mid <= y <= b) or
                ("c" in lit and x in (width - 3, width - 2) and mid <= y <= b))
    return lambda x, y: (0x7C, 0xF0, 0x8C, 255) if on(x, y) else CLEAR


def cap(face, edge, size=28):
    c = size / 2

    def pixel(x, y):
        d = math.hypot(x + 0.5 - c, y + 0.5 - c)
        if d > c - 0.5:
            return CLEAR
        if d > c - 2.5:
            return edge
        shade = 1.0 - 0.25 * (y / size)
        return tuple(int(v * shade) for v in face[:3]) + (255,)
    return pixel


def plate(size=48):
    c = size / 2

    def pixel(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        d = math.hypot(dx, dy)
        if d > c - 0.5:
            return CLEAR
        angle = math.degrees(math.atan2(dx, -dy)) % 30
        if d > c - 3.5 and (angle < 4 or angle > 26):
            return (0xFF, 0xFF, 0xFF, 255)
        return (0x60, 0x60, 0x60, 90)
    return pixel


def glow(size=48):
    c = size / 2

    def pixel(x, y):
        d = math.hypot(x + 0.5 - c, y + 0.5 - c)
        a = max(0.0, 1.0 - abs(d - (c - 5)) / 5)
        return (0xFF, 0xF0, 0xC0, int(160 * a))
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    for k in range(1, 25):
        image("dial%d.png" % k, 48, 48, dial(k, 24, RIM))
        image("dialhover%d.png" % k, 48, 48, dial(k, 24, RIM_HOVER))
    for k in range(1, 4):
        image("steps%d.png" % k, 60, 20, lamps(k))
    for k in range(1, 17):
        image("mark%d.png" % k, 40, 8, gauge(k, 16))
    for k in range(12):
        image("glyphs%d.png" % k, 14, 20, glyph(k))
    image("cap.png", 28, 28, cap((0x9A, 0x9E, 0xAC), RIM))
    image("caphover.png", 28, 28, cap((0xC8, 0xCC, 0xDA), RIM_HOVER))
    image("plate.png", 48, 48, plate())
    image("glow.png", 48, 48, glow())


if __name__ == "__main__":
    main()
