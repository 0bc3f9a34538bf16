#!/usr/bin/env python3
"""Draws the UI sprites (panels, buttons, icons, flags, class badges) as anti-aliased PNGs into
assets/sprites/, in the colours of assets/data/ui_theme.json. Pure Python; rerun after changing
a shape or the theme."""
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
OUT = os.path.join(ROOT, "sprites")
with open(os.path.join(ROOT, "data", "ui_theme.json"), encoding="utf-8") as _f:
    THEME = json.load(_f)["colors"]


def theme(name):
    return tuple(THEME[name][:3])
SS = 3  # supersamples per axis


def write_png(path, w, h, rows):
    """rows: list of h bytearrays of w*4 RGBA bytes, top row first."""
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(w, h, shade):
    """shade(x, y) -> (r, g, b, a) floats 0..1 in pixel units, y down; supersampled."""
    rows = []
    inv = 1.0 / (SS * SS)
    for py in range(h):
        row = bytearray()
        for px in range(w):
            r = g = b = a = 0.0
            for sy in range(SS):
                for sx in range(SS):
                    cr, cg, cb, ca = shade(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a > 0:
                r, g, b = r / a, g / a, b / a
            a *= inv
            row += bytes((int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5), int(min(1, a) * 255 + 0.5)))
        rows.append(row)
    return rows


def rounded_box(x, y, cx, cy, hw, hh, r):
    qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def polygon(x, y, pts):
    """Signed distance to a simple polygon (negative inside)."""
    d = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        wx, wy = x - ax, y - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        d = min(d, math.hypot(wx - ex * t, wy - ey * t))
        if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
            inside = not inside
    return -d if inside else d


def star_points(cx, cy, ro, ri):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def fill(d, col):
    return (col[0], col[1], col[2], col[3] if len(col) > 3 else 1.0) if d < 0 else (0, 0, 0, 0)


def over(top, bottom):
    ta = top[3]
    if ta >= 1 or bottom[3] == 0:
        return top if ta > 0 else bottom
    a = ta + bottom[3] * (1 - ta)
    mix = [(top[i] * ta + bottom[i] * bottom[3] * (1 - ta)) / a for i in range(3)]
    return (mix[0], mix[1], mix[2], a)


def lerp(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(len(c0)))


GOLD, GOLD_DARK, GOLD_LIGHT = (1.0, 0.78, 0.15), (0.80, 0.52, 0.05), (1.0, 0.93, 0.55)
BLUE, BLUE_DARK, BLUE_LIGHT = (0.25, 0.65, 1.0), (0.10, 0.35, 0.80), (0.75, 0.92, 1.0)


def panel(x, y):  # white, sliced with a 32 px border; tinted in the scenes
    d = rounded_box(x, y, 64, 64, 63, 63, 28)
    edge = rounded_box(x, y, 64, 64, 63, 63, 28) > -3
    return fill(d, (0.86, 0.88, 0.92) if edge else (1, 1, 1))


def hud_plate(x, y):  # a HUD panel in one draw: tinted panelEdge, the rim shows it, the inside the panel
    d = rounded_box(x, y, 64, 64, 63, 63, 28)
    if d >= 0:
        return (0, 0, 0, 0)
    if d > -3:
        return (1, 1, 1, 1)
    edge, body = THEME["panelEdge"], THEME["panel"]
    return (body[0] / edge[0], body[1] / edge[1], body[2] / edge[2], body[3])


def button(x, y):
    d = rounded_box(x, y, 64, 32, 63, 31, 22)
    return fill(d, lerp((1, 1, 1), (0.80, 0.82, 0.86), y / 64))


def toast(x, y):
    return fill(rounded_box(x, y, 128, 32, 127, 31, 30), (0.08, 0.09, 0.12, 0.82))


def coin(x, y):
    c = (0, 0, 0, 0)
    c = over(fill(circle(x, y, 64, 64, 60), GOLD_DARK), c)
    c = over(fill(circle(x, y, 64, 62, 54), lerp(GOLD_LIGHT, GOLD, (y - 8) / 100)), c)
    ring = abs(circle(x, y, 64, 62, 40)) - 3
    c = over(fill(ring, GOLD_DARK), c)
    c = over(fill(rounded_box(x, y, 64, 62, 7, 22, 4), GOLD_DARK), c)
    return c


