#!/usr/bin/env python3
"""Draws the images of the product's GUI: per skin and per GUI size, the backgrounds of the main and
the mini views, the scale of ticks around a knob (the knobs themselves are drawn by the editor), the
Waveform menu's face (combo.png) and its step button in its four looks (wave-step_Off.png, _On,
_HoverOff, _HoverOn), the about box (about.png), the preset browser's panel (browser-panel.png) and the
preset bar's well (preset-bar.png).

    make_gui_images.py [--out resources/images]

The drawings are plain geometry evaluated per pixel with 3x3 supersampling, written as RGBA PNG with the
standard library alone (zlib), so the output is the same on every machine. The geometry is given for the
largest size (125%) and scaled for the others; the sizes match the "resolutions" of TESSARIN-Q_gui.xml.
"""
import argparse
import math
import os
import struct
import zlib

# Name of the size folder -> scale against the 125% drawing.
SIZES = {"80%": 0.64, "100%": 0.8, "125%": 1.0}
# The window at 125%.
WINDOW_W, WINDOW_H = 800, 500
MINI_H = 170       # height of the mini views at 125%, drawn 4 pixels wide and stretched
RING = 110         # ring image at 125%
COMBO_W, COMBO_H = 120, 30   # the Waveform menu's face at 125%
STEP = 30                    # the Waveform step button at 125%
CORNER = 5                   # corner radius of both at 125%
# Sweep of a knob: from 7:30 to 4:30 o'clock, clockwise.
START_DEG, SWEEP_DEG = 225.0, 270.0

SKINS = {
    "dark": {
        "top": (0x24, 0x27, 0x2E), "bottom": (0x14, 0x16, 0x1A), "header": (0x30, 0x1E, 0x3C),
        "header_line": (0xB0, 0x7C, 0xE8), "panel": (0x1C, 0x1F, 0x25), "panel_line": (0x3A, 0x3F, 0x4A),
        "pointer": (0xF2, 0xF2, 0xF2), "arc": (0xB0, 0x7C, 0xE8), "track": (0x0C, 0x0D, 0x10),
        "tick": (0x7A, 0x80, 0x8E),
    },
    "light": {
        "top": (0xEE, 0xEC, 0xE6), "bottom": (0xD6, 0xD2, 0xC8), "header": (0xE2, 0xD4, 0xF0),
        "header_line": (0x6A, 0x3C, 0xA8), "panel": (0xE6, 0xE3, 0xDC), "panel_line": (0xB8, 0xB2, 0xA6),
        "pointer": (0x2A, 0x26, 0x30), "arc": (0x6A, 0x3C, 0xA8), "track": (0xC4, 0xBE, 0xB2),
        "tick": (0x8A, 0x84, 0x78),
    },
}


def write_png(path, width, height, rows):
    """rows: list of bytearrays of RGBA pixels."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                  + chunk(b"IEND", b""))


def over(dst, colour, alpha):
    """Source-over of an opaque colour with coverage alpha onto a premultiplied-free RGBA tuple."""
    if alpha <= 0.0:
        return dst
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    if out_a <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = [(c * alpha + d * a * (1.0 - alpha)) / out_a for c, d in zip(colour, (r, g, b))]
    return (mix[0], mix[1], mix[2], out_a)


def render(width, height, shade):
    """shade(x, y) -> RGBA floats (0..255 colours, 0..1 alpha) at a point; 3x3 samples per pixel."""
    offsets = [(i + 0.5) / 3.0 for i in range(3)]
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for oy in offsets:
                for ox in offsets:
                    r, g, b, a = shade(px + ox, py + oy)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / 9.0
            if acc[3] > 0.0:
                colour = [min(255, int(c / acc[3] + 0.5)) for c in acc[:3]]
            else:
                colour = [0, 0, 0]
            row += bytes(colour + [min(255, int(alpha * 255 + 0.5))])
        rows.append(row)
    return rows


def angle_of(dx, dy):
    """Clockwise angle in degrees from 12 o'clock."""
    return math.degrees(math.atan2(dx, -dy)) % 360.0


def in_sweep(deg, start, sweep):
    return (deg - start) % 360.0 <= sweep


