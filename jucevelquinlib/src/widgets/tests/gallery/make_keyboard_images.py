#!/usr/bin/env python3
"""Draws the keyboards gallery's images (keyboards/) with the standard library only: the image keyboard's
key folder (one octave from C4, notched white keys so that each key takes clicks only where it shows),
the soft keyboard's four key images and the ribbon's thumb."""
import os

import pngfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "keyboards")

IVORY, IVORY_DOWN = (244, 241, 234), (214, 204, 236)
EDGE = (138, 133, 128)
EBONY, EBONY_DOWN = (21, 20, 26), (96, 70, 150)
BLACK_H, KEY_H = 88, 140
WHITE_W, BLACK_W, STEP, BASE_X = 30, 18, 32, 120


def write_png(path, width, height, pixel):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pngfile.write_png(path, [b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)])


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour)


def white_key(colour, notch_left, notch_right, height=KEY_H, width=WHITE_W):
    def pixel(x, y):
        if y < BLACK_H * height // KEY_H and (x < notch_left or x >= width - notch_right):
            return (0, 0, 0, 0)
        if x == 0 or x == width - 1 or y == height - 1:
            return EDGE + (255,)
        # Darker towards the front edge, as lit from above.
        return shade(colour, 1.0 - 0.12 * y / height) + (255,)
    return pixel


def black_key(colour, height=KEY_H, width=BLACK_W, drawn=BLACK_H):
    def pixel(x, y):
        if y >= drawn:
            return (0, 0, 0, 0)
        if 2 <= x < width - 2 and drawn - 10 <= y < drawn - 3:
            return shade(colour, 1.9) + (255,)
        return colour + (255,)
    return pixel


def keyboard_folder():
    folder = os.path.join(HERE, "keys")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "info.txt"), "w") as out:
        out.write("Key images of the keyboards gallery: key_<up|down>_<note>_bounds_<x>.png\n")
    whites = [n for n in range(60, 73) if n % 12 in (0, 2, 4, 5, 7, 9, 11)]
    for index, note in enumerate(whites):
        x = BASE_X + index * STEP
        left = 8 if note % 12 in (2, 4, 7, 9, 11) else 0
        right = 8 if note % 12 in (0, 2, 5, 7, 9) and note < 72 else 0
        for state, colour in (("up", IVORY), ("down", IVORY_DOWN)):
            write_png(os.path.join(folder, "key_%s_%d_bounds_%d.png" % (state, note, x)), WHITE_W, KEY_H,
                      white_key(colour, left, right))
        if note % 12 in (0, 2, 5, 7, 9) and note < 72:
            bx = x + WHITE_W - BLACK_W // 2 + 1
            for state, colour in (("up", EBONY), ("down", EBONY_DOWN)):
                write_png(os.path.join(folder, "key_%s_%d_bounds_%d.png" % (state, note + 1, bx)), BLACK_W, KEY_H,
                          black_key(colour))


def soft_keys():
    folder = os.path.join(HERE, "soft")
    for name, colour in (("white_up", IVORY), ("white_down", IVORY_DOWN)):
        write_png(os.path.join(folder, name + ".png"), 20, 100, white_key(colour, 0, 0, 100, 20))
    for name, colour in (("black_up", EBONY), ("black_down", EBONY_DOWN)):
        write_png(os.path.join(folder, name + ".png"), 12, 60, black_key(colour, 60, 12, 60))


def thumb():
    width, height, radius = 14, 24, 5

    def pixel(x, y):
        cx = min(max(x + 0.5, radius), width - radius)
        cy = min(max(y + 0.5, radius), height - radius)
        if ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5 > radius:
            return (0, 0, 0, 0)
        return (176, 124, 232, 255) if abs(x + 0.5 - width / 2) > 1 else (242, 236, 250, 255)
    write_png(os.path.join(HERE, "thumb.png"), width, height, pixel)


if __name__ == "__main__":
    keyboard_folder()
    soft_keys()
    thumb()