def diamond(x, y):
    outline = [(34, 22), (94, 22), (120, 52), (64, 116), (8, 52)]
    c = fill(polygon(x, y, outline), BLUE_DARK)
    inner = [(38, 27), (90, 27), (113, 53), (64, 108), (15, 53)]
    if polygon(x, y, inner) < 0:
        if y < 53:
            c = (*lerp(BLUE_LIGHT, BLUE, (x - 15) / 98), 1)
            if polygon(x, y, [(50, 27), (78, 27), (86, 53), (42, 53)]) < 0:
                c = (*BLUE_LIGHT, 1)
        else:
            c = (*lerp(BLUE, BLUE_DARK, (x - 15) / 98), 1)
            if polygon(x, y, [(42, 53), (86, 53), (64, 108)]) < 0:
                c = (*BLUE, 1)
    return c


def nitro(x, y):
    c = (0, 0, 0, 0)
    c = over(fill(rounded_box(x, y, 64, 74, 30, 46, 18), (0.12, 0.32, 0.75)), c)
    c = over(fill(rounded_box(x, y, 58, 74, 20, 40, 12), (0.30, 0.60, 1.0)), c)
    c = over(fill(rounded_box(x, y, 64, 18, 14, 12, 4), (0.55, 0.58, 0.62)), c)
    bolt = [(70, 44), (48, 80), (62, 80), (56, 108), (80, 70), (66, 70)]
    c = over(fill(polygon(x, y, bolt), (1.0, 0.88, 0.2)), c)
    return c


def star(x, y):
    pts = star_points(64, 68, 60, 25)
    c = fill(polygon(x, y, pts), GOLD_DARK)
    if polygon(x, y, pts) < -5:
        c = (*lerp(GOLD_LIGHT, GOLD, (y - 10) / 90), 1)
    return c


def star_empty(x, y):
    pts = star_points(64, 68, 60, 25)
    c = fill(polygon(x, y, pts), (0.35, 0.37, 0.42))
    if polygon(x, y, pts) < -5:
        c = (0.55, 0.57, 0.62, 1)
    return c


def lock(x, y):
    c = (0, 0, 0, 0)
    shackle = abs(circle(x, y, 64, 52, 28)) - 8
    if y < 56:
        c = over(fill(shackle, (0.70, 0.72, 0.76)), c)
    c = over(fill(rounded_box(x, y, 64, 84, 44, 34, 10), lerp(GOLD, GOLD_DARK, (y - 50) / 68)), c)
    c = over(fill(circle(x, y, 64, 78, 9), (0.35, 0.22, 0.02)), c)
    c = over(fill(rounded_box(x, y, 64, 94, 4, 12, 2), (0.35, 0.22, 0.02)), c)
    return c


def arrow(x, y):
    pts = [(20, 50), (68, 50), (68, 22), (112, 64), (68, 106), (68, 78), (20, 78)]
    return fill(polygon(x, y, pts), (1, 1, 1))


