#!/usr/bin/env python3
"""Car templates of assets/prefabs/: low-poly bodies, wheels, physics, effects and sounds.

make_sheets.py calls car_prefab() for every player car and opponent, with the car's sheet values,
so the driving figures and the sheets never disagree. The body is authored as a side profile per
class (SHAPES) and extruded; per-car tweaks (TWEAKS) keep the cars of one class apart.
Coordinates: the root sits on the ground, +Z forward, +Y up, +X right.
"""
import math

# ---------------------------------------------------------------- class shapes
# L length, W width, WB wheelbase, fo front overhang, r wheel radius, tyre tyre width,
# hb body bottom, nose nose top, belt beltline, tail tail top, roof roof height,
# ws windshield base measured back from the nose, wsRun / roofLen / rearRun cabin runs along Z,
# tumble how far the cabin sides sit in from the body, spoiler kind, mass, gears, rpm,
# rim colour, brake torque for opponents, tyre grip (forward, sideways) in the racing preset.
SHAPES = {
    "C":   dict(L=3.95, W=1.74, WB=2.46, fo=0.74, r=0.31, tyre=0.21, hb=0.24, nose=0.66, belt=0.94, tail=0.98,
                roof=1.47, ws=1.00, wsRun=0.62, roofLen=1.35, rearRun=0.22, tumble=0.12, spoiler="roof",
                mass=1100, gears=5, rpm=6500, steer=38, hiSteer=13, rim=(0.75, 0.76, 0.78, 1), brake=1900, grip=(1.2, 1.35)),
    "B":   dict(L=4.25, W=1.80, WB=2.60, fo=0.84, r=0.33, tyre=0.23, hb=0.21, nose=0.60, belt=0.86, tail=0.92,
                roof=1.36, ws=1.22, wsRun=0.72, roofLen=1.05, rearRun=0.62, tumble=0.14, spoiler="lip",
                mass=1250, gears=6, rpm=7000, steer=37, hiSteer=12, rim=(0.80, 0.80, 0.82, 1), brake=2400, grip=(1.3, 1.4)),
    "A":   dict(L=4.38, W=1.84, WB=2.62, fo=0.88, r=0.34, tyre=0.25, hb=0.18, nose=0.52, belt=0.80, tail=0.88,
                roof=1.27, ws=1.36, wsRun=0.82, roofLen=0.88, rearRun=0.92, tumble=0.15, spoiler="wing",
                mass=1300, gears=6, rpm=7500, steer=36, hiSteer=11, rim=(0.30, 0.30, 0.32, 1), brake=2800, grip=(1.4, 1.45)),
    "S":   dict(L=4.48, W=1.88, WB=2.66, fo=0.90, r=0.345, tyre=0.26, hb=0.16, nose=0.46, belt=0.76, tail=0.86,
                roof=1.20, ws=1.45, wsRun=0.88, roofLen=0.72, rearRun=1.05, tumble=0.17, spoiler="wing",
                mass=1350, gears=6, rpm=7800, steer=35, hiSteer=10, rim=(0.85, 0.70, 0.20, 1), brake=3200, grip=(1.5, 1.5)),
    "SS":  dict(L=4.52, W=1.96, WB=2.68, fo=0.96, r=0.35, tyre=0.28, hb=0.14, nose=0.40, belt=0.70, tail=0.90,
                roof=1.13, ws=1.28, wsRun=0.92, roofLen=0.66, rearRun=1.25, tumble=0.20, spoiler="highwing",
                mass=1350, gears=7, rpm=8200, steer=34, hiSteer=9.5, rim=(0.15, 0.15, 0.16, 1), brake=3800, grip=(1.6, 1.55)),
    "SSS": dict(L=4.72, W=2.02, WB=2.76, fo=1.02, r=0.36, tyre=0.30, hb=0.12, nose=0.34, belt=0.66, tail=0.92,
                roof=1.06, ws=1.34, wsRun=1.02, roofLen=0.52, rearRun=1.38, tumble=0.22, spoiler="hyper",
                mass=1300, gears=7, rpm=8800, steer=34, hiSteer=9, rim=(0.60, 0.62, 0.66, 1), brake=4600, grip=(1.7, 1.6)),
}

