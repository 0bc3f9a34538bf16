#!/usr/bin/env python3
"""Writes assets/prefabs/RaceKit.json: what every race scene pulls in (the race component, the
player input, the frame clock, the lap banners, the follow camera and the race HUD)."""
import json
import os

from make_sheets import HUD_TEXTS

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def fixed_text(tag):
    # The static text sheet's row for a TextTag name.
    with open(os.path.join(ROOT, "assets", "data", "LanguageSheetSerializableSet.json"), encoding="utf-8") as f:
        rows = json.load(f)["Languages"]
    names = {"OK": 26, "Cancel": 27}
    return next(r for r in rows if r["languageKey"] == names[tag])

with open(os.path.join(ROOT, "assets", "data", "ui_theme.json"), encoding="utf-8") as _f:
    _THEME = json.load(_f)["colors"]
# The HUD plate's sprite is drawn for exactly these two (tools/make_sprites.py reads the same file).
PANEL = _THEME["panel"]
EDGE = _THEME["panelEdge"]
ACCENT = [0.098, 0.784, 1.0, 1]
WARM = [1.0, 0.478, 0.102, 1]
GOLD = [1.0, 0.788, 0.2, 1]
NITRO = [0.184, 0.482, 1.0, 1]
NITRO_HI = [0.624, 0.953, 1.0, 1]
DANGER = [1.0, 0.231, 0.306, 1]
TEXT = [0.957, 0.969, 1.0, 1]
DIM = [0.604, 0.651, 0.761, 1]
INSET = 54  # 5 % of the short side of the 1920x1080 reference canvas

CENTER, LEFT, RIGHT = 4, 3, 5  # TextAnchor: middle centre / left / right


def rect(size, anchor=(0.5, 0.5), pivot=None):
    r = {"type": "RectTransform", "sizeDelta": list(size), "anchorMin": list(anchor), "anchorMax": list(anchor)}
    if pivot is not None:
        r["pivot"] = list(pivot)
    return r


# Over the whole screen, or over its safe area (clear of notches and rounded corners).
STRETCH = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
SAFE = [STRETCH, {"type": "SafeArea"}]


def node(name, pos, comps, children=None, active=True):
    n = {"name": name, "layer": "UI", "position": [pos[0], pos[1], 0], "components": comps}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def text(name, pos, size, s, font, color=TEXT, align=CENTER, anchor=(0.5, 0.5), active=True, key=None, fit=None):
    comps = [rect(size, anchor), {"type": "Text", "text": s, "fontSize": font, "alignment": align, "color": color,
                                  "raycastTarget": False}]
    if fit is not None:
        # Shrinks to fit, down to `fit`: what runs long in one language keeps to its box.
        comps[1].update({"bestFit": True, "minFontSize": fit})
    if key is not None:
        # A word of the text sheet (make_sheets.py HUD_TEXTS), rewritten on a language change.
        # The label is authored with the text the game shows (the Chinese column), so its
        # first frame, before the localisation component runs, already reads right.
        comps[1]["text"] = HUD_TEXTS[key][1]
        comps.append({"type": "UIWjTextInt", "key": [key]})
    return node(name, pos, comps, active=active)


def image(name, pos, size, color, sprite=None, anchor=(0.5, 0.5), extra=None, children=None, active=True,
          raycast=False):
    img = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        img["sprite"] = sprite
    if extra:
        img.update(extra)
    return node(name, pos, [rect(size, anchor), img], children, active)


def plate(pos, size, anchor=(0.5, 0.5)):
    # A dark translucent plate with a thin outline, as every HUD group sits on: one sliced sprite
    # holds both, so the view shows through and each pixel is blended once a frame.
    return image("Plate", pos, (size[0] + 4, size[1] + 4), EDGE, "hud_plate", anchor=anchor,
                 extra={"imageType": 1, "sliceBorder": 32})


def panel(name, pos, size, anchor, children, active=True):
    return node(name, pos, [rect(size, anchor)], [plate((0, 0), size)] + children, active)