def flag(x, y):
    c = fill(rounded_box(x, y, 22, 66, 5, 58, 3), (0.45, 0.47, 0.5))
    if 24 <= x <= 118 and 14 <= y <= 74:
        wave = 4 * math.sin((x - 24) / 94 * math.pi * 2)
        fy = y - wave
        if 14 <= fy <= 74:
            cell = (int((x - 24) // 15.7) + int((fy - 14) // 15)) % 2
            c = (0.08, 0.08, 0.1, 1) if cell else (1, 1, 1, 1)
    return c


def map_car(x, y):
    # Minimap car: an upward chevron, white (tinted per racer) inside a dark rim.
    pts = [(64, 10), (112, 112), (64, 88), (16, 112)]
    d = polygon(x, y, pts)
    return fill(d + 7, (0.05, 0.07, 0.12)) if d >= 0 else (1, 1, 1, 1)


def white_circle(x, y):
    return fill(circle(x, y, 64, 64, 63), (1, 1, 1))


def white(x, y):
    return (1, 1, 1, 1)


def pause_icon(x, y):
    return fill(min(rounded_box(x, y, 44, 64, 14, 44, 6), rounded_box(x, y, 84, 64, 14, 44, 6)), (1, 1, 1))


# ---- rank badges: a medal per finishing place, its number drawn as round strokes
def segment(x, y, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    wx, wy = x - ax, y - ay
    t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
    return math.hypot(wx - ex * t, wy - ey * t)


def polyline(x, y, pts, width):
    return min(segment(x, y, *pts[i], *pts[i + 1]) for i in range(len(pts) - 1)) - width


WHITE = (1, 1, 1)


def back(x, y):  # a bold chevron pointing left
    return fill(polyline(x, y, [(80, 24), (40, 64), (80, 104)], 12), WHITE)


def plus(x, y):
    return fill(min(polyline(x, y, [(64, 28), (64, 100)], 12), polyline(x, y, [(28, 64), (100, 64)], 12)), WHITE)


def gear(x, y):
    a = math.atan2(y - 64, x - 64)
    r = math.hypot(x - 64, y - 64)
    tooth = 0.5 + 0.5 * math.cos(a * 8)
    outer = 44 + 12 * (1 if tooth > 0.5 else 0)
    if r > outer or r < 18:
        return (0, 0, 0, 0)
    return (1, 1, 1, 1)


def play(x, y):
    return fill(polygon(x, y, [(40, 22), (108, 64), (40, 106)]) - 4, WHITE)


def video(x, y):  # a camera body with a play mark cut out, and its lens
    if polygon(x, y, [(40, 48), (66, 64), (40, 80)]) < 0:
        return (0, 0, 0, 0)
    c = fill(rounded_box(x, y, 52, 64, 42, 32, 10), WHITE)
    return over(fill(polygon(x, y, [(90, 64), (122, 40), (122, 88)]), WHITE), c)


def gift(x, y):
    warm, gold = theme("warm"), theme("gold")
    c = fill(rounded_box(x, y, 64, 82, 44, 34, 6), warm)
    c = over(fill(rounded_box(x, y, 64, 46, 50, 12, 4), lerp(warm, (1, 1, 1), 0.2)), c)
    c = over(fill(rounded_box(x, y, 64, 76, 8, 42, 2), gold), c)
    c = over(fill(abs(circle(x, y, 48, 28, 12)) - 5, gold), c)
    c = over(fill(abs(circle(x, y, 80, 28, 12)) - 5, gold), c)
    return c


def calendar(x, y):
    c = fill(rounded_box(x, y, 64, 70, 48, 44, 10), WHITE)
    c = over(fill(rounded_box(x, y, 64, 40, 48, 14, 8), theme("danger")), c)
    for rx in (44, 84):
        c = over(fill(rounded_box(x, y, rx, 26, 5, 14, 3), theme("textDim")), c)
    for gx in (40, 64, 88):
        for gy in (66, 90):
            c = over(fill(rounded_box(x, y, gx, gy, 7, 7, 2), theme("secondary")), c)
    return c


def wheel(x, y):
    r = math.hypot(x - 64, y - 64)
    if r > 60:
        return (0, 0, 0, 0)
    if r > 54:
        return (*theme("gold"), 1)
    if r < 9:
        return (*theme("gold"), 1)
    seg = int(((math.atan2(y - 64, x - 64) + math.pi) / (2 * math.pi)) * 8) % 8
    cols = [theme("warm"), theme("accent"), theme("gold"), theme("gem")]
    return (*cols[seg % 4], 1)


def bar(x, y):  # the fill bars: white, rounded ends
    return fill(rounded_box(x, y, 128, 16, 127, 15, 15), WHITE)


def ring(x, y):  # selection outline, sliced
    d = rounded_box(x, y, 64, 64, 62, 62, 28)
    return fill(abs(d + 4) - 4, WHITE)


def close(x, y):
    return fill(min(polyline(x, y, [(34, 34), (94, 94)], 11), polyline(x, y, [(94, 34), (34, 94)], 11)), WHITE)


def dot(x, y):  # the "new" marker
    c = fill(circle(x, y, 32, 32, 30), WHITE)
    return over(fill(circle(x, y, 32, 32, 24), theme("danger")), c)


def tick(x, y):
    c = fill(circle(x, y, 64, 64, 60), theme("good"))
    return over(fill(polyline(x, y, [(36, 66), (56, 86), (94, 44)], 9), WHITE), c)


def hexagon_badge(letters):
    def shade(x, y):
        pts = [(64 + 58 * math.cos(math.pi / 6 + k * math.pi / 3), 64 + 58 * math.sin(math.pi / 6 + k * math.pi / 3))
               for k in range(6)]
        cols = {"C": theme("textDim"), "B": theme("good"), "A": theme("accent"), "S": theme("gem"),
                "SS": theme("warm"), "SSS": theme("danger")}
        col = cols[letters]
        c = fill(polygon(x, y, pts), lerp(col, (0, 0, 0), 0.35))
        if polygon(x, y, pts) < -6:
            c = (*lerp(col, (1, 1, 1), 0.1), 1)
        n = len(letters)
        scale = [1.0, 0.62, 0.46][n - 1]
        for i, ch in enumerate(letters):
            ox = 64 + (i - (n - 1) / 2) * 80 * scale * 0.62
            d = glyph(ch, (x - ox) / scale + 64, (y - 64) / scale + 64)
            if d < 10:
                c = over(fill(d - 10, WHITE), c)
        return c
    return shade


def arc(cx, cy, rx, ry, a0, a1, n=14):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# Strokes of the digits in a 60 x 100 box, y down.
DIGITS = {
    1: [[(16, 20), (34, 4), (34, 96)], [(16, 96), (52, 96)]],
    2: [arc(30, 27, 21, 23, -165, 25) + [(8, 96), (54, 96)]],
    3: [arc(30, 25, 20, 21, -155, 90), arc(30, 71, 22, 25, -90, 155)],
    4: [[(42, 96), (42, 4), (6, 68), (56, 68)]],
    5: [[(50, 4), (14, 4), (10, 46)] + arc(30, 67, 22, 27, -125, 150)],
    6: [arc(44, 70, 36, 66, 182, 262), arc(30, 72, 22, 24, 0, 360, 24)],
    7: [[(6, 4), (54, 4), (24, 96)]],
    8: [arc(30, 26, 18, 22, 0, 360, 24), arc(30, 72, 22, 24, 0, 360, 24)],
}
MEDALS = {  # rim, face top, face bottom, number
    1: ((0.80, 0.52, 0.05), (1.0, 0.93, 0.55), (1.0, 0.70, 0.10), (0.30, 0.17, 0.0)),
    2: ((0.45, 0.50, 0.58), (0.97, 0.98, 1.0), (0.70, 0.75, 0.82), (0.16, 0.19, 0.25)),
    3: ((0.50, 0.25, 0.08), (1.0, 0.74, 0.52), (0.80, 0.45, 0.20), (0.25, 0.10, 0.02)),
}
NEUTRAL = ((0.10, 0.78, 1.0), (0.16, 0.21, 0.31), (0.055, 0.078, 0.125), (0.96, 0.97, 1.0))


def rank_badge(place):
    rim, top, bottom, ink = MEDALS.get(place, NEUTRAL)
    strokes = DIGITS[place]
    scale, ox, oy = 1.15, 128 - 30 * 1.15, 128 - 50 * 1.15

    def shade(x, y):
        d = circle(x, y, 128, 128, 124)
        if d >= 0:
            return (0, 0, 0, 0)
        c = (*rim, 1.0)
        if circle(x, y, 128, 128, 108) < 0:
            c = (*lerp(top, bottom, (y - 20) / 216), 1.0)
            if place <= 3 and abs(circle(x, y, 128, 128, 98)) < 2:  # the medal's inner ring
                c = (*rim, 1.0)
        # The number, with a faint drop shadow on the medals.
        u, v = (x - ox) / scale, (y - oy) / scale
        if -12 < u < 72 and -12 < v < 112:
            dn = min(segment(u, v, *a, *b) for line in strokes for a, b in zip(line, line[1:])) - 8.5
            if dn < 0:
                return (*ink, 1.0)
            if place <= 3:
                us, vs = u - 2.5, v - 3.0
                ds = min(segment(us, vs, *a, *b) for line in strokes for a, b in zip(line, line[1:])) - 8.5
                if ds < 0:
                    c = over((1, 1, 1, 0.45), c)
        return c
    return shade


LETTERS = {
    "A": [[(34, 104), (64, 26), (94, 104)], [(46, 76), (82, 76)]],
    "B": [[(40, 26), (40, 104)], [(40, 26), (72, 26), (86, 38), (86, 52), (72, 63), (40, 63)],
          [(72, 63), (90, 76), (90, 92), (76, 104), (40, 104)]],
    "C": [[(92, 36), (76, 26), (54, 26), (38, 40), (34, 64), (38, 88), (54, 102), (76, 102), (92, 92)]],
    "S": [[(90, 36), (72, 26), (52, 26), (38, 38), (40, 54), (58, 63), (80, 70), (92, 84), (88, 98), (70, 104),
           (48, 104), (34, 94)]],
}


def glyph(ch, x, y):
    return min(polyline(x, y, line, 0) for line in LETTERS[ch])


def flag_shape(kind):
    W, H = 96, 64

    def shade(x, y):
        d = rounded_box(x, y, 48, 32, 47, 31, 8)
        if d >= 0:
            return (0, 0, 0, 0)
        u, v = x / W, y / H
        red, white, blue = (0.85, 0.12, 0.16), (1, 1, 1), (0.1, 0.22, 0.55)
        if kind == "English":
            c = blue
            diag = min(abs((x - 48) * 32 - (y - 32) * 48), abs((x - 48) * 32 + (y - 32) * 48)) / 57.7
            if diag < 6:
                c = white
            if diag < 2.5:
                c = red
            if abs(u - 0.5) < 0.1 or abs(v - 0.5) < 0.15:
                c = white
            if abs(u - 0.5) < 0.06 or abs(v - 0.5) < 0.09:
                c = red
        elif kind == "Chinese":
            c = red
            if polygon(x, y, star_points(22, 20, 12, 5)) < 0:
                c = (1, 0.85, 0.1)
        elif kind == "French":
            c = blue if u < 1 / 3 else white if u < 2 / 3 else red
        elif kind == "Spainish":
            c = red if v < 0.25 or v > 0.75 else (1, 0.78, 0.1)
        elif kind == "Portuguese":
            c = (0.0, 0.45, 0.2) if u < 0.4 else red
            if circle(x, y, W * 0.4, 32, 11) < 0:
                c = (1, 0.85, 0.1)
        elif kind == "German":
            c = (0.08, 0.08, 0.08) if v < 1 / 3 else red if v < 2 / 3 else (1, 0.8, 0.0)
        elif kind == "Russian":
            c = white if v < 1 / 3 else blue if v < 2 / 3 else red
        elif kind == "Arabic":
            c = (0.0, 0.45, 0.2)
            if abs(v - 0.55) < 0.05 and 0.2 < u < 0.8:
                c = white
        elif kind == "Japanese":
            c = white
            if circle(x, y, 48, 32, 17) < 0:
                c = (0.8, 0.05, 0.2)
        else:  # Korean
            c = white
            if circle(x, y, 48, 32, 15) < 0:
                c = red if y < 32 + 4 * math.sin((x - 33) / 30 * math.pi * 2) else blue
        return (*c, 1)
    return (W, H, shade)


def tile_locked(x, y):  # a closed level: darker, with faint stripes
    d = rounded_box(x, y, 64, 64, 63, 63, 20)
    stripe = 0.42 if int((x + y) / 12) % 2 else 0.36
    return fill(d, (stripe, stripe + 0.02, stripe + 0.06))


def tile(x, y):  # level tile background, white, sliced
    return fill(rounded_box(x, y, 64, 64, 63, 63, 20), lerp((1, 1, 1), (0.86, 0.88, 0.92), y / 128))


SPRITES = {
    "panel": (128, 128, panel),
    "hud_plate": (128, 128, hud_plate),
    "button": (128, 64, button),
    "toast": (256, 64, toast),
    "coin": (128, 128, coin),
    "diamond": (128, 128, diamond),
    "nitro": (128, 128, nitro),
    "star": (128, 128, star),
    "star_empty": (128, 128, star_empty),
    "lock": (128, 128, lock),
    "arrow": (128, 128, arrow),
    "flag": (128, 128, flag),
    "circle": (128, 128, white_circle),
    "map_car": (64, 64, lambda x, y: map_car(x * 2, y * 2)),
    "white": (4, 4, white),
    "back": (128, 128, back),
    "plus": (128, 128, plus),
    "gear": (128, 128, gear),
    "play": (128, 128, play),
    "video": (128, 128, video),
    "gift": (128, 128, gift),
    "calendar": (128, 128, calendar),
    "wheel": (128, 128, wheel),
    "bar": (256, 32, bar),
    "ring": (128, 128, ring),
    "tick": (128, 128, tick),
    "close": (128, 128, close),
    "dot": (64, 64, dot),
    "tile": (128, 128, tile),
    "tile_locked": (128, 128, tile_locked),
    "pause": (128, 128, pause_icon),
    **{"rank%d" % i: (256, 256, rank_badge(i)) for i in range(1, 9)},
}
# Price-tag sizes of the currency icons (images sized to their picture).
SPRITES["coin_s"] = (56, 56, lambda x, y: coin(x * 128 / 56, y * 128 / 56))
SPRITES["diamond_s"] = (56, 56, lambda x, y: diamond(x * 128 / 56, y * 128 / 56))
for _rate in ("C", "B", "A", "S", "SS", "SSS"):
    SPRITES["class_" + _rate] = (128, 128, hexagon_badge(_rate))
for _lang in ("English", "Chinese", "French", "Spainish", "Portuguese", "German", "Russian", "Arabic", "Japanese",
              "Korean"):
    SPRITES["flag_" + _lang] = flag_shape(_lang)


def main():
    os.makedirs(OUT, exist_ok=True)
    names = sys.argv[1:] or list(SPRITES)
    for name in names:
        w, h, shade = SPRITES[name]
        write_png(os.path.join(OUT, name + ".png"), w, h, render(w, h, shade))
        print("wrote", name + ".png")


if __name__ == "__main__":
    main()
