#!/usr/bin/env python3
"""Writes the tutorial's guide panel, assets/prefabs/GuideKit.json (the layout choice, the prompt
box and the two pointing hands, on a canvas above the race HUD), and its sprites (the hands, the
press ring and the tilt icon) into assets/sprites/. Texts come from the dynamic text sheet
(tools/make_sheets.py, ids 6300 up)."""
import json
import math
import os

from make_race_kit import (ACCENT, CENTER, DIM, EDGE, INSET, PANEL, TEXT, WARM, image, node, rect, text)
from make_sprites import OUT as SPRITES, circle, fill, over, render, rounded_box, write_png

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DARK = (0.055, 0.078, 0.125)
SKIN = (0.957, 0.969, 1.0)
SHADE = (0.80, 0.84, 0.92)

# Text ids (make_sheets.py GUIDE_TEXTS).
T_CHOOSE, T_TILT, T_TILT_DES, T_BUTTONS, T_BUTTONS_DES, T_LATER, T_TUTORIAL = 6307, 6308, 6309, 6310, 6311, 6312, 6313


# ---------------------------------------------------------------- sprites
def capsule(x, y, ax, ay, bx, by, r):
    ex, ey = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
    return math.hypot(x - ax - ex * t, y - ay - ey * t) - r


def hand(mirror):
    # A gloved hand pointing down, the fingertip at (64, 152) of a 128x160 picture.
    def shade(x, y):
        if mirror:
            x = 128 - x
        finger = capsule(x, y, 60, 60, 60, 140, 14)
        fist = rounded_box(x, y, 76, 58, 36, 30, 20)
        knuckles = min(circle(x, y, 86, 86, 13), circle(x, y, 104, 80, 12))
        thumb = capsule(x, y, 44, 40, 30, 70, 12)
        cuff = rounded_box(x, y, 78, 16, 40, 13, 6)
        body = min(finger, fist, knuckles, thumb)
        c = (0, 0, 0, 0)
        c = over(fill(cuff - 4, (*DARK, 1)), c)
        c = over(fill(cuff, (*ACCENT[:3], 1)), c)
        c = over(fill(body - 5, (*DARK, 1)), c)
        if body < 0:
            t = max(0.0, min(1.0, (x - 40) / 80))
            col = tuple(SKIN[i] + (SHADE[i] - SKIN[i]) * t for i in range(3))
            c = over((*col, 1), c)
            # The crease between the finger and the fist reads as a line.
            if abs(capsule(x, y, 74, 70, 74, 88, 0)) < 1.6 or abs(circle(x, y, 86, 86, 13)) < 1.6:
                c = over((*SHADE, 1), c)
        return c
    return shade


def ring(x, y):
    return fill(abs(circle(x, y, 64, 64, 54)) - 7, (1, 1, 1, 1))


def tilt_icon(x, y):
    # A phone tipped to one side between two curved arrows.
    a = math.radians(-18)
    cx, cy = 64, 64
    rx = (x - cx) * math.cos(a) - (y - cy) * math.sin(a) + cx
    ry = (x - cx) * math.sin(a) + (y - cy) * math.cos(a) + cy
    c = (0, 0, 0, 0)
    c = over(fill(rounded_box(rx, ry, 64, 64, 24, 42, 8), (1, 1, 1, 1)), c)
    if rounded_box(rx, ry, 64, 62, 18, 32, 3) < 0:
        c = (*DARK, 1)
    arc = abs(circle(x, y, 64, 64, 56)) - 4
    ang = math.degrees(math.atan2(y - 64, x - 64))
    if arc < 0 and (150 < ang or ang < -150 or -30 < ang < 30):
        c = over((1, 1, 1, 1), c)
    return c


def write_sprites():
    for name, (w, h, shade) in {"hand_r": (128, 160, hand(False)), "hand_l": (128, 160, hand(True)),
                                "press_ring": (128, 128, ring), "tilt": (128, 128, tilt_icon)}.items():
        write_png(os.path.join(SPRITES, name + ".png"), w, h, render(w, h, shade))
        print("wrote", name + ".png")


# ---------------------------------------------------------------- panel
def words(name, pos, size, key, font, color=TEXT, align=CENTER):
    n = text(name, pos, size, "", font, color, align)
    n["components"].append({"type": "UIWjTextInt", "key": [key]})
    return n


SLICED = {"imageType": 1, "sliceBorder": 32}


def plate(name, pos, size, children, edge=EDGE, active=True, anchor=(0.5, 0.5)):
    return node(name, pos, [rect(size, anchor)],
                [image("Edge", (0, 0), (size[0] + 6, size[1] + 6), edge, "panel", extra=SLICED),
                 image("Fill", (0, 0), size, PANEL, "panel", extra=SLICED)] + children, active)


