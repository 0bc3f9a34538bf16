#!/usr/bin/env python3
"""Writes the race cameras into every race scene and "Guide": the chase rig with its trackside
post, the fly-over over the shots the track builder lays out, and the start camera template
with its three shots and the 3-2-1 numbers. Objects are replaced by name, so reruns are safe.

Usage: tools/make_race_cameras.py [scene names...]   (default: 1..6 and Guide)
"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes")
SCENES = ["1", "2", "3", "4", "5", "6", "Guide"]
NAMES = ["CarCamera", "TracksideCamera", "CameraLookScene", "CameraStartAni"]

# Sky colours of the track styles (the cameras clear to them).
SKY = {
    "city_night": [0.04, 0.05, 0.12, 1],
    "coast": [0.45, 0.7, 0.95, 1],
    "desert": [0.85, 0.72, 0.55, 1],
    "mountain": [0.55, 0.68, 0.82, 1],
    "stadium": [0.4, 0.58, 0.86, 1],
    "forest": [0.6, 0.75, 0.85, 1],
}
GOLD = [1.0, 0.79, 0.2, 1]


def look(frm, to):
    """Euler angles (pitch, yaw, 0) in degrees of a camera at `frm` looking at `to`."""
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 2), round(yaw, 2), 0]


def pose(name, frm, to):
    return {"name": name, "position": frm, "rotation": look(frm, to)}


def camera(sky, **extra):
    c = {"type": "Camera", "backgroundColor": sky, "nearClipPlane": 0.1, "farClipPlane": 3000, "fieldOfView": 60}
    c.update(extra)
    return c


def chase_rig(sky):
    return {
        "name": "CarCamera",
        "components": [{"type": "CarCamera", "distance": 6.2, "height": 2.1, "fixedCam": "@TracksideCamera"}],
        "children": [{
            "name": "Pivot",
            "children": [{
                "name": "Camera", "tag": "MainCamera",
                "components": [
                    camera(sky, enabled=False),
                    # The boost blur; the race switches it on while a boost burns.
                    {"type": "RadialBlur", "enabled": False, "SampleDist": 0.6, "SampleStrength": 2},
                    {"type": "RadialBlurEffect2", "enabled": False, "blurFactor": 1, "lerpFactor": 0.5,
                     "downSampleFactor": 2},
                ],
            }],
        }],
    }


def trackside():
    return {"name": "TracksideCamera", "components": [{"type": "TracksideCamera", "enabled": False}]}


def fly_over(sky, shots, seconds):
    clsat = [{"startpos": "@Track/FlyOver/Shot%d/Start" % i, "endpos": "@Track/FlyOver/Shot%d/End" % i,
              "timer": seconds} for i in range(shots)]
    return {
        "name": "CameraLookScene",
        "components": [{"type": "CameraLookScene", "cameraTran": "@CameraLookScene/Camera", "clsat": clsat}],
        "children": [{"name": "Camera", "components": [camera(sky, depth=1)]}],
    }


def start_camera(sky):
    # Poses are local to the player's grid slot (race setup moves the copy there); the car rests
    # about 0.6 below the slot, its body centre near the slot's height.
    car = [0, 0.05, 0.2]
    numbers = []
    for i, n in enumerate(["3", "2", "1"]):
        def text(name, colour, offset):
            return {"name": name, "layer": "UI", "position": offset + [0],
                    "components": [
                        {"type": "RectTransform", "sizeDelta": [420, 420]},
                        {"type": "Text", "text": n, "fontSize": 320, "alignment": 4, "color": colour,
                         "raycastTarget": False}]}
        # Up in the sky over the car, with a drop shadow so it reads on any background.
        numbers.append({
            "name": "Num" + n, "layer": "UI", "active": i == 0, "position": [0, 250, 0],
            "components": [{"type": "RectTransform", "sizeDelta": [420, 420]}],
            "children": [text("Shadow", [0.02, 0.03, 0.08, 0.75], [10, -10]), text("Digit", GOLD, [0, 0])],
        })
    return {
        "name": "CameraStartAni", "active": False,
        "components": [{
            "type": "CameraStartAni", "camera": "@CameraStartAni/Camera",
            "pos0start": "@CameraStartAni/pos0start", "pos0end": "@CameraStartAni/pos0end",
            "pos1start": "@CameraStartAni/pos1start", "pos1end": "@CameraStartAni/pos1end",
            "pos2start": "@CameraStartAni/pos2start", "pos2end": "@CameraStartAni/pos2end",
            "fonts": ["@CameraStartAni/Count/Num3", "@CameraStartAni/Count/Num2", "@CameraStartAni/Count/Num1"],
        }],
        "children": [
            {"name": "Camera", "components": [
                camera(sky, depth=2),
                # The car stays sharp, the grid around it softens.
                {"type": "FocusedBlursPE", "Focus": [0.5, 0.42, 0.8], "Step": 5, "Radius": 0.32, "NeighbourPixels": 6},
            ]},
            # "3": low along the right flank, from the nose towards the door.
            pose("pos0start", [4.2, 0.0, 4.6], car), pose("pos0end", [4.6, 0.5, -0.8], car),
            # "2": the rear three-quarter from the left, sinking towards the exhausts.
            pose("pos1start", [-3.2, 0.9, -3.4], car), pose("pos1end", [-1.6, 0.1, -5.4], car),
            # "1": from high behind down onto the chase view the race starts in.
            pose("pos2start", [0, 4.2, -13], [0, 0, 8]), pose("pos2end", [0, 1.0, -6.2], [0, 0.4, 0]),
            {"name": "Count", "layer": "UI",
             "components": [{"type": "Canvas", "sortingOrder": 40}, {"type": "RectTransform"}],
             "children": numbers},
        ],
    }


def strip_object(text, name):
    """Removes the top-level scene object called `name`, with its line and comma, from the text."""
    key = '"name": "%s"' % name
    at = text.find(key)
    while at >= 0:
        begin = text.rfind("{", 0, at)
        obj, stop = json.JSONDecoder().raw_decode(text, begin)
        if obj.get("name") == name:
            rest = text[stop:]
            if rest.lstrip(" \n").startswith(","):  # not the last object: take its comma
                stop += rest.index(",") + 1
                if text[stop:stop + 1] == "\n":
                    stop += 1
                begin = text.rfind("\n", 0, begin) + 1
            else:  # the last one: take the comma before it
                begin = text.rfind(",", 0, begin)
            return text[:begin] + text[stop:]
        at = text.find(key, at + 1)
    return text


def block(obj):
    """An object written like the rest of the scene file, indented as an entry of "objects"."""
    return "\n".join("  " + line for line in json.dumps(obj, indent=1, ensure_ascii=False).split("\n"))


def update(name):
    """Keeps the scene file's own formatting; the cameras go at the end of its objects."""
    path = os.path.join(ROOT, name + ".json")
    with open(path) as f:
        text = f.read()
    scene = json.loads(text)
    comps = [c for o in scene["objects"] for c in o.get("components", [])]
    builder = next(c for c in comps if c["type"] == "TrackBuilder")
    style = next((c.get("name") for c in comps if c["type"] == "TrackStyle"), builder.get("style", "city"))
    sky = SKY.get(style, [0.19, 0.30, 0.47, 1])
    shots = builder.get("flyOverShots", 3)
    # The fly-over camera is the scene's first view, so the old overview camera goes.
    for old in NAMES + ["Main Camera"]:
        while any(o.get("name") == old for o in json.loads(text)["objects"]):
            text = strip_object(text, old)
    close = text.rstrip().rfind("]")
    body = text[:close].rstrip()
    blocks = [block(o) for o in [chase_rig(sky), trackside(), fly_over(sky, shots, 4.0), start_camera(sky)]]
    text = body + ",\n" + ",\n".join(blocks) + "\n " + text[close:].rstrip() + "\n"
    json.loads(text)  # still a valid scene
    with open(path, "w") as f:
        f.write(text)
    print("wrote", path)


def main():
    for name in sys.argv[1:] or SCENES:
        update(name)


if __name__ == "__main__":
    main()