def button(name, pos, size, color, label=None, icon=None, anchor=(0.5, 0.5), children=None, active=True,
           label_color=TEXT, font=34, key=None):
    kids = []
    if icon:
        kids.append(image("Icon", (0, 0), (size[0] * 0.55, size[1] * 0.55), label_color, icon[0],
                          extra={"preserveAspect": True}))
        if len(icon) > 1:
            kids[-1]["rotation"] = [0, 0, icon[1]]
    if label:
        kids.append(text("Label", (0, 0), size, label, font, label_color, key=key))
    kids += children or []
    return node(name, pos, [rect(size, anchor),
                            {"type": "Image", "color": color, "sprite": "button", "imageType": 1},
                            {"type": "Button"}], kids, active)


def nos_button(name, pos, anchor, suffix, full):
    # Full: a stored nitro charge (stock count and burn timer); Nos: the drift-filled gauge.
    kids = []
    if full:
        kids.append(image("imgNostime", (0, 0), (150, 150), [NITRO_HI[0], NITRO_HI[1], NITRO_HI[2], 0.35], "circle",
                          extra={"imageType": 2, "fillMethod": 2, "fillAmount": 1}))
        kids.append(image("Icon", (0, 8), (84, 84), TEXT, "nitro", extra={"preserveAspect": True}))
        kids.append(text("txtNos", (0, -52), (150, 40), "X0", 28, GOLD))
    else:
        kids.append(image("Icon", (0, 8), (84, 84), TEXT, "nitro", extra={"preserveAspect": True}))
        kids.append(text("Label", (0, -52), (150, 40), "BOOST", 26, TEXT, key=7106))
    return button(name, pos, (150, 150), NITRO if full else ACCENT, anchor=anchor, children=kids)


def banner(name, color, label_color, stripes):
    parts = [{"name": "Board", "components": [
        {"type": "MeshRenderer", "mesh": {"kind": "box", "size": [4.6, 0.8, 0.06]},
         "material": {"shader": "Unlit", "colors": {"_DiffuseColor": color}}}]}]
    for i, x in enumerate(stripes):
        parts.append({"name": "Stripe%d" % i, "position": [x, 0, -0.04], "components": [
            {"type": "MeshRenderer", "mesh": {"kind": "box", "size": [0.32, 0.8, 0.02]},
             "material": {"shader": "Unlit", "colors": {"_DiffuseColor": label_color}}}]})
    return {"name": name, "active": False, "children": parts}


