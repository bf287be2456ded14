#!/usr/bin/env python3
"""Writes sliders-features.xml and its switch images (features/): the composed sliders' features with
values set, for SliderFeaturesGalleryTest.cpp, which gives them their parameters, sets what a host, the
modulation manager or the mouse would set, and compares the picture with the approved PNG. Rows:
- modulation spans on a soft knob: on, negative, two-sided, hovered, inactive, no amount, MIDI learn,
  assigned by the manager, not assigned;
- modulation spans on the other views, reversed, and with a thumb, a secondary marker, magnets;
- switches on, showing their image (one off, one on at the top end);
- highlighted regions: shown, editable (end ticks), hovered (glow), on the other views, added from the
  value, set through the widget, beside a modulation span;
- feedback histories filled by the test: range and mean, reversed, smoothed, a marker, under and over a
  modulation span.
Run from anywhere; rewrites the files beside this script."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "gallery"))
from pngfile import write_png  # noqa: E402

LEFT, TOP = 84, 6
CELL_W, CELL_H = 62, 72
COLUMNS = 10

LOOK = {
    "softknob": (40, 40, 'bg-color="FF3A3D45" fg-color="FFB07CE8"'),
    "softbar": (14, 40, 'bg-color="FF3A3D45" fg-color="FF9A6AD8"'),
    "slidingknob": (40, 40, 'bg-color="FF3A3D45" fg-color="FFF06C8C" ring-thickness="0.3" thumb-angle="0.6"'),
    "softimageknob": (40, 40, 'bg-image="views/plate.png" bg-color="FF3A3D45" fg-color="FF4CC8E8" '
                              'ring-thickness="0.15"'),
    "imageslider": (40, 40, 'image="views/dial.png" image-nb="24"'),
    "textslider": (48, 18, 'fontsize="11" text-color="FFE8E8F0" bg-color="FF2A2C34"'),
    # Two lines: the value above the feedback marker's text.
    "textmarker": (48, 36, 'fontsize="11" text-color="FFE8E8F0" bg-color="FF2A2C34" value-marker="1"'),
}
VIEW_OF = {"textmarker": "textslider"}


def params(*pairs):
    return "".join('<multiple_params param="%s" title="%s"/>' % pair for pair in pairs)


MOD = 'mod-color="FFF2A03C"'
ON = 'mod-assign-always-on="1"'
AMOUNT = params(("FtAmount", "mod-amount"), ("FtActive", "mod-activated"))
NEGATIVE = params(("FtAmountNeg", "mod-amount"), ("FtActive", "mod-activated"))
SECONDARY = params(("FtSecond", "secondary"))
ZONES = ('<zone from="0" to="0.45" val-from="0" val-to="0.5"/>'
         '<zone from="0.45" to="0.55" val="0.5" skip-at-drag-start="1"/>'
         '<zone from="0.55" to="1" val-from="0.5" val-to="1"/>')
THUMB = 'fader-size="8" fader-color="FFF2ECFA"'
SWITCH = params(("FtSwitch", "Switch"))
REGION = 'highlight-color="FFFFE060"'
# A soft knob draws a region's end ticks outside a ring drawn smaller than the knob.
SMALL = REGION + ' radius="0.8"'
EDIT = params(("FtRegion", "highlighted-region"), ("FtEdit", "highlight-edit"))
HISTORY = 'feedback-color="FF5CE0A0" feedback-history-size="48"'
FEEDBACK = params(("FtFeedback", "feedback"))


def switch_image(view):
    return 'switch-img="features/switch-%s.png"' % ("bar" if view == "softbar" else
                                                     "text" if view == "textslider" else "knob")


# (caption, title, view, type, main parameter, attributes, children), row by row.
ROWS = [
    ("modulation", [
        ("on", "Mod On", "softknob", "modulation", "FtValue", ON + " " + MOD, AMOUNT),
        ("negative", "Mod Negative", "softknob", "modulation", "FtValue", ON + " " + MOD, NEGATIVE),
        ("two-sided", "Mod Bipolar", "softknob", "modulation", "FtValue", ON + " " + MOD, AMOUNT),
        # A soft knob's ring is hovered only beside a centre.
        ("hovered", "Mod Hovered", "softknob", "modulation", "FtValue",
         ON + " " + MOD + ' mod-hover-color="FFFFE9B0" center-size="0.45" center-color="FF2A2630"', AMOUNT),
        ("inactive", "Mod Inactive", "softknob", "modulation", "FtValue", ON + " " + MOD,
         params(("FtAmount", "mod-amount"), ("FtInactive", "mod-activated"))),
        # A span of no length shows as the track's outline.
        ("no amount", "Mod Empty", "softknob", "modulation", "FtValue",
         ON + " " + MOD + ' show-empty-amount="1" mod-no-amount-color="FF6CD0F0" show-span-outline="1"',
         params(("FtAmountZero", "mod-amount"), ("FtActive", "mod-activated"))),
        ("learn", "Mod Learn", "softknob", "modulation", "FtValue", ON + " " + MOD, AMOUNT),
        ("manager", "Mod Manager", "softknob", "modulation", "FtValue", MOD, NEGATIVE),
        ("unassigned", "Mod Unassigned", "softknob", "modulation", "FtValue", MOD, AMOUNT),
    ]),
    ("mod. views", [
        ("softbar", "Mod Bar", "softbar", "modulation", "FtValue", ON + " " + MOD, AMOUNT),
        ("bar two-sided", "Mod Bar Bipolar", "softbar", "modulation", "FtValue", ON + " " + MOD, AMOUNT),
        ("slidingknob", "Mod Sliding", "slidingknob", "modulation", "FtValue", ON + " " + MOD, NEGATIVE),
        ("image knob", "Mod Image Knob", "softimageknob", "modulation", "FtValue", ON + " " + MOD, AMOUNT),
        ("reversed", "Mod Reversed", "softknob", "modulation", "FtValue", ON + " " + MOD + ' mod-reverse="1"', AMOUNT),
        ("textslider", "Mod Text", "textslider", "modulation", "FtValue", ON + " " + MOD, AMOUNT),
        ("modfader", "Mod Fader", "softbar", "modfader", "FtValue", ON + " " + MOD + " " + THUMB, AMOUNT),
        ("double+mod", "Mod Double", "softknob", "doubleandmod", "FtValue",
         ON + " " + MOD + ' show-both-params="1" secondary-color="FFFFC04C"', AMOUNT + SECONDARY),
        ("magnetic", "Mod Magnetic", "slidingknob", "magneticmodulation", "FtValue", ON + " " + MOD,
         ZONES + AMOUNT),
    ]),
    ("switch", [
        ("knob on", "Switch Knob", "softknob", "switch", "FtSwitchLow", "", SWITCH),
        ("knob off", "Switch Off", "softknob", "switch", "FtSwitchLow", "", params(("FtSwitchIdle", "Switch"))),
        ("softbar", "Switch Bar", "softbar", "switch", "FtSwitchLow", "", SWITCH),
        ("slidingknob", "Switch Sliding", "slidingknob", "switch", "FtSwitchLow", "", SWITCH),
        ("image knob", "Switch Image Knob", "softimageknob", "switch", "FtSwitchLow", "", SWITCH),
        ("imageslider", "Switch Image", "imageslider", "switch", "FtSwitchLow", "", SWITCH),
        ("textslider", "Switch Text", "textslider", "switch", "FtSwitchLow", "", SWITCH),
        ("mag. fader", "Switch Magnetic", "softbar", "magneticfaderswitch", "FtSwitchLow", THUMB,
         ZONES + SWITCH),
        ("on at top", "Switch Top", "softknob", "switch", "FtSwitchHigh", 'switch-on-max="1"', SWITCH),
    ]),
    ("region", [
        ("shown", "Region Shown", "softknob", "highlight", "FtValue", SMALL,
         params(("FtRegion", "highlighted-region"))),
        ("editable", "Region Edit", "softknob", "highlight", "FtValue", SMALL, EDIT),
        ("hovered", "Region Hovered", "softknob", "highlight", "FtValue", SMALL,
         EDIT + params(("FtHover", "highlight-hover"))),
        ("hidden", "Region Hidden", "softknob", "highlight", "FtValue", SMALL,
         EDIT + params(("FtOff", "highlight-on"))),
        ("softbar", "Region Bar", "softbar", "highlight", "FtValue", REGION, EDIT),
        ("slidingknob", "Region Sliding", "slidingknob", "highlight", "FtValue", REGION,
         EDIT + params(("FtHover", "highlight-hover"))),
        ("image knob", "Region Image Knob", "softimageknob", "highlight", "FtValue", REGION, EDIT),
        ("added", "Region Added", "softknob", "highlight", "FtValue", SMALL,
         params(("FtRegionAdded", "highlighted-region"), ("FtEdit", "highlight-edit"))),
        ("set", "Region Set", "softbar", "highlight", "FtValue", REGION,
         params(("FtRegionSet", "highlighted-region"), ("FtEdit", "highlight-edit"))),
        ("with mod.", "Region Mod", "softknob", "modulationhighlight", "FtValue", ON + " " + MOD + " " + REGION,
         NEGATIVE + EDIT),
    ]),
    ("history", [
        ("softknob", "History Knob", "softknob", "feedback", "FtValue", HISTORY, FEEDBACK),
        ("reversed", "History Reversed", "softknob", "feedback", "FtValue", HISTORY + ' feedback-reverse="1"',
         FEEDBACK),
        ("smoothed", "History Smoothed", "softknob", "feedback", "FtValue", HISTORY + ' feedback-smooth-window="4"',
         FEEDBACK),
        ("softbar", "History Bar", "softbar", "feedback", "FtValue", HISTORY, FEEDBACK),
        ("slidingknob", "History Sliding", "slidingknob", "feedback", "FtValue", HISTORY, FEEDBACK),
        ("image knob", "History Image Knob", "softimageknob", "feedback", "FtValue", HISTORY, FEEDBACK),
        ("textslider", "History Text", "textmarker", "feedback", "FtValue", HISTORY, FEEDBACK),
        ("marker", "History Marker", "softknob", "feedback", "FtValue", 'feedback-color="FF5CE0A0"',
         params(("FtFeedbackValue", "feedback"))),
        ("under mod.", "History Under Mod", "softknob", "modulation", "FtValue", ON + " " + MOD + " " + HISTORY,
         AMOUNT + FEEDBACK),
        ("over mod.", "History Over Mod", "softknob", "modulation", "FtValue",
         ON + " " + MOD + " " + HISTORY + ' feedback-over-modulation="1"', AMOUNT + FEEDBACK),
    ]),
]


def element(cell, x, y):
    _caption, title, view, type_name, param, attributes, children = cell
    width, height, look = LOOK[view]
    if type_name in ("switch", "magneticfaderswitch"):
        attributes = (attributes + " " + switch_image(view)).strip()
    sx = x + (CELL_W - width) // 2
    sy = y + 14 + (40 - height) // 2
    opening = '<slider title="%s" view="%s" type="%s" x="%d" y="%d" w="%d" h="%d" param="%s" %s' % (
        title, VIEW_OF.get(view, view), type_name, sx, sy, width, height, param, look)
    if attributes:
        opening += " " + attributes
    return "%s>%s</slider>" % (opening, children) if children else opening + "/>"


def gallery():
    width = LEFT + CELL_W * COLUMNS + 6
    height = TOP + CELL_H * len(ROWS)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Written by make_features_gallery.py: the composed sliders' features with values set, for",
             "     SliderFeaturesGalleryTest.cpp, which gives the parameters and sets what a host, the modulation",
             "     manager or the mouse would set (see the script). -->",
             "<rootnode>",
             "  <resolutions>",
             '    <resolution name="100%%" w="%d" h="%d"/>' % (width, height),
             "  </resolutions>",
             '  <components x="0" y="0" w="%d" h="%d">' % (width, height),
             '    <smartcomponent title="Background" x="0" y="0" w="%d" h="%d" bg-color="FF1B1A20"/>'
             % (width, height)]
    for row, (label, cells) in enumerate(ROWS):
        y = TOP + CELL_H * row
        lines.append('    <smartcomponent title="Row %s" x="4" y="%d" w="%d" h="14" text="%s" fontsize="10" '
                     'text-color="FF9A9AA8" text-justify="l"/>' % (label, y + 27, LEFT - 8, label))
        for column, cell in enumerate(cells):
            x = LEFT + CELL_W * column
            lines.append('    <smartcomponent title="%s Caption" x="%d" y="%d" w="%d" h="12" text="%s" fontsize="8" '
                         'text-color="FF9A9AA8" text-justify="c"/>' % (cell[1], x, y, CELL_W, cell[0]))
            lines.append("    " + element(cell, x, y))
    lines += ["  </components>", "</rootnode>", ""]
    with open(os.path.join(HERE, "sliders-features.xml"), "w") as out:
        out.write("\n".join(lines))


# ---- The switch images: an amber lamp with a power sign, stretched over the slider while it is on ----

CLEAR = (0, 0, 0, 0)
LAMP, GLYPH, EDGE = (0xF2, 0xA0, 0x3C, 255), (0x2A, 0x1C, 0x10, 255), (0xFF, 0xD8, 0x9A, 255)


def image(name, width, height, pixel):
    write_png(os.path.join(HERE, "features", name),
              [bytes(b for x in range(width) for b in pixel(x + 0.5, y + 0.5)) for y in range(height)])


def power_sign(cx, cy, r, x, y):
    """Whether (x, y) lies on a power sign of radius r centred at (cx, cy): an open ring and a bar."""
    dx, dy = x - cx, y - cy
    d = math.hypot(dx, dy)
    ring = abs(d - r) < r * 0.16 and not (dy < 0 and abs(dx) < r * 0.45)
    bar = abs(dx) < r * 0.14 and -r * 1.15 < dy < -r * 0.1
    return ring or bar


def knob(x, y):
    d = math.hypot(x - 20, y - 20)
    if d > 19.5:
        return CLEAR
    if d > 18:
        return EDGE
    return GLYPH if power_sign(20, 20.8, 9, x, y) else LAMP


def plate(width, height, cx, cy, r):
    """A lit rectangle with a light edge and a power sign of radius r at (cx, cy)."""
    def pixel(x, y):
        if x < 1 or x > width - 1 or y < 1 or y > height - 1:
            return CLEAR
        if x < 2 or x > width - 2 or y < 2 or y > height - 2:
            return EDGE
        return GLYPH if power_sign(cx, cy, r, x, y) else LAMP
    return pixel


def images():
    os.makedirs(os.path.join(HERE, "features"), exist_ok=True)
    image("switch-knob.png", 40, 40, knob)
    image("switch-bar.png", 14, 40, plate(14, 40, 7, 30.5, 4))
    image("switch-text.png", 48, 18, plate(48, 18, 24, 9.4, 4.5))


if __name__ == "__main__":
    gallery()
    images()
