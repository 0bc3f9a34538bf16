#!/usr/bin/env python3
"""Writes the prefabs of the reward panels to assets/prefabs/: the doubling offer (RewardPanel),
the sign-in calendar (SignPanel), the lucky wheel (BonusPanel) and the shop (ShopPanel).

Layout units are the 1920x1080 reference canvas. Colours come from THEME below, overridden by
assets/data/ui_theme.json when it exists (same names), so the panels follow the game's theme.
Every visible word is a text-sheet key (UIWjTextTag by tag name, UIWjTextInt by dynamic id).
Run it again after changing a layout and commit the output.
"""
import json
import math
import os

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

THEME = {
    "panel": "#0E1420E0", "panelEdge": "#2A3650", "accent": "#19C8FF", "warm": "#FF7A1A", "gold": "#FFC933",
    "gem": "#7FE3FF", "gem2": "#8A6CFF", "nitro": "#2F7BFF", "nitro2": "#9FF3FF", "danger": "#FF3B4E",
    "text": "#F4F7FF", "textDim": "#9AA6C2",
    # derived shades of the panel
    "card": "#1A2338", "cardHi": "#22304A", "dim": "#000000A0", "onAccent": "#0E1420",
}
theme_path = os.path.join(ASSETS, "data", "ui_theme.json")
# The game's theme names some of these differently; the rest share their names.
THEME_NAMES = {"gem": "gemLight", "gem2": "gem", "nitro2": "nitroLight", "onAccent": "textDark", "dim": "backdrop"}
if os.path.exists(theme_path):
    with open(theme_path, encoding="utf-8") as f:
        colors = json.load(f).get("colors", {})
    for k in THEME:
        v = colors.get(THEME_NAMES.get(k, k))
        if isinstance(v, list) and len(v) == 4:
            rgb = "".join("%02X" % round(c * 255) for c in v[:3])
            THEME[k] = "#" + rgb + ("" if v[3] >= 1 else "%02X" % round(v[3] * 255))
T = THEME

TITLE, HEADER, BODY, SMALL = 72, 48, 34, 26
CENTER = 4  # TextAnchor.MiddleCenter
LEFT, RIGHT = 3, 5


# ------------------------------------------------------------------ building blocks
def node(name, size=(100, 100), pos=(0, 0), comps=(), children=(), active=True, anchor=None, pivot=None, rot=None):
    rt = {"type": "RectTransform", "sizeDelta": list(size)}
    if anchor is not None:  # (minx, miny, maxx, maxy)
        rt["anchorMin"], rt["anchorMax"] = [anchor[0], anchor[1]], [anchor[2], anchor[3]]
    if pivot is not None:
        rt["pivot"] = list(pivot)
    o = {"name": name, "layer": "UI", "position": [pos[0], pos[1], 0], "components": [rt] + list(comps)}
    if rot is not None:
        o["rotation"] = [0, 0, rot]
    if not active:
        o["active"] = False
    if children:
        o["children"] = list(children)
    return o


def stretch(name, comps=(), children=(), active=True):
    return node(name, (0, 0), (0, 0), comps, children, active, anchor=(0, 0, 1, 1))


def image(color, sprite=None, sliced=False, raycast=True):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = 1
        c["sliceBorder"] = 32 if sprite == "panel" else 22
    if not raycast:
        c["raycastTarget"] = False
    return c


def text(size, color, align=CENTER, value=""):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": color, "raycastTarget": False}


def label(name, size, color, key, box=(600, 80), pos=(0, 0), align=CENTER, active=True):
    """A text whose words come from the sheets: a TextTag name or a dynamic text id."""
    sheet = {"type": "UIWjTextTag", "textTag": key} if isinstance(key, str) else {"type": "UIWjTextInt", "key": [key]}
    return node(name, box, pos, [text(size, color, align), sheet], active=active)


def number(name, size, color, box=(300, 80), pos=(0, 0), align=CENTER, value="0"):
    return node(name, box, pos, [text(size, color, align, value)])


def icon(name, sprite, size=80, pos=(0, 0), color="#FFFFFF"):
    return node(name, (size, size), pos, [image(color, sprite, raycast=False)])


def panel(name, size, pos=(0, 0), color=None, children=(), comps=(), active=True):
    """A dark panel with a 2 px edge."""
    edge = node("Edge", (size[0] + 4, size[1] + 4), (0, 0), [image(T["panelEdge"], "panel", True, raycast=False)])
    body = node("Body", size, (0, 0), [image(color or T["panel"], "panel", True)])
    return node(name, size, pos, list(comps), [edge, body] + list(children), active)