def hud():
    tl, tc, tr = (0, 1), (0.5, 1), (1, 1)
    bl, br, mid = (0, 0), (1, 0), (0.5, 0.5)
    # Read-outs.
    rank_group = panel("RankGroup", (INSET + 170, -INSET - 70), (340, 140), tl, [
        text("Title", (-95, 38), (140, 40), "POS", 26, DIM, key=7100),
        text("txtRank", (-40, -8), (160, 110), "1", 96, GOLD, RIGHT),
        text("txtCarsNum", (125, -22), (140, 70), "/8", 48, TEXT, LEFT),
    ])
    lap_group = panel("LapGroup", (INSET + 170, -INSET - 230), (340, 110), tl, [
        text("Title", (-95, 26), (140, 40), "LAP", 26, DIM, key=7101),
        text("txtLap", (-40, -10), (160, 80), "1", 64, TEXT, RIGHT),
        text("txtLapNum", (120, -14), (140, 60), "/3", 44, DIM, LEFT),
    ], active=False)
    clock = panel("Clock", (0, -INSET - 50), (420, 100), tc, [
        text("txtMinute", (-120, 0), (110, 90), "00:", 56, TEXT, RIGHT),
        text("txtSecond", (0, 0), (110, 90), "00:", 56, TEXT, CENTER),
        text("txtMilliSecond", (110, 0), (100, 90), "00", 56, TEXT, LEFT),
    ])
    limit = panel("LimitGroup", (0, -INSET - 150), (420, 70), tc, [
        text("Title", (-110, 0), (180, 50), "LIMIT", 26, DIM, key=7102),
        text("txtOneStar", (70, 0), (240, 60), "00:00:00", 38, GOLD),
    ], active=False)
    # One group holds the three elimination widgets, so the other modes remove it whole.
    y = -INSET - 150
    elim = node("EliminationGroup", (0, 0), [rect((1920, 1080), mid)], [
        plate((0, y), (420, 70), tc),
        text("Title", (-80, y), (240, 50), "NEXT OUT IN", 26, DIM, anchor=tc, key=7103),
        text("txtNexteltminationTime", (130, y), (120, 60), "15", 44, WARM, anchor=tc),
        text("txtPlayerOutTime", (0, 120), (400, 200), "5", 100, DANGER, active=False),
        text("txtOut", (0, 250), (1000, 80), "", 56, WARM, active=False),
    ], active=False)
    speed = panel("Speed", (-INSET - 200, INSET + 95), (400, 190), br, [
        text("txtCurrentSpeed", (-60, 22), (300, 120), "000", 104, TEXT, RIGHT),
        text("Unit", (150, -4), (110, 50), "KM/H", 26, DIM, LEFT, key=7104),
        image("GaugeBack", (0, -62), (360, 26), [0.1, 0.14, 0.22, 1], "panel", extra={"imageType": 1}),
        image("imgFuel", (0, -62), (356, 22), NITRO_HI, "white", extra={"imageType": 2, "fillMethod": 0,
                                                                          "fillAmount": 1}),
    ])
    nixing = image("imgNixing", (0, 160), (640, 150), [DANGER[0], DANGER[1], DANGER[2], 0.9], "panel",
                   extra={"imageType": 1}, active=False,
                   children=[text("Text", (0, 0), (620, 140), "WRONG WAY", 84, TEXT, key=7105)])
    badge = node("RankAniTemplate", (0, 0), [rect((260, 260), mid),
                                             {"type": "RankAni", "rct": "@RaceKit/RaceHUD/GameInfoView/Root/rankAniPos/RankAniTemplate",
                                              "img": "@RaceKit/RaceHUD/GameInfoView/Root/rankAniPos/RankAniTemplate/Badge",
                                              "aniTime": 1.2, "posY": 60,
                                              "positionAc": [[0, 0], [0.3, 0.4], [1, 1]],
                                              "scaleAc": [[0, 0.4], [0.15, 1.15], [0.3, 1], [1, 0.9]],
                                              "alphaAc": [[0, 0], [0.1, 1], [0.75, 1], [1, 0]],
                                              "sps": ["rank%d" % i for i in range(1, 9)]}],
                 [image("Badge", (0, 0), (240, 240), [1, 1, 1, 1], "rank1")], active=False)
    rank_pos = node("rankAniPos", (INSET + 480, -INSET - 150), [rect((260, 260), tl)], [badge])
    # The minimap under the top-right buttons; the track picture comes from the track builder.
    minimap = panel("MiniMap", (-INSET - 170, -INSET - 320), (340, 340), tr, [
        image("Map", (0, 0), (320, 320), [0.8, 0.88, 1.0, 0.9])])
    info_root = node("Root", (0, 0), [STRETCH],
                     [rank_group, lap_group, clock, limit, elim, speed, minimap, nixing, rank_pos], active=False)
    p = "@RaceKit/RaceHUD/GameInfoView/Root/"
    info = {"name": "GameInfoView", "layer": "UI", "components": SAFE + [{
        "type": "GameInfoView", "UIRoot": p[:-1],
        "txtCurrentSpeed": p + "Speed/txtCurrentSpeed", "txtMinute": p + "Clock/txtMinute",
        "txtSecond": p + "Clock/txtSecond", "txtMilliSecond": p + "Clock/txtMilliSecond",
        "txtRank": p + "RankGroup/txtRank", "txtCarsNum": p + "RankGroup/txtCarsNum",
        "txtLap": p + "LapGroup/txtLap", "txtLapNum": p + "LapGroup/txtLapNum",
        "txtNos": ["@RaceKit/RaceHUD/GameView/Root/btnFullG/txtNos", "@RaceKit/RaceHUD/GameView/Root/btnFullA1/txtNos",
                   "@RaceKit/RaceHUD/GameView/Root/btnFullA2/txtNos"],
        "imgNostime": ["@RaceKit/RaceHUD/GameView/Root/btnFullG/imgNostime",
                       "@RaceKit/RaceHUD/GameView/Root/btnFullA1/imgNostime",
                       "@RaceKit/RaceHUD/GameView/Root/btnFullA2/imgNostime"],
        "imgFuel": p + "Speed/imgFuel", "imgNixing": p + "imgNixing",
        "txtNexteltminationTime": p + "EliminationGroup/txtNexteltminationTime",
        "txtPlayerOutTime": p + "EliminationGroup/txtPlayerOutTime", "txtOut": p + "EliminationGroup/txtOut",
        "txtOneStar": p + "LimitGroup/txtOneStar",
        "rankAni": p + "rankAniPos/RankAniTemplate", "rankAniPos": p + "rankAniPos"}, {
        # Icons: 0 the player, 1 opponents, 2 the start line.
        "type": "MiniMap", "map": p + "MiniMap/Map", "smallIcon": ["map_car", "map_car", "flag"],
        "iconColors": [ACCENT, WARM, TEXT]}],
        "children": [info_root]}

    # Controls. Tilt layout ("G"): brake and boosts on the right. Arrow layout ("A1"): arrows
    # bottom-left, brake and boosts on the right; "A2" is the mirrored spare, kept hidden.
    g = [
        button("btnPause", (-INSET - 60, -INSET - 60), (120, 120), PANEL, icon=("pause",), anchor=tr),
        button("btnCamera", (-INSET - 204, -INSET - 60), (120, 120), PANEL, label="CAM", anchor=tr, font=30, key=7108),
        button("btnControll", (-INSET - 348, -INSET - 60), (120, 120), PANEL, label="TILT", anchor=tr, font=26, key=7109),
        button("btnScreenShot", (-INSET - 492, -INSET - 60), (120, 120), PANEL, label="SHOT", anchor=tr, font=26,
               active=False, key=7111),
        button("btnBrakeG", (-INSET - 100, INSET + 330), (200, 150), [0.75, 0.2, 0.25, 1], label="BRAKE", anchor=br, key=7107),
        button("btnBrakeA1", (-INSET - 100, INSET + 330), (200, 150), [0.75, 0.2, 0.25, 1], label="BRAKE",
               anchor=br, active=False, key=7107),
        button("btnBrakeA2", (INSET + 100, INSET + 330), (200, 150), [0.75, 0.2, 0.25, 1], label="BRAKE",
               anchor=bl, active=False, key=7107),
        nos_button("btnNosG", (-INSET - 320, INSET + 330), br, "G", False),
        nos_button("btnFullG", (-INSET - 320, INSET + 330), br, "G", True),
        nos_button("btnNosA1", (-INSET - 320, INSET + 330), br, "A1", False),
        nos_button("btnFullA1", (-INSET - 320, INSET + 330), br, "A1", True),
        nos_button("btnNosA2", (INSET + 320, INSET + 330), bl, "A2", False),
        nos_button("btnFullA2", (INSET + 320, INSET + 330), bl, "A2", True),
        button("btnSteerLeft", (INSET + 110, INSET + 110), (220, 220), PANEL, icon=("arrow", 180), anchor=bl,
               active=False),
        button("btnSteerRight", (INSET + 370, INSET + 110), (220, 220), PANEL, icon=("arrow",), anchor=bl,
               active=False),
    ]
    for b in g:
        if b["name"].startswith(("btnNosA", "btnFullA", "btnFullG")):
            b["active"] = False
    jietu = node("JieTu", (0, 0), [STRETCH, {"type": "Image", "color": [0, 0, 0, 0.35]}],
                 [text("Text", (0, 0), (1200, 100), "SCREENSHOT MODE", 48, TEXT, key=7112)], active=False)
    view_root = node("Root", (0, 0), [STRETCH], g, active=False)
    q = "@RaceKit/RaceHUD/GameView/Root/"
    fields = {"type": "GameView", "UIRoot": q[:-1], "JieTu": "@RaceKit/RaceHUD/GameView/JieTu"}
    for b in g:
        fields[b["name"]] = q + b["name"]
    # The thumbs' controls keep to the safe area; the read-outs too.
    view = {"name": "GameView", "layer": "UI", "components": SAFE + [fields],
            "children": [view_root, jietu]}
    return {"name": "RaceHUD", "layer": "UI",
            "components": [{"type": "RectTransform"},
                           {"type": "Canvas", "referenceResolution": [1920, 1080], "screenMatchMode": 1,
                            "sortingOrder": 10}],
            "children": [info, view]}


