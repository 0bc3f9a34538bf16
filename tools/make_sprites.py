#!/usr/bin/env python3
"""Draws the UI sprites (panels, buttons, coin, diamond, nitro, stars, lock, arrow, flag) as
anti-aliased PNGs into assets/sprites/. Pure Python; rerun after changing a shape."""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites")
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


SPRITES = {
    "panel": (128, 128, panel),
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
    "pause": (128, 128, pause_icon),
    **{"rank%d" % i: (256, 256, rank_badge(i)) for i in range(1, 9)},
}


def main():
    os.makedirs(OUT, exist_ok=True)
    names = sys.argv[1:] or list(SPRITES)
    for name in names:
        w, h, shade = SPRITES[name]
        write_png(os.path.join(OUT, name + ".png"), w, h, render(w, h, shade))
        print("wrote", name + ".png")


if __name__ == "__main__":
    main()