def button(name, size, pos, kind="primary", children=(), active=True, anchor=None):
    fill = {"primary": T["accent"], "warm": T["warm"], "secondary": T["cardHi"], "ghost": "#FFFFFF00"}[kind]
    comps = [image(fill, "button", True), {"type": "Button", "pressedColor": "#C8C8C8FF"}]
    return node(name, size, pos, comps, children, active, anchor=anchor)


def close_button(name="btnClose", pos=(0, 0), anchor=None):
    return button(name, (120, 120), pos, "secondary", [number("X", 72, T["text"], (120, 120), value="×")], anchor=anchor)


# Dialogs of the garage grow in over 0.25 s with an ease-out each time they open.
POP_IN = {"type": "GiftScale", "ac": [[0, 0.92, 0, 0.6], [0.25, 1, 0, 0]]}


def backdrop(name, children, active=True, color=None):
    return stretch(name, [image(color or T["dim"])], children, active)


def write(name, root):
    path = os.path.join(ASSETS, "prefabs", name + ".json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(root, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(path, ASSETS))


KIND_SPRITE = {"coins": "coin", "diamond": "diamond", "nos": "nitro"}
KIND_COLOR = {"coins": T["gold"], "diamond": T["gem"], "nos": T["nitro2"]}


# ------------------------------------------------------------------ reward offer
def reward_panel():
    p = "RewardPanel/Dialog"
    amounts = [
        icon("IconInit", "coin", 120, (-300, 50)),
        number("txtInitNum", HEADER, T["text"], (320, 80), (-300, -50)),
        icon("Arrow", "arrow", 96, (0, 20), T["accent"]),
        icon("IconDouble", "coin", 150, (300, 60)),
        number("txtDoubleNum", TITLE, T["warm"], (360, 100), (300, -55)),
        number("Times2", HEADER, T["warm"], (120, 70), (410, 70), value="×2"),
    ]
    dialog = panel("Dialog", (1040, 680), (0, 40), children=[
        label("Title", TITLE, T["gold"], "Double_Rewards", (960, 100), (0, 245)),
        label("Sub", BODY, T["textDim"], "Watch_Ad_to_get_rewards", (960, 60), (0, 165)),
        node("Amounts", (900, 260), (0, 0), children=amounts),
        button("btnGet", (560, 140), (0, -220), "primary", [label("Text", HEADER, T["onAccent"], 6030, (540, 130))]),
    ])
    cancel = button("btnCanel", (420, 120), (0, -420), "ghost", [label("Text", BODY, T["textDim"], 6026, (400, 110))],
                    active=False)
    root = backdrop("RewardPanel", [dialog, cancel])
    root["components"].append({
        "type": "RewardPanel", "btnCanel": "@RewardPanel/btnCanel", "btnGet": f"@{p}/btnGet",
        "txtInitNum": f"@{p}/Amounts/txtInitNum", "txtDoubleNum": f"@{p}/Amounts/txtDoubleNum",
        "imgs": [f"@{p}/Amounts/IconInit", f"@{p}/Amounts/IconDouble"],
        "coins": "coin", "nos": "nitro", "diamond": "diamond", "cancelDelay": 1.5})
    write("RewardPanel", root)


# ------------------------------------------------------------------ sign-in calendar
SIGN_DAYS = [("nos", 5), ("coins", 6000), ("diamond", 10), ("nos", 10), ("diamond", 20), ("coins", 24000)]


def sign_panel():
    tile_w, car_w, tile_h, gap = 200, 330, 360, 18
    x0 = -(6 * (tile_w + gap) + car_w) / 2
    tiles, refs = [], {"tiles": [], "Geteds": [], "Locked": []}
    base = "Sign/Root/Dialog/Days"
    for d in range(7):
        w = car_w if d == 6 else tile_w
        x = x0 + d * (tile_w + gap) + w / 2
        kids = [label("Label", SMALL + 4, T["textDim"], 6010 + d, (w - 20, 50), (0, tile_h / 2 - 40))]
        if d < 6:
            kind, amount = SIGN_DAYS[d]
            kids += [icon("Icon", KIND_SPRITE[kind], 110, (0, 20)),
                     number("Amount", 40, KIND_COLOR[kind], (w - 16, 60), (0, -85), value=str(amount))]
        else:
            kids += [icon("Icon", "flag", 130, (0, 25)), label("Car", HEADER, T["warm"], 6021, (w - 20, 70), (0, -85))]
        got = node("Got", (w, tile_h), (0, 0), [image(T["accent"][:7] + "55", "panel", True, raycast=False)],
                   [label("Text", SMALL, T["text"], "Prizeclaimed", (w - 10, 50), (0, -tile_h / 2 + 30))], active=False)
        lock = node("Lock", (w, tile_h), (0, 0), [image("#05080FA8", "panel", True, raycast=False)],
                    [icon("Padlock", "lock", 72, (0, 0))])
        color = T["cardHi"] if d == 6 else T["card"]
        tiles.append(node(f"Day{d}", (w, tile_h), (x, 0), [image(color, "panel", True, raycast=False)],
                          kids + [got, lock]))
        refs["tiles"].append(f"@{base}/Day{d}")
        refs["Geteds"].append(f"@{base}/Day{d}/Got")
        refs["Locked"].append(f"@{base}/Day{d}/Lock")
    dialog = panel("Dialog", (1760, 880), (0, 0), children=[
        label("Title", TITLE, T["text"], "_7Days_gifts", (1200, 100), (0, 355)),
        label("Sub", BODY, T["textDim"], "Message_Get_more_coins_and_diamonds", (1400, 60), (0, 280)),
        node("Days", (1700, tile_h), (0, 30), children=tiles),
        label("WaitNotice", BODY, T["textDim"], 6028, (800, 80), (0, -300)),
        label("DoneNotice", HEADER, T["gold"], 6029, (1000, 80), (0, -300), active=False),
        button("btnSign", (460, 140), (0, -300), "primary", [label("Text", HEADER, T["onAccent"], 6020, (440, 130))],
               active=False),
        close_button(pos=(800, 360)),
    ], comps=[POP_IN])
    root = stretch("Sign", [], [backdrop("Root", [dialog], active=False)])
    root["components"].append({
        "type": "Sign", "UIRoot": "@Sign/Root", "btnSign": "@Sign/Root/Dialog/btnSign",
        "btnClose": "@Sign/Root/Dialog/btnClose", "waitNotice": "@Sign/Root/Dialog/WaitNotice",
        "doneNotice": "@Sign/Root/Dialog/DoneNotice", "RewardPlayScene": "#RewardPanel", **refs})
    write("SignPanel", root)


# ------------------------------------------------------------------ lucky wheel
WHEEL_PRIZES = [("coins", 1500), ("coins", 3000), ("coins", 6000), ("diamond", 20), ("diamond", 50), ("nos", 3),
                ("nos", 8), ("diamond", 5)]


def bonus_panel():
    radius, slot = 300, 200
    prizes = []
    for i, (kind, amount) in enumerate(WHEEL_PRIZES):
        a = math.radians(90 - 45 * i)  # prize 0 at the top, then clockwise
        x, y = round(radius * math.cos(a), 2), round(radius * math.sin(a), 2)
        color = T["card"] if i % 2 == 0 else T["cardHi"]
        prizes.append(node(f"Prize{i}", (slot, slot), (x, y), [image(color, "circle", raycast=False)], [
            icon("Image", KIND_SPRITE[kind], 96, (0, 22)),
            number("Amount", 38, KIND_COLOR[kind], (slot, 50), (0, -52), value=str(amount)),
        ], rot=-45 * i))
    disc = node("Disc", (900, 900), (0, 0), [], [
        icon("Rim", "circle", 900, (0, 0), T["accent"]),
        icon("Face", "circle", 868, (0, 0), T["panel"][:7]),
    ] + prizes + [icon("Hub", "circle", 170, (0, 0), T["warm"]), icon("HubStar", "star", 110, (0, 4))])
    glow = node("Glow", (980, 980), (0, 0), [image(T["accent"][:7] + "40", "circle", raycast=False),
                                                {"type": "BonusAni", "rotatespeed": 40, "rotateTime": 5,
                                                 "scaleX": 1.0, "scaleD": 1.04, "scaleTime": 0.3, "scaleNum": 12}])
    # The pointer sits at the disc's centre and its up direction points at the top; the prize
    # nearest that direction wins. Its arrow is drawn above the rim, pointing down.
    pointer = node("check", (110, 110), (0, 0), [image("#FFFFFF00", raycast=False)],
                   [icon("Arrow", "arrow", 110, (0, 500), T["warm"])])
    pointer["children"][0]["rotation"] = [0, 0, 270]
    wheel = node("Wheel", (1000, 1000), (-380, -20), [], [glow, node("yuanpan", (900, 900), (0, 0), [], [disc]),
                                                           pointer])
    scale = 0.95
    wheel["scale"] = [scale, scale, 1]
    side = node("Side", (700, 900), (560, 0), [POP_IN], [
        label("Title", TITLE, T["gold"], "Lucky_Draw", (700, 100), (0, 330)),
        label("Hint", BODY - 4, T["textDim"], "Message_When_you_need_gold_coins", (680, 120), (0, 220)),
        button("btnStart", (540, 150), (0, 40), "primary", [
            label("Text", HEADER, T["onAccent"], 6022, (240, 130), (-100, 0)),
            icon("Diamond", "diamond", 70, (60, 0)),
            number("Price", HEADER, T["onAccent"], (120, 130), (150, 0), value="10"),
        ]),
        button("btnFreeChance", (540, 150), (0, -160), "warm", [
            label("Text", HEADER, T["onAccent"], "Free", (520, 130)),
        ]),
        number("TimeCounter", TITLE, T["text"], (540, 150), (0, -160), value="05:00"),
    ])
    side["children"][-1]["active"] = False
    base = "Bonus/Root"
    root = stretch("Bonus", [], [backdrop("Root", [wheel, side, close_button(pos=(-130, -100), anchor=(1, 1, 1, 1))],
                                          active=False, color="#05080FD8")])
    disc_path = f"{base}/Wheel/yuanpan/Disc"
    root["components"].append({
        "type": "Bonus", "UIRoot": f"@{base}", "yuanpan": f"@{base}/Wheel/yuanpan",
        "imgBonus": [f"@{disc_path}/Prize{i}" for i in range(8)], "check": f"@{base}/Wheel/check",
        "btnStart": f"@{base}/Side/btnStart", "btnFreeChance": f"@{base}/Side/btnFreeChance",
        "btnClose": f"@{base}/btnClose", "btnActives": [f"@{base}/Side/btnStart", f"@{base}/btnClose"],
        "TimeCounter": f"@{base}/Side/TimeCounter", "RewardPlayScene": "#RewardPanel",
        # Speed factor over the spin: a quick wind-up, a long cruise, a slow stop.
        "ac": [[0, 0.2, 0, 6], [0.08, 1, 0, 0], [0.45, 0.8, -0.8, -0.8], [1, 0, -0.3, 0]]})
    write("BonusPanel", root)


# ------------------------------------------------------------------ shop
SHOP_TABS = [("btnShowCoins", "Coin", "imgShopCoins"), ("btnShowDiamond", "Diamond", "imgShopDiamond"),
             ("btnShowNos", "Nos", "imgShopNos"), ("btnShowGift", "Gift_Pack", "imgShopGift")]


def card_template():
    return node("item", (360, 520), (0, 0), [image(T["card"], "panel", True), {
        "type": "GoodMono", "Img": "@item/Img", "imgGetType": "@item/Get/Icon", "txtInfoGet": "@item/Get/Amount",
        "giftBox": "@item/giftBox", "txtGiftname": "@item/giftBox/Name", "money": "@item/btnClick/Price",
        "imgdia": "@item/btnClick/Diamond", "discountBadge": "@item/discountBadge",
        "txtdiscount": "@item/discountBadge/Text", "txtcost": "@item/txtcost", "btnClick": "@item/btnClick",
        "goldColor": T["gold"]}], [
        node("Img", (200, 200), (0, 115), [image("#FFFFFF", raycast=False)]),
        node("Get", (340, 80), (0, -45), [], [icon("Icon", "coin", 60, (-110, 0)),
                                              number("Amount", HEADER, T["text"], (220, 80), (50, 0), LEFT)]),
        node("giftBox", (330, 90), (0, -45), [image(T["panel"], "panel", True, raycast=False)],
             [number("Name", BODY + 2, T["warm"], (320, 80), value="")], active=False),
        number("txtcost", SMALL, T["textDim"], (300, 44), (0, -112)),
        node("discountBadge", (140, 64), (120, 230), [image(T["warm"], "button", True, raycast=False)],
             [number("Text", SMALL + 2, T["onAccent"], (140, 60))]),
        button("btnClick", (300, 110), (0, -185), "primary", [
            icon("Diamond", "diamond", 60, (-85, 0)),
            number("Price", HEADER - 4, T["onAccent"], (190, 100), (45, 0), LEFT),
        ]),
    ], active=False)


def shop_panel():
    base = "ShopView/Root"
    balances = []
    for k, (name, sprite, color) in enumerate([("txtPlayerCoins", "coin", T["gold"]),
                                               ("txtPlayerTickets", "diamond", T["gem"]),
                                               ("txtPlayerNos", "nitro", T["nitro2"])]):
        balances.append(node(f"Balance{k}", (300, 90), (-1040 + k * 320, 0), [image(T["card"], "panel", True,
                                                                                    raycast=False)], [
            icon("Icon", sprite, 72, (-105, 0)),
            number(name, BODY + 4, color, (200, 80), (40, 0), LEFT),
        ]))
    header = node("Header", (0, 160), (0, -80), [], [
        button("btnBack", (120, 120), (130, 0), "secondary", [icon("Arrow", "arrow", 80, (0, 0), T["text"])],
               anchor=(0, 0.5, 0, 0.5)),
        label("Title", TITLE, T["text"], 6023, (500, 100), (480, 0), LEFT),  # anchored left below
        node("Balances", (0, 100), (0, 0), [], balances, anchor=(1, 0.5, 1, 0.5)),
        close_button(pos=(-130, 0), anchor=(1, 0.5, 1, 0.5)),  # in as far as the back: clear of a corner
    ], anchor=(0, 1, 1, 1))
    header["children"][0]["children"][0]["rotation"] = [0, 0, 180]
    header["children"][1]["components"][0].update(anchorMin=[0, 0.5], anchorMax=[0, 0.5])
    tabs, pages = [], []
    for k, (btn, tag, page) in enumerate(SHOP_TABS):
        tabs.append(node(btn, (320, 100), (-510 + k * 340, 0), [image(T["accent"], "button", True),
                                                                 {"type": "Button"}],
                         [label("Text", BODY + 2, T["text"], tag, (300, 90))]))
        pages.append(node(page, (1800, 600), (0, 0), [], [node("Cards", (1600, 560), (0, 0))], active=False))
    root = stretch("ShopView", [], [
        backdrop("Root", [
            header,
            node("Tabs", (1400, 100), (0, 290), [], tabs),
            node("Pages", (1800, 600), (0, -90), [POP_IN], pages),
            button("btnRank", (360, 110), (240, 90), "secondary", [label("Text", BODY, T["text"], 6024, (340, 100))],
                   anchor=(0, 0, 0, 0)),
        ], active=False, color=T["panel"][:7] + "F4"),
        card_template(),
    ])
    cards = {page: f"@{base}/Pages/{page}/Cards" for _, _, page in SHOP_TABS}
    root["components"].append({
        "type": "ShopView", "UIRoot": f"@{base}",
        **{btn: f"@{base}/Tabs/{btn}" for btn, _, _ in SHOP_TABS},
        **{page: f"@{base}/Pages/{page}" for _, _, page in SHOP_TABS},
        "selected": "button", "noselect": "toast",
        "GoodParent": [cards["imgShopCoins"], cards["imgShopDiamond"], cards["imgShopNos"], cards["imgShopGift"]],
        "coins": ["coin", "coin", "coin", "coin"], "diamonds": ["diamond", "diamond", "diamond"],
        "noss": ["nitro", "nitro", "nitro"], "gifts": ["star", "star", "star"],
        "coin": "coin", "diamond": "diamond", "nos": "nitro", "item": "@item",
        "txtPlayerCoins": f"@{base}/Header/Balances/Balance0/txtPlayerCoins",
        "txtPlayerTickets": f"@{base}/Header/Balances/Balance1/txtPlayerTickets",
        "txtPlayerNos": f"@{base}/Header/Balances/Balance2/txtPlayerNos",
        "btnBack": f"@{base}/Header/btnBack", "btnClose": f"@{base}/Header/btnClose", "btnRank": f"@{base}/btnRank",
        "cardSpacing": 400})
    root["components"][-1]["item"] = "@ShopView/item"
    for fix in ("Img", "imgGetType", "txtInfoGet", "giftBox", "txtGiftname", "money", "imgdia", "discountBadge",
                "txtdiscount", "txtcost", "btnClick"):
        comp = root["children"][1]["components"][2]
        comp[fix] = comp[fix].replace("@item/", "@ShopView/item/")
    write("ShopPanel", root)


def main():
    reward_panel()
    sign_panel()
    bonus_panel()
    shop_panel()


if __name__ == "__main__":
    main()
