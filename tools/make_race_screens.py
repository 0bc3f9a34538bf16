#!/usr/bin/env python3
"""Writes the race screens: assets/prefabs/RaceScreens.json (the pause panel with its out-of-nitro
page and countdown, the results screen with its rows, prize block and prompts, the race scene's
message window) and their pictures assets/sprites/rs_*.png (medals, countdown digits, banners).

Layout units are the 1920x1080 reference canvas, in the reward panels' theme. Every visible word
is a text-sheet key (a TextTag name or a dynamic text id of tools/make_sheets.py).
Run it again after changing a layout and commit the output.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sprites as spr  # noqa: E402
from make_reward_panels import (BODY, CENTER, HEADER, LEFT, RIGHT, SMALL, T, TITLE, backdrop, button, icon,  # noqa: E402
                                image, label, node, number, panel, stretch, text, write)

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
ROOT = "RaceScreens"
ON_ACCENT = T["onAccent"]


def ref(*parts):
    return "@" + "/".join((ROOT,) + parts)


# ------------------------------------------------------------------ pictures
def segment(x, y, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
    return math.hypot(x - ax - ex * t, y - ay - ey * t)


def stroke(x, y, pts, width):
    return min(segment(x, y, *pts[i], *pts[i + 1]) for i in range(len(pts) - 1)) - width


def arc(cx, cy, r, a0, a1, n=14):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


DIGITS = {  # strokes on a 256 x 256 box, y down
    1: [[(100, 70), (140, 40), (140, 216)], [(96, 216), (184, 216)]],
    2: [arc(128, 92, 52, 200, 360) + [(172, 130), (80, 216), (184, 216)]],
    3: [arc(126, 86, 48, 200, 450), arc(126, 168, 52, 270, 520)],
}


def digit(n):
    def shade(x, y):
        d = min(stroke(x, y, s, 18) for s in DIGITS[n])
        c = spr.fill(d - 8, (0.05, 0.08, 0.13, 0.85))  # dark outline so it reads over the track
        return spr.over(spr.fill(d, (1, 1, 1)), c)
    return shade


MEDAL = {1: ((1.0, 0.80, 0.2), (0.78, 0.50, 0.05)), 2: ((0.86, 0.89, 0.94), (0.55, 0.58, 0.66)),
         3: ((0.86, 0.55, 0.30), (0.58, 0.32, 0.14))}


def medal(n):
    light, dark = MEDAL[n]

    def shade(x, y):
        c = (0, 0, 0, 0)
        for sx in (-1, 1):  # ribbon tails
            tail = [(64 + sx * 8, 8), (64 + sx * 40, 8), (64 + sx * 22, 70), (64 - sx * 6, 70)]
            c = spr.over(spr.fill(spr.polygon(x, y, tail), (0.10, 0.55, 0.95) if sx < 0 else (0.85, 0.15, 0.25)), c)
        c = spr.over(spr.fill(spr.circle(x, y, 64, 82, 42), dark), c)
        c = spr.over(spr.fill(spr.circle(x, y, 64, 82, 35), spr.lerp(light, dark, (y - 50) / 80)), c)
        c = spr.over(spr.fill(spr.polygon(x, y, spr.star_points(64, 84, 24, 10)), (1, 1, 1, 0.9)), c)
        return c
    return shade


def banner(col, dark):
    def shade(x, y):
        body = [(40, 20), (984, 20), (944, 80), (984, 140), (40, 140), (80, 80)]
        c = spr.fill(spr.polygon(x, y, body), dark)
        if spr.polygon(x, y, body) < -6:
            c = (*spr.lerp(col, dark, (y - 20) / 150), 1)
        return c
    return shade


def slide(col):
    def shade(x, y):
        u = x / 1024
        a = max(0.0, 1 - abs(u - 0.5) * 2) ** 0.7 * (1 - abs(y - 32) / 32)
        return (*col, 0.55 * a)
    return shade


SPRITES = {
    **{f"rs_count_{n}": (256, 256, digit(n)) for n in (1, 2, 3)},
    **{f"rs_medal_{n}": (128, 128, medal(n)) for n in (1, 2, 3)},
    "rs_banner_win": (1024, 160, banner((1.0, 0.82, 0.25), (0.80, 0.45, 0.05))),
    "rs_banner_lose": (1024, 160, banner((0.85, 0.25, 0.30), (0.45, 0.08, 0.12))),
    "rs_slide_win": (1024, 64, slide((1.0, 0.79, 0.2))),
    "rs_slide_lose": (1024, 64, slide((0.6, 0.65, 0.76))),
}


def draw_sprites():
    out = os.path.join(ASSETS, "sprites")
    for name, (w, h, shade) in SPRITES.items():
        spr.write_png(os.path.join(out, name + ".png"), w, h, spr.render(w, h, shade))
        print("wrote", "sprites/" + name + ".png")


# ------------------------------------------------------------------ widgets
def words(name, size, color, key, box, pos=(0, 0), align=CENTER, active=True):
    return label(name, size, color, key, box, pos, align, active)


def primary(name, size, pos, key, kind="primary", active=True, font=HEADER, icon_sprite=None, anchor=None):
    dark = kind in ("primary", "warm")
    kids = [words("Text", font, ON_ACCENT if dark else T["text"], key, (size[0] - 40, size[1] - 10))]
    if icon_sprite:
        kids = [icon("Icon", icon_sprite, int(size[1] * 0.62), (-size[0] / 2 + size[1] * 0.5, 0)),
                words("Text", font, ON_ACCENT if dark else T["text"], key, (size[0] - size[1] - 30, size[1] - 10),
                      (size[1] * 0.35, 0))]
    return button(name, size, pos, kind, kids, active, anchor=anchor)


def toggle(name, pos, key, chosen=True):
    # White when chosen, grey (the panel's 124 of 255) when not: the pause panel tints the button
    # itself whenever a choice is marked.
    b = button(name, (240, 120), pos, "primary", [words("Text", BODY + 2, ON_ACCENT, key, (224, 110))])
    b["components"][1]["color"] = "#FFFFFF" if chosen else "#7C7C7C"
    return b


def marker(name, parent_size=(240, 120)):
    # The panel moves it onto the option not chosen; the button's own grey shows that, so the
    # marker draws nothing over it.
    return node(name, parent_size, (0, 0))


def slider(name, y, tag):
    # A finger-tall touch area round a thin track; the fill and the handle follow the track.
    path = ("PauseView", "Root", "imgPause", "Settings", name + "Row", name, "Track")
    return node(name + "Row", (760, 120), (0, y), children=[
        words("Label", BODY, T["textDim"], tag, (200, 70), (-270, 0), LEFT),
        node(name, (500, 120), (110, 0), [image("#FFFFFF00"), {
            "type": "Slider", "fillRect": ref(*path, "Fill"), "handleRect": ref(*path, "Handle"), "value": 0.5}],
             [node("Track", (500, 36), (0, 0), [image(T["card"], "button", True, raycast=False)], [
                 node("Fill", (0, 0), (0, 0), [image(T["accent"], "button", True, raycast=False)], anchor=(0, 0, 0.5, 1)),
                 node("Handle", (64, 64), (0, 0), [image(T["text"], "circle", raycast=False)],
                      anchor=(0.5, 0.5, 0.5, 0.5))])])])


# ------------------------------------------------------------------ pause panel
def pause_view():
    settings = node("Settings", (780, 560), (300, -30), children=[
        words("SteeringLabel", BODY, T["textDim"], 6202, (200, 70), (-270, 200), LEFT),
        toggle("btnGray", (0, 200), 6203),
        toggle("btnArrow", (264, 200), 6204),
        words("CameraLabel", BODY, T["textDim"], "Camera", (200, 70), (-270, 50), LEFT),
        toggle("btnInCar", (0, 50), 6205),
        toggle("btnOutCar", (264, 50), 6206, chosen=False),
        slider("musicSlider", -95, "Music"),
        slider("soundSlider", -225, "Sound"),
    ])
    # The markers start on the buttons not chosen by default (tilt, chase). The camera pair is
    # not marked again when the panel opens, so its grey starts in the layout.
    settings["children"][2]["children"].append(marker("imgNoSet0"))
    settings["children"][5]["children"].append(marker("imgNoSet1"))
    actions = node("Actions", (560, 620), (-390, -30), children=[
        primary("btnResume", (520, 150), (0, 220), "Resume", font=HEADER + 4),
        primary("btnRestart", (520, 120), (0, 60), "Restart", "secondary"),
        primary("btnMenu", (520, 120), (0, -80), "Exit", "secondary"),
        primary("btnGetFreeNosP", (520, 130), (0, -230), "Free_nos", "warm", icon_sprite="nitro", active=False),
    ])
    page = panel("imgPause", (1560, 860), (0, 0), children=[
        words("Title", TITLE, T["text"], "pause", (1000, 100), (0, 350)),
        node("Rule", (1440, 4), (0, 290), [image(T["panelEdge"], raycast=False)]),
        actions, settings])
    nos = panel("imgNos", (1080, 760), (0, 0), active=False, children=[
        icon("Icon", "nitro", 200, (0, 230)),
        words("Title", TITLE, T["warm"], 6200, (1000, 100), (0, 90)),
        words("Sub", BODY, T["textDim"], 6201, (980, 70), (0, 0)),
        primary("btnGetFreeNos", (520, 140), (0, -120), "Free_nos", "warm", icon_sprite="nitro"),
        primary("btnNosResume", (420, 120), (0, -280), "Resume", "secondary", font=BODY + 4),
    ])
    count = node("Countdown", (360, 360), (0, 40), [
        image("#FFFFFF", "rs_count_3", raycast=False),
        {"type": "PauseAni", "img": ref("PauseView", "Root", "Countdown"),
         "daosu": ["rs_count_1", "rs_count_2", "rs_count_3"], "fontsize": 200}], active=False)
    root = backdrop("Root", [page, nos, count], active=False, color="#05080F99")
    loading = backdrop("Load", [words("Text", HEADER, T["text"], "Loading", (800, 100))], active=False,
                       color="#05080FF2")
    R = ("PauseView", "Root")
    P = R + ("imgPause",)
    pv = stretch("PauseView", [{
        "type": "PauseView", "UIRoot": ref(*R),
        "btnResume": ref(*P, "Actions", "btnResume"), "btnMenu": ref(*P, "Actions", "btnMenu"),
        "btnRestart": ref(*P, "Actions", "btnRestart"), "btnGetFreeNosP": ref(*P, "Actions", "btnGetFreeNosP"),
        "btnGray": ref(*P, "Settings", "btnGray"), "btnArrow": ref(*P, "Settings", "btnArrow"),
        "btnInCar": ref(*P, "Settings", "btnInCar"), "btnOutCar": ref(*P, "Settings", "btnOutCar"),
        "imgNoSet0": ref(*P, "Settings", "btnArrow", "imgNoSet0"),
        "imgNoSet1": ref(*P, "Settings", "btnOutCar", "imgNoSet1"),
        "musicSlider": ref(*P, "Settings", "musicSliderRow", "musicSlider"),
        "soundSlider": ref(*P, "Settings", "soundSliderRow", "soundSlider"),
        "btnGetFreeNos": ref(*R, "imgNos", "btnGetFreeNos"),
        "btnNosResume": ref(*R, "imgNos", "btnNosResume"),
        "imgPause": ref(*R, "imgPause"), "imgNos": ref(*R, "imgNos"), "Load": ref("PauseView", "Load"),
        "pauseAni": ref(*R, "Countdown")}], [root, loading])
    return pv


# ------------------------------------------------------------------ results screen
ROW_PITCH, LAP_PITCH, PRIZE_PITCH = 64, 54, 58
CLASS_COLORS = {"C": T["textDim"], "B": "#5BD17A", "A": T["accent"], "S": T["gem"], "SS": T["warm"], "SSS": T["danger"]}


def rank_row():
    # Columns: position, driver, class badge, car, time. The background shows on odd rows only.
    return node("CarsInfoOver", (900, ROW_PITCH - 6), (0, 0), [image(T["cardHi"], "panel", True, raycast=False), {
        "type": "OverRankInfo", "img": "@CarsInfoOver", "rank": "@CarsInfoOver/rank",
        "playername": "@CarsInfoOver/playername", "carname": "@CarsInfoOver/carname", "time": "@CarsInfoOver/time",
        "carrate": "@CarsInfoOver/carrate", "carrateText": "@CarsInfoOver/carrate/Letters",
        "sp": ["button"] * 6, "playerColor": T["gold"]}], [
        number("rank", BODY, T["text"], (80, 56), (-400, 0), value="1"),
        number("playername", BODY - 2, T["text"], (330, 56), (-180, 0), LEFT, value=""),
        node("carrate", (74, 44), (40, 0), [image(T["accent"], "button", True, raycast=False)],
             [number("Letters", SMALL, ON_ACCENT, (74, 44), value="C")]),
        number("carname", BODY - 2, T["text"], (200, 56), (190, 0), LEFT, value=""),
        number("time", BODY - 2, T["text"], (180, 56), (360, 0), RIGHT, value="00:00.00"),
    ], active=False)


def lap_row():
    return node("overLapInfo", (820, LAP_PITCH - 4), (0, 0), [{
        "type": "OverLapInfo", "lap": "@overLapInfo/lap", "time": "@overLapInfo/time",
        "useNosAndCrash": "@overLapInfo/useNosAndCrash"}], [
        number("lap", BODY - 2, T["textDim"], (140, 50), (-330, 0), LEFT, value="Lap1"),
        number("time", BODY - 2, T["text"], (200, 50), (-140, 0), LEFT, value="00:00.00"),
        number("useNosAndCrash", SMALL, T["textDim"], (420, 50), (200, 0), RIGHT, value=""),
    ], active=False)


def prize_row(name, caption, amount_name, y, big=False):
    size = HEADER if big else BODY + 2
    cap = caption if isinstance(caption, dict) else words("Caption", BODY, T["text"] if big else T["textDim"], caption,
                                                          (480, 56), (-150, 0), LEFT)
    return node(name, (820, PRIZE_PITCH - 4), (0, y), [], [
        cap,
        icon("Coin", "coin", 52 if big else 44, (200, 0)),
        number(amount_name, size, T["gold"], (200, 56), (320, 0), RIGHT),
    ])


def over_view():
    R = ("OverView", "Root")
    S = R + ("imgSettlement", "Sheet")
    H = S + ("Header",)
    B = R + ("imgSettlement", "Bottom")
    # The banner: a slide across the screen, then the stamp popping in with its words.
    slide_img = node("Slide", (1920, 150), (0, 0), [image("#FFFFFF", "rs_slide_win", raycast=False), {
        "type": "MoveAni", "enabled": False, "rct": ref(*R, "imgWinOrLose", "Slide"),
        "img": ref(*R, "imgWinOrLose", "Slide"), "aniTime": 0.5,
        "positionAc": [[0, -1, 0, 0], [1, 0, 0, 0]]}])
    pop = node("Pop", (1100, 172), (0, 0), [image("#FFFFFF", "rs_banner_win", raycast=False), {
        "type": "SettleAni", "enabled": False, "img": ref(*R, "imgWinOrLose", "Pop"), "aniTime": 0.45,
        "scaleAc": [[0, 2.2, 0, 0], [0.6, 0.95, 0, 0], [1, 1, 0, 0]], "alphaAc": [[0, 0, 0, 0], [0.4, 1, 0, 0],
                                                                                      [1, 1, 0, 0]]}],
               [number("txtWinOrLose", TITLE + 12, ON_ACCENT, (900, 140), value="")])
    banner_group = stretch("imgWinOrLose", [image("#00000000", raycast=False)], [slide_img, pop], active=False)

    stars = []
    for k in range(3):
        x = 520 + k * 120
        stars.append(icon(f"StarBack{k}", "star_empty", 104, (x, 20)))
        stars.append(icon(f"Star{k}", "star", 104, (x, 20)))
    medal = node("imgRank", (130, 130), (-300, 10), [image("#FFFFFF", "rs_medal_1", raycast=False), {
        "type": "SettleAni", "enabled": False, "img": ref(*H, "imgRank"), "aniTime": 0.35,
        "scaleAc": [[0, 1.8, 0, 0], [1, 1, 0, 0]], "alphaAc": [[0, 0, 0, 0], [0.5, 1, 0, 0], [1, 1, 0, 0]]}])
    header = node("Header", (1740, 170), (0, 300), [], [
        words("Title", TITLE, T["text"], "Result", (420, 90), (-660, 30), LEFT),
        # Its words are the screen's: the first-pass caption, "Pass" or "Fail".
        number("txtFirstPass", BODY + 2, T["warm"], (420, 56), (-660, -42), LEFT, value=""),
        medal,
        words("PosLabel", SMALL, T["textDim"], 6215, (200, 40), (-140, 50)),
        number("txtRank", TITLE + 24, T["gold"], (200, 110), (-140, -10), value="1"),
        words("TimeLabel", SMALL, T["textDim"], 6216, (300, 40), (170, 50)),
        number("txtTime", HEADER + 4, T["text"], (300, 80), (170, -10), value="00:00.00"),
    ] + stars)
    col_head = node("OrderHead", (900, 44), (-440, 200), [], [
        words("Pos", SMALL, T["textDim"], 6227, (120, 44), (-400, 0)),
        words("Driver", SMALL, T["textDim"], 6220, (330, 44), (-180, 0), LEFT),
        words("Car", SMALL, T["textDim"], 6221, (280, 44), (150, 0), LEFT),
        words("Time", SMALL, T["textDim"], 6216, (180, 44), (360, 0), RIGHT),
    ])
    order = node("CarsInfoOverPos", (900, ROW_PITCH), (-440, 150), [])
    laps = node("overLapInfoPos", (820, LAP_PITCH), (450, 190), [], [
        number("txtToatl", BODY, T["text"], (820, 50), (0, 0), LEFT, value=""),
    ])
    record = words("txtRecord", BODY - 2, T["textDim"], 6217, (300, 50), (190, 0), LEFT)
    record["children"] = [
        number("txtBestTime", BODY, T["text"], (200, 50), (250, 0), LEFT, value="00:00.00"),
        number("txttime", BODY, T["text"], (220, 50), (450, 0), LEFT, value=""),
    ]
    best = node("Best", (820, 56), (450, -20), [], [record])
    best["children"][0]["position"] = [-260, 0, 0]
    star_caption = number("txtForStar", BODY, T["textDim"], (480, 56), (-150, 0), LEFT, value="")
    prize = node("Prize", (820, 330), (450, -240), [], [
        words("Head", BODY, T["warm"], 6218, (820, 50), (0, 140), LEFT),
        node("Rule", (820, 3), (0, 112), [image(T["panelEdge"], raycast=False)]),
        prize_row("FirstPassRow", "First_Pass", "txtFirstPassPrize", 80),
        prize_row("StarRow", star_caption, "txtStarPrize", 80 - PRIZE_PITCH),
        prize_row("RecordRow", "New_Recond", "txtRecondPrize", 80 - 2 * PRIZE_PITCH),
        prize_row("TotalRow", 6219, "txtAllRecond", 80 - 3 * PRIZE_PITCH - 14, big=True),
        words("NoReward", BODY, T["textDim"], 6224, (820, 60), (0, 20), active=False),
    ])
    sheet = panel("Sheet", (1800, 790), (0, 85), children=[
        header, node("Rule", (1740, 3), (0, 200 + 35), [image(T["panelEdge"], raycast=False)]),
        col_head, order, laps, best, prize])
    bar = node("Bottom", (1920, 150), (0, -540 + 54 + 75), [], [
        primary("btnGetFreeCoins", (460, 130), (-640, 0), "Free_nos", "warm", icon_sprite="nitro", active=False),
        primary("btnRunAgain", (400, 130), (220, 0), "Run_Again", "secondary", active=False),
        primary("btnContinue", (440, 140), (676, 0), "Continue", active=False),
    ])
    # The bar sits in the sheet's layer, so the offer and the prompt copied there cover it.
    settlement = stretch("imgSettlement", [image("#05080FA8", raycast=False)], [sheet, bar], active=False)
    # Alone on screen under the right thumb, at the edge whatever the screen's shape.
    nxt = primary("btnNext", (420, 140), (-54 - 210, 54 + 75), "NEXT", active=False, anchor=(1, 0, 1, 0))
    rate = rate_prompt()
    templates = node("Templates", (0, 0), (0, 0), [], [rank_row(), lap_row(), rate], active=False)
    root = stretch("Root", [], [banner_group, settlement, nxt], active=False)
    fields = {
        "type": "OverView", "UIRoot": ref(*R), "messageWindow": ref("MessageWindow"),
        "Rate": ref("OverView", "Templates", "Rate"), "Reward": "#RewardPanel", "Prize": ref(*S, "Prize"),
        "btnRunAgain": ref(*B, "btnRunAgain"), "btnGetFreeCoins": ref(*B, "btnGetFreeCoins"),
        "btnContinue": ref(*B, "btnContinue"), "btnNext": ref(*R, "btnNext"),
        "txtRank": ref(*H, "txtRank"), "txtTime": ref(*H, "txtTime"), "txtFirstPass": ref(*H, "txtFirstPass"),
        "txtToatl": ref(*S, "overLapInfoPos", "txtToatl"), "txtRecord": ref(*S, "Best", "txtRecord"),
        "txtBestTime": ref(*S, "Best", "txtRecord", "txtBestTime"), "txttime": ref(*S, "Best", "txtRecord", "txttime"),
        "txtAllRecond": ref(*S, "Prize", "TotalRow", "txtAllRecond"),
        "txtFirstPassPrize": ref(*S, "Prize", "FirstPassRow", "txtFirstPassPrize"),
        "txtStarPrize": ref(*S, "Prize", "StarRow", "txtStarPrize"),
        "txtRecondPrize": ref(*S, "Prize", "RecordRow", "txtRecondPrize"),
        "txtForStar": ref(*S, "Prize", "StarRow", "txtForStar"),
        "txtWinOrLose": ref(*R, "imgWinOrLose", "Pop", "txtWinOrLose"), "noReward": ref(*S, "Prize", "NoReward"),
        "imgWinOrLose": ref(*R, "imgWinOrLose"), "imgSettlement": ref(*R, "imgSettlement"),
        "imgRank": ref(*H, "imgRank"), "bottom": ref(*B),
        "stars": [ref(*H, f"Star{k}") for k in range(3)],
        "CarsInfoOver": ref("OverView", "Templates", "CarsInfoOver"), "CarsInfoOverPos": ref(*S, "CarsInfoOverPos"),
        "overLapInfo": ref("OverView", "Templates", "overLapInfo"), "overLapInfoPos": ref(*S, "overLapInfoPos"),
        "settleAni": ref(*R, "imgWinOrLose", "Pop"), "moveAni": ref(*R, "imgWinOrLose", "Slide"),
        "successorfail": ["rs_banner_win", "rs_banner_lose", "rs_slide_win", "rs_slide_lose"],
        "ranksprites": ["rs_medal_1", "rs_medal_2", "rs_medal_3"]}
    ov = stretch("OverView", [fields], [root, templates])
    # Row paths inside the templates are written from the template's own root; re-root them.
    for t in templates["children"][:2]:
        comp = t["components"][-1]
        for k, v in list(comp.items()):
            if isinstance(v, str) and v.startswith("@" + t["name"]):
                comp[k] = ref("OverView", "Templates") + "/" + v[1:]
    return ov


def rate_prompt():
    stars = [icon(f"Star{k}", "star", 80, (-180 + k * 90, 60)) for k in range(5)]
    box = panel("Panel", (960, 520), (0, 0), children=[
        words("Text", HEADER, T["text"], "Rate_us_5_stars_if_you_like_this_game", (880, 140), (0, 160)),
        *stars,
        primary("btnRate", (360, 120), (-200, -150), 6225),
        primary("btnCanel", (360, 120), (200, -150), 6226, "secondary"),
    ])
    return backdrop("Rate", [box])


# ------------------------------------------------------------------ message window
def message_window():
    toast = node("Toast", (1100, 110), (0, 0), [image(T["panel"], "toast", True), {
        "type": "MessageAni", "rct": ref("MessageWindow", "Toast"), "img": ref("MessageWindow", "Toast"),
        "txt": ref("MessageWindow", "Toast", "Text"), "aniTime": 1.8, "posY": 160,
        "positionAc": [[0, 0, 0, 0], [1, 1, 0, 0]], "alphaAc": [[0, 0, 0, 0], [0.1, 1, 0, 0], [0.8, 1, 0, 0],
                                                                 [1, 0, 0, 0]]}],
                 [number("Text", BODY + 4, T["text"], (1060, 100), value="")], active=False)
    popup = panel("Popup", (1000, 520), (0, 0), children=[
        number("Text", BODY + 2, T["text"], (900, 240), (0, 80), value=""),
        primary("btnBuy", (360, 120), (-200, -160), "OK"),
        primary("btnCanel", (360, 120), (200, -160), "Cancel", "secondary"),
    ], active=False)
    return stretch("MessageWindow", [{
        "type": "MessageWindow", "tanchang": ref("MessageWindow", "Popup"),
        "txtMessageTanKuang": ref("MessageWindow", "Popup", "Text"), "btnBuy": ref("MessageWindow", "Popup", "btnBuy"),
        "btnCanel": ref("MessageWindow", "Popup", "btnCanel"), "tusi": ref("MessageWindow", "Toast")}],
        [toast, popup])


def race_screens():
    root = {"name": ROOT, "layer": "UI", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1, "sortingOrder": 20},
        {"type": "UIAnimation"}],
        "children": [over_view(), pause_view(), message_window()]}
    write(ROOT, root)


def main():
    if "--no-sprites" not in sys.argv:
        draw_sprites()
    race_screens()


if __name__ == "__main__":
    main()