# Extra chase-camera height over each kind of rear wing.
WING_CAMERA = {"wing": 0.2, "highwing": 0.35, "hyper": 0.45}

# Per-car changes to its class shape (two cars of a class must not look alike).
TWEAKS = {
    "Falcon": dict(L=4.05, roof=1.44, spoiler="lip", rim=(0.20, 0.20, 0.22, 1)),
    "Vortex": dict(roof=1.10, tail=0.96, rearRun=1.32, rim=(0.75, 0.75, 0.78, 1)),
    "Hornet": dict(roof=1.43, L=4.00),
    "Cobra": dict(tail=0.96, spoiler="wing"),
    "Mamba": dict(roof=1.23, belt=0.78),
    "Cyclone": dict(nose=0.44, roof=1.10, spoiler="hyper"),
}

TYRE = (0.07, 0.07, 0.08, 1)
TRIM = (0.05, 0.05, 0.06, 1)
GLASS = (0.10, 0.14, 0.20, 1)
CARBON = (0.06, 0.06, 0.07, 1)
HEAD = (1.0, 0.96, 0.82, 1)
TAIL = (0.85, 0.04, 0.04, 1)
GLOW = (1.0, 0.92, 0.55, 1)


def rnd(v):
    return round(v, 3)


def pt(z, y):
    return [rnd(z), rnd(y)]


def standard(color, gloss=0.6, reflect=0.25):
    return {"shader": "Standard", "colors": {"_DiffuseColor": list(color)},
            "floats": {"_Glossiness": gloss, "_ReflectionStrength": reflect}}


def unlit(color):
    return {"shader": "Unlit", "colors": {"_DiffuseColor": list(color)}}


def part(name, mesh, material, position=(0, 0, 0), rotation=None, shadows=True, extra=(), children=(), layer="Car",
         active=True):
    o = {"name": name, "layer": layer, "position": [rnd(c) for c in position]}
    if rotation:
        o["rotation"] = list(rotation)
    if not active:
        o["active"] = False
    comps = []
    if mesh is not None:
        comps.append({"type": "MeshRenderer", "mesh": mesh, "material": material, "castShadows": shadows})
    comps.extend(extra)
    o["components"] = comps
    if children:
        o["children"] = list(children)
    return o


def box(size):
    return {"kind": "box", "size": [rnd(s) for s in size]}


def extrude(profile, width):
    return {"kind": "extrude", "profile": profile, "width": rnd(width)}


def arch(zc, s):
    """Bottom-edge points around one wheel arch, rear to front."""
    ra = s["r"] + 0.07
    a = math.asin(max(-0.99, min(0.99, (s["r"] - s["hb"]) / ra)))
    pts = []
    for i in range(9):
        th = math.pi + a - (math.pi + 2 * a) * i / 8
        pts.append(pt(zc + ra * math.cos(th), s["r"] + ra * math.sin(th)))
    return pts


def geometry(s):
    zF = s["L"] / 2
    zR = -s["L"] / 2
    zFa = zF - s["fo"]
    zRa = zFa - s["WB"]
    zws = zF - s["ws"]
    zwt = zws - s["wsRun"]
    zrt = zwt - s["roofLen"]
    zrb = max(zR + 0.06, zrt - s["rearRun"])
    return zF, zR, zFa, zRa, zws, zwt, zrt, zrb


