#!/usr/bin/env python3
"""Lays out the garage scene's screens: one prefab per panel in assets/prefabs/ (ui_*.json), in the
look of assets/data/ui_theme.json, and the short entries of assets/scenes/Garage.json that pull
them in and wire them to the scene (cameras, car stage, each other).

Texts come from the text sheets: tags of the static sheet by name, the garage's own words by their
key in make_sheets.UI_TEXTS. Rerun after changing a layout or the theme and commit the output.
"""
import json
import math
import os

from make_sheets import EPISODES, RACE_SCENES, ui_text_id

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
with open(os.path.join(ASSETS, "data", "ui_theme.json"), encoding="utf-8") as f:
    THEME = json.load(f)
C = THEME["colors"]
TYPE = THEME["type"]
INSET = THEME["safeInset"]
MIDDLE, LEFT, RIGHT, UPPER_LEFT, UPPER = 4, 3, 5, 0, 1
CENTRE, TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT = (0.5, 0.5), (0, 1), (1, 1), (0, 0), (1, 0)
TOP, BOTTOM, LEFT_MID, RIGHT_MID = (0.5, 1), (0.5, 0), (0, 0.5), (1, 0.5)


def col(name, a=None):
    c = list(C[name])
    if a is not None:
        c[3] = a
    return c


# ---------------------------------------------------------------- building blocks

def node(name, size=None, pos=(0, 0), anchor=CENTRE, pivot=(0.5, 0.5), comps=(), children=(), active=True,
         stretch=False, scale=None, rotation=None):
    rt = {"type": "RectTransform"}
    if stretch:
        rt.update(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])
    else:
        rt.update(anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot), sizeDelta=list(size or (100, 100)))
    n = {"name": name, "layer": "UI", "components": [rt] + list(comps)}
    if pos != (0, 0):
        n["position"] = [pos[0], pos[1], 0]
    if scale is not None:
        n["scale"] = list(scale)
    if rotation is not None:
        n["rotation"] = list(rotation)
    if not active:
        n["active"] = False
    if children:
        n["children"] = list(children)
    return n


def image(sprite=None, color=(1, 1, 1, 1), sliced=False, raycast=True, fill=None, preserve=False):
    c = {"type": "Image", "color": list(color)}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = 1
        c["sliceBorder"] = 40
    if fill is not None:
        c.update(imageType=2, fillMethod=0, fillOrigin=0, fillAmount=fill)
    if not raycast:
        c["raycastTarget"] = False
    if preserve:
        c["preserveAspect"] = True
    return c


def text_comps(words, size, color, align=MIDDLE, text=""):
    """words: a static tag name ("PLAY"), a garage key ("@tap_to_play") or None (set by code)."""
    comps = [{"type": "Text", "text": text, "fontSize": size, "alignment": align, "color": list(color),
              "raycastTarget": False}]
    if isinstance(words, str) and words.startswith("@"):
        comps.append({"type": "UIWjTextInt", "key": [ui_text_id(words[1:])]})
    elif words:
        comps.append({"type": "UIWjTextTag", "textTag": words})
    return comps


def label(name, size, pos=(0, 0), words=None, font=None, color=None, align=MIDDLE, anchor=CENTRE, pivot=(0.5, 0.5),
          text="", active=True):
    return node(name, size, pos, anchor, pivot, text_comps(words, font or TYPE["body"], color or col("text"), align,
                                                            text), active=active)


def panel(name, size, pos=(0, 0), anchor=CENTRE, pivot=(0.5, 0.5), children=(), color=None, active=True, comps=()):
    return node(name, size, pos, anchor, pivot, [image("panel", color or col("panel"), sliced=True)] + list(comps),
                children, active)


def backdrop(name="Backdrop"):
    return node(name, stretch=True, comps=[image(None, col("backdrop"))])


def button(name, size, pos=(0, 0), anchor=CENTRE, pivot=(0.5, 0.5), words=None, icon=None, style="primary",
           font=None, children=(), active=True, icon_size=None, text_color=None):
    fills = {"primary": col("accent"), "secondary": col("secondary"), "warm": col("warm"), "danger": col("danger"),
             "ghost": [1, 1, 1, 0.001], "panel": col("panelSolid"), "good": col("good")}
    dark_text = style in ("primary", "warm", "good")
    kids = []
    w, h = size
    if icon:
        isz = icon_size or min(h - 28, 96)
        ix = 0 if words is None else -w / 2 + isz / 2 + 26
        kids.append(node("Icon", (isz, isz), (ix, 0), comps=[image(icon, col("textDark") if dark_text and icon in (
            "play", "video", "back", "gear", "plus", "close") else [1, 1, 1, 1], raycast=False, preserve=True)]))
    if words is not None:
        lw = w - (isz + 40 if icon else 24)
        lx = (isz + 26) / 2 if icon else 0
        kids.append(label("Text", (lw, h), (lx, 0), words, font or TYPE["body"],
                          text_color or (col("textDark") if dark_text else col("text"))))
    comps = [image("button", fills[style], sliced=True), {"type": "Button"}]
    return node(name, size, pos, anchor, pivot, comps, kids + list(children), active)


def icon_button(name, sprite, size=130, pos=(0, 0), anchor=CENTRE, style="panel", words=None, children=(),
                active=True):
    """A square icon button; `words` puts a small caption under the icon."""
    kids = [node("Icon", (size * 0.62, size * 0.62), (0, 8 if words else 0),
                 comps=[image(sprite, raycast=False, preserve=True)])]
    if words:
        kids.append(label("Text", (size + 60, 40), (0, -size / 2 - 4), words, TYPE["small"] - 2, col("text")))
    comps = [image("button", {"panel": col("panelSolid"), "primary": col("accent")}[style], sliced=True),
             {"type": "Button"}]
    return node(name, (size, size), pos, anchor, (0.5, 0.5), comps, kids + list(children), active)


def balance(name, sprite, txt_name, plus_name, pos, anchor=TOP_RIGHT, plus_icon="plus"):
    """A balance pill: icon, number, and a round "+" (video or shop) button at its right end."""
    return panel(name, (330, 92), pos, anchor, (1, 1), [
        node("Icon", (76, 76), (-125, 0), comps=[image(sprite, raycast=False, preserve=True)]),
        label(txt_name, (160, 80), (0, 0), None, TYPE["body"] + 4, col("text"), LEFT, text="0"),
        icon_button(plus_name, plus_icon, 76, (125, 0), style="primary"),
    ], color=col("panelSolid"))


def write(name, tree):
    with open(os.path.join(ASSETS, "prefabs", name + ".json"), "w", encoding="utf-8") as f:
        json.dump(tree, f, ensure_ascii=False, indent=1)
        f.write("\n")


