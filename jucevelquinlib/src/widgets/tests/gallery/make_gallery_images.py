#!/usr/bin/env python3
"""Draws the button gallery's state images (images/sw_*.png) with the standard library only."""
import os
from pngfile import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 110, 30


def pill(fill, ring, lamp):
    """A rounded switch with a lamp at its left: transparent outside the pill."""
    radius = H / 2 - 1
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            cx = min(max(x + 0.5, radius + 1), W - radius - 1)
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - H / 2) ** 2) ** 0.5
            if d > radius:
                row += [0, 0, 0, 0]
            elif d > radius - 2:
                row += ring + [255]
            elif ((x + 0.5 - 16) ** 2 + (y + 0.5 - H / 2) ** 2) ** 0.5 < 6:
                row += lamp + [255]
            else:
                row += fill + [255]
        rows.append(row)
    return rows


def main():
    os.makedirs(os.path.join(HERE, "images"), exist_ok=True)
    looks = {
        "sw_Off.png": ([42, 38, 48], [122, 128, 142], [70, 66, 76]),
        "sw_HoverOff.png": ([58, 54, 64], [201, 204, 214], [70, 66, 76]),
        "sw_On.png": ([42, 38, 48], [176, 124, 232], [176, 124, 232]),
        "sw_HoverOn.png": ([58, 54, 64], [242, 236, 250], [196, 150, 245]),
    }
    for name, (fill, ring, lamp) in looks.items():
        write_png(os.path.join(HERE, "images", name), pill(fill, ring, lamp))


if __name__ == "__main__":
    main()