def body_profile(s):
    zF, zR, zFa, zRa, zws, zwt, zrt, zrb = geometry(s)
    hb, nose, belt, tail = s["hb"], s["nose"], s["belt"], s["tail"]
    p = [pt(zR, hb + 0.10), pt(zR + 0.10, hb)]
    p += arch(zRa, s)
    p += arch(zFa, s)
    p += [pt(zF - 0.14, hb), pt(zF, hb + 0.12), pt(zF + 0.01, nose - 0.10)]
    # Top edge, nose to tail: the hood rises to the windshield, the deck runs from the rear glass
    # to a raised tail (a ducktail on the fast cars).
    top = [(zF - 0.06, nose), (zF - s["ws"] * 0.45, nose + (belt - nose) * 0.7), (zws, belt)]
    if zrb > zR + 0.12:
        top += [(zrb, belt + 0.01), (zR + 0.06, tail), (zR, tail - 0.06)]
    else:
        top += [(zR + 0.04, belt), (zR, belt - 0.08)]
    # Fenders: wherever the line would cut through a wheel it bulges over it instead.
    ra = s["r"] + 0.07

    def height(z):
        for (z0, y0), (z1, y1) in zip(top, top[1:]):
            if z1 <= z <= z0:
                return y0 + (y1 - y0) * (z0 - z) / (z0 - z1 if z0 != z1 else 1)
        return top[-1][1]

    bumps = []
    for zc in (zFa, zRa):
        for k in (-1.0, -0.6, 0.0, 0.6, 1.0):
            z = zc + k * ra
            need = s["r"] + math.sqrt(max(0.0, ra * ra - (z - zc) ** 2)) + 0.03
            if need > height(z) and top[-1][0] < z < top[0][0]:
                bumps.append((z, need))
    top = sorted(top + bumps, key=lambda q: -q[0])
    p += [pt(z, y) for z, y in top]
    return p


def cabin_profile(s):
    zF, zR, zFa, zRa, zws, zwt, zrt, zrb = geometry(s)
    base = s["belt"] - 0.03
    rb_y = base if zrb > zR + 0.12 else s["belt"] - 0.05
    return [pt(zws - 0.02, base), pt(zwt, s["roof"]), pt(zrt, s["roof"]), pt(zrb, rb_y)]


def spoiler_parts(s, mat_name):
    zF, zR, zFa, zRa, zws, zwt, zrt, zrb = geometry(s)
    W, kind = s["W"], s["spoiler"]
    parts = []
    if kind == "roof":
        # A hatch's lip over the rear glass.
        parts.append(part("Wing", box((W - 2 * s["tumble"] + 0.04, 0.05, 0.26)), mat_name,
                          (0, s["roof"] + 0.01, zrt - 0.06), rotation=[-8, 0, 0]))
    elif kind == "lip":
        parts.append(part("Wing", extrude([pt(0, 0), pt(0.22, 0), pt(0, 0.07)], W - 0.18), mat_name,
                          (0, s["tail"], zR + 0.08)))
    else:
        h = {"wing": 0.16, "highwing": 0.30, "hyper": 0.36}[kind]
        span = {"wing": W - 0.30, "highwing": W - 0.12, "hyper": W}[kind]
        chord = {"wing": 0.26, "highwing": 0.34, "hyper": 0.42}[kind]
        z = zR + 0.16 + chord / 2
        y = s["tail"] + h
        parts.append(part("Wing", box((span, 0.04, chord)), mat_name, (0, y, z), rotation=[-7, 0, 0]))
        for side in (-1, 1):
            parts.append(part("Stand" + ("L" if side < 0 else "R"), box((0.05, h, 0.14)), mat_name,
                              (side * span * 0.32, s["tail"] + h / 2, z)))
            if kind in ("highwing", "hyper"):
                parts.append(part("Plate" + ("L" if side < 0 else "R"), box((0.03, 0.16, chord + 0.08)), mat_name,
                                  (side * span / 2, y + 0.02, z)))
        if kind == "hyper":
            # The shark fin from the roof to the wing.
            fin = [pt(zrt, s["roof"] - 0.02), pt(zR + 0.3, s["tail"] + 0.18), pt(zR + 0.2, s["tail"]),
                   pt(zrt - 0.4, s["belt"] + 0.1)]
            parts.append(part("Fin", extrude(fin, 0.03), mat_name, (0, 0, 0)))
    return parts