def ref(*parts):
    return "@" + "/".join(parts)


# ---------------------------------------------------------------- main menu

LANGS = [("btnLgEnglish", "English"), ("btnLgJapanese", "Chinese"), ("btnLgFrench", "French"),
         ("btnLgSpainish", "Spainish"), ("btnLgPortuguese", "Portuguese"), ("btnLgGerman", "German"),
         ("btnLgRussian", "Russian"), ("btnLgArabic", "Arabic"), ("btnLgKorean", "Korean")]


def menu_view():
    R = "MenuView/Root"
    flags = []
    for i, (btn, flag) in enumerate(LANGS):
        flags.append(node(btn, (150, 100), ((i % 3 - 1) * 170, 120 - (i // 3) * 120),
                          comps=[image("flag_" + flag), {"type": "Button"}]))
    root = node("Root", stretch=True, active=False, children=[
        label("Title", (1100, 130), (INSET + 10, -INSET - 10), "@game_title", 110, col("text"), UPPER_LEFT, TOP_LEFT,
              (0, 1)),
        node("TitleBar", (420, 10), (INSET + 16, -INSET - 150), TOP_LEFT, (0, 1), [image("bar", col("accent"))]),
        label("Tagline", (1100, 60), (INSET + 14, -INSET - 170), "Message_The_use_of_nitrogen_can_greatly_increase_your_speed",
              TYPE["small"], col("textDim"), UPPER_LEFT, TOP_LEFT, (0, 1)),
        button("btnPlay", (460, 150), (-INSET, INSET), BOTTOM_RIGHT, (1, 0), "PLAY", "play", font=TYPE["header"] + 6),
        label("txtTapToPlay", (460, 50), (-INSET, INSET + 160), "@tap_to_play", TYPE["small"], col("textDim"), MIDDLE,
              BOTTOM_RIGHT, (1, 0)),
        # The tutorial, over the play button; its badge and pulse call a new player to it.
        button("btnGuide", (460, 110), (-INSET, INSET + 230), BOTTOM_RIGHT, (1, 0), "@tutorial", "hand_r",
               style="secondary", children=[
                   node("imgGuideNew", (120, 52), (14, 18), TOP_RIGHT, (1, 0.5), [image("button", col("warm"), sliced=True)],
                        [label("Text", (110, 50), (0, 0), "@new_badge", TYPE["small"], col("textDark"))])]),
        button("btnMore", (300, 110), (INSET, INSET), BOTTOM_LEFT, (0, 0), "More_Ads", style="secondary"),
        button("btnExit", (240, 110), (INSET + 330, INSET), BOTTOM_LEFT, (0, 0), "Exit", style="secondary"),
        node("btnSelecteLanguage", (300, 110), (-INSET, -INSET), TOP_RIGHT, (1, 1),
             [image("button", col("panelSolid"), sliced=True), {"type": "Button"}], [
                 node("imgCurrentLanguage", (96, 64), (-84, 0), comps=[image("flag_English", raycast=False)]),
                 label("Text", (170, 60), (56, 0), "@language", TYPE["small"], col("text"))]),
        node("btnOpenWeb", (110, 110), (-INSET - 320, -INSET), TOP_RIGHT, (1, 1),
             [image("button", col("panelSolid"), sliced=True), {"type": "Button"}],
             [node("Icon", (64, 64), comps=[image("play", raycast=False)])]),
        icon_button("btnShare", "gift", 110, (-INSET - 500, -INSET - 55), TOP_RIGHT),
        icon_button("btnRate", "star", 110, (-INSET - 630, -INSET - 55), TOP_RIGHT),
        panel("imgLanguages", (560, 420), (-INSET, -INSET - 130), TOP_RIGHT, (1, 1), flags, col("panelSolid"),
              active=True),
    ])
    comps = [{"type": "MenuView", "UIRoot": ref(R)}]
    for k in ("btnMore", "btnPlay", "btnExit", "btnOpenWeb", "btnShare", "btnRate", "btnSelecteLanguage", "btnGuide"):
        comps[0][k] = ref(R, k)
    comps[0]["imgGuideNew"] = ref(R, "btnGuide", "imgGuideNew")
    for btn, _ in LANGS:
        comps[0][btn] = ref(R, "imgLanguages", btn)
    comps[0].update(imgCurrentLanguage=ref(R, "btnSelecteLanguage", "imgCurrentLanguage"),
                    imgLanguages=ref(R, "imgLanguages"), txtTapToPlay=ref(R, "txtTapToPlay"),
                    webAddress="https://apexdrift.example/")
    return node("MenuView", stretch=True, comps=comps, children=[root])


def share_view():
    R = "ShareView/Root"
    box = panel("Panel", (900, 460), children=[
        label("txtTitle", (800, 120), (0, 110), "@exit_title", TYPE["header"], col("text")),
        button("btnYes", (320, 120), (-180, -90), words="@yes", style="danger", text_color=col("text")),
        button("btnNo", (320, 120), (180, -90), words="@no"),
        icon_button("btnClose", "close", 96, (450 - 40, 230 - 40), style="panel"),
    ], color=col("panelSolid"))
    root = node("Root", stretch=True, active=False, children=[backdrop(), box])
    return node("ShareView", stretch=True, comps=[{
        "type": "ShareView", "UIRoot": ref(R), "btnClose": ref(R, "Panel/btnClose"), "btnYes": ref(R, "Panel/btnYes"),
        "btnNo": ref(R, "Panel/btnNo"), "txtTitle": ref(R, "Panel/txtTitle")}], children=[root])


def rate_panel():
    return node("RatePanel", stretch=True, comps=[{"type": "RatePanel", "btnRate": "@RatePanel/Panel/btnRate",
                                                  "btnCanel": "@RatePanel/Panel/btnCanel"}], children=[
        backdrop(),
        panel("Panel", (960, 460), children=[
            node("Stars", (360, 100), (0, 130), children=[
                node("Star%d" % i, (96, 96), ((i - 1) * 110, 0), comps=[image("star", raycast=False)]) for i in range(3)]),
            label("Text", (860, 130), (0, 10), "Rate_us_5_stars_if_you_like_this_game", TYPE["body"], col("text")),
            button("btnCanel", (320, 110), (-180, -140), words="@later", style="secondary"),
            button("btnRate", (320, 110), (180, -140), words="@rate", icon="star", style="warm"),
        ], color=col("panelSolid"))])


# ---------------------------------------------------------------- garage screen

UP_ROWS = [("Speed", "Speed", "imgUpSpeed", "imgNextSpeed", "txtCurrentSpeed", "txtNextSpeed", "txtSpeedUpCoins",
            "imgSpeedUpPrice", "btnUpSpeed"),
           ("Brake", "Brake", "imgUpBrake", "imgNextBrake", "txtCurrentBrake", "txtNextBrake", "txtBrakeUpCoins",
            "imgBrakeUpPrice", "btnUpBrake"),
           ("Fuel", "Nos", "imgUpNos", "imgNextNos", "txtCurrentFuel", "txtNextFuel", "txtFuelUpCoins",
            "imgFuelUpPrice", "btnUpFuel"),
           ("Acc", "Acc", "imgUpAcc", "imgNextAcc", "txtCurrentAcc", "txtNextAcc", "txtAccUpCoins", "imgAccUpPrice",
            "btnUpAcc")]
# Paint swatches: the shared palette of ten slots.
SWATCHES = [(0.93, 0.93, 0.90, 1), (0.85, 0.12, 0.10, 1), (0.98, 0.75, 0.05, 1), (0.10, 0.55, 0.20, 1),
            (0.10, 0.30, 0.85, 1), (0.55, 0.10, 0.75, 1), (0.95, 0.45, 0.05, 1), (0.12, 0.12, 0.14, 1),
            (0.10, 0.75, 0.85, 1), (0.95, 0.40, 0.65, 1)]


def up_row(row, y):
    key, tag, cur_bar, next_bar, cur_txt, next_txt, price_txt, price_img, btn = row
    return node("Row" + key, (880, 116), (0, y), children=[
        label("Name", (200, 50), (-330, 24), tag, TYPE["small"], col("textDim"), LEFT),
        node("Bar", (420, 24), (-130, -18), comps=[image("bar", col("barBack"), raycast=False)], children=[
            node(next_bar, stretch=True, comps=[image("bar", col("barNext"), raycast=False, fill=0.6)]),
            node(cur_bar, stretch=True, comps=[image("bar", col("accent"), raycast=False, fill=0.5)])]),
        label(cur_txt, (150, 50), (-200, 24), None, TYPE["small"], col("text"), RIGHT, text="0"),
        label("To", (40, 50), (-110, 24), None, TYPE["small"], col("textDim"), MIDDLE, text="→"),
        label(next_txt, (150, 50), (-10, 24), None, TYPE["small"], col("accent"), LEFT, text="0"),
        button(btn, (300, 96), (280, 0), words=None, style="warm", children=[
            node(price_img, (52, 52), (-95, 0), comps=[image("coin", raycast=False, preserve=True)]),
            label(price_txt, (190, 80), (30, 0), None, TYPE["body"], col("textDark"), MIDDLE, text="0")]),
    ])


def cars_view():
    R = "CarsView/Root"
    swatches = []
    for i, c in enumerate(SWATCHES):
        swatches.append(node("btnColor%d" % i, (96, 96), (-560 + i * 112, 20), comps=[
            image("circle", c), {"type": "Button"}], children=[
            node("Owned", (40, 40), (30, -30), comps=[image("tick", raycast=False)])]))
    top = node("top", (1200, 100), (-INSET, -INSET), TOP_RIGHT, (1, 1), children=[
        balance("Coins", "coin", "txtPlayerCoins", "btnGetCoins", (-720, 0), plus_icon="video"),
        balance("Diamonds", "diamond", "txtPlayerTickets", "btnGetDiamond", (-360, 0), plus_icon="video"),
        balance("Nitro", "nitro", "txtPlayerNos", "btnGetNos", (0, 0), plus_icon="video"),
    ])
    up_panel = panel("imgUp", (940, 620), (-INSET, INSET + 40), BOTTOM_RIGHT, (1, 0), [
        label("Title", (880, 70), (0, 250), "Upgrade", TYPE["header"], col("text")),
    ] + [up_row(r, 150 - i * 130) for i, r in enumerate(UP_ROWS)], active=False)
    paint = panel("imgColor", (1400, 230), (0, INSET), BOTTOM, (0.5, 0), swatches + [
        button("btnColorInit", (240, 80), (-560, -70), words="@factory_paint", style="secondary", font=TYPE["small"]),
        button("btnApplyColor", (360, 80), (470, -70), words=None, style="warm", children=[
            label("Text", (150, 70), (-95, 0), "@apply_paint", TYPE["small"], col("textDark")),
            node("Coin", (44, 44), (20, 0), comps=[image("coin", raycast=False)]),
            label("Price", (120, 70), (110, 0), None, TYPE["small"], col("textDark"), LEFT, text="1000")]),
        label("Title", (400, 60), (0, -70), "Paint", TYPE["body"], col("textDim")),
    ], active=False)
    # In the race button's place: a locked car's main action is buying it.
    lock = panel("objLock", (600, 170), (-INSET, INSET - 10), BOTTOM_RIGHT, (1, 0), [
        node("Lock", (84, 84), (-238, 24), comps=[image("lock", raycast=False)]),
        label("Locked", (180, 50), (-85, 40), "Locked", TYPE["small"], col("danger"), LEFT),
        node("PriceIcon", (52, 52), (-248, -40), comps=[image("coin", raycast=False, preserve=True)]),
        label("txtCarCoin", (220, 60), (-105, -40), None, TYPE["header"] - 6, col("gold"), LEFT, text="0"),
        button("btnBuyCar", (250, 130), (160, 0), words="Unlock", style="warm", font=TYPE["header"] - 8),
    ], color=col("panelSolid"), active=False)
    bottom = panel("imgBottom", (700, 150), (-130, INSET), BOTTOM, (0.5, 0), [
        button("btnUp", (300, 110), (-170, 0), words="Upgrade", icon="plus", style="secondary", children=[
            node("UpGradePoint", (40, 40), (140, 45), comps=[image("dot", raycast=False)])]),
        button("btnColor", (300, 110), (170, 0), words="Paint", icon="circle", style="secondary"),
    ])
    name_group = node("CarnameAndrate", (900, 120), (0, -INSET - 150), TOP, (0.5, 1), active=False, children=[
        node("imgLevel", (110, 110), (-330, 0), comps=[image("class_C", raycast=False)]),
        label("txtCarName", (640, 110), (90, 0), None, TYPE["title"], col("text"), LEFT, text=""),
    ])
    loading = panel("Loading", (400, 190), (INSET + 150, -225), LEFT_MID, (0, 0.5), [
        label("Wait", (360, 80), (0, 40), "@waiting_video", TYPE["small"], col("textDim")),
        label("TimeCounter", (360, 90), (0, -40), None, TYPE["title"], col("accent"), text="5"),
    ], color=col("panelSolid"), active=False)
    root = node("Root", stretch=True, active=False, children=[
        node("DragArea", stretch=True, comps=[image(None, (0, 0, 0, 0)), {"type": "DragCamera"}]),
        icon_button("btnBack", "back", 120, (INSET + 60, -INSET - 60), TOP_LEFT),
        icon_button("btnSet", "gear", 120, (INSET + 200, -INSET - 60), TOP_LEFT),
        top,
        name_group,
        icon_button("btnShowSign", "calendar", 130, (INSET + 65, 150), LEFT_MID, words="_7Days_gifts", children=[
            node("Notice", (40, 40), (52, 52), active=False, comps=[image("dot", raycast=False)])]),
        icon_button("btnBonus", "wheel", 130, (INSET + 65, -50), LEFT_MID, words="Lucky_Draw"),
        icon_button("btnGetFree", "video", 130, (INSET + 65, -250), LEFT_MID, words="FreeCoin"),
        node("btnPreCar", (130, 130), (INSET + 330, 0), LEFT_MID, rotation=(0, 0, 180),
             comps=[image("arrow", [1, 1, 1, 1]), {"type": "Button"}]),
        node("btnNextCar", (130, 130), (-INSET - 130, 0), RIGHT_MID, comps=[image("arrow", [1, 1, 1, 1]),
                                                                            {"type": "Button"}]),
        bottom,
        lock,
        up_panel,
        paint,
        loading,
        button("btnNext", (400, 150), (-INSET, INSET), BOTTOM_RIGHT, (1, 0), "START", "play", font=TYPE["header"]),
    ])
    c = {"type": "CarsView", "UIRoot": ref(R), "dragCamera": ref(R, "DragArea"), "top": ref(R, "top"),
         "txtPlayerCoins": ref(R, "top/Coins/txtPlayerCoins"), "txtPlayerTickets": ref(R, "top/Diamonds/txtPlayerTickets"),
         "txtPlayerNos": ref(R, "top/Nitro/txtPlayerNos"), "txtCarName": ref(R, "CarnameAndrate/txtCarName"),
         "txtCarCoin": ref(R, "objLock/txtCarCoin"), "CarnameAndrate": ref(R, "CarnameAndrate"),
         "imgLevel": ref(R, "CarnameAndrate/imgLevel"),
         "carLevel": ["class_C", "class_B", "class_A", "class_S", "class_SS", "class_SSS"],
         "ConisOrDia": [ref(R, "objLock/PriceIcon")], "coin": "coin_s", "dia": "diamond_s",
         "objLock": ref(R, "objLock"), "Rate": "#ui_RatePanel", "imgBottom": ref(R, "imgBottom"),
         "imgUp": ref(R, "imgUp"), "imgColor": ref(R, "imgColor"),
         "btnBack": ref(R, "btnBack"), "btnNextCar": ref(R, "btnNextCar"), "btnPreCar": ref(R, "btnPreCar"),
         "btnBuyCar": ref(R, "objLock/btnBuyCar"), "btnNext": ref(R, "btnNext"), "btnBonus": ref(R, "btnBonus"),
         "btnSet": ref(R, "btnSet"), "btnShowSign": ref(R, "btnShowSign"), "btnGetFree": ref(R, "btnGetFree"),
         "btnGetCoins": ref(R, "top/Coins/btnGetCoins"), "btnGetDiamond": ref(R, "top/Diamonds/btnGetDiamond"),
         "btnGetNos": ref(R, "top/Nitro/btnGetNos"), "btnUp": ref(R, "imgBottom/btnUp"),
         "btnColor": ref(R, "imgBottom/btnColor"), "Loading": ref(R, "Loading"),
         "TimeCounter": ref(R, "Loading/TimeCounter"), "UpGradePoint": ref(R, "imgBottom/btnUp/UpGradePoint"),
         "signNotice": ref(R, "btnShowSign/Notice"),
         "btnColors": [ref(R, "imgColor", "btnColor%d" % i) for i in range(len(SWATCHES))],
         "imgColorlocked": [ref(R, "imgColor", "btnColor%d" % i, "Owned") for i in range(len(SWATCHES))],
         "btnApplyColor": ref(R, "imgColor/btnApplyColor"), "btnColorInit": ref(R, "imgColor/btnColorInit")}
    for key, _, cur_bar, next_bar, cur_txt, next_txt, price_txt, price_img, btn in UP_ROWS:
        row = "imgUp/Row" + key
        c[btn] = ref(R, row, btn)
        c[cur_bar] = ref(R, row, "Bar", cur_bar)
        c[next_bar] = ref(R, row, "Bar", next_bar)
        c[cur_txt] = ref(R, row, cur_txt)
        c[next_txt] = ref(R, row, next_txt)
        c[price_txt] = ref(R, row, btn, price_txt)
        c[price_img] = ref(R, row, btn, price_img)
    return node("CarsView", stretch=True, comps=[c], children=[root])


# ---------------------------------------------------------------- level selection

BOOSTS = [("DoubleReward", "Double_Rewards", "Double_the_rewards_you_get_in_the_game", "btnDoubleRewardForAd",
           "btnDoubleRewardForCoins", "imgActiveDoubleCoins", "coin", "3000", "gift"),
          ("FreeNos", "Additional_nitrogen_tank", "Free_nos", "btnFreeNosForAd", "btnFreeNosForDia", "imgFreeNos",
           "diamond", "10", "nitro"),
          ("UpCar", "Retrofit_kit", "Upgrade_your_cars_performance", "btnUpCarForAd", "btnUpCarForCoins", "imgUpCar",
           "coin", "3000", "gear"),
          ("DoubleNosTime", "Nitrogen_full_in_the_game", "Increase_your_nitrogen_capacity", "btnDoubleNosTimeForAd",
           "btnDoubleNosTimeForCoins", "imgDoubleNosTime", "coin", "3000", "nitro")]


def level_tile():
    """The tile template, in grid units (the grid is shown 1.5 times larger)."""
    stars = [node("Star%d" % i, (26, 26), (40 + i * 28, -22), comps=[image("star_empty", raycast=False)])
             for i in range(3)]
    return node("selectMap", (236, 100), anchor=TOP, active=False, comps=[
        image("tile", col("panelSolid"), sliced=False), {"type": "Button"},
        {"type": "MapSelelct", "BG": "@selectMap", "mapSprite": "@selectMap/mapSprite",
         "stars": ["@selectMap/UnLocked/Star%d" % i for i in range(3)], "levelName": "@selectMap/levelName",
         "sceneName": "@selectMap/sceneName", "txtBestTime": "@selectMap/UnLocked/TimeRow/txtBestTime",
         "brightStar": "star", "darkStar": "star_empty", "unlockedSp": "tile", "lockedSp": "tile_locked",
         "Locked": "@selectMap/Locked", "UnLocked": "@selectMap/UnLocked", "btnClick": "@selectMap"}], children=[
        node("mapSprite", (50, 50), (-86, 12), comps=[image("flag", raycast=False, preserve=True)]),
        label("levelName", (170, 44), (30, 22), None, 18, col("text"), LEFT),
        label("sceneName", (60, 28), (-86, -30), None, 17, col("textDim")),
        node("UnLocked", stretch=True, children=stars + [
            node("TimeRow", (110, 28), (-10, -22), children=[
                label("txtBestTime", (110, 28), (0, 0), None, 17, col("gold"), LEFT)])]),
        node("Locked", stretch=True, active=False, children=[
            node("Lock", (40, 40), (70, -20), comps=[image("lock", raycast=False)])]),
    ])


def map_view():
    R = "MapView/Root"
    eps = []
    for i in range(len(EPISODES)):
        eps.append(node("Episode%d" % i, (400, 104), (0, -60 - i * 118), TOP, comps=[
            image("button", col("panelSolid"), sliced=True), {"type": "Button"}], children=[
            label("Name", (300, 90), (-20, 0), None, TYPE["body"], col("text"), LEFT),
            node("Lock", (56, 56), (160, 0), comps=[image("lock", raycast=False)])]))
    episodes = node("Episodes", (440, 760), (INSET, -40), LEFT_MID, (0, 0.5), comps=[
        image("panel", col("panel"), sliced=True), {"type": "RectMask2D"}], children=[
        node("mapContainer", (440, 760), (0, 380), anchor=CENTRE, pivot=(0.5, 1), children=eps),
    ])
    marker_ep = node("imgCurrentEpisode", (412, 116), comps=[image("ring", col("accent"), sliced=True, raycast=False)])
    tiles = node("imgLevelCotiner", (1180, 640), (-INSET, -40), RIGHT_MID, (1, 0.5), comps=[
        image("panel", col("panel"), sliced=True), {"type": "RectMask2D"}], children=[
        node("levelContainer", (760, 220), (0, 320), anchor=CENTRE, pivot=(0.5, 1), scale=(1.5, 1.5, 1)),
        node("imgCurrentMap", (248, 110), active=False,
             comps=[image("ring", col("accent"), sliced=True, raycast=False)]),
    ])
    cards = []
    for i, (key, name, desc, vid, cur, mark, cur_icon, price, icon) in enumerate(BOOSTS):
        x = (i - 1.5) * 300
        cards.append(panel("Card" + key, (280, 380), (x, 20), children=[
            node("Icon", (96, 96), (0, 120), comps=[image(icon, raycast=False, preserve=True)]),
            label("Name", (260, 60), (0, 45), name, TYPE["small"], col("text")),
            label("Desc", (250, 90), (0, -20), desc, 22, col("textDim")),
            button(vid, (240, 86), (0, -130), words="@free_video", icon="video", style="good", font=TYPE["small"]),
            button(cur, (240, 86), (0, -130), words=None, style="warm", children=[
                node("Icon", (50, 50), (-60, 0), comps=[image(cur_icon, raycast=False, preserve=True)]),
                label("Price", (130, 70), (20, 0), None, TYPE["body"], col("textDark"), text=price)]),
            node(mark, (240, 86), (0, -130), active=False, comps=[image("button", col("good", 0.95), sliced=True,
                                                                         raycast=False)], children=[
                label("Text", (220, 70), (0, 0), "activated", TYPE["small"], col("textDark"))]),
        ], color=col("panelSolid")))
    boosts = node("imgGameConfig", stretch=True, active=False, comps=[image(None, col("backdrop"))], children=[
        panel("Panel", (1320, 640), (0, 20), children=[
            label("Title", (1200, 80), (0, 260), "@boosts_title", TYPE["header"], col("text")),
        ] + cards + [
            button("btnPlay", (380, 120), (440, -250), words="START", icon="play", font=TYPE["header"] - 6),
        ], color=col("panel"))])
    exam = node("imgExam", stretch=True, active=False, comps=[image(None, col("backdrop"))], children=[
        panel("Panel", (1240, 680), children=[
            label("txtExamName", (1000, 80), (0, 270), None, TYPE["header"], col("text")),
            node("imgExamMap", (420, 300), (-350, 40), comps=[image("flag", col("textDim"), raycast=False,
                                                                    preserve=True)]),
            label("txtLevelName", (640, 60), (230, 190), None, TYPE["body"], col("accent"), LEFT),
            label("txtDes", (640, 100), (230, 110), None, TYPE["small"], col("textDim"), UPPER_LEFT),
            label("txtExemDes", (640, 150), (230, -10), None, TYPE["small"], col("text"), UPPER_LEFT),
            label("Fee", (260, 60), (-350, -190), "@entry_fee", TYPE["small"], col("textDim")),
            node("imgPrize", (60, 60), (-420, -250), comps=[image("coin", raycast=False, preserve=True)]),
            label("txtPrize", (200, 70), (-278, -250), None, TYPE["header"], col("gold"), LEFT),
            button("btnExam", (420, 120), (320, -240), words="@take_exam", style="warm", font=TYPE["body"]),
            icon_button("btnClose", "close", 96, (620 - 40, 340 - 40)),
        ], color=col("panelSolid"))])
    top = node("top", (800, 100), (-INSET, -INSET), TOP_RIGHT, (1, 1), children=[
        balance("Coins", "coin", "txtPlayerCoins", "btnGetCoins", (-360, 0)),
        balance("Diamonds", "diamond", "txtPlayerTickets", "btnGetDiamond", (0, 0)),
    ])
    root = node("Root", stretch=True, active=False, comps=[image(None, col("panelSolid", 0.9))], children=[
        icon_button("btnBack", "back", 120, (INSET + 60, -INSET - 60), TOP_LEFT),
        label("Title", (800, 100), (INSET + 150, -INSET - 10), "@select_level", TYPE["header"], col("text"),
              LEFT, TOP_LEFT, (0, 1)),
        top,
        label("txtEpisodeName", (1180, 70), (-INSET, 340), None, TYPE["header"] - 6, col("accent"), LEFT, RIGHT_MID,
              (1, 0.5)),
        episodes,
        marker_ep,
        tiles,
        button("btnNext", (360, 130), (-INSET, INSET), BOTTOM_RIGHT, (1, 0), "NEXT", "play", font=TYPE["header"] - 6),
        boosts,
        exam,
    ])
    c = {"type": "MapView", "UIRoot": ref(R), "btnBack": ref(R, "btnBack"),
         "btnGetDiamond": ref(R, "top/Diamonds/btnGetDiamond"), "btnGetCoins": ref(R, "top/Coins/btnGetCoins"),
         "btnNext": ref(R, "btnNext"), "btnPlay": ref(R, "imgGameConfig/Panel/btnPlay"),
         "btnExam": ref(R, "imgExam/Panel/btnExam"), "btnClose": ref(R, "imgExam/Panel/btnClose"),
         "imgGameConfig": ref(R, "imgGameConfig"),
         "btnEpisodes": [ref(R, "Episodes/mapContainer/Episode%d" % i) for i in range(len(EPISODES))],
         "txtEpisodeNames": [ref(R, "Episodes/mapContainer/Episode%d/Name" % i) for i in range(len(EPISODES))],
         "imgEpisodeLocked": [ref(R, "Episodes/mapContainer/Episode%d/Lock" % i) for i in range(len(EPISODES))],
         "imgCurrentEpisode": ref(R, "imgCurrentEpisode"), "mapContainer": ref(R, "Episodes/mapContainer"),
         "txtEpisodeName": ref(R, "txtEpisodeName"), "imgLevelCotiner": ref(R, "imgLevelCotiner"),
         "levelContainer": ref(R, "imgLevelCotiner/levelContainer"), "selectMap": "#ui_LevelTile",
         "imgCurrentMap": ref(R, "imgLevelCotiner/imgCurrentMap"),
         "mapSprites": ["flag"] * (max(RACE_SCENES) + 1), "examMapSprites": ["flag"] * (max(RACE_SCENES) + 1),
         "imgExam": ref(R, "imgExam"), "imgExamMap": ref(R, "imgExam/Panel/imgExamMap"),
         "txtExamName": ref(R, "imgExam/Panel/txtExamName"), "txtLevelName": ref(R, "imgExam/Panel/txtLevelName"),
         "txtExemDes": ref(R, "imgExam/Panel/txtExemDes"), "txtDes": ref(R, "imgExam/Panel/txtDes"),
         "imgPrize": ref(R, "imgExam/Panel/imgPrize"), "txtPrize": ref(R, "imgExam/Panel/txtPrize"),
         "coin": "coin", "diamond": "diamond", "txtPlayerCoins": ref(R, "top/Coins/txtPlayerCoins"),
         "txtPlayerTickets": ref(R, "top/Diamonds/txtPlayerTickets")}
    for key, _, _, vid, cur, mark, _, _, _ in BOOSTS:
        card = "imgGameConfig/Panel/Card" + key
        c[vid] = ref(R, card, vid)
        c[cur] = ref(R, card, cur)
        c[mark] = ref(R, card, mark)
    return node("MapView", stretch=True, comps=[c], children=[root])


# ---------------------------------------------------------------- loading screen

def load_view():
    return node("Load", stretch=True, active=False, comps=[
        image(None, col("panelSolid", 1)),
        {"type": "LoadImg", "imgload": "@Load/Bar/Fill", "txtName": "@Load/txtName", "txtDesc": "@Load/txtDesc",
         "txtPrice": "@Load/Reward/txtPrice", "txtTs": "@Load/Tip/txtTs", "txtJindu": "@Load/txtJindu"}], children=[
        label("Loading", (800, 60), (0, 330), "@loading_level", TYPE["small"], col("textDim")),
        label("txtName", (1400, 110), (0, 240), None, TYPE["title"], col("text")),
        label("txtDesc", (1300, 90), (0, 140), None, TYPE["body"], col("textDim")),
        node("Reward", (600, 90), (0, 40), children=[
            label("Label", (240, 80), (-150, 0), "@reward", TYPE["body"], col("textDim"), RIGHT),
            node("Icon", (64, 64), (10, 0), comps=[image("coin", raycast=False)]),
            label("txtPrice", (240, 80), (170, 0), None, TYPE["header"], col("gold"), LEFT)]),
        panel("Tip", (1300, 150), (0, -150), children=[
            label("Label", (160, 50), (-540, 30), "@hint", TYPE["small"], col("warm"), LEFT),
            label("txtTs", (1220, 80), (0, -20), None, TYPE["body"], col("text"))], color=col("panel")),
        node("Bar", (1300, 36), (0, -330), comps=[image("bar", col("barBack"), raycast=False)], children=[
            node("Fill", stretch=True, comps=[image("bar", col("accent"), raycast=False, fill=0)])]),
        label("txtJindu", (300, 60), (0, -390), None, TYPE["body"], col("text"), text="0%"),
    ])


# ---------------------------------------------------------------- settings

UNCHOSEN = [0.02, 0.03, 0.06, 0.62]  # laid over the option of a pair that is not chosen

def set_view():
    R = "SetView/Root"

    def slider(name, y, words):
        return node(name + "Row", (1100, 110), (0, y), children=[
            label("Label", (240, 60), (-410, 0), words, TYPE["body"], col("text"), LEFT),
            node(name, (650, 40), (170, 0), comps=[image("bar", col("barBack")), {
                "type": "Slider", "fillRect": ref(R, "Panel", name + "Row", name, "Fill"),
                "handleRect": ref(R, "Panel", name + "Row", name, "Handle"), "value": 0.5}], children=[
                node("Fill", stretch=True, comps=[image("bar", col("accent"), raycast=False)]),
                node("Handle", (60, 60), comps=[image("circle", col("text"), raycast=False)])])])

    # Every row's choices span the same column, x -155 to 495.
    qualities = [("btnQualityAuto", "@quality_auto"), ("btnQualityLow", "@quality_low"),
                 ("btnQualityMedium", "@quality_medium"), ("btnQualityHigh", "@quality_high")]
    box = panel("Panel", (1200, 820), children=[
        label("Title", (900, 80), (0, 340), "Setting", TYPE["header"], col("text")),
        label("Steering", (240, 60), (-410, 220), "@steering", TYPE["body"], col("text"), LEFT),
        button("btnGray", (320, 96), (5, 220), words="@tilt", style="secondary"),
        button("btnArrow", (320, 96), (335, 220), words="@buttons", style="secondary"),
        # The steering and camera markers lie over the option not chosen (the screen moves them
        # there), so they dim it; taps go through to the button beneath.
        node("imgNoSet0", (320, 96), (0, 0), comps=[image("button", UNCHOSEN, sliced=True, raycast=False)]),
        label("View", (240, 60), (-410, 95), "@view", TYPE["body"], col("text"), LEFT),
        # Camera 0 is the chase view, as on the pause screen.
        button("btnInCar", (320, 96), (5, 95), words="@chase", style="secondary"),
        button("btnOutCar", (320, 96), (335, 95), words="@cockpit", style="secondary"),
        node("imgNoSet1", (320, 96), (0, 0), comps=[image("button", UNCHOSEN, sliced=True, raycast=False)]),
        label("Graphics", (240, 60), (-410, -30), "@graphics", TYPE["body"], col("text"), LEFT),
        node("imgNoSet2", (172, 110), (0, 0), comps=[image("ring", col("accent"), sliced=True, raycast=False)]),
    ] + [button(b, (152, 96), (-79 + 166 * i, -30), words=w, style="secondary", font=TYPE["small"])
         for i, (b, w) in enumerate(qualities)] + [
        slider("musicSlider", -170, "Music"),
        slider("soundSlider", -300, "Sound"),
        icon_button("btnClose", "close", 96, (600 - 40, 410 - 40)),
    ], color=col("panelSolid"))
    root = node("Root", stretch=True, active=False, children=[backdrop(), box])
    return node("SetView", stretch=True, comps=[{
        "type": "SetView", "UIRoot": ref(R), "btnClose": ref(R, "Panel/btnClose"), "btnGray": ref(R, "Panel/btnGray"),
        "btnArrow": ref(R, "Panel/btnArrow"), "btnInCar": ref(R, "Panel/btnInCar"),
        "btnOutCar": ref(R, "Panel/btnOutCar"), "musicSlider": ref(R, "Panel/musicSliderRow/musicSlider"),
        "soundSlider": ref(R, "Panel/soundSliderRow/soundSlider"), "imgNoSet0": ref(R, "Panel/imgNoSet0"),
        "imgNoSet1": ref(R, "Panel/imgNoSet1"), "btnQualities": [ref(R, "Panel", b) for b, _ in qualities],
        "imgNoSet2": ref(R, "Panel/imgNoSet2")}], children=[root])


# ---------------------------------------------------------------- message window

def message_window():
    W = "MessageWindow"
    toast = node("Toast", (1000, 96), active=False, comps=[
        image("toast", [1, 1, 1, 1], raycast=False),
        {"type": "MessageAni", "aniTime": 1.6, "posY": 140, "rct": "@MessageWindow/Toast",
         "positionAc": [[0, 0], [0.15, 0.6], [1, 1]], "alphaAc": [[0, 0], [0.1, 1], [0.8, 1], [1, 0]],
         "img": "@MessageWindow/Toast", "txt": "@MessageWindow/Toast/Text"}], children=[
        label("Text", (960, 90), (0, 0), None, TYPE["body"], col("text"))])
    popup = panel("tanchang", (1000, 480), children=[
        label("txtMessageTanKuang", (880, 200), (0, 70), None, TYPE["body"] + 4, col("text")),
        button("btnCanel", (320, 110), (-190, -150), words="Cancel", style="secondary"),
        button("btnBuy", (320, 110), (190, -150), words="OK", style="warm"),
    ], color=col("panelSolid"), active=False)
    props = panel("Props", (800, 560), children=[
        node("gift", (256, 256), (0, 60), comps=[image("gift", raycast=False)]),
        label("giftnum", (720, 100), (0, -120), None, TYPE["header"], col("gold")),
        button("btnClose", (300, 100), (0, -220), words="OK"),
    ], color=col("panelSolid"), active=False)
    return node(W, stretch=True, comps=[image(None, col("backdrop")), {
        "type": "MessageWindow", "tanchang": "@MessageWindow/tanchang",
        "txtMessageTanKuang": "@MessageWindow/tanchang/txtMessageTanKuang", "btnBuy": "@MessageWindow/tanchang/btnBuy",
        "btnCanel": "@MessageWindow/tanchang/btnCanel", "Props": "@MessageWindow/Props",
        "gift": "@MessageWindow/Props/gift", "giftnum": "@MessageWindow/Props/giftnum",
        "btnClose": "@MessageWindow/Props/btnClose", "tusi": "@MessageWindow/Toast"}], children=[popup, props, toast])


# ---------------------------------------------------------------- advert test panel

AD_KINDS = ["ad_reward", "ad_fullscreen", "ad_interstitial", "ad_banner", "ad_feed"]


def ad_test_panel():
    R = "AdTestPanel"
    rows = []
    for k, key in enumerate(AD_KINDS):
        rows.append(node("Row%d" % k, (700, 86), (0, 250 - k * 96), children=[
            label("Name", (300, 70), (-190, 0), "@" + key, TYPE["small"], col("text"), LEFT),
            button("btnLoad", (170, 76), (90, 0), words="@load", style="secondary", font=TYPE["small"]),
            button("btnShow", (170, 76), (270, 0), words="@show", font=TYPE["small"])]))
    box = panel("panel", (760, 860), (INSET + 10, -INSET - 110), TOP_LEFT, (0, 1), [
        label("Title", (700, 70), (0, 380), "@advert_test", TYPE["body"], col("warm")),
    ] + rows + [
        label("NoticesTitle", (700, 50), (0, -230), "@ad_notices", TYPE["small"], col("textDim"), LEFT),
        label("txtNotices", (700, 180), (0, -350), None, 20, col("text"), UPPER_LEFT),
    ], color=col("panelSolid"))
    comps = [{"type": "AdTestPanel", "btnToggle": ref(R, "btnToggle"), "panel": ref(R, "panel"),
              "btnLoad": [ref(R, "panel", "Row%d" % k, "btnLoad") for k in range(len(AD_KINDS))],
              "btnShow": [ref(R, "panel", "Row%d" % k, "btnShow") for k in range(len(AD_KINDS))],
              "txtNotices": ref(R, "panel/txtNotices")}]
    return node(R, stretch=True, comps=comps, children=[
        # A thin tab on the top edge, clear of every screen's own top row.
        button("btnToggle", (220, 44), (0, -6), TOP, (0.5, 1), words="@advert_test", style="warm", font=22),
        box])


# ---------------------------------------------------------------- the scene entries

CANVAS = "Canvas"
# Metres of shadowed view for the showroom's cameras: the room is a few car lengths across, and
# the race's reach would spread the sun's map so thin that the car's shadow edges step visibly.
SHOWROOM_SHADOW = 20
MENU_ENTRIES = {"Canvas", "MessageUI", "GarageSystems", "TourCamera", "TourShots"}


def scene_entries():
    canvas = {"name": CANVAS, "layer": "UI", "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "matchWidthOrHeight": 1}], "children": [
        node("Fade", stretch=True, active=False, comps=[image(None, (0, 0, 0, 0), raycast=False)]),
        {"prefab": "ui_MenuView", "components": [{
            "type": "MenuView", "messageWindow": "@MessageUI/MessageWindow", "dragCamera": "@Canvas/CarsView/Root/DragArea",
            "carpos": "@Showroom/CarStage", "sign": "@RewardsUI/Sign"}]},
        {"prefab": "ui_CarsView", "components": [{
            "type": "CarsView", "cameraRotate": "@Main Camera", "cameraMove": "@TourCamera",
            "CarPos": "@Showroom/CarStage"}]},
        {"prefab": "ui_MapView", "components": [{
            "type": "MapView", "carContatiner": "@Showroom/CarStage", "Load": "@Canvas/Load"}]},
        {"prefab": "ui_SetView"},
        {"prefab": "ui_ShareView"},
        {"prefab": "ui_LoadImg"},
    ]}
    # Messages sit over every panel (the reward panels' canvas included), under the consent dialog.
    messages = {"name": "MessageUI", "layer": "UI", "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "matchWidthOrHeight": 1, "sortingOrder": 800}], "children": [
        {"prefab": "ui_MessageWindow"}, {"prefab": "ui_AdTestPanel"}]}
    systems = {"name": "GarageSystems", "components": [{"type": "TimeWJ"}, {"type": "UIAnimation"}]}
    # The idle fly-through: four slow shots round the stage, faded between.
    def look(p, at=(0, 0.6, 0)):
        d = [at[i] - p[i] for i in range(3)]
        yaw = math.degrees(math.atan2(d[0], d[2]))
        pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2])))
        return (round(pitch, 2), round(yaw, 2), 0)

    def shot(start, end, t, at=(0, 0.6, 0)):
        return (start, look(start, at), end, look(end, at), t)

    shots = [shot((7.0, 1.1, -4.2), (4.2, 0.9, -6.8), 0.25),
             shot((-6.0, 3.6, 4.6), (-7.2, 2.8, 0.8), 0.3),
             shot((2.6, 0.55, 4.4), (-2.6, 0.65, 4.6), 0.3, (0, 0.5, 0)),
             shot((0.0, 6.0, -7.5), (3.8, 5.2, -6.6), 0.25)]
    points = []
    for i, (sp, sr, ep, er, t) in enumerate(shots):
        points.append({"name": "Shot%d" % i, "components": [
            {"type": "CameraMovePosition", "startPos": "@TourShots/Shot%d/Start" % i,
             "endPos": "@TourShots/Shot%d/End" % i, "t": t}], "children": [
            {"name": "Start", "position": list(sp), "rotation": list(sr)},
            {"name": "End", "position": list(ep), "rotation": list(er)}]})
    tour = {"name": "TourCamera", "active": False, "position": list(shots[0][0]), "rotation": list(shots[0][1]),
            "components": [{"type": "Camera", "backgroundColor": [0.05, 0.06, 0.09, 1], "fieldOfView": 50,
                            "farClipPlane": 200, "shadowDistance": SHOWROOM_SHADOW},
                           {"type": "CameraMove", "points": ["@TourShots/Shot%d" % i for i in range(len(shots))],
                            "mat": "@Canvas/Fade"}]}
    # The shots stay put while the camera flies between them.
    return canvas, messages, systems, tour, {"name": "TourShots", "children": points}