def card(name, pos, icons, title, des):
    # One choice of the layout screen: a big tappable card, icons over its name and a line of help.
    size = (460, 400)
    kids = [image("Fill", (0, 0), size, [0.09, 0.13, 0.21, 1], "panel", extra=SLICED)]
    for i, (sprite, x, w, rot) in enumerate(icons):
        ic = image("Icon%d" % i, (x, 60), (w, w), TEXT, sprite, extra={"preserveAspect": True})
        if rot:
            ic["rotation"] = [0, 0, rot]
        kids.append(ic)
    kids += [words("Title", (0, -70), (420, 70), title, 48),
            words("Des", (0, -140), (420, 70), des, 26, DIM)]
    # The card's outline is the button's picture: it takes the touch and shows the press.
    return node(name, pos, [rect((size[0] + 6, size[1] + 6)),
                            dict({"type": "Image", "color": ACCENT, "sprite": "panel", "raycastTarget": True}, **SLICED),
                            {"type": "Button"}], kids)


def hand_node(name, sprite):
    # The holder sits on the press point: a pulsing ring there, the hand's fingertip on it.
    finger = node("Finger", (0, 0), [rect((128, 160), (0.5, 0.5), (0.5, 0.05)),
                                     {"type": "Image", "sprite": sprite, "color": [1, 1, 1, 1], "raycastTarget": False,
                                      "preserveAspect": True}])
    ring_node = image("Ring", (0, 0), (150, 150), [ACCENT[0], ACCENT[1], ACCENT[2], 0.9], "press_ring")
    return node(name, (0, 0), [rect((10, 10)), {"type": "Image", "color": [1, 1, 1, 0], "raycastTarget": False}],
                [ring_node, finger], active=False)


def kit():
    backdrop = {"name": "Backdrop", "layer": "UI", "components": [
        rect((1920, 1080)), {"type": "Image", "color": [0, 0, 0, 0.55], "raycastTarget": True}]}
    choose = node("imgSelectControll", (0, 0), [rect((1920, 1080))], [
        backdrop,
        plate("Box", (0, 0), (1180, 700), [
            words("Title", (0, 270), (1100, 90), T_CHOOSE, 56),
            card("btnG", (-260, 10), [("tilt", 0, 180, 0)], T_TILT, T_TILT_DES),
            card("btnA", (260, 10), [("arrow", -70, 130, 180), ("arrow", 70, 130, 0)], T_BUTTONS, T_BUTTONS_DES),
            words("Later", (0, -285), (1100, 50), T_LATER, 26, DIM),
        ]),
    ], active=False)
    # Under the clock, clear of the read-outs at the sides and of the car in the middle.
    prompt = plate("PromptBox", (0, 170), (1000, 170), [
        image("Tag", (-400, 85), (200, 46), WARM, "panel", extra={"imageType": 1, "sliceBorder": 20}),
        words("TagText", (-400, 85), (190, 42), T_TUTORIAL, 26, [0.06, 0.08, 0.13, 1]),
        text("txtDes", (0, -6), (940, 140), "", 44, TEXT),
        image("imgTilt", (430, -6), (110, 110), TEXT, "tilt", extra={"preserveAspect": True}, active=False),
    ], edge=ACCENT, active=False)
    root = node("Root", (0, 0), [rect((1920, 1080))],
                [choose, prompt, hand_node("imgHandRight", "hand_r"), hand_node("imgHandLeft", "hand_l")], active=False)
    p = "@GuideKit/GuideView/Root/"
    view = {"name": "GuideView", "layer": "UI", "components": [rect((1920, 1080)), {
        "type": "GuideView", "UIRoot": p[:-1], "btnG": p + "imgSelectControll/Box/btnG",
        "btnA": p + "imgSelectControll/Box/btnA", "imgSelectControll": p + "imgSelectControll",
        "imgHandRight": p + "imgHandRight", "imgHandLeft": p + "imgHandLeft",
        "txtDes": p + "PromptBox/txtDes", "imgTilt": p + "PromptBox/imgTilt"}], "children": [root]}
    # Above the race HUD (10), below the pause and results screens (20).
    return {"name": "GuideKit", "layer": "UI",
            "components": [{"type": "RectTransform"},
                           {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1,
                            "sortingOrder": 15}],
            "children": [view]}


def main():
    write_sprites()
    out = os.path.join(ROOT, "assets", "prefabs", "GuideKit.json")
    with open(out, "w") as f:
        json.dump(kit(), f, indent=1)
        f.write("\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