def lamps(s):
    zF, zR = s["L"] / 2, -s["L"] / 2
    W, nose, tail = s["W"], s["nose"], s["tail"]
    hy = nose - 0.10
    ty = tail - 0.14
    out = []
    for side, n in ((-1, "L"), (1, "R")):
        out.append(part("Head" + n, box((0.40, 0.08, 0.08)), unlit(HEAD), (side * (W / 2 - 0.30), hy, zF - 0.02),
                        shadows=False))
        out.append(part("Tail" + n, box((0.44, 0.08, 0.06)), unlit(TAIL), (side * (W / 2 - 0.28), ty, zR + 0.005),
                        shadows=False))
    out.append(part("Grille", box((W * 0.5, 0.10, 0.06)), standard(TRIM, 0.3, 0), (0, s["hb"] + 0.14, zF + 0.005)))
    # The rear apron: a dark diffuser with the two tailpipes the flames come out of.
    out.append(part("Diffuser", box((W * 0.78, 0.12, 0.08)), standard(TRIM, 0.3, 0), (0, s["hb"] + 0.07, zR + 0.0)))
    for side, n in ((-1, "L"), (1, "R")):
        out.append(part("Pipe" + n, {"kind": "cylinder", "radius": 0.055, "width": 0.16, "segments": 10},
                        standard((0.55, 0.55, 0.58, 1), 0.9, 0.5), (side * (W / 2 - 0.42), s["hb"] + 0.08, zR - 0.03),
                        rotation=[0, 90, 0], shadows=False))
    return out


def light_glow(s):
    """The "Light" child: glow over the lamps, hidden until something flashes it."""
    zF, zR = s["L"] / 2, -s["L"] / 2
    W = s["W"]
    kids = []
    for side, n in ((-1, "L"), (1, "R")):
        kids.append(part("Glow" + n, box((0.52, 0.16, 0.03)), unlit(GLOW), (side * (W / 2 - 0.30), s["nose"] - 0.10, zF + 0.05),
                         shadows=False))
        kids.append(part("Brake" + n, box((0.52, 0.14, 0.03)), unlit((1, 0.2, 0.15, 1)),
                         (side * (W / 2 - 0.28), s["tail"] - 0.14, zR - 0.03), shadows=False))
    return {"name": "Light", "layer": "Car", "active": False, "position": [0, 0, 0], "components": [], "children": kids}


def flame(name, x, s):
    zR = -s["L"] / 2
    cone = [pt(0, -0.07), pt(-0.18, -0.09), pt(-0.75, 0), pt(-0.18, 0.09), pt(0, 0.07)]
    core = [pt(0, -0.04), pt(-0.32, 0), pt(0, 0.04)]
    return part(name, extrude(cone, 0.13), unlit((1.0, 0.45, 0.08, 1)), (x, s["hb"] + 0.08, zR - 0.1), shadows=False,
                active=False, children=[part("Core", extrude(core, 0.15), unlit((0.55, 0.75, 1.0, 1)), (0, 0, 0), shadows=False)])


def sound(name, clip, loop, volume, play):
    return {"name": name, "layer": "Car", "position": [0, 0.5, 0], "components": [
        {"type": "AudioSource", "clip": clip, "loop": loop, "volume": volume, "playOnAwake": play}]}


# Name tag colours (assets/data/ui_theme.json): a dark translucent plate, light text, gold for
# the leader's position.
TAG_PLATE = [0.055, 0.078, 0.125, 0.8]
TAG_BADGE = [0.165, 0.212, 0.314, 1]
TAG_TEXT = [0.957, 0.969, 1.0, 1]
TAG_GOLD = [1.0, 0.788, 0.2, 1]


