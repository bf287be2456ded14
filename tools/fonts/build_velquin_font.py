#!/usr/bin/python3
"""Builds the product's glyph font "Velquin.ttf" from the outlines in velquin/<code point>.svg.

Usage: build_velquin_font.py <svg folder> <output .ttf>
Runs on Debian's python3-fontforge; each SVG is a 1000-unit square drawn for its private-use code point.
"""
import os
import sys

import fontforge


def main(folder, output):
    font = fontforge.font()
    font.familyname = "Velquin"
    font.fontname = "Velquin-Regular"
    font.fullname = "Velquin Regular"
    font.weight = "Regular"
    font.copyright = "Drawn for the Velquin plug-ins."
    font.em = 1000
    font.ascent = 800
    font.descent = 200
    names = sorted(name for name in os.listdir(folder) if name.lower().endswith(".svg"))
    if not names:
        sys.exit("no SVG outlines in " + folder)
    for name in names:
        code = int(os.path.splitext(name)[0], 16)
        glyph = font.createChar(code, "uni%04X" % code)
        glyph.importOutlines(os.path.join(folder, name))
        glyph.width = 1000
        glyph.removeOverlap()
        glyph.correctDirection()
    font.generate(output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
