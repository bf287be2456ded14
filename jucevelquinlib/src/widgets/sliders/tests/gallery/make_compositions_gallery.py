#!/usr/bin/env python3
"""Writes sliders-compositions.xml: one slider per pair of view (rows) and type (columns), each over the
parameters of sliders-compositions-params.xml with what its type needs (a secondary, feedback,
modulation or constraining parameter, magnet zones, a thumb). Run from anywhere; rewrites the file beside this script."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The types in the factory's order.
TYPES = ["", "fader", "double", "modulation", "feedback", "ghost", "ghostfader", "magnetic", "doublemagnetic",
         "magneticfader", "magneticmodulation", "hiddenandvarying", "mapped_sensitivity", "doubleandmod",
         "modfader", "doublemodfader", "constrained", "customreset", "switch", "discretized", "highlight",
         "modulationhighlight", "magneticmodulationhighlight", "mouseupnotifier", "magneticswitch",
         "magneticfaderswitch"]

VIEWS = ["slider", "softbar", "softknob", "softimageknob", "slidingknob", "imageslider", "imagetextslider",
         "textslider"]

CELL_W, CELL_H = 44, 52
LEFT, TOP = 92, 46

# Each view's look; sizes fit a cell.
VIEW_LOOK = {
    "slider": 'w="14" h="40" param="CompValue"',
    "softbar": 'w="14" h="40" param="CompValue" bg-color="FF3A3D45" fg-color="FF9A6AD8"',
    "softknob": 'w="40" h="40" param="CompValue" bg-color="FF3A3D45" fg-color="FFB07CE8"',
    "softimageknob": 'w="40" h="40" param="CompValue" bg-image="views/plate.png" bg-color="FF3A3D45" '
                     'fg-color="FF4CC8E8" ring-thickness="0.15"',
    "slidingknob": 'w="40" h="40" param="CompValue" bg-color="FF3A3D45" fg-color="FFF06C8C" '
                   'ring-thickness="0.3" thumb-angle="0.6"',
    "imageslider": 'w="40" h="40" param="CompValue" image="views/dial.png" image-nb="24"',
    "imagetextslider": 'w="30" h="20" param="CompDigit" image="views/glyphs.png"',
    "textslider": 'w="40" h="18" param="CompValue" fontsize="11" text-color="FFE8E8F0" bg-color="FF2A2C34"',
}

SECONDARY = '<multiple_params param="CompSecond" title="secondary"/>'
ZONES = ('<zone from="0" to="0.45" val-from="0" val-to="0.5"/>'
         '<zone from="0.45" to="0.55" val="0.5" skip-at-drag-start="1"/>'
         '<zone from="0.55" to="1" val-from="0.5" val-to="1"/>')
THUMB = 'fader-size="8" fader-color="FFF2ECFA"'
MODULATION = ('<multiple_params param="CompAmount" title="mod-amount"/>'
              '<multiple_params param="CompActivated" title="mod-activated"/>')
ASSIGNED = 'mod-assign-always-on="1"'
SWITCH = '<multiple_params param="CompSwitch" title="Switch"/>'
REGION = '<multiple_params param="CompRegion" title="highlighted-region"/>'
HIGHLIGHT = 'highlight-color="FFFFE060"'

# Each type's attributes and children.
TYPE_PARTS = {
    "": ("", ""),
    "fader": (THUMB, ""),
    "double": ('show-both-params="1" secondary-color="FFFFC04C"', SECONDARY),
    "feedback": ('feedback-color="FFFF5050"', '<multiple_params param="CompFeedback" title="feedback"/>'),
    "ghost": ('ghost-color="60FFFFFF"', ""),
    "ghostfader": (THUMB + ' ghost-color="60FFFFFF" steps="5"', ""),
    "magnetic": ("", ZONES),
    "doublemagnetic": ('show-both-params="1" secondary-color="FFFFC04C"', SECONDARY + ZONES),
    "magneticfader": (THUMB, ZONES),
    "hiddenandvarying": ('bg-color="FF3A3D45" hidding-color="FF555555" min-alpha="0.5" alpha-origin="0"', ""),
    "mapped_sensitivity": ('min-sensitivity="0.002" max-sensitivity="0.008"', ""),
    "constrained": ("", '<multiple_params param="CompUpper" title="constrain-upper"/>'
                        '<multiple_params param="CompLower" title="constrain-lower"/>'),
    "customreset": ('custom-reset-value="0.2"', ""),
    "discretized": ('steps="5"', ""),
    "mouseupnotifier": ("", SECONDARY),
    "modulation": (ASSIGNED, MODULATION),
    "magneticmodulation": (ASSIGNED, ZONES + MODULATION),
    "doubleandmod": (ASSIGNED + ' show-both-params="1" secondary-color="FFFFC04C"', MODULATION + SECONDARY),
    "modfader": (ASSIGNED + " " + THUMB, MODULATION),
    "doublemodfader": (ASSIGNED + " " + THUMB + ' show-both-params="1" secondary-color="FFFFC04C"',
                       MODULATION + SECONDARY),
    "switch": ("", SWITCH),
    "highlight": (HIGHLIGHT, REGION),
    "modulationhighlight": (ASSIGNED + " " + HIGHLIGHT, MODULATION + REGION),
    "magneticmodulationhighlight": (ASSIGNED + " " + HIGHLIGHT, ZONES + MODULATION + REGION),
    "magneticswitch": ("", ZONES + SWITCH),
    "magneticfaderswitch": (THUMB, ZONES + SWITCH),
}


def element(view, type_name, x, y):
    title = "%s %s" % (type_name or "plain", view)
    attributes, children = TYPE_PARTS[type_name]
    look = VIEW_LOOK[view]
    if type_name == "hiddenandvarying":
        look = look.replace('bg-color="FF3A3D45" ', "")
    typed = ' type="%s"' % type_name if type_name else ""
    opening = '<slider title="%s" view="%s"%s x="%d" y="%d" %s' % (title, view, typed, x, y, look)
    if attributes:
        opening += " " + attributes
    if children:
        return "%s>%s</slider>" % (opening, children)
    return opening + "/>"


def main():
    types = TYPES
    width = LEFT + CELL_W * len(types) + CELL_W + 8
    height = TOP + CELL_H * len(VIEWS) + 8
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Written by make_compositions_gallery.py: one slider per view (rows) and type (columns) over",
             "     sliders-compositions-params.xml, for velquin-gui-render (gui_gallery_sliders_compositions) and the",
             "     factory's test (SliderCompositionsTest.cpp). -->",
             "<rootnode>",
             "  <resolutions>",
             '    <resolution name="100%%" w="%d" h="%d"/>' % (width, height),
             "  </resolutions>",
             '  <components x="0" y="0" w="%d" h="%d">' % (width, height),
             '    <smartcomponent title="Background" x="0" y="0" w="%d" h="%d" bg-color="FF1B1A20"/>'
             % (width, height)]
    # Captions on three staggered lines, each three cells wide.
    for column, type_name in enumerate(types):
        lines.append('    <smartcomponent title="Type %s" x="%d" y="%d" w="%d" h="12" text="%s" fontsize="8" '
                     'text-color="FF9A9AA8" text-justify="c"/>'
                     % (type_name or "plain", LEFT + CELL_W * column - CELL_W, 2 + 13 * (column % 3),
                        3 * CELL_W - 2, type_name or "plain"))
    for row, view in enumerate(VIEWS):
        y = TOP + CELL_H * row
        lines.append('    <smartcomponent title="View %s" x="4" y="%d" w="%d" h="14" text="%s" fontsize="10" '
                     'text-color="FF9A9AA8" text-justify="l"/>' % (view, y + 12, LEFT - 8, view))
        for column, type_name in enumerate(types):
            lines.append("    " + element(view, type_name, LEFT + CELL_W * column, y))
    lines += ["  </components>", "</rootnode>", ""]
    with open(os.path.join(HERE, "sliders-compositions.xml"), "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
