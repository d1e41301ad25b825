"""Paths, layer names and the small builders every scene uses (labels, buttons, panels, cards,
native panels, drawn and solid boxes), and the writers of scene and template files."""

import json
import os


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "content", "scenes")

LEVELS = 20
# Layers by name; the scene loader resolves them through the physics layer table.
ENEMY_LAYER = "Enemy"
PLAYER_LAYER = "Player"
CIVIL_LAYER = "Civil"


def rect(position=(0, 0), size=(200, 64), anchor=(0.5, 0.5), pivot=None):
    r = {"type": "RectLayout", "anchor_min": list(anchor), "anchor_max": list(anchor),
         "position": list(position), "size": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def full_rect():
    return {"type": "RectLayout", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}


def label(text, size=24, name="Label", obj_id=None, position=(0, 0), extra=None):
    o = {"name": name, "components": [rect(position, (400, 40)),
                                       {"type": "Text", "text": text, "font_size": size}]}
    if obj_id:
        o["id"] = obj_id
    if extra:
        o["components"].extend(extra)
    return o


def button(name, calls, text=None, position=(0, 0), size=(240, 72), obj_id=None, active=True,
           color=(0.2, 0.4, 0.9, 1), extra=None, anchor=(0.5, 0.5)):
    """A button whose click runs `calls`: a list of (target id, component, method, argument)."""
    on_click = []
    for target, component, method, argument in calls:
        c = {"target": target, "component": component, "method": method}
        if argument is not None:
            c["argument"] = argument
        on_click.append(c)
    o = {"name": name,
         "components": [rect(position, size, anchor), {"type": "Image", "color": list(color)},
                        {"type": "Button", "on_click": on_click}],
         "children": [{"name": "Label", "components": [
             {"type": "Text", "text": text if text is not None else name, "font_size": 24}]}]}
    if extra:
        o["components"].extend(extra)
    if obj_id:
        o["id"] = obj_id
    if not active:
        o["active"] = False
    return o


def icon(name, picture, position, size, color=(1, 1, 1, 1), active=True):
    """One of the menus' icons (scripts/make-menu-icons.py), tinted by `color`."""
    o = {"name": name, "components": [rect(position, (size, size)),
                                      {"type": "Image", "texture": f"images/menu/{picture}.png",
                                       "color": list(color)}]}
    if not active:
        o["active"] = False
    return o


def panel(name, obj_id, children, active=False, color=(0, 0, 0, 0.75), slide=None):
    comps = [full_rect(), {"type": "Image", "color": list(color)}]
    if slide:
        comps.append({"type": "tweens", "buttonTween": slide, "startpos_anim": 1000,
                      "easetype": "easeInOutBack", "complete_animtime": 0.6})
    o = {"id": obj_id, "name": name, "components": comps, "children": children}
    if not active:
        o["active"] = False
    return o


def loading_screen(obj_id, name="LoadingScreen", style="percent"):
    """Full-screen loading page. "percent": a bar with its percentage and message texts and a
    bouncing spinner; "bars": two endless bars and a pair of counter-turning spinners."""
    if style == "percent":
        parts = [
            {"id": obj_id + "_bar", "name": "LoadingBar",
             "components": [rect((0, -120), (600, 24)), {"type": "Image", "color": [1, 0.8, 0, 1]},
                            {"type": "loadingtext", "speed": 0.1,
                             "text": obj_id + "_pct", "textNormal": obj_id + "_msg"}]},
            {"id": obj_id + "_pct", "name": "LoadingPercent",
             "components": [rect((0, -160), (200, 40)), {"type": "Text", "text": "0%", "font_size": 24}]},
            {"id": obj_id + "_msg", "name": "LoadingMessage",
             "components": [rect((0, -80), (400, 40)), {"type": "Text", "text": "Loading", "font_size": 28}]},
            {"name": "Spinner",
             "components": [rect((0, 40), (120, 120)), {"type": "Image", "color": [1, 1, 1, 1]},
                            {"type": "Loading"}]},
        ]
    else:
        parts = [
            {"name": "LoadingBar",
             "components": [rect((0, -120), (600, 24)), {"type": "Image", "color": [1, 0.8, 0, 1]},
                            {"type": "loadingbar", "speed": 0.8}]},
            {"name": "LoadingGlow",
             "components": [rect((0, -150), (600, 8)), {"type": "Image", "color": [0.3, 0.9, 1, 1]},
                            {"type": "loadingcolorful", "speed": 1.5}]},
            {"name": "SpinnerOuter",
             "components": [rect((0, 40), (160, 160)), {"type": "Image", "color": [1, 1, 1, 1]},
                            {"type": "rotatetotate", "rotateSpeed": 180}]},
            {"name": "SpinnerInner",
             "components": [rect((0, 40), (100, 100)), {"type": "Image", "color": [1, 0.8, 0, 1]},
                            {"type": "SimpleLoading", "rotateSpeed": 240}]},
            {"name": "Pips",
             "components": [rect((0, -60), (60, 60)), {"type": "Image", "color": [1, 1, 1, 1]},
                            {"type": "simplerotate", "rotateSpeed": 5}]},
        ]
    return {"id": obj_id, "name": name, "active": False,
            "components": [full_rect(), {"type": "Image", "color": [0, 0, 0, 1]}],
            "children": parts}


# Every menu keeps the top band free for the top banner (50 units tall at the top centre, with a
# margin), and a screen that carries a native banner strip keeps its bottom band for the strip.
# Menu content goes into a safe area between the two; headings sit at its top.
TOP_BANNER_BAND = 64
# A dialog's heading sits where the screen's own heading is: its backdrop all but hides the screen.
DIALOG_BACKDROP = (0, 0, 0, 0.97)
NATIVE_STRIP_BAND = 120


def safe_area(children, strip=True):
    bottom = NATIVE_STRIP_BAND if strip else 0
    return {"name": "SafeArea",
            "components": [{"type": "RectLayout", "anchor_min": [0, 0], "anchor_max": [1, 1], "pivot": [0.5, 0],
                            "position": [0, bottom], "size": [0, -(TOP_BANNER_BAND + bottom)]}],
            "children": children}


def heading(text, size=48, name="Heading"):
    return {"name": name, "components": [rect((0, -4), (900, 60), anchor=(0.5, 1), pivot=(0.5, 1)),
                                         {"type": "Text", "text": text, "font_size": size, "bold": True}]}


# Menu groups sit on a card: a soft shadow, a light rim and a dark translucent face, so a group
# of buttons reads as one thing over whatever is behind it. Put it first among its siblings.
CARD_FACE = (0.07, 0.09, 0.14, 0.82)
CARD_RIM = (0.45, 0.55, 0.78, 0.9)


def card(name, position, size):
    w, h = size
    part = lambda part_name, offset, part_size, color: {
        "name": part_name, "components": [rect(offset, part_size), {"type": "Image", "color": list(color)}]}
    return {"name": name, "components": [rect(position, size)], "children": [
        part("Shadow", (6, -8), (w, h), (0, 0, 0, 0.35)),
        part("Rim", (0, 0), (w, h), CARD_RIM),
        part("Face", (0, 0), (w - 4, h - 4), CARD_FACE),
        part("Sheen", (0, h / 2 - 16), (w - 4, 28), (1, 1, 1, 0.05)),
    ]}


def with_icon(b, picture, width):
    """The button `b` (of that width) with the icon that says what it does at its left."""
    b["children"].append(icon("Icon", picture, (-width / 2 + 30, 0), 30))
    return b


def native_panel(name=None, place="NativeMain", position=(0, 0), size=(760, 340), ids=""):
    """The native ad panel: the game's layout of the network's native ad (header with icon,
    advertiser and sponsored label; the media area on the left; social line and call to action
    on the right; the body along the bottom). `ids` prefixes the ids of its parts, so several
    panels can sit in one scene."""
    i = lambda part: ids + part
    def part(obj_id, name, layout, *extra):
        return {"id": i(obj_id), "name": name, "components": [{"type": "RectLayout", **layout}] + list(extra)}
    def text(size, colour):
        return {"type": "Text", "font_size": size, "color": list(colour), "alignment": "left"}
    corner = lambda ax, ay, px, py, pos, sz: {"anchor_min": [ax, ay], "anchor_max": [ax, ay], "pivot": [px, py],
                                             "position": list(pos), "size": list(sz)}
    # The panel's background is white at alpha 100 of 255: over a dimmed screen a mid grey, on
    # which only near-black text reads well.
    black, grey = (0, 0, 0, 1), (0.12, 0.12, 0.14, 1)
    o = {"name": name or "NativePanel", "active": True,
         "components": [rect(position, size), {"type": "Image", "color": [1, 1, 1, 0]},
                        {"type": "AdsFBNativeADs",
                         "advertiserName": i("advertiser"), "socialContext": i("social"), "body": i("body"),
                         "sponsored": i("sponsored"), "mediaView": i("media"), "iconImage": i("icon"),
                         "callToActionButton": i("cta"), "adChoices": i("choices"), "nAd_Place": place}],
         "children": [
             part("icon", "IconImage", corner(0, 1, 0, 1, (12, -10), (52, 52))),
             part("advertiser", "AdvertiserName", corner(0, 1, 0, 1, (74, -8), (440, 30)), text(20, black)),
             part("sponsored", "Sponsored", corner(0, 1, 0, 1, (74, -38), (200, 20)), text(13, grey)),
             part("choices", "AdChoices", corner(1, 1, 1, 1, (-8, -8), (24, 24)), {"type": "AudienceAdChoices"}),
             # The left part between the header and the body line, 16:9 at the usual size.
             part("media", "MediaView", {"anchor_min": [0, 0], "anchor_max": [0.6, 1], "pivot": [0, 0],
                                         "position": [12, 40], "size": [-44, -108]}),
             part("social", "SocialContext", corner(0.58, 1, 0, 1, (12, -76), (300, 24)), text(14, grey)),
             part("body", "Body", {"anchor_min": [0, 0], "anchor_max": [1, 0], "pivot": [0, 0],
                                   "position": [12, 8], "size": [-24, 26]}, text(14, black)),
             dict(part("cta", "CallToAction", corner(1, 0, 1, 0, (-12, 40), (200, 56)),
                       {"type": "Image", "color": [0.25, 0.4, 0.9, 1]}, {"type": "Button"}),
                  children=[{"name": "Label", "components": [
                      {"type": "RectLayout", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                      {"type": "Text", "font_size": 20, "color": [1, 1, 1, 1]}]}]),
         ]}
    return o


def backed_native_panel(name, place, position, ids, size=(760, 340)):
    """A native panel over the mission, with an opaque plate under it while the ad shows."""
    panel = native_panel(name, place, position=position, size=size, ids=ids)
    panel["id"] = ids + "panel"
    backing = {"name": name + "Backing",
               "components": [rect(position, size), {"type": "Image", "color": [0.55, 0.55, 0.57, 0]},
                              {"type": "PanelBacking", "panel": ids + "panel"}]}
    return [backing, panel]


def camera(position=(0, 1.5, -8)):
    return {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": list(position),
            "components": [{"type": "Camera", "field_of_view": 60}]}


PREFABS = os.path.join(ROOT, "content", "prefabs")


def write_template(name, root):
    """A template file under content/prefabs/: one object, its children a line each."""
    children = root.get("children", [])
    head = {k: v for k, v in root.items() if k != "children"}
    with open(os.path.join(PREFABS, name + ".json"), "w") as f:
        f.write(json.dumps(head, separators=(", ", ": "))[:-1] + ', "children": [\n')
        for i, o in enumerate(children):
            f.write("  " + json.dumps(o, separators=(", ", ": ")))
            f.write(",\n" if i + 1 < len(children) else "\n")
        f.write("]}\n")


def write(name, objects):
    path = os.path.join(SCENES, name)
    with open(path, "w") as f:
        f.write('{"objects": [\n')
        for i, o in enumerate(objects):
            f.write("  " + json.dumps(o, separators=(", ", ": ")))
            f.write(",\n" if i + 1 < len(objects) else "\n")
        f.write("]}\n")



def write_native_panel_template():
    o = native_panel()
    o["active"] = False
    one = lambda v: json.dumps(v, separators=(", ", ": "))
    with open(os.path.join(PREFABS, "NativePanel.json"), "w") as f:
        f.write('{\n  "name": %s,\n  "active": false,\n  "components": [\n' % one(o["name"]))
        f.write(",\n".join("    " + one(c) for c in o["components"]))
        f.write('\n  ],\n  "children": [\n')
        f.write(",\n".join("    " + one(c) for c in o["children"]))
        f.write("\n  ]\n}\n")



MENU_MUSIC = {"name": "MenuMusic", "components": [{"type": "AudioSource", "clip": "menu_loop",
                                                    "play_on_enable": True}]}


def mesh(shape, color, emission=None):
    m = {"type": "MeshRenderer", "mesh": shape, "color": [round(c, 3) for c in color] + [1]}
    if emission:
        m["emission"] = list(emission)
    return m


def visual(name, shape, color, position, scale, rotation=None, emission=None):
    o = {"name": name, "position": [round(v, 3) for v in position], "scale": [round(v, 3) for v in scale],
         "components": [mesh(shape, color, emission)]}
    if rotation:
        o["rotation"] = list(rotation)
    return o


def solid(name, center, size, color, rotation=None, shape="box"):
    """A drawn box that is also a wall: the collider on the object, the mesh on a scaled child
    (the object itself stays unscaled, so the collider's size is the box's size)."""
    o = {"name": name, "position": [round(v, 3) for v in center],
         "components": [{"type": "BoxCollider", "size": [round(v, 3) for v in size]}],
         "children": [visual("Mesh", shape, color, (0, 0, 0), size)]}
    if rotation:
        o["rotation"] = list(rotation)
    return o
