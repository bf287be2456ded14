# Writes envelope_gallery.xml: the editors' looks over the gallery test's parameters.
import sys
out = sys.argv[1]
L = []
def params(prefix, slots, roles):
    s = ""
    for i in range(slots):
        s += f'<multiple_params param="{prefix}X{i}"/><multiple_params param="{prefix}Y{i}"/>'
    for j in range(slots - 1):
        s += f'<multiple_params param="{prefix}T{j}"/>'
    for r in roles:
        s += f'<multiple_params param="{prefix}{r}"/>'
    return s
cell = lambda col, row: (20 + col * 400, 30 + row * 215)
L.append('<?xml version="1.0" encoding="UTF-8"?>')
L.append('''<!-- Widget gallery: the point, envelope and note curve editors over EnvelopeGallery's parameters.
     A: multi-segment, circles with rings, randomness markers, snap grid, glow, flat fill, phase dot.
     B: bipolar, square filled points, gradient fill, no glow, free last point.
     C: two editors sharing one area: status 1 (display colour) under status 3; D: statuses 2 and 0 (the
     editor in status 0 goes behind its siblings, so D has no panel of its own).
     E: loopable with the loop on (pins, flags, region); F: loopable with the loop off (sustain mark).
     G: the note curve editor with its octave labels C-2 to C8 and three played notes. -->''')
L.append('<rootnode>')
L.append('''  <predefined-styles>
    <predefined-style title="caption" h="18" fontsize="12" text-color="FF8A90A0" text-justify="l"
                      font="RobotoCondensed-Regular.ttf"/>
    <predefined-style title="editor" segment-color="FF3ED1A0" border-color="FFFFFFFF" pt-color="FFE8F0FF"/>
  </predefined-styles>''')
L.append('  <components x="0" y="0" w="820" h="880" bg-color="FF15161C">')
def caption(name, col, row, text):
    x, y = cell(col, row)
    L.append(f'    <label title="Caption{name}" predefined-style="caption" x="{x}" y="{y - 22}" w="380" text="{text}"/>')
def editor(tag, name, col, row, attrs, body, w=380, h=180, bg="FF1F2129"):
    x, y = cell(col, row)
    L.append(f'    <smartcomponent title="Back{name}" x="{x}" y="{y}" w="{w}" h="{h}" bg-color="{bg}"/>')
    L.append(f'    <{tag} title="{name}" x="{x}" y="{y}" w="{w}" h="{h}" {attrs}>{body}</{tag}>')
mseg_roles = ["Count", "Phase", "PhasePos", "Snap"]
caption("A", 0, 0, "multisegment: rings, randomness, snap grid, glow, phase")
rand = "".join(f'<multiple_params param="RandX{n}"/><multiple_params param="RandY{n}"/>' for n in range(1, 9))
editor("multisegment", "EnvA", 0, 0,
       'predefined-style="editor" max-points="8" grid-size="8" grid-size-y="4" show-random="1" circled-pt="1"',
       params("A", 8, mseg_roles) + rand)
caption("B", 1, 0, "bipolar, square filled points, gradient fill, no glow")
editor("multisegment", "EnvB", 1, 0,
       'predefined-style="editor" max-points="8" segment-color="FFFF7A3C" pt-shape="square" pt-fill="1" '
       'bipolar="1" draw-alpha="1" pretty-alpha="1" draw-glow="0" constrained-last-point="0" display-grid="0" '
       'display-pt-shadow="1"',
       params("B", 8, ["Count"]))
caption("C", 0, 1, "shared area: status 1 (display colour) under status 3")
editor("multisegment", "EnvC1", 0, 1,
       'predefined-style="editor" max-points="8" index="1" display-color="FF6F7CFF" display-grid="0"',
       params("C", 8, ["Count"]))
editor("multisegment", "EnvC2", 0, 1,
       'predefined-style="editor" max-points="8" index="2" segment-color="FFF2D64B" display-grid="0"',
       params("D", 8, ["Count"]), bg="00000000")
caption("D", 1, 1, "shared area: status 2 (highlight) and status 0 (background)")
editor("multisegment", "EnvD1", 1, 1,
       'predefined-style="editor" max-points="8" index="3" hl-color="FFE05A9A" display-grid="0"',
       params("E", 8, ["Count"]), bg="00000000")
editor("multisegment", "EnvD2", 1, 1,
       'predefined-style="editor" max-points="8" index="4" hl-color="FF58C8F0" display-grid="0"',
       params("F", 8, ["Count"]), bg="00000000")
caption("E", 0, 2, "loopablemultisegment: loop on, pins and flags")
editor("loopablemultisegment", "LoopOn", 0, 2,
       'predefined-style="editor" max-points="8" segment-color="FF9B7BFF" pin-color="FFF0F0F0" loop-color="309B7BFF" '
       'pin-size="0.1" display-grid="0"',
       params("G", 8, ["Count", "Sustain", "LoopStart", "LoopSwitch"]))
caption("F", 1, 2, "loop off: the sustain point shows its image")
editor("loopablemultisegment", "LoopOff", 1, 2,
       'predefined-style="editor" max-points="8" segment-color="FF9B7BFF" pt-img="sustain.png" pin-color="FFF0F0F0" '
       'loop-color="309B7BFF" display-grid="0" zero-last-y="1" constrained-last-point="0"',
       params("H", 8, ["Count", "Sustain", "LoopStart", "LoopSwitch"]))
caption("G", 0, 3, "notecurveeditor: octaves C-2 to C8, played notes glowing")
notes = "".join(f'<multiple_params param="Note{k}"/>' for k in range(128))
editor("notecurveeditor", "Notes", 0, 3,
       'max-points="32" segment-color="FF4BB8F2" pt-color="FFE8F0FF" text-color="FFB0B8C8" '
       'font="RobotoCondensed-Regular.ttf" fontsize="12" circled-pt="1"',
       notes + '<multiple_params param="NoteCurve"/><multiple_params param="NoteTable"/>', w=780, h=200)
L.append('  </components>')
L.append('</rootnode>')
open(out, "w").write("\n".join(L) + "\n")