def name_tag(root, s):
    """The holder over an opponent's roof and its name tag: position and driver name on a small
    plate, drawn on its own canvas under the HUD (the HUD canvas sorts at 10). The race shows it
    at the start signal; the race camera turns and scales the holder."""
    def ui(name, pos, size, comps, anchor=(0.5, 0.5), pivot=(0.5, 0.5), children=()):
        o = {"name": name, "layer": "UI", "position": [pos[0], pos[1], 0],
             "components": [{"type": "RectTransform", "sizeDelta": list(size), "anchorMin": list(anchor),
                             "anchorMax": list(anchor), "pivot": list(pivot)}] + comps}
        if children:
            o["children"] = list(children)
        return o

    def text(name, s_, size, color):
        return {"type": "Text", "text": s_, "fontSize": size, "alignment": 4, "color": color,
                "horizontalOverflow": 1, "raycastTarget": False}

    badge = ui("Badge", (5, 0), (36, 36), [{"type": "Image", "sprite": "circle", "color": TAG_BADGE,
                                            "raycastTarget": False}], anchor=(0, 0.5), pivot=(0, 0.5))
    rank = ui("carRank", (5, 0), (36, 40), [text("carRank", "", 26, TAG_TEXT)], anchor=(0, 0.5), pivot=(0, 0.5))
    name = ui("racerName", (46, 0), (150, 40), [text("racerName", "", 26, TAG_TEXT)], anchor=(0, 0.5),
              pivot=(0, 0.5))
    plate = ui("Tag", (0, 0), (220, 46), [{"type": "Image", "sprite": "panel", "imageType": 1, "sliceBorder": 32,
                                           "color": TAG_PLATE, "raycastTarget": False}],
               pivot=(0.5, 0), children=(badge, rank, name))
    plate["active"] = False  # shown once it has a place on screen
    label = ui("Label", (0, 0), (0, 0), [
        {"type": "Canvas", "sortingOrder": 5},
        {"type": "FloatingLabel", "anchor": f"@{root}/Info", "label": f"@{root}/Info/Label/Tag",
         "nameText": f"@{root}/Info/Label/Tag/racerName", "rankText": f"@{root}/Info/Label/Tag/carRank",
         "rankColor": TAG_TEXT, "leaderColor": TAG_GOLD}], children=(plate,))
    return {"name": "Info", "layer": "Car", "active": False, "position": [0, rnd(s["roof"] + 0.3), 0],
            "components": [], "children": [label]}