def ring_shader(skin, size):
    c = size / 2.0
    tick_r0, tick_r1 = size * 0.40, size * 0.47
    ticks = 11
    width = max(1.0, size * 0.012)

    def shade(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if not tick_r0 <= d <= tick_r1:
            return (0.0, 0.0, 0.0, 0.0)
        for i in range(ticks):
            t = math.radians((START_DEG + SWEEP_DEG * i / (ticks - 1)) % 360.0)
            tx, ty = math.sin(t), -math.cos(t)
            if dx * tx + dy * ty > 0 and abs(dx * ty - dy * tx) <= width:
                return skin["tick"] + (1.0,)
        return (0.0, 0.0, 0.0, 0.0)

    return shade


def rounded_box(x, y, w, h, r):
    """Signed distance of a point to the outline of a rounded box of size w x h (negative inside)."""
    qx = abs(x - w / 2.0) - (w / 2.0 - r)
    qy = abs(y - h / 2.0) - (h / 2.0 - r)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def face_shader(skin, w, h, scale, pressed=False, lit=False):
    """A flat rounded face with a thin edge: the menu's face and the step button's."""
    r = CORNER * scale
    edge = max(1.0, 1.2 * scale)
    fill = skin["track"] if pressed else skin["panel"]
    line = skin["arc"] if lit else skin["panel_line"]

    def shade(x, y):
        d = rounded_box(x, y, w, h, r)
        if d > 0.0:
            return (0.0, 0.0, 0.0, 0.0)
        return (line if d > -edge else fill) + (1.0,)

    return shade


def step_shader(skin, size, scale, pressed, hovered):
    """The step button: its face with a circular arrow going clockwise, as a cycle of the shapes."""
    face = face_shader(skin, size, size, scale, pressed=pressed, lit=hovered)
    c = size / 2.0
    r0, r1 = size * 0.22, size * 0.30
    mark = skin["arc"] if pressed or hovered else skin["pointer"]
    # The arrow's open end at 1 o'clock; its head points clockwise there.
    gap_start, gap_sweep = 15.0, 60.0
    head_deg = gap_start
    hx, hy = math.sin(math.radians(head_deg)), -math.cos(math.radians(head_deg))
    tx, ty = math.cos(math.radians(head_deg)), math.sin(math.radians(head_deg))  # clockwise tangent
    mid = (r0 + r1) / 2.0
    base_x, base_y = c + hx * mid, c + hy * mid
    head_len, head_half = size * 0.16, size * 0.15

    def shade(x, y):
        pixel = face(x, y)
        if pixel[3] == 0.0:
            return pixel
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if r0 <= d <= r1 and not in_sweep(angle_of(dx, dy), gap_start, gap_sweep):
            return over(pixel, mark, 1.0)
        # The head: a triangle from the arc's end along the tangent.
        along = (x - base_x) * tx + (y - base_y) * ty
        across = (x - base_x) * hx + (y - base_y) * hy
        if 0.0 <= along <= head_len and abs(across) <= head_half * (1.0 - along / head_len):
            return over(pixel, mark, 1.0)
        return pixel

    return shade


def background_rows(skin, width, height, scale, header=True):
    header_h = int(round(64 * scale)) if header else 0
    line_h = max(1, int(round(3 * scale)))
    rows = []
    for y in range(height):
        if header and y < header_h:
            colour = skin["header"]
        elif header and y < header_h + line_h:
            colour = skin["header_line"]
        else:
            t = (y - header_h) / max(1, height - header_h - 1)
            colour = tuple(int(a + (b - a) * t + 0.5) for a, b in zip(skin["top"], skin["bottom"]))
        rows.append(bytearray(bytes(list(colour) + [255]) * width))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "resources", "images"))
    args = parser.parse_args()
    for skin_name, skin in SKINS.items():
        for size_name, scale in SIZES.items():
            folder = os.path.join(args.out, skin_name, size_name)
            os.makedirs(folder, exist_ok=True)
            w, h = int(round(WINDOW_W * scale)), int(round(WINDOW_H * scale))
            write_png(os.path.join(folder, "background.png"), w, h, background_rows(skin, w, h, scale))
            mini_h = int(round(MINI_H * scale))
            write_png(os.path.join(folder, "mini-background.png"), 4, mini_h,
                      background_rows(skin, 4, mini_h, scale, header=False))
            ring = int(round(RING * scale))
            write_png(os.path.join(folder, "knob-ring.png"), ring, ring, render(ring, ring, ring_shader(skin, ring)))
            cw, ch = int(round(COMBO_W * scale)), int(round(COMBO_H * scale))
            write_png(os.path.join(folder, "combo.png"), cw, ch, render(cw, ch, face_shader(skin, cw, ch, scale)))
            step = int(round(STEP * scale))
            for name, pressed, hovered in (("Off", False, False), ("On", True, False), ("HoverOff", False, True),
                                           ("HoverOn", True, True)):
                write_png(os.path.join(folder, "wave-step_%s.png" % name), step, step,
                          render(step, step, step_shader(skin, step, scale, pressed, hovered)))
            print("%s/%s: background %dx%d, ring %d" % (skin_name, size_name, w, h, ring))
    write_about_images(args.out)
    write_browser_images(args.out)
    write_preset_bar_images(args.out)


