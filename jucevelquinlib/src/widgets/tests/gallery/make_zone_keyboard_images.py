#!/usr/bin/env python3
"""Draws the photographed keyboard's key folder of the zone keyboards gallery (keys8/, or the folder given
as the argument: the keyboards' host fixture takes it into zelk/tests/fixture/keyboards/resources/keys8)
with the standard library only: one octave from C4 to C5, eight images per key named
"pos_<1..8>_x_<x>.png" in a folder "key_<note>", and "info.txt"; and the range selector's start handle. Position n - 1 is pressed + 2 x left black
key pressed + 4 x left white key pressed: a pressed key is tinted and sinks 3 pixels, a key whose left
black neighbour is down shows the gap it leaves, one whose left white neighbour is down shows its lit
left side. White keys are notched where the black keys lie over them, so that each key takes clicks only
where it shows."""
import os
import sys

import pngfile

HERE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "keys8")

WHITE_W, WHITE_H = 30, 150
BLACK_W, BLACK_H = 18, 95
IVORY, IVORY_DOWN = (244, 240, 230), (206, 196, 236)
EBONY, EBONY_DOWN = (24, 22, 28), (88, 64, 140)
EDGE = (120, 116, 110)
GAP = (40, 36, 44)
LIT = (255, 252, 240)


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour)


def write_png(path, width, height, pixel):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pngfile.write_png(path, [b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)])


def is_black(note):
    return note % 12 in (1, 3, 6, 8, 10)


def white_key(note, last, position):
    pressed, left_black, left_white = position & 1, position & 2, position & 4
    notch_left = 0 if note % 12 in (0, 5) or note == 60 else BLACK_W // 2
    notch_right = BLACK_W // 2 if note % 12 in (0, 2, 5, 7, 9) and note != last else 0
    sink = 3 if pressed else 0
    body = IVORY_DOWN if pressed else IVORY

    def pixel(x, y):
        if y < BLACK_H and (x < notch_left or x >= WHITE_W - notch_right):
            # The gap a pressed black neighbour leaves shows on the notch's edge.
            if left_black and x == notch_left - 1 and y > BLACK_H - 20:
                return GAP + (255,)
            return (0, 0, 0, 0)
        if y < sink:
            return GAP + (255,)
        if left_white and x < 3:
            return LIT + (255,)
        if x == 0 or x == WHITE_W - 1 or y == WHITE_H - 1:
            return EDGE + (255,)
        # Darker towards the front, as lit from above.
        return shade(body, 1.0 - 0.15 * y / WHITE_H) + (255,)
    return pixel


def black_key(position):
    pressed, left_white = position & 1, position & 4
    body = EBONY_DOWN if pressed else EBONY
    top = 10 if pressed else 14

    def pixel(x, y):
        if y >= BLACK_H:
            return (0, 0, 0, 0)
        if left_white and x < 2:
            return shade(LIT, 0.5) + (255,)
        # The key's front bevel, shorter when it is down.
        if BLACK_H - top <= y and 2 <= x < BLACK_W - 2:
            return shade(body, 2.2) + (255,)
        return body + (255,)
    return pixel


def main():
    os.makedirs(HERE, exist_ok=True)
    with open(os.path.join(HERE, "info.txt"), "w") as out:
        out.write("Key images of the photographed keyboard: key_<note>/pos_<1..8>_x_<x>.png\n")
    first, last = 60, 72
    white_index = 0
    for note in range(first, last + 1):
        if is_black(note):
            x, width, height = white_index * WHITE_W - BLACK_W // 2, BLACK_W, WHITE_H
        else:
            x, width, height = white_index * WHITE_W, WHITE_W, WHITE_H
            white_index += 1
        for position in range(8):
            pixel = black_key(position) if is_black(note) else white_key(note, last, position)
            name = "pos_%d_x_%d.png" % (position + 1, x)
            write_png(os.path.join(HERE, "key_%d" % note, name), width, height, pixel)


def handle():
    """The range selector's start handle: a 9 x 80 tab, a grip at its top."""
    def pixel(x, y):
        if y < 14:
            return (255, 192, 64, 255) if 1 <= x < 8 else (120, 90, 30, 255)
        return (255, 192, 64, 200) if x in (0, 1) else (0, 0, 0, 0)
    write_png(os.path.join(HERE, "handle.png"), 9, 80, pixel)


if __name__ == "__main__":
    main()
    handle()