def car_prefab(obj_name, tag, rate, body_color, carbon_spoiler, maxspeed, torque, brake=None, fastest=None):
    """`fastest`: the highest speed the car will see (fully upgraded, boosting), for the aero and springs."""
    s = dict(SHAPES[rate])
    s.update(TWEAKS.get(obj_name, {}))
    if brake is None:
        brake = s["brake"]
    zF, zR, zFa, zRa, zws, zwt, zrt, zrb = geometry(s)
    W, r = s["W"], s["r"]
    root = obj_name
    body_mat = standard(body_color, 0.8, 0.35)
    spoiler_mat = standard(CARBON if carbon_spoiler else body_color, 0.7, 0.2)
    glass_mat = standard(GLASS, 0.95, 0.6)
    cabin_w = W - 2 * s["tumble"]

    body = part("Body", extrude(body_profile(s), W), body_mat, extra=[
        {"type": "BoxCollider", "center": [0, rnd((s["hb"] + s["belt"]) / 2), 0],
         "size": [rnd(W), rnd(s["belt"] - s["hb"]), rnd(s["L"])], "material": {"friction": 0.1, "bounciness": 0}}],
        children=lamps(s))
    cabin = part("Cabin", extrude(cabin_profile(s), cabin_w), glass_mat, extra=[
        {"type": "BoxCollider", "center": [0, rnd((s["belt"] + s["roof"]) / 2), rnd((zws + zrb) / 2)],
         "size": [rnd(cabin_w), rnd(s["roof"] - s["belt"]), rnd(zws - zrb)],
         "material": {"friction": 0.1, "bounciness": 0}}])
    roof = part("Roof", extrude([pt(zwt + 0.02, s["roof"] - 0.01), pt(zrt - 0.02, s["roof"] - 0.01),
                                  pt(zrt - 0.01, s["roof"] + 0.035), pt(zwt - 0.02, s["roof"] + 0.035)], cabin_w + 0.03),
                body_mat)
    # Door pillars split the side glass into windows.
    pillar_z = (zwt + zrt) / 2 if s["roofLen"] > 0.8 else zrt + 0.05
    pillar = part("Pillar", box((cabin_w + 0.02, s["roof"] - s["belt"], 0.07)), standard(TRIM, 0.3, 0),
                  (0, (s["roof"] + s["belt"]) / 2 - 0.01, pillar_z))
    # Side skirts between the arches and door mirrors at the windshield's foot.
    skirt_len = (zFa - zRa) - 2 * (r + 0.1)
    skirts = [part("Skirt" + n, box((0.04, 0.07, skirt_len)), standard(TRIM, 0.3, 0),
                   (side * (W / 2 + 0.005), s["hb"] + 0.06, (zFa + zRa) / 2)) for side, n in ((-1, "L"), (1, "R"))]
    mirrors = [part("Mirror" + n, box((0.16, 0.08, 0.10)), body_mat,
                    (side * (cabin_w / 2 + 0.08), s["belt"] + 0.1, zws - 0.12)) for side, n in ((-1, "L"), (1, "R"))]
    spoiler = {"name": "Spoiler", "layer": "Car", "position": [0, 0, 0], "components": [],
               "children": spoiler_parts(s, spoiler_mat)}

    wheels, models, wheel_refs = [], [], {}
    x = W / 2 - s["tyre"] / 2 - 0.03
    # Springs rest 8 cm into their 25 cm travel; downforce adds half the car's weight at its
    # fastest, so the springs never bottom out at speed.
    weight = s["mass"] * 9.81
    spring = weight / 4 / 0.08
    fastest = (fastest or maxspeed) + 30
    downforce = 0.5 * weight / (fastest / 3.6) ** 2
    for key, side, z in (("FL", -1, zFa), ("FR", 1, zFa), ("RL", -1, zRa), ("RR", 1, zRa)):
        rim = part("Rim", {"kind": "cylinder", "radius": rnd(r * 0.64), "width": rnd(s["tyre"] + 0.02), "segments": 10},
                   standard(s["rim"], 0.8, 0.4), shadows=False)
        models.append(part("WheelModel" + key, {"kind": "cylinder", "radius": rnd(r), "width": rnd(s["tyre"]), "segments": 18},
                           standard(TYRE, 0.2, 0), (side * x, r, z), children=[rim]))
        rear = key[0] == "R"
        wheels.append({"name": "Wheel" + key, "layer": "Wheel", "position": [rnd(side * x), rnd(r + 0.17), rnd(z)],
                       "components": [{"type": "WheelCollider", "radius": rnd(r), "suspensionDistance": 0.25,
                                       "spring": round(spring), "damper": round(spring * 0.12),
                                       "racingFriction": {"forward": s["grip"][0], "sideways": s["grip"][1]},
                                       "driftFriction": {"forward": rnd(s["grip"][0] - 0.1), "sideways": 0.7 if rear else 1.3},
                                       "wheelModel": f"@{root}/WheelModel{key}"}]})
        wheel_refs[key] = f"@{root}/Wheel{key}"

    vc = {"type": "VehicleController", "maxspeed": float(maxspeed), "engineTorque": float(torque),
          "brakeTorque": float(brake), "maxEngineRPM": float(s["rpm"]), "minEngineRPM": 1000.0,
          "steerAngle": float(s["steer"]), "highspeedsteerAngle": float(s["hiSteer"]),
          "highspeedsteerAngleAtspeed": 120.0, "totalGears": s["gears"], "downforce": rnd(downforce),
          "initialMaxSpeed": float(maxspeed), "initialEngineTorque": float(torque), "initialBrakeTorque": float(brake),
          "initialMaxEngingeRPM": float(s["rpm"]), "AIController": tag == "AI",
          "rigid": f"@{root}", "carHead": f"@{root}/Head",
          "FrontLeftWheelCollider": wheel_refs["FL"], "FrontRightWheelCollider": wheel_refs["FR"],
          "RearLeftWheelCollider": wheel_refs["RL"], "RearRightWheelCollider": wheel_refs["RR"],
          "Flame1": f"@{root}/Flame1", "Flame2": f"@{root}/Flame2",
          "engineSound": f"@{root}/EngineSound", "NOSSound": f"@{root}/NOSSound",
          "skidSound": f"@{root}/SkidSound", "crashSound": f"@{root}/crashSound"}
    play_share = {"type": "PlayShare", "bodyMaterial": body_mat, "spoilerMaterial": spoiler_mat,
                  "chechuangMaterial": glass_mat,
                  "bodyRenderers": [f"@{root}/Body", f"@{root}/Roof", f"@{root}/MirrorL", f"@{root}/MirrorR"],
                  "spoilerRenderers": [f"@{root}/Spoiler/{p['name']}" for p in spoiler["children"]],
                  "windowRenderers": [f"@{root}/Cabin"]}
    rigid = {"type": "Rigidbody", "mass": float(s["mass"]), "drag": 0.02, "angularDrag": 0.5,
             "centerOfMass": [0, 0.3, 0.05], "interpolate": True}

    children = [body, cabin, roof, pillar] + skirts + mirrors + [spoiler, light_glow(s)] + models + wheels + [
        # The head point leads the car (race progress is measured there); the hood camera sits
        # over the hood in front of the windshield.
        {"name": "Head", "layer": "Car", "position": [0, rnd(s["nose"]), rnd(zF)], "components": []},
        {"name": "HoodCam", "layer": "Car", "position": [0, rnd(s["belt"] + 0.22), rnd(zws + 0.25)], "components": []},
        flame("Flame1", -W / 2 + 0.42, s), flame("Flame2", W / 2 - 0.42, s),
        sound("EngineSound", "engine", True, 0.6, False), sound("NOSSound", "bignos", False, 1.0, False),
        sound("SkidSound", "skid", True, 0.0, False), sound("crashSound", "crash/car", False, 1.0, False)]
    if tag == "AI":
        children.append(name_tag(root, s))
    # Every car carries its race driver and progress; on the player's car it drives only after the
    # finish or under the autopilot.
    # The rays look out for cars and track obstacles (default layer); the navigation mesh already
    # keeps the car off the barriers, and rays on them would brake it through every bend.
    driver = {"type": "AICarController", "carController": f"@{root}", "obstacleLayers": (1 << 0) | (1 << 8)}
    if tag == "AI":
        driver.update({"info": f"@{root}/Info", "carRank": f"@{root}/Info/Label/Tag/carRank",
                       "racerName": f"@{root}/Info/Label/Tag/racerName"})
    # The rigid parts draw merged, a few draws per car; the wheels turn, the flames and the
    # "Light" glow switch on and off, so those draw themselves.
    batch = {"type": "MeshBatch", "dynamicParts": [f"@{root}/WheelModel{k}" for k in ("FL", "FR", "RL", "RR")] + [
        f"@{root}/Flame1", f"@{root}/Flame2", f"@{root}/Light"]}
    comps = [rigid, vc, play_share, driver, batch]
    if tag == "Player" and s["spoiler"] in WING_CAMERA:
        # The race camera's default chase suits the short everyday cars; a longer car with a rear
        # wing is followed from a little further back and higher, so the road shows over the wing.
        lift = WING_CAMERA[s["spoiler"]]
        comps.append({"type": "CarCameraConfig", "distance": rnd(max(6.2, 6.2 * s["L"] / 4.25)),
                      "height": rnd(2.1 + lift)})
    return {"name": obj_name, "tag": tag, "layer": "Car", "components": comps, "children": children}