def intro():
    # The level's name, description and three-star prize slide in from the left edge over the
    # fly-over: each row's right edge stops at infoPos and leaves to 500 units left of it, which
    # is off screen. The overlay above the view makes the dips to black.
    left = (0, 0.5)
    info_x = 500

    def row(name, y, height, children):
        # An accent outline and an accent bar at the leading end keep the rows apart from a
        # dark scene (the night city) as well as a bright one.
        return node(name, (info_x - 500, y), [rect((720, height), left, (1, 0.5))],
                    [image("Edge", (0, 0), (726, height + 6), [ACCENT[0], ACCENT[1], ACCENT[2], 0.85], "panel",
                           extra={"imageType": 1}),
                     image("Fill", (0, 0), (720, height), PANEL, "panel", extra={"imageType": 1}),
                     image("Bar", (348, 0), (10, height - 24), ACCENT, "white")] + children)

    # Children sit relative to the row's middle; the part on screen runs from -140 to +360.
    stars = [image("Star%d" % i, (-62 + i * 54, 0), (50, 50), GOLD, "star", extra={"preserveAspect": True})
             for i in range(3)]
    # The English names run up to twice the width of the Chinese ones, and the on-screen part of a
    # row is fixed by how far the rows slide: the name and description shrink to fit it. Both start
    # where the stars do and stop short of the accent bar.
    rows = [
        row("Name", 200, 120, [text("txtName", (124, 0), (428, 100), "", 60, TEXT, LEFT, fit=36)]),
        row("Desc", 60, 130, [text("txtDesc", (124, 0), (428, 120), "", 30, [0.84, 0.88, 0.96, 1], LEFT, fit=26)]),
        row("Prize", -70, 100, stars + [
            image("Coin", (130, 0), (50, 50), TEXT, "coin", extra={"preserveAspect": True}),
            text("txtPrice", (255, 0), (180, 80), "0", 48, GOLD, LEFT)]),
    ]
    q = "@RaceKit/RaceIntro/"
    return {"name": "RaceIntro", "layer": "UI",
            "components": [{"type": "RectTransform"},
                           {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1,
                            "sortingOrder": 30},
                           {"type": "UIStart", "infoPos": q + "InfoPos", "image": q + "Overlay",
                            "txtName": q + "Name/txtName", "txtDesc": q + "Desc/txtDesc",
                            "txtPrice": q + "Prize/txtPrice", "img0": q + "Name", "img1": q + "Desc",
                            "img2": q + "Prize"}],
            "children": [node("Overlay", (0, 0), [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                   "sizeDelta": [0, 0]},
                                                  {"type": "Image", "color": [0, 0, 0, 0], "raycastTarget": False}]),
                         node("InfoPos", (info_x, 0), [rect((10, 10), left)])] + rows}


def kit():
    check = [-1.96, -1.32, -0.68, -0.04, 0.6, 1.24, 1.88]
    return {"name": "RaceKit", "components": [
        {"type": "GamePlay", "startBanner": "@RaceKit/Banners/Start", "finishBanner": "@RaceKit/Banners/Finish",
         "lap2Banner": "@RaceKit/Banners/Lap2", "lap3Banner": "@RaceKit/Banners/Lap3"},
        {"type": "InputSystem"}, {"type": "TimeWJ"}], "children": [
        {"name": "Banners", "children": [
            banner("Start", ACCENT, TEXT, [-2.1, 2.1]),
            banner("Lap2", NITRO, TEXT, [-0.2, 0.2]),
            banner("Lap3", WARM, TEXT, [-0.4, 0.0, 0.4]),
            banner("Finish", [0.05, 0.05, 0.07, 1], TEXT, check)]},
        hud(), intro(),
        {"name": "RaceScreens", "prefab": "RaceScreens"}]}  # pause and results (tools/make_race_screens.py)


def main():
    out = os.path.join(ROOT, "assets", "prefabs", "RaceKit.json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump(kit(), f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