def main():
    write("ui_MenuView", menu_view())
    write("ui_ShareView", share_view())
    write("ui_RatePanel", rate_panel())
    write("ui_CarsView", cars_view())
    write("ui_LevelTile", level_tile())
    write("ui_MapView", map_view())
    write("ui_LoadImg", load_view())
    write("ui_SetView", set_view())
    write("ui_MessageWindow", message_window())
    write("ui_AdTestPanel", ad_test_panel())
    path = os.path.join(ASSETS, "scenes", "Garage.json")
    with open(path, encoding="utf-8") as f:
        scene = json.load(f)
    canvas, messages, systems, tour, shots = scene_entries()
    objects = [o for o in scene["objects"] if o.get("name") not in MENU_ENTRIES]
    # The rewards screens add their own entries under the canvas; keep whatever is not ours.
    old = next((o for o in scene["objects"] if o.get("name") == CANVAS), None)
    if old:
        ours = {c.get("prefab") or c.get("name") for c in canvas["children"]}
        extra = [c for c in old.get("children", [])
                 if (c.get("prefab") or c.get("name")) not in ours and not c.get("prefab", "").startswith("ui_")]
        canvas["children"] = canvas["children"] + extra
    for o in objects:
        if o.get("name") == "Main Camera":
            o["rotation"] = [12, 39, 0]
            o["position"] = [-4.6, 2.2, -5.7]
            comps = [c for c in o["components"] if c["type"] != "CameraRotate"]
            for c in comps:
                if c["type"] == "Camera":
                    c["shadowDistance"] = SHOWROOM_SHADOW
            comps.append({"type": "CameraRotate", "targetObject": "@Showroom/CarStage/CamTarget",
                          "averageDistance": 7.6, "offsetY": -0.2, "rotateOnOff": 1,
                          "bodyColor": "@Showroom/CarStage/ViewPaint", "bodyUp": "@Showroom/CarStage/ViewUpgrade"})
            o["components"] = comps
        if o.get("name") == "Showroom":
            for ch in o.get("children", []):
                if ch.get("name") == "CarStage":
                    ch["children"] = [
                        {"name": "CamTarget", "position": [0, 0.7, 0]},
                        {"name": "ViewUpgrade", "rotation": [10, 62, 0], "components": [{
                            "type": "PointCarmeraVec", "bodyTemp": "@Showroom/CarStage/ViewUpgrade",
                            "offsetVector": [-1.1, 0.0, 2.1], "distancel": 7.8}]},
                        {"name": "ViewPaint", "rotation": [14, 205, 0], "components": [{
                            "type": "PointCarmeraVec", "bodyTemp": "@Showroom/CarStage/ViewPaint",
                            "offsetVector": [0, 0.9, 0], "distancel": 7.0}]},
                    ]
    consent_words = {"Title": "consent_title", "Body": "consent_body", "btnYes/Text": "consent_yes",
                     "btnNo/Text": "consent_no", "btnAbout/Text": "privacy_policy"}
    for o in objects:
        if o.get("name") != "ConsentUI":
            continue
        panel_node = o["children"][0]["children"][0]
        for where, key in consent_words.items():
            n = panel_node
            for part in where.split("/"):
                n = next(c for c in n["children"] if c["name"] == part)
            comps = [c for c in n["components"] if c["type"] != "UIWjTextInt"]
            for c in comps:
                if c["type"] == "Text":
                    c["text"] = ""
            comps.append({"type": "UIWjTextInt", "key": [ui_text_id(key)]})
            n["components"] = comps
    # After the scene's 3D objects and before the consent dialog (which draws on top).
    at = next((i for i, o in enumerate(objects) if o.get("name") == "ConsentUI"), len(objects))
    objects[at:at] = [systems, shots, tour, canvas, messages]
    scene["objects"] = objects
    with open(path, "w", encoding="utf-8") as f:
        json.dump(scene, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