# ---- The about box (about.png). ----
ABOUT_W, ABOUT_H = 360, 200  # the about box at 125%


def about_shader(skin, w, h, scale):
    """The about box: a rounded panel with the header's colour along its top and a line under it."""
    r = 8 * scale
    band = 56 * scale
    edge = max(1.0, 1.5 * scale)

    def shade(x, y):
        d = rounded_box(x, y, w, h, r)
        if d > 0.0:
            return (0.0, 0.0, 0.0, 0.0)
        if d > -edge:
            return skin["header_line"] + (1.0,)
        if y < band:
            return skin["header"] + (1.0,)
        if y < band + max(1.0, 2 * scale):
            return skin["header_line"] + (1.0,)
        return skin["panel"] + (1.0,)

    return shade


def write_about_images(out):
    for skin_name, skin in SKINS.items():
        for size_name, scale in SIZES.items():
            folder = os.path.join(out, skin_name, size_name)
            os.makedirs(folder, exist_ok=True)
            aw, ah = int(round(ABOUT_W * scale)), int(round(ABOUT_H * scale))
            write_png(os.path.join(folder, "about.png"), aw, ah, render(aw, ah, about_shader(skin, aw, ah, scale)))


# ---- The preset browser's panel (browser-panel.png). ----
BROWSER_W, BROWSER_H = 768, 376  # the panel at 125%, below the preset bar
BROWSER_BAR = 44                 # its search row at 125%


def browser_panel_shader(skin, w, h, scale):
    """The preset browser's panel: rounded, the header's colour behind the search row, a line under it and
    a darker well behind the list on the right."""
    r = 8 * scale
    bar = BROWSER_BAR * scale
    edge = max(1.0, 1.5 * scale)
    well_x = 458 * scale

    def shade(x, y):
        d = rounded_box(x, y, w, h, r)
        if d > 0.0:
            return (0.0, 0.0, 0.0, 0.0)
        if d > -edge:
            return skin["panel_line"] + (1.0,)
        if y < bar:
            return skin["header"] + (1.0,)
        if y < bar + max(1.0, 2 * scale):
            return skin["header_line"] + (1.0,)
        if x >= well_x:
            return skin["bottom"] + (1.0,)
        return skin["panel"] + (1.0,)

    return shade


def write_browser_images(out):
    for skin_name, skin in SKINS.items():
        for size_name, scale in SIZES.items():
            folder = os.path.join(out, skin_name, size_name)
            os.makedirs(folder, exist_ok=True)
            bw, bh = int(round(BROWSER_W * scale)), int(round(BROWSER_H * scale))
            write_png(os.path.join(folder, "browser-panel.png"), bw, bh,
                      render(bw, bh, browser_panel_shader(skin, bw, bh, scale)))


# ---- The preset bar under the header (preset-bar.png). ----
PRESET_BAR_W, PRESET_BAR_H = 752, 22  # the bar at 125%
PRESET_NAME_X, PRESET_NAME_W = 28, 240  # the name's field inside it, between previous and next


def preset_bar_shader(skin, w, h, scale):
    """The preset bar: a rounded well in the panel's colour with a thin edge, the name's field darker."""
    r = 5 * scale
    edge = max(1.0, 1.0 * scale)
    name_x, name_w = PRESET_NAME_X * scale, PRESET_NAME_W * scale

    def shade(x, y):
        d = rounded_box(x, y, w, h, r)
        if d > 0.0:
            return (0.0, 0.0, 0.0, 0.0)
        if d > -edge:
            return skin["panel_line"] + (1.0,)
        if name_x <= x < name_x + name_w:
            return skin["bottom"] + (1.0,)
        return skin["panel"] + (1.0,)

    return shade


def write_preset_bar_images(out):
    for skin_name, skin in SKINS.items():
        for size_name, scale in SIZES.items():
            folder = os.path.join(out, skin_name, size_name)
            os.makedirs(folder, exist_ok=True)
            bw, bh = int(round(PRESET_BAR_W * scale)), int(round(PRESET_BAR_H * scale))
            write_png(os.path.join(folder, "preset-bar.png"), bw, bh,
                      render(bw, bh, preset_bar_shader(skin, bw, bh, scale)))


if __name__ == "__main__":
    main()
