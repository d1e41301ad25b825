#!/usr/bin/env python3
"""Writes the game's scene files under content/scenes/ (title screen, level menu, weapon shop
and the mission scene with its 20 levels).

The scenes are data; this script is how we keep 20 levels and hundreds of objects consistent
(ids, references, difficulty curve) without editing thousands of lines by hand. Run it after
changing a level and commit the JSON it writes:

    python3 scripts/make-scenes.py
"""

import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")

LEVELS = 20
# Layers by name; the scene loader resolves them through the physics layer table.
ENEMY_LAYER = "Enemy"
PLAYER_LAYER = "Player"
CIVIL_LAYER = "Civil"


# ---- small builders ---------------------------------------------------------------------------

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


# ---- title screen -----------------------------------------------------------------------------

def title_scene():
    m = "menu"
    canvas_children = [
        safe_area([
            heading("STRIKE MISSIONS", 56, name="Title"),
            card("ButtonCard", (0, -29), (320, 370)),
            with_icon(button("Play", [(m, "MainMenuz", "Play", None)], obj_id="btplay", position=(0, 100),
                             extra=[{"type": "bubbleEffect"}]), "play", 240),
            button("MoreApps", [(m, "MainMenuz", "MoreApps", None)], text="More apps", obj_id="btmoreapps",
                   position=(0, 14)),
            button("RateUs", [(m, "MainMenuz", "RateUs", None)], text="Rate us", obj_id="btrateus",
                   position=(0, -72)),
            button("Exit", [(m, "MainMenuz", "Exit", None)], obj_id="btexit", position=(0, -158)),
            {"prefab": "AdIconRotator"},
        ]),
        panel("ExitDialog", "dialogexit", color=DIALOG_BACKDROP, children=[safe_area([
            heading("Leave the game?", 36),
            native_panel("ExitNativePanel", "Exit", position=(0, 8), ids="exitnative_"),
            button("Yes", [(m, "MainMenuz", "ButtonYes", None)], position=(-140, -228)),
            button("No", [(m, "MainMenuz", "ButtonNo", None)], position=(140, -228)),
        ])]),
        {"prefab": "NativeBannerStrip", "name": "TitleNativeBanner", "active": True},
        loading_screen("loading"),
    ]
    return [
        MENU_MUSIC,
        {"id": "startup", "name": "Startup",
         "components": [{"type": "Mainplayprefab", "xml_Readerobj": "ReaderXML"}]},
        *title_backdrop(),
        {"id": m, "name": "MainMenu",
         "components": [{"type": "AudioSource", "clip": "click"},
                        {"type": "MainMenuz", "dialogexit": "dialogexit", "btplay": "btplay",
                         "btmoreapps": "btmoreapps", "btrateus": "btrateus", "btexit": "btexit",
                         "loading": "loading", "buttonSound": m}]},
        {"id": "canvas", "name": "Canvas", "components": [full_rect()], "children": canvas_children},
    ]


# ---- level menu -------------------------------------------------------------------------------

MISSION_TEXTS = [
    "Clear the checkpoint on the north road.",
    "Hold the bridge until the convoy passes.",
    "Sweep the warehouse district.",
    "Rescue the pilot from the crash site.",
    "Take the radio tower.",
    "Escort the supply helicopter.",
    "Clear the harbour docks.",
    "Ride the lift to the rooftop nest.",
    "Break the siege of the village.",
    "Storm the command bunker.",
]


# The Settings screen's rows: (title, settings key, step, min, max, names or None).
SETTING_ROWS = [
    ("Master volume", "MasterVolume", 10, 0, 100, None),
    ("Music", "MusicVolume", 10, 0, 100, None),
    ("Effects", "EffectsVolume", 10, 0, 100, None),
    ("Look speed", "LookSensitivity", 10, 30, 300, None),
    ("Invert look", "InvertY", 1, 0, 1, ["Off", "On"]),
    ("Stick speed-up", "StickAcceleration", 1, 0, 1, ["Off", "On"]),
    ("Aim assist", "AimAssist", 1, 0, 1, ["Off", "On"]),
    ("Touch size", "TouchSize", 10, 60, 160, None),
    ("Touch opacity", "TouchOpacity", 10, 30, 100, None),
    ("Graphics", "GraphicsQuality", 1, 0, 2, ["Low", "Medium", "High"]),
]


def setting_row(title, key, step, lo, hi, names, position):
    row_id = "set_" + key
    value_id = row_id + "_value"
    calls = lambda method: [(row_id, "SettingRow", method, None)]
    row = {"type": "SettingRow", "key": key, "step": step, "min": lo, "max": hi, "value_text": value_id}
    if names:
        row["names"] = names
    return {"id": row_id, "name": "Setting" + key, "components": [rect(position, (520, 56)), row],
            "children": [
                {"name": "Title", "components": [rect((-150, 0), (220, 56)),
                                                 {"type": "Text", "text": title, "font_size": 22,
                                                  "alignment": "left"}]},
                button("Less" + key, calls("Down"), text="-", position=(20, 0), size=(56, 52)),
                {"id": value_id, "name": "Value", "components": [rect((120, 0), (120, 56)),
                                                                 {"type": "Text", "text": "", "font_size": 22}]},
                button("More" + key, calls("Up"), text="+", position=(220, 0), size=(56, 52)),
            ]}


def level_menu_scene():
    m = "levelmenu"
    mf = lambda name: [(m, "MainMenuuu", "MenuFunction", name)]
    level_buttons = []
    for k in range(1, LEVELS + 1):
        col, row = (k - 1) % 5, (k - 1) // 5
        b = button(f"Level{k}", [(m, "MainMenuuu", "SelectLevel", str(k))], text=str(k),
                   obj_id=f"lvl{k}", position=(-360 + col * 180, 208 - row * 108), size=(140, 96))
        # The menu shows one of the two marks by what the player has reached.
        b["children"] += [icon("Lock", "lock", (44, -26), 34, (1, 1, 1, 0.95), active=False),
                          icon("Won", "check", (44, 26), 34, (1, 0.82, 0.2, 1), active=False)]
        level_buttons.append(b)
    pages = []
    for p in range(1, 11):
        pages.append({"id": f"page{p}", "name": f"MissionInfo{p}", "active": p == 1,
                      "components": [rect((0, 40), (700, 300)),
                                     {"type": "Text", "text": f"Mission {p}: {MISSION_TEXTS[p - 1]}",
                                      "font_size": 26}]})
    main_canvas = {"id": "maincanvas", "name": "MainCanvas", "components": [full_rect()], "children": [safe_area([
        heading("SELECT MISSION", 48),
        card("ButtonCard", (0, -32), (600, 430)),
        with_icon(button("Play", mf("Play"), obj_id="playbtn", position=(0, 132),
                         extra=[{"type": "bubbleEffectBig"}]), "play", 240),
        with_icon(button("Settings", mf("Settings"), position=(0, 50)), "settings", 240),
        button("More us", mf("More us"), text="More games", position=(-140, -32)),
        button("Rate us", mf("Rate us"), position=(140, -32)),
        button("Quit", mf("Quit"), position=(0, -114)),
        with_icon(button("Back1", mf("Back1"), text="Back", position=(0, -196)), "back", 240),
        {"prefab": "AdIconRotator"},
        {"id": "modepanel", "name": "ModePanel", "active": False, "components": [rect((0, 0), (720, 400))],
         "children": [button("mode1", mf("mode1"), text="Story mode")]},
    ])]}
    missions = {"id": "missionss", "name": "MissionPage", "active": False,
                "components": [rect((0, 28), (800, 500))],
                "children": pages + [
                    button("MissionNext", [(m, "MainMenuuu", "changerplus", None)], text=">",
                           obj_id="lftbutton", position=(360, 0), size=(80, 80)),
                    button("MissionPrev", [(m, "MainMenuuu", "changerminus", None)], text="<",
                           position=(-360, 0), size=(80, 80)),
                ]}
    levelpanel = panel("LevelPanel", "levelpanel", [safe_area([card("LevelCard", (0, 45), (920, 438))] + level_buttons + [
        with_icon(button("Back", mf("Back"), position=(0, -232), size=(240, 64)), "back", 240),
    ])], slide="bringToDown")
    quitpanel = panel("QuitPanel", "quitepanel", color=DIALOG_BACKDROP, children=[safe_area([
        heading("Quit the game?", 36),
        native_panel("QuitNativePanel", "Exit", position=(0, 8), ids="quitnative_"),
        button("Yes", mf("Yes"), position=(-140, -228)),
        button("NO", mf("NO"), text="No", position=(140, -228)),
    ])])
    settings = panel("SettingsPanel", "settingpanel", [safe_area([
        heading("SETTINGS", 48),
        card("SettingsCard", (0, 47), (1160, 300)),
        *[setting_row(*row, position=(-300 if i < 5 else 300, 160 - 58 * (i % 5)))
          for i, row in enumerate(SETTING_ROWS)],
        with_icon(button("Off", mf("Off"), text="Sound is off: turn on", obj_id="soundoff", active=False,
                         size=(320, 56), position=(0, -132)), "sound", 320),
        with_icon(button("Onn", mf("Onn"), text="Sound is on: turn off", obj_id="soundon", size=(320, 56),
                         position=(0, -132)), "sound", 320),
        with_icon(button("SettingsBack", [("settingpanel", "tweens", "lateDisable", None)] + mf("Back"),
                         text="Back", position=(0, -212)), "back", 240),
    ])], slide="slideToRightSide")
    return [
        camera(),
        MENU_MUSIC,
        {"id": m, "name": "LevelMenu",
         "components": [{"type": "MainMenuuu", "MainCanvas": "maincanvas", "levelpanel": "levelpanel",
                         "quitepanel": "quitepanel", "settingpanel": "settingpanel",
                         "SoundOffBtn": "soundoff", "SoundOnnBtn": "soundon",
                         "LevelBtns": [f"lvl{k}" for k in range(1, LEVELS + 1)],
                         "loading": "loading", "modepanel": "modepanel", "missionss": "missionss",
                         "mission": [None] + [f"page{p}" for p in range(1, 11)],
                         "lftbutton": "lftbutton"}]},
        {"id": "placement", "name": "LevelSelectionAds", "components": [{"type": "Levelselectionprefab"}]},
        {"id": "canvas", "name": "Canvas", "components": [full_rect()],
         "children": [main_canvas, missions, levelpanel, quitpanel, settings,
                      {"prefab": "NativeBannerStrip", "name": "LevelMenuNativeBanner", "active": True},
                      loading_screen("loading", style="bars")]},
    ]


# ---- weapons ----------------------------------------------------------------------------------

# name, magazine, reload seconds, damage, price, fire interval, reserve
WEAPONS = [
    ("Pistol", 12, 1.2, 25, 0, 0.25, 600),
    ("SMG", 30, 1.6, 18, 500, 0.08, 900),
    ("Assault Rifle", 30, 2.0, 34, 1000, 0.12, 900),
    ("Shotgun", 8, 2.5, 80, 1500, 0.7, 160),
    ("Sniper", 5, 3.0, 150, 2500, 1.1, 80),
]


AUTOMATIC = ("SMG", "Assault Rifle")
WEAPON_SOUNDS = {"Pistol": "shot_pistol", "SMG": "shot_smg", "Assault Rifle": "shot_rifle",
                 "Shotgun": "shot_shotgun", "Sniper": "shot_sniper"}


# The shop's display model of each weapon, in display metres along +x (muzzle at +x), y up:
# ("box", x0, x1, y0, y1, depth, colour, tilt about z) and ("bar", x0, x1, y, diameter, colour)
# for round parts along the gun. Each shape is its own silhouette, so a player tells them apart
# at a glance: a short pistol, a compact SMG with a long magazine, a rifle with a curved
# magazine and a carry handle, a shotgun with its wooden pump and stock, a scoped sniper on a
# bipod.
BLACK, STEEL, WOOD, DARK_WOOD = (0.08, 0.08, 0.09), (0.3, 0.31, 0.34), (0.55, 0.33, 0.16), (0.42, 0.25, 0.12)
OLIVE, DARK_OLIVE, GREEN, SLATE = (0.36, 0.38, 0.22), (0.26, 0.28, 0.16), (0.2, 0.27, 0.2), (0.24, 0.28, 0.36)
WEAPON_MODELS = {
    "Pistol": [("box", -0.55, 0.65, 0.06, 0.32, 0.18, STEEL, 0), ("box", -0.5, 0.55, -0.08, 0.08, 0.16, BLACK, 0),
               ("box", -0.58, -0.22, -0.75, -0.02, 0.17, BLACK, -12), ("box", -0.22, 0.08, -0.22, -0.16, 0.1, BLACK, 0),
               ("box", 0.5, 0.6, 0.32, 0.38, 0.06, BLACK, 0)],
    "SMG": [("box", -0.55, 0.55, -0.05, 0.25, 0.2, SLATE, 0), ("bar", 0.55, 1.0, 0.12, 0.1, BLACK),
            ("box", 0.08, 0.22, -0.8, -0.05, 0.12, BLACK, 0), ("box", -0.4, -0.2, -0.5, -0.05, 0.14, BLACK, -15),
            ("box", -1.1, -0.55, 0.13, 0.18, 0.05, BLACK, 0), ("box", -1.1, -1.05, -0.15, 0.18, 0.05, BLACK, 0),
            ("box", 0.35, 0.45, 0.25, 0.33, 0.06, BLACK, 0)],
    "Assault Rifle": [("box", -0.6, 0.6, -0.05, 0.25, 0.2, OLIVE, 0), ("box", 0.6, 1.25, -0.02, 0.22, 0.22, DARK_OLIVE, 0),
                      ("bar", 1.25, 1.8, 0.1, 0.08, BLACK), ("box", 0.18, 0.36, -0.72, -0.05, 0.12, BLACK, 18),
                      ("box", -0.35, -0.17, -0.48, -0.05, 0.14, BLACK, -18), ("box", -1.35, -0.6, -0.12, 0.18, 0.16, OLIVE, 0),
                      ("box", -1.42, -1.34, -0.24, 0.2, 0.18, BLACK, 0), ("box", -0.25, 0.35, 0.3, 0.38, 0.08, BLACK, 0),
                      ("box", -0.2, -0.14, 0.25, 0.3, 0.08, BLACK, 0), ("box", 0.26, 0.32, 0.25, 0.3, 0.08, BLACK, 0)],
    "Shotgun": [("box", -0.4, 0.4, -0.05, 0.25, 0.2, BLACK, 0), ("bar", 0.4, 1.95, 0.17, 0.11, STEEL),
                ("bar", 0.4, 1.6, 0.03, 0.1, BLACK), ("box", 0.65, 1.15, -0.06, 0.12, 0.17, WOOD, 0),
                ("box", -1.35, -0.38, -0.2, 0.14, 0.16, WOOD, 8), ("box", -0.3, -0.14, -0.42, -0.05, 0.14, DARK_WOOD, -20)],
    "Sniper": [("box", -0.45, 0.45, -0.03, 0.23, 0.2, GREEN, 0), ("bar", 0.45, 1.95, 0.12, 0.09, BLACK),
               ("box", 1.95, 2.12, 0.05, 0.19, 0.12, BLACK, 0), ("bar", -0.35, 0.4, 0.4, 0.15, BLACK),
               ("bar", 0.4, 0.55, 0.4, 0.21, BLACK), ("box", -0.2, -0.12, 0.23, 0.33, 0.08, BLACK, 0),
               ("box", 0.2, 0.28, 0.23, 0.33, 0.08, BLACK, 0), ("box", -1.45, -0.45, -0.16, 0.16, 0.18, GREEN, 0),
               ("box", -1.2, -0.7, 0.16, 0.24, 0.16, GREEN, 0), ("box", -0.05, 0.25, -0.25, -0.03, 0.12, BLACK, 0),
               ("box", 1.1, 1.15, -0.55, 0.08, 0.04, STEEL, 12), ("box", 1.2, 1.25, -0.55, 0.08, 0.04, STEEL, -12)],
}


# The glTF models scripts/make-models.py writes: weapons by shop name, soldiers by headgear.
GUN_FILES = {"Pistol": "pistol", "SMG": "smg", "Assault Rifle": "rifle", "Shotgun": "shotgun", "Sniper": "sniper"}
MODELS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "models")


def model_bounds(name):
    """The bind-pose bounds of a committed model, read from its glTF header (mirrored into
    the engine's frame: x changes sign)."""
    import struct
    with open(os.path.join(MODELS_DIR, name + ".glb"), "rb") as f:
        f.read(12)
        size, _ = struct.unpack("<II", f.read(8))
        doc = json.loads(f.read(size))
    acc = doc["accessors"][doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"]]
    lo, hi = acc["min"], acc["max"]
    return (-hi[0], lo[1], lo[2]), (-lo[0], hi[1], hi[2])


def skinned(name, model, color=None, position=(0, 0, 0), rotation=None, scale=None, clip=None, shadows=True):
    c = {"type": "SkinnedModel", "model": f"models/{model}.glb"}
    if color:
        c["color"] = [round(v, 3) for v in color] + [1]
    if clip:
        c["clip"] = clip
    if not shadows:
        c["cast_shadows"] = False
    o = {"name": name, "position": [round(v, 4) for v in position], "components": [c]}
    if rotation:
        o["rotation"] = list(rotation)
    if scale:
        o["scale"] = [round(v, 4) for v in scale]
    return o


def weapon_model(name):
    """The parts of a weapon's display model, centred on the gun object's origin."""
    parts = WEAPON_MODELS[name]
    cx = (min(p[1] for p in parts) + max(p[2] for p in parts)) / 2
    low = min(p[3] if p[0] == "box" else p[3] - p[4] / 2 for p in parts)
    high = max(p[4] if p[0] == "box" else p[3] + p[4] / 2 for p in parts)
    cy = (low + high) / 2
    out = []
    for n, p in enumerate(parts):
        if p[0] == "box":
            _, a, b, y0, y1, depth, colour, tilt = p
            out.append(visual(f"Part{n}", "box", colour, ((a + b) / 2 - cx, (y0 + y1) / 2 - cy, 0),
                              (b - a, y1 - y0, depth), rotation=[0, 0, tilt] if tilt else None))
        else:
            _, a, b, y, d, colour = p
            # The cylinder stands along y, 2 tall: laid along x, half its length on y.
            out.append(visual(f"Part{n}", "cylinder", colour, ((a + b) / 2 - cx, y - cy, 0),
                              (d, (b - a) / 2, d), rotation=[0, 0, 90]))
    return out


def shop_model(name, display_length):
    """The weapon's glTF model, barrel along +x, centred, as long as the display wants."""
    lo, hi = model_bounds(GUN_FILES[name])
    k = display_length / (hi[2] - lo[2])
    cy, cz = (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2
    # Turned a quarter about y, the model's +z points along +x.
    return skinned("Model", GUN_FILES[name], position=(-cz * k, -cy * k, 0), rotation=[0, 90, 0], scale=(k, k, k))


def weapon_shop_scene():
    g = "shop"
    guns = []
    for i, (name, mag, reload, dmg, price, _, _) in enumerate(WEAPONS):
        # Each model is sized to fill the display between the arrows, the pistol a little less.
        parts = WEAPON_MODELS[name]
        length = max(p[2] for p in parts) - min(p[1] for p in parts)
        k = round(min(1.1, 2.7 / length), 3)
        # Level with the middle of the safe area, a little above the camera's eye line.
        guns.append({"id": f"gun{i}", "name": name, "active": i == 0, "position": [0, 1.38, 0],
                     "scale": [k, k, k],
                     "components": [{"type": "Guns_Specification", "bullets": mag, "reloadTime": reload,
                                     "damage": dmg, "price": price},
                                    {"type": "Rotate_Guns", "speed": 30}],
                     "children": [shop_model(name, length * k)]})
    click = lambda arg: [(g, "Gun_Selection", "Button_Click", arg)]
    caption = lambda text, position: {"name": "Caption", "components": [
        rect(position, (200, 24)), {"type": "Text", "text": text, "font_size": 16, "color": [0.7, 0.72, 0.78, 1]}]}
    def stat_bar(name, obj_id, position):
        # A dark track under the bar, so an empty or short bar still shows how far it could go.
        return [{"name": name + "Track", "components": [rect(position, (150, 8)),
                                                       {"type": "Image", "color": [0.08, 0.09, 0.12, 0.9]}]},
                {"id": obj_id, "name": name, "components": [rect(position, (150, 8)),
                                                            {"type": "Image", "color": [1, 0.74, 0.2, 1]}]}]

    canvas = [
        safe_area([
            heading("WEAPON SHOP", 44),
            card("StatsCard", (-490, 18), (200, 240)),
            caption("MAGAZINE", (-490, 110)),
            label("", 24, name="Bullets", obj_id="bullet", position=(-490, 82)),
            caption("RELOAD", (-490, 40)),
            label("", 24, name="ReloadTime", obj_id="reloadTime", position=(-490, 12)),
            caption("DAMAGE", (-490, -30)),
            label("", 24, name="Damage", obj_id="damage", position=(-490, -58)),
            *stat_bar("BulletsBar", "bulletbar", (-490, 62)),
            *stat_bar("ReloadBar", "reloadbar", (-490, -8)),
            *stat_bar("DamageBar", "damagebar", (-490, -78)),
            label("", 28, name="Price", obj_id="price", position=(0, -150)),
            caption("CASH", (490, 150)),
            label("0", 28, name="TotalCash", obj_id="total_cash", position=(490, 122)),
            button("FreeCash", [("reward", "RewardedVideoCaller", "showvideo", None)], text="Watch a video",
                   obj_id="reward", position=(490, 40),
                   extra=[{"type": "RewardedVideoCaller", "Rewardtext": "rewardtext"}, {"type": "BubbleFast"}]),
            label("0", 20, name="RewardText", obj_id="rewardtext", position=(490, -14)),
            button("Left", click("left"), text="<", position=(-290, 28), size=(96, 96)),
            button("Right", click("right"), text=">", position=(290, 28), size=(96, 96)),
            with_icon(button("Back", click("back"), position=(-300, -222)), "back", 240),
            button("Buy", [(g, "Gun_Selection", "UnLock_Gun", None)], position=(0, -222)),
            with_icon(button("Next", click("next"), text="Play", obj_id="nextbtn", position=(300, -222)), "play", 240),
        ]),
        panel("NoCashDialog", "nocash", [
            card("DialogCard", (0, 10), (460, 260)),
            label("Not enough cash", 32, position=(0, 80)),
            button("NoCashClose", [(g, "Gun_Selection", "noCashHide", None)], text="OK", position=(0, -60)),
        ]),
        {"prefab": "NativeBannerStrip", "name": "ShopNativeBanner", "active": True},
    ]
    return [
        camera((0, 1.2, -4)),
        MENU_MUSIC,
        {"name": "Lighting",
         "components": [{"type": "AmbientLight", "color": [0.45, 0.46, 0.5, 1], "intensity": 1.0},
                        {"type": "Sky", "top": [0.05, 0.06, 0.08, 1], "horizon": [0.16, 0.18, 0.22, 1]}],
         "children": [{"name": "KeyLight", "rotation": [35, 25, 0],
                       "components": [{"type": "DirectionalLight", "color": [1, 0.97, 0.92, 1], "intensity": 1.1}]}]},
        {"id": g, "name": "GunSelection",
         "components": [{"type": "Gun_Selection", "guns": [f"gun{i}" for i in range(len(WEAPONS))],
                         "bullet": "bullet", "reloadTime": "reloadTime", "damage": "damage", "price": "price",
                         "total_cash": "total_cash", "nextBtn": "nextbtn", "noCashDialogue": "nocash",
                         "bulletBar": "bulletbar", "reloadBar": "reloadbar", "damageBar": "damagebar"}]},
        {"id": "display", "name": "WeaponDisplay", "children": guns},
        {"id": "canvas", "name": "Canvas", "components": [full_rect()], "children": canvas},
    ]


# ---- the mission scene ------------------------------------------------------------------------


# Behind the HUD's texts, so white reads over a bright sky or sand.
HUD_PLATE = {"type": "Image", "color": [0, 0, 0, 0.4]}


# A level's ambience by what kind of place it is.
AMBIENCE = {"desert": "wind", "canyon": "wind", "snow": "wind", "dam": "wind", "airfield": "wind",
            "village": "forest", "forest": "forest", "jungle": "forest",
            "harbour": "water", "railyard": "town", "refinery": "town", "town": "town", "market": "town",
            "construction": "town", "prison": "town", "station": "wind",
            "compound": "night", "embassy": "night"}


def ambience(place, night):
    kind = "night" if night else AMBIENCE.get(place, "wind")
    return {"name": "Ambience", "components": [{"type": "AudioSource", "clip": f"amb_{kind}_loop",
                                                "play_on_enable": True}]}


MENU_MUSIC = {"name": "MenuMusic", "components": [{"type": "AudioSource", "clip": "menu_loop",
                                                    "play_on_enable": True}]}


def short_objective(text):
    """The objective as the HUD keeps it: what to do, without the place or the details."""
    what = text.split(": ", 1)[-1]
    sentences = [p.strip() for p in what.replace(";", ".").split(".") if p.strip()]
    # "the last stand. Take down ...": the order is the sentence with a verb in it.
    order = next((p for p in sentences if p.split()[0].lower() in VERBS), sentences[0])
    return order[0].upper() + order[1:]


VERBS = {"take", "clear", "sweep", "hunt", "cover", "storm", "ride", "break", "blow", "board", "protect",
         "fight"}

# What each level asks, shown in the objective panel when the level starts.
OBJECTIVES = [
    "Desert outpost: take down every guard at the checkpoint.",
    "Harbour: clear the docks of every gunman. Do not shoot the dock workers.",
    "Old town: sweep the streets and take down every sniper and rifleman.",
    "Forest at dusk: hunt down the patrol hiding among the trees.",
    "Radio station: cover the helicopter; when it lands, detonate its charge, or clear the station.",
    "Airfield: clear the hangars and the runway of every hostile.",
    "Night compound: storm the walled compound and leave no guard standing.",
    "Construction site: ride the lift to the rooftop and clear every floor.",
    "Mountain village: break the siege; take down every attacker, spare the villagers.",
    "Canyon bunker: blow the barricade and clear the bunker.",
    "Rail yard: clear the yard between the freight cars.",
    "Oil refinery: board the helicopter ride and clear the refinery.",
    "Snow base: clear the frozen base in the blizzard.",
    "Market square: take down every gunman; the square is full of civilians.",
    "Embassy: fight through the grounds to the helipad at the north wall. The extraction lands once no more "
    "than three guards are left standing.",
    "Prison block: clear the yard and the cell blocks.",
    "Dam: fight across the dam wall and take down every guard.",
    "Jungle camp: clear the camp in the jungle at dusk.",
    "Missile silo: clear the silo compound at night.",
    "Command fortress: the last stand. Take down every defender of the fortress.",
]


# Each level is a themed place: its light, sky and fog, its ground and building colours, what
# stands about (trees, containers, vehicles, lamps), how built-up it is and how many bystanders
# walk there. The layout itself (buildings, cover, where the enemies wait) is drawn from a
# generator seeded with the level number, so every level is its own place and every run of
# this script writes the same one.
THEMES = [
    # name, sky top, horizon, fog (colour, start, end), sun (colour, intensity, pitch, yaw),
    # ambient, ground, walls, roofs, props, buildings, civilians
    ("Desert outpost", (0.3, 0.5, 0.85), (0.95, 0.85, 0.65), None, (1, 0.95, 0.8), 1.2, 50, 30,
     (0.45, 0.4, 0.35), (0.85, 0.72, 0.5), (0.8, 0.7, 0.55), (0.6, 0.5, 0.4), "desert", 3, 0),
    ("Harbour", (0.35, 0.55, 0.8), (0.8, 0.85, 0.9), ((0.75, 0.8, 0.85), 40, 140), (1, 1, 0.95), 1.0, 40, 120,
     (0.4, 0.42, 0.45), (0.4, 0.4, 0.42), (0.55, 0.3, 0.25), (0.3, 0.3, 0.35), "harbour", 3, 2),
    ("Old town", (0.35, 0.55, 0.85), (0.85, 0.85, 0.8), None, (1, 0.95, 0.85), 1.1, 55, 200,
     (0.42, 0.4, 0.4), (0.5, 0.48, 0.45), (0.85, 0.8, 0.7), (0.6, 0.25, 0.2), "town", 6, 2),
    ("Forest at dusk", (0.25, 0.2, 0.4), (0.9, 0.5, 0.3), ((0.5, 0.35, 0.3), 20, 70), (1, 0.6, 0.35), 0.7, 12,
     250, (0.3, 0.25, 0.3), (0.2, 0.3, 0.15), (0.45, 0.35, 0.25), (0.3, 0.22, 0.15), "forest", 1, 0),
    ("Radio station", (0.3, 0.5, 0.8), (0.75, 0.8, 0.85), None, (1, 1, 0.95), 1.1, 60, 20,
     (0.4, 0.4, 0.45), (0.35, 0.45, 0.3), (0.7, 0.7, 0.72), (0.4, 0.4, 0.45), "station", 3, 0),
    ("Airfield", (0.3, 0.5, 0.9), (0.8, 0.85, 0.95), None, (1, 1, 1), 1.2, 45, 300,
     (0.45, 0.45, 0.5), (0.3, 0.3, 0.32), (0.6, 0.62, 0.6), (0.5, 0.52, 0.5), "airfield", 3, 1),
    ("Night compound", (0.02, 0.02, 0.06), (0.08, 0.1, 0.15), ((0.05, 0.06, 0.1), 15, 55), (0.5, 0.6, 0.9),
     0.35, 35, 140, (0.12, 0.12, 0.18), (0.25, 0.25, 0.22), (0.45, 0.45, 0.4), (0.25, 0.25, 0.25), "compound", 4, 0),
    ("Construction site", (0.4, 0.6, 0.85), (0.85, 0.85, 0.8), None, (1, 0.95, 0.9), 1.1, 50, 80,
     (0.4, 0.4, 0.4), (0.55, 0.45, 0.35), (0.6, 0.6, 0.6), (0.9, 0.6, 0.1), "construction", 4, 0),
    ("Mountain village", (0.35, 0.55, 0.9), (0.8, 0.85, 0.9), ((0.8, 0.85, 0.9), 50, 160), (1, 0.97, 0.9), 1.0, 35,
     170, (0.4, 0.42, 0.45), (0.35, 0.5, 0.3), (0.75, 0.7, 0.6), (0.45, 0.3, 0.2), "village", 5, 3),
    ("Canyon bunker", (0.4, 0.5, 0.8), (0.95, 0.7, 0.5), None, (1, 0.85, 0.7), 1.1, 30, 60,
     (0.45, 0.35, 0.3), (0.7, 0.45, 0.3), (0.5, 0.5, 0.48), (0.4, 0.4, 0.38), "canyon", 3, 0),
    ("Rail yard", (0.45, 0.5, 0.6), (0.7, 0.72, 0.75), ((0.6, 0.62, 0.65), 35, 110), (0.9, 0.9, 0.9), 0.8, 40,
     220, (0.4, 0.4, 0.42), (0.35, 0.32, 0.3), (0.5, 0.35, 0.3), (0.3, 0.3, 0.3), "railyard", 3, 1),
    ("Oil refinery", (0.4, 0.45, 0.55), (0.85, 0.7, 0.55), ((0.6, 0.55, 0.5), 30, 120), (1, 0.85, 0.7), 0.9, 25,
     100, (0.4, 0.38, 0.38), (0.3, 0.3, 0.28), (0.6, 0.6, 0.62), (0.5, 0.5, 0.5), "refinery", 3, 0),
    ("Snow base", (0.6, 0.65, 0.75), (0.9, 0.92, 0.95), ((0.9, 0.92, 0.95), 15, 60), (0.9, 0.92, 1), 0.9, 30, 10,
     (0.55, 0.58, 0.65), (0.92, 0.93, 0.96), (0.5, 0.55, 0.5), (0.85, 0.85, 0.9), "snow", 4, 0),
    ("Market square", (0.35, 0.55, 0.85), (0.9, 0.85, 0.75), None, (1, 0.95, 0.85), 1.1, 60, 130,
     (0.42, 0.4, 0.38), (0.6, 0.55, 0.45), (0.9, 0.8, 0.6), (0.7, 0.35, 0.2), "market", 6, 4),
    ("Embassy", (0.08, 0.1, 0.25), (0.5, 0.35, 0.4), ((0.3, 0.25, 0.3), 30, 100), (0.9, 0.7, 0.6), 0.6, 15, 280,
     (0.25, 0.22, 0.28), (0.3, 0.4, 0.25), (0.9, 0.9, 0.85), (0.4, 0.4, 0.45), "embassy", 4, 2),
    ("Prison block", (0.45, 0.5, 0.55), (0.7, 0.7, 0.7), ((0.6, 0.6, 0.6), 30, 100), (0.9, 0.9, 0.9), 0.8, 55, 45,
     (0.4, 0.4, 0.42), (0.4, 0.4, 0.38), (0.55, 0.55, 0.55), (0.35, 0.35, 0.35), "prison", 5, 0),
    ("Dam", (0.3, 0.5, 0.85), (0.8, 0.85, 0.9), ((0.75, 0.82, 0.9), 45, 150), (1, 1, 0.95), 1.0, 40, 190,
     (0.4, 0.42, 0.45), (0.55, 0.55, 0.52), (0.65, 0.65, 0.62), (0.45, 0.45, 0.45), "dam", 3, 0),
    ("Jungle camp", (0.3, 0.3, 0.45), (0.85, 0.6, 0.4), ((0.35, 0.4, 0.3), 15, 55), (1, 0.75, 0.5), 0.7, 15, 240,
     (0.25, 0.3, 0.22), (0.2, 0.35, 0.15), (0.45, 0.35, 0.2), (0.35, 0.45, 0.2), "jungle", 3, 0),
    ("Missile silo", (0.01, 0.01, 0.04), (0.06, 0.07, 0.12), ((0.04, 0.05, 0.08), 18, 60), (0.55, 0.6, 0.85),
     0.35, 40, 320, (0.1, 0.1, 0.15), (0.3, 0.32, 0.3), (0.5, 0.52, 0.5), (0.3, 0.3, 0.32), "silo", 4, 0),
    ("Command fortress", (0.25, 0.25, 0.35), (0.7, 0.5, 0.4), ((0.45, 0.4, 0.4), 30, 110), (1, 0.7, 0.5), 0.8, 20,
     160, (0.3, 0.28, 0.3), (0.4, 0.38, 0.33), (0.45, 0.43, 0.4), (0.3, 0.28, 0.26), "fortress", 6, 0),
]

# Each theme's soldiers: uniform colour and headgear.
UNIFORMS = {
    "desert": ((0.72, 0.62, 0.42), "cap"), "harbour": ((0.22, 0.28, 0.4), "cap"),
    "town": ((0.42, 0.44, 0.36), "helmet"), "forest": ((0.26, 0.34, 0.18), "helmet"),
    "station": ((0.36, 0.4, 0.3), "helmet"), "airfield": ((0.45, 0.48, 0.52), "cap"),
    "compound": ((0.13, 0.13, 0.15), "helmet"), "construction": ((0.52, 0.46, 0.3), "cap"),
    "village": ((0.34, 0.4, 0.26), "cap"), "canyon": ((0.62, 0.46, 0.32), "helmet"),
    "railyard": ((0.3, 0.31, 0.34), "cap"), "refinery": ((0.5, 0.4, 0.24), "helmet"),
    "snow": ((0.86, 0.88, 0.9), "helmet"), "market": ((0.46, 0.4, 0.3), "cap"),
    "embassy": ((0.18, 0.2, 0.27), "helmet"), "prison": ((0.58, 0.46, 0.2), "cap"),
    "dam": ((0.36, 0.38, 0.36), "helmet"), "jungle": ((0.2, 0.3, 0.14), "cap"),
    "silo": ((0.1, 0.11, 0.13), "helmet"), "fortress": ((0.32, 0.22, 0.18), "helmet"),
}
CIVILIAN_COLOURS = [(0.8, 0.2, 0.2), (0.2, 0.5, 0.8), (0.9, 0.8, 0.2), (0.6, 0.3, 0.7)]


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


def enemy(obj_id, pos, k, theme, facing=0.0, name="Soldier"):
    uniform, gear = UNIFORMS[theme[12]]
    fogged = theme[3] is not None
    sight = 38 + 0.6 * k - (8 if fogged else 0)
    enemy_obj = {"id": obj_id, "name": name, "layer": ENEMY_LAYER, "position": [round(v, 2) for v in pos],
            "rotation": [0, round(facing, 1), 0],
            "components": [{"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2.0},
                           {"type": "EnemyAI", "health": 40 + 6 * k, "sight_range": round(sight, 1),
                            "view_angle": 110 + 3 * k, "hearing_range": 25 + k,
                            "reaction_time": round(max(0.35, 1.0 - 0.03 * k), 3),
                            "attack_range": round(16 + 0.4 * k, 1), "move_speed": round(2.0 + 0.06 * k, 2),
                            "fire_interval": round(max(0.7, 1.6 - 0.045 * k), 3),
                            "hit_chance": round(min(0.55, 0.18 + 0.019 * k), 3),
                            "damage": round(3 + 0.35 * k, 2), "cover_radius": 7 if k >= 3 else 0}],
            "children": [skinned("Model", "soldier_" + gear, uniform)]}
    enemy_obj["components"].append({"type": "CharacterAnimator"})
    return enemy_obj


def civilian(obj_id, pos, path, colour):
    return {"id": obj_id, "name": "Civilian", "tag": "Civil", "layer": CIVIL_LAYER,
            "position": [round(v, 2) for v in pos],
            "components": [{"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
                           {"type": "Civilian", "walk_speed": 1.0,
                            "path": [[round(v, 2) for v in p] for p in path]},
                           {"type": "CharacterAnimator"}],
            "children": [skinned("Model", "civilian_%d" % (sum(map(ord, obj_id)) % 2), colour)]}


def enemies_count(k):
    return 3 + (6 * k) // 5


# Levels whose houses have doors in their doorways, and those where the first house (which
# has an enemy inside) is shut by a gate that a lever beside it opens.
DOOR_LEVELS = (3, 7, 9, 13, 16, 20)
GATE_LEVELS = (7, 16, 20)
DOOR_HALF = 1.1  # half the doorway's width


def door(obj_id, side, mid, fixed, colour, gate=False):
    """A door in a doorway: its object stands at one post, the panel spans the gap along the
    object's local x and slides that way into the wall. A gate opens only by its lever."""
    half = DOOR_HALF
    if side in "sn":
        hinge, rotation = (mid - half, 0, fixed), [0, 0, 0]
    else:
        hinge, rotation = (fixed, 0, mid + half), [0, 90, 0]  # local x runs along -z
    panel = solid("Gate" if gate else "Panel", (half, 1.2, 0), (2 * half - 0.04, 2.36, 0.08),
                  (0.25, 0.27, 0.3) if gate else colour)
    # Both slide into the wall beside the doorway: a door swung into a room would sweep
    # whoever stands behind it into a corner.
    comp = {"type": "Door", "slide": round(2 * half - 0.1, 2)}
    if gate:
        comp["usable"] = False
    return {"id": obj_id, "name": "Gate" if gate else "Door", "position": [round(v, 3) for v in hinge],
            "rotation": rotation, "components": [comp], "children": [panel]}


def lever(obj_id, gate_id, side, mid, fixed):
    """A lever on a post outside the doorway, beside it; "Use" on it opens the gate."""
    half = DOOR_HALF
    out = {"s": (0, -1), "n": (0, 1), "w": (-1, 0), "e": (1, 0)}[side]
    along = (1, 0) if side in "sn" else (0, 1)
    if side in "sn":
        base = (mid + along[0] * (half + 0.8) + out[0] * 0.4, fixed + out[1] * 0.4)
    else:
        base = (fixed + out[0] * 0.4, mid + along[1] * (half + 0.8) + out[1] * 0.4)
    return {"id": obj_id, "name": "Lever", "position": [round(base[0], 3), 1.0, round(base[1], 3)],
            "components": [{"type": "BoxCollider", "size": [0.35, 0.7, 0.35]},
                           {"type": "Lever", "gate": gate_id, "handle": f"{obj_id}handle"}],
            "children": [visual("Post", "box", (0.3, 0.3, 0.32), (0, -0.5, 0), (0.15, 1.0, 0.15)),
                         visual("Box", "box", (0.6, 0.55, 0.1), (0, 0, 0), (0.3, 0.35, 0.2)),
                         {"id": f"{obj_id}handle", "name": "Handle", "position": [0, 0.15, 0],
                          "rotation": [35, 0, 0],
                          "children": [visual("Grip", "box", (0.8, 0.1, 0.1), (0, 0.25, 0), (0.07, 0.5, 0.07))]}]}


def building(name, cx, cz, w, d, h, wall, roof, door_side, rng, door_id=None, gate=False):
    """A house of four walls with a doorway on `door_side` ("s", "n", "e", "w") and windows on
    the others, and a roof; with `door_id`, a door (or a gate and its lever) in the doorway."""
    t = 0.3
    parts = []

    def side(label, horizontal, fixed, start, end, opening):
        # A wall from start to end along x (horizontal) or z, with an opening ("door",
        # "window" or None) in its middle.
        length = end - start
        mid = (start + end) / 2

        def seg(a, b, y0, y1):
            if b - a < 0.05 or y1 - y0 < 0.05:
                return
            c = (a + b) / 2
            if horizontal:
                parts.append(solid(f"{name}{label}", (c, (y0 + y1) / 2, fixed), (b - a, y1 - y0, t), wall))
            else:
                parts.append(solid(f"{name}{label}", (fixed, (y0 + y1) / 2, c), (t, y1 - y0, b - a), wall))
        if opening is None or length < 4:
            seg(start, end, 0, h)
            return
        half = DOOR_HALF if opening == "door" else 0.9
        seg(start, mid - half, 0, h)
        seg(mid + half, end, 0, h)
        if opening == "door":
            seg(mid - half, mid + half, 2.4, h)
            if door_id:
                side_name = label[-1].lower()
                parts.append(door(door_id, side_name, mid, fixed, [c * 0.6 for c in wall], gate))
                if gate:
                    parts.append(lever(f"{door_id}lever", door_id, side_name, mid, fixed))
        else:
            seg(mid - half, mid + half, 0, 1.0)
            seg(mid - half, mid + half, 1.9, h)

    x0, x1, z0, z1 = cx - w / 2, cx + w / 2, cz - d / 2, cz + d / 2
    openings = {s: ("door" if s == door_side else ("window" if rng.random() < 0.8 else None)) for s in "snew"}
    side("WallS", True, z0, x0, x1, openings["s"])
    side("WallN", True, z1, x0, x1, openings["n"])
    side("WallW", False, x0, z0 + t, z1 - t, openings["w"])
    side("WallE", False, x1, z0 + t, z1 - t, openings["e"])
    parts.append(solid(f"{name}Roof", (cx, h + 0.15, cz), (w + 0.4, 0.3, d + 0.4), roof))
    parts.extend(wall_corners(name, x0, x1, z0, z1, h, t, wall))
    return {"name": name, "children": parts}


def cover_piece(rng, theme, pos, facing):
    """Something low to hide behind: hidden crouched, a clear shot standing."""
    kind = rng.choice(["crate", "sandbags", "barrels"])
    x, z = pos
    if kind == "crate":
        return solid("Crate", (x, 0.55, z), (1.2, 1.1, 1.2), (0.55, 0.4, 0.2), rotation=[0, facing, 0])
    if kind == "sandbags":
        return solid("Sandbags", (x, 0.5, z), (2.6, 1.0, 0.7), (0.6, 0.55, 0.4), rotation=[0, facing, 0])
    o = solid("Barrels", (x, 0.55, z), (1.8, 1.1, 0.9), (0.2, 0.35, 0.5), rotation=[0, facing, 0])
    o["children"] = [visual("Barrel", "cylinder", (0.2, 0.35, 0.5), (dx, 0, 0), (0.85, 0.55, 0.85))
                     for dx in (-0.45, 0.45)]
    return o


def prop(rng, kind, x, z, k):
    """Scenery of the theme; the big ones block the way and the view."""
    if kind in ("forest", "jungle"):
        trunk = 0.35 if kind == "forest" else 0.3
        h = rng.uniform(5, 9)
        crown = (0.15, 0.35, 0.12) if kind == "forest" else (0.1, 0.45, 0.1)
        return {"name": "Tree", "position": [round(x, 2), 0, round(z, 2)],
                "components": [{"type": "BoxCollider", "center": [0, h / 2, 0], "size": [trunk * 2, h, trunk * 2]}],
                "children": [visual("Trunk", "cylinder", (0.35, 0.25, 0.15), (0, h / 4, 0), (trunk * 2, h / 4, trunk * 2)),
                             visual("Crown", "cone" if kind == "forest" else "sphere", crown, (0, h * 0.7, 0),
                                    (3, h * 0.6, 3))]}
    if kind in ("harbour", "railyard"):
        colour = rng.choice([(0.7, 0.2, 0.15), (0.15, 0.35, 0.6), (0.2, 0.5, 0.3), (0.8, 0.6, 0.1)])
        rot = rng.choice([0, 90])
        size = (6, 2.6, 2.4) if rot == 0 else (2.4, 2.6, 6)
        return solid("Container" if kind == "harbour" else "FreightCar", (x, 1.3, z), size, colour)
    if kind in ("airfield", "refinery", "silo"):
        if kind == "refinery":
            return {"name": "Tank", "position": [round(x, 2), 0, round(z, 2)],
                    "components": [{"type": "BoxCollider", "center": [0, 2.5, 0], "size": [4.2, 5, 4.2]}],
                    "children": [visual("Drum", "cylinder", (0.75, 0.75, 0.72), (0, 2.5, 0), (5, 2.5, 5))]}
        return vehicle(x, z, rng, k)
    if kind in ("desert", "canyon"):
        h = rng.uniform(2.5, 6)
        return solid("Rock", (x, h / 2, z), (rng.uniform(3, 6), h, rng.uniform(3, 6)), (0.6, 0.45, 0.3),
                     rotation=[0, rng.uniform(0, 90), 0])
    if kind == "snow":
        return solid("SnowBank", (x, 0.9, z), (rng.uniform(3, 6), 1.8, 2), (0.95, 0.95, 1))
    if kind in ("compound", "embassy", "prison", "fortress", "station"):
        return lamp(x, z)
    return vehicle(x, z, rng, k)


def lamp(x, z):
    return {"name": "LampPost", "position": [round(x, 2), 0, round(z, 2)],
            "components": [{"type": "BoxCollider", "center": [0, 2.5, 0], "size": [0.3, 5, 0.3]}],
            "children": [visual("Pole", "cylinder", (0.2, 0.2, 0.2), (0, 2.5, 0), (0.2, 2.5, 0.2)),
                         visual("Lamp", "sphere", (1, 0.95, 0.7), (0, 5.1, 0), (0.6, 0.6, 0.6), emission=(1, 0.9, 0.6))]}


def vehicle(x, z, rng, k):
    colour = rng.choice([(0.35, 0.4, 0.25), (0.5, 0.5, 0.45), (0.25, 0.3, 0.35)])
    rot = rng.choice([0, 90])
    long_x = rot == 90
    size = (5, 2.2, 2.4) if long_x else (2.4, 2.2, 5)
    wheels = []
    for a in (-1.6, 1.6):
        for b in (-1.1, 1.1):
            wx, wz = (a, b) if long_x else (b, a)
            wheels.append(visual("Wheel", "cylinder", (0.08, 0.08, 0.08), (wx, -0.7, wz), (0.8, 0.15, 0.8),
                                 rotation=[0, 0, 90] if not long_x else [90, 0, 0]))
    cab = (1.8, 0.4, 0) if long_x else (0, 0.4, 1.8)
    return {"name": "Truck", "position": [round(x, 2), 1.1, round(z, 2)],
            "components": [{"type": "BoxCollider", "size": list(size)}],
            "children": [visual("Bed", "box", colour, (0, -0.1, 0), size),
                         visual("Cab", "box", [c * 0.8 for c in colour], cab, (1.6, 1.0, 2.2) if long_x else (2.2, 1.0, 1.6))]
            + wheels}


def helicopter(obj_id, name, pos, components, collider=False, offset=(0, 0, 0)):
    """Fuselage, tail boom, skids and a turning rotor."""
    ox_, oy, oz = offset
    parts = [visual("Fuselage", "capsule", (0.25, 0.3, 0.2), (ox_, oy, oz), (2.2, 1.2, 2.2), rotation=[90, 0, 0]),
             visual("Tail", "box", (0.25, 0.3, 0.2), (ox_, oy + 0.3, oz - 4), (0.4, 0.4, 4)),
             visual("Glass", "sphere", (0.5, 0.7, 0.8), (ox_, oy + 0.2, oz + 1.8), (1.4, 0.9, 1.2)),
             {"name": "Rotor", "position": [ox_, oy + 1.4, oz],
              "components": [{"type": "AutoRotate", "rotationSpeed": [0, 25, 0]}],
              "children": [visual("Blade", "box", (0.1, 0.1, 0.1), (0, 0, 0), (9, 0.05, 0.3))]}]
    for dx in (-0.9, 0.9):
        parts.append(visual("Skid", "box", (0.15, 0.15, 0.15), (ox_ + dx, oy - 1.1, oz), (0.12, 0.12, 3.5)))
    if collider:
        parts.append({"name": "Hull", "components": [{"type": "BoxCollider", "size": [3, 2, 8]}]})
    return {"id": obj_id, "name": name, "position": list(pos), "components": components, "children": parts}


def lighting(theme):
    (_, top, horizon, fog, sun, intensity, pitch, yaw, ambient) = theme[:9]
    comps = [{"type": "AmbientLight", "color": list(ambient) + [1], "intensity": 1.0},
             {"type": "Sky", "top": list(top) + [1], "horizon": list(horizon) + [1]}]
    if fog:
        comps.append({"type": "Fog", "color": list(fog[0]) + [1], "start": fog[1], "end": fog[2]})
    return {"name": "Lighting", "components": comps,
            "children": [{"name": "Sun", "rotation": [pitch, yaw, 0],
                          "components": [{"type": "DirectionalLight", "color": list(sun) + [1],
                                          "intensity": intensity}]}]}


# Level 12's boarding step (centre and size, in the ride's frame): outside the 4 x 6 cabin
# floor by more than a capsule's radius, on the side facing the level.
RIDE_STEP = ([3.3, 0.5, 0], [1.2, 1.6, 3])

# Higher than anyone gets: a jump off the highest ride or roof stays inside.
SKY_WALL_HEIGHT = 60


def sky_wall(ox, cz, width, depth):
    """Invisible walls over the fence, up to SKY_WALL_HEIGHT. They stop characters only: shots
    and sight lines pass through ("Ignore Raycast"), so nothing shows a hit in the empty air."""
    h = SKY_WALL_HEIGHT
    south, north, west, east = cz - depth / 2, cz + depth / 2, ox - width / 2, ox + width / 2

    def wall(name, center, size):
        return {"name": name, "layer": "Ignore Raycast", "position": [round(v, 3) for v in center],
                "components": [{"type": "BoxCollider", "size": [round(v, 3) for v in size]}]}
    return {"name": "SkyWall", "children": [
        wall("SkyWallS", (ox, h / 2, south - 0.5), (width + 2, h, 1)),
        wall("SkyWallN", (ox, h / 2, north + 0.5), (width + 2, h, 1)),
        wall("SkyWallW", (west - 0.5, h / 2, cz), (1, h, depth + 2)),
        wall("SkyWallE", (east + 0.5, h / 2, cz), (1, h, depth + 2))]}


EXTRACTION_PAD = 10  # metres square, on level 15's north edge


def reserved_lots(k, ox, north):
    """Ground a level keeps clear of houses, props and enemies for its own rule."""
    if k == 15:
        h = EXTRACTION_PAD / 2
        return [(ox - h, north - 2 - EXTRACTION_PAD, ox + h, north)]
    return []


def extraction_point(lid, ox, north):
    """Level 15's rule: fight across the grounds to the helipad at the north wall; standing on it
    wins once at most three guards of the level's group are left."""
    pad_z = north - 2 - EXTRACTION_PAD / 2
    return [solid("Helipad", (ox, 0.03, pad_z), (EXTRACTION_PAD, 0.06, EXTRACTION_PAD), (0.3, 0.32, 0.3)),
            visual("PadMark", "box", (0.95, 0.85, 0.2), (ox, 0.07, pad_z), (EXTRACTION_PAD * 0.6, 0.02, 0.6)),
            visual("PadMark", "box", (0.95, 0.85, 0.2), (ox, 0.07, pad_z), (0.6, 0.02, EXTRACTION_PAD * 0.6)),
            {"name": "ExtractionPoint", "position": [ox, 0, round(pad_z, 2)],
             "components": [{"type": "BoxCollider", "is_trigger": True, "center": [0, 1.5, 0],
                             "size": [EXTRACTION_PAD, 3, EXTRACTION_PAD]},
                            {"type": "ExtractionZone", "group": f"{lid}group", "msgpanel": "msgpanel",
                             "most_left": 3}]}]
# ---- Surfaces: which tiling texture (content/textures, made by scripts/make-textures.py) each
# part of a level is drawn with, so every theme has its own kit. Only looks: nothing here
# changes a collider or a rule. The mesh's colour still tints its texture.

# kit: ground, walls, roofs
SURFACE_KITS = {
    "desert": ("sand", "plaster", "plaster"), "canyon": ("sand", "concrete", "concrete"),
    "harbour": ("asphalt", "brick", "metal"), "town": ("concrete", "brick", "wood"),
    "forest": ("grass", "wood", "wood"), "jungle": ("grass", "wood", "wood"),
    "station": ("grass", "concrete", "metal"), "airfield": ("asphalt", "concrete", "metal"),
    "compound": ("dirt", "concrete", "metal"), "construction": ("dirt", "concrete", "metal"),
    "village": ("grass", "plaster", "wood"), "railyard": ("dirt", "brick", "metal"),
    "refinery": ("asphalt", "metal", "metal"), "snow": ("plaster", "concrete", "metal"),
    "market": ("concrete", "plaster", "wood"), "embassy": ("grass", "plaster", "concrete"),
    "prison": ("concrete", "concrete", "concrete"), "dam": ("water_edge", "concrete", "concrete"),
    "silo": ("asphalt", "concrete", "metal"), "fortress": ("dirt", "brick", "concrete"),
}

# Parts named the same in every level: (texture or None for the kit's walls, gloss)
PART_SURFACES = {
    "Crate": ("wood", 0), "Sandbags": ("cloth", 0), "Barrels": ("metal", 0.5), "Barrel": ("metal", 0.5),
    "Container": ("metal", 0.4), "FreightCar": ("metal", 0.4), "Bed": ("metal", 0.3), "Cab": ("metal", 0.4),
    "Rock": ("dirt", 0), "Trunk": ("wood", 0), "Crown": ("grass", 0), "SnowBank": ("plaster", 0),
    "Pole": ("metal", 0.5), "Drum": ("metal", 0.6), "Planks": ("wood", 0), "Fuselage": ("metal", 0.5),
    "Tail": ("metal", 0.4), "LandingPad": ("concrete", 0), "RoofDeck": ("metal", 0.3), "Mast": ("metal", 0.5),
    "Dish": ("metal", 0.6), "Gate": ("metal", 0.4), "TowerBack": ("concrete", 0), "Platform": ("metal", 0.3),
    "Door": ("wood", 0), "Post": ("wood", 0), "Bar": ("metal", 0.5),
}


def in_hand(objects):
    """What the player's camera carries casts no shadow: from the sun it would be a gun
    floating on the ground ahead."""
    def walk(o):
        for c in o.get("components", []):
            if c.get("type") == "MeshRenderer":
                c["cast_shadows"] = False
        for child in o.get("children", []):
            walk(child)
    for o in objects:
        walk(o)
    return objects


def wall_corners(name, x0, x1, z0, z1, h, t, colour):
    """Drawn-only fillers where a house's side walls stop short of its front and back walls:
    without them the sky shows through a slit at every corner. No collider: the walls the
    players bump into stay as they were."""
    out = []
    for x in (x0, x1):
        for z, inward in ((z0, 1), (z1, -1)):
            out.append(visual(f"{name}WallCorner", "box", colour, (x, h / 2, z + inward * 0.75 * t),
                              (t, h, t / 2)))
    return out


def surface_for(path, kit):
    """The texture and gloss of a mesh reached through the object names on `path`."""
    ground, walls, roofs = kit
    for name in reversed(path):
        if name in PART_SURFACES:
            return PART_SURFACES[name]
        if name == "Terrain":
            return ground, 0
        if name.endswith("Roof"):
            return roofs, 0.3 if roofs == "metal" else 0
        if name.startswith("Fence"):
            return walls, 0
        if "Wall" in name:
            return walls, 0.3 if walls == "metal" else 0
    return None, 0


def dress_surfaces(children, theme):
    kit = SURFACE_KITS.get(theme[12], ("concrete", "plaster", "concrete"))

    def walk(o, path):
        path = path + [o.get("name", "")]
        for c in o.get("components", []):
            if c.get("type") == "MeshRenderer" and "texture" not in c:
                texture, gloss = surface_for(path, kit)
                if texture:
                    c["texture"] = f"textures/{texture}.png"
                if gloss:
                    c["gloss"] = gloss
        for child in o.get("children", []):
            walk(child, path)
    for o in children:
        walk(o, [])
    return children


LEVEL_PARTS = {}  # level number -> its dressed content, as level() last built it

# What of a level the title screen keeps: its look, without people, colliders or rules.
BACKDROP_KEEPS = {"MeshRenderer", "AmbientLight", "Sky", "DirectionalLight"}
BACKDROP_DROPS = {"EnemyAI", "Civilian", "SkinnedModel", "CharacterAnimator"}


def drawn_only(o):
    if "prefab" in o or any(c["type"] in BACKDROP_DROPS for c in o.get("components", [])):
        return None
    out = {k: v for k, v in o.items() if k not in ("components", "children", "id")}
    out["components"] = [c for c in o.get("components", []) if c["type"] in BACKDROP_KEEPS]
    children = [c for c in (drawn_only(ch) for ch in o.get("children", [])) if c]
    if children:
        out["children"] = children
    if not out["components"] and not children:
        return None
    return out


# The title screen's backdrop: level 3's streets, seen from a camera that circles them slowly.
TITLE_LEVEL = 3
TITLE_ORBIT_DEGREES_PER_SECOND = 4


def title_backdrop():
    k = TITLE_LEVEL
    if k not in LEVEL_PARTS:
        level(k)
    parts = [c for c in (drawn_only(o) for o in LEVEL_PARTS[k]) if c]
    centre = [200.0 * k, 0, 30.0]
    pivot = {"name": "CameraOrbit", "position": centre,
             "components": [{"type": "Rotate_Guns", "speed": TITLE_ORBIT_DEGREES_PER_SECOND}],
             "children": [{"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 18, -52],
                           "rotation": [16, 0, 0], "components": [{"type": "Camera", "field_of_view": 60}]}]}
    return [{"name": "Backdrop", "children": parts}, pivot]


def level(k):
    """Level k: its content object and its start marker. Level k sits around x = 200 k so no two
    levels overlap even if a scene edit leaves two switched on."""
    import random
    rng = random.Random(1000 + k)
    theme = THEMES[k - 1]
    ox = 200.0 * k
    lid = f"L{k}"
    width, depth = 64 + 2 * k, 84 + 2 * k
    cz = 30.0  # centre of the area
    south, north = cz - depth / 2, cz + depth / 2
    west, east = ox - width / 2, ox + width / 2
    start = {"id": f"start{k}", "name": f"Start{k}", "position": [ox, 0, round(south + 5, 2)], "rotation": [0, 0, 0]}
    wall_c, roof_c, ground_c = theme[10], theme[11], theme[9]
    children = [lighting(theme), ambience(theme[12], theme[2][0] < 0.2),
                {"name": "Navigation", "position": [ox, 0, cz],
                 "components": [{"type": "NavGrid", "size": [width, 0, depth], "cell": 1.0}]},
                {"name": "Terrain", "position": [ox, -0.25, cz],
                 "components": [{"type": "BoxCollider", "size": [width + 2, 0.5, depth + 2]}],
                 "children": [visual("Mesh", "box", ground_c, (0, 0, 0), (width + 2, 0.5, depth + 2))]}]
    # The boundary: nobody walks out of the level.
    fence = [round(c * 0.7, 3) for c in wall_c]
    children.append({"name": "Boundary", "children": [
        solid("FenceS", (ox, 2, south - 0.5), (width + 2, 4, 1), fence),
        solid("FenceN", (ox, 2, north + 0.5), (width + 2, 4, 1), fence),
        solid("FenceW", (west - 0.5, 2, cz), (1, 4, depth + 2), fence),
        solid("FenceE", (east + 0.5, 2, cz), (1, 4, depth + 2), fence)]})
    children.append(sky_wall(ox, cz, width, depth))

    # Lots for buildings and big props, kept apart so streets stay open; the first 18 m in
    # front of the start stay clear.
    taken = [(ox - 8, south, ox + 8, south + 18)] + reserved_lots(k, ox, north)

    def free(x0, z0, x1, z1, margin=3.0):
        if x0 < west + 2 or x1 > east - 2 or z0 < south + 2 or z1 > north - 2:
            return False
        return all(x1 + margin <= a or x0 - margin >= c or z1 + margin <= b or z0 - margin >= d
                   for a, b, c, d in taken)

    houses = []
    n_buildings = theme[13] + k // 5
    for b in range(n_buildings):
        for _ in range(60):
            w, d = rng.uniform(8, 13), rng.uniform(7, 11)
            x, z = rng.uniform(west + w / 2, east - w / 2), rng.uniform(south + 22, north - d / 2)
            if free(x - w / 2, z - d / 2, x + w / 2, z + d / 2, 4):
                taken.append((x - w / 2, z - d / 2, x + w / 2, z + d / 2))
                door = "s" if rng.random() < 0.7 else rng.choice("ew")
                door_id = f"{lid}door{b}" if k in DOOR_LEVELS else None
                children.append(building(f"House{b}", x, z, w, d, rng.uniform(3.2, 5.5), wall_c, roof_c, door, rng,
                                         door_id=door_id, gate=k in GATE_LEVELS and b == 0))
                houses.append((x, z, w, d, door))
                break
    n_props = 6 + k // 2 + (8 if theme[12] in ("forest", "jungle") else 0)
    for _ in range(n_props):
        for _ in range(30):
            x, z = rng.uniform(west + 3, east - 3), rng.uniform(south + 20, north - 3)
            if free(x - 3, z - 3, x + 3, z + 3, 2):
                taken.append((x - 3, z - 3, x + 3, z + 3))
                children.append(prop(rng, theme[12], x, z, k))
                break

    # Enemies: some inside the houses, most outside behind low cover facing the way the
    # player comes from.
    n = enemies_count(k)
    members = []
    inside = min(len(houses), n // 3)
    spots = []
    for h in range(inside):
        x, z, w, d, _ = houses[h]
        spots.append((x + rng.uniform(-w / 4, w / 4), z + rng.uniform(-d / 4, d / 4), False))
    while len(spots) < n:
        x, z = rng.uniform(west + 3, east - 3), rng.uniform(south + 24 + 0.2 * k, north - 3)
        if free(x - 1.5, z - 2.5, x + 1.5, z + 1.5, 0.5):
            taken.append((x - 1.5, z - 2.5, x + 1.5, z + 1.5))
            spots.append((x, z, True))
    for i, (x, z, outside) in enumerate(spots):
        facing = 180 + rng.uniform(-40, 40)
        members.append(enemy(f"{lid}e{i}", (x, 0, z), k, theme, facing))
        if outside and rng.random() < 0.8:
            children.append(cover_piece(rng, theme, (x + rng.uniform(-0.4, 0.4), z - 1.6), rng.choice([0, 0, 90])))
    # One counted group per level: the first group to empty would win the level for all.
    placeholder = k % 3 == 2  # every third level completes through the placeholder rule
    if placeholder:
        members.append({"name": "EmptyEnemy"})
        children.append({"id": f"{lid}group", "name": "EnemyGroup",
                         "components": [{"type": "LevelComplete"}], "children": members})
    else:
        children.append({"id": f"{lid}group", "name": "EnemyGroup",
                         "components": [{"type": "EnemyCounterScripts"}], "children": members})
    children.append({"name": "Objective", "components": [{"type": "LevelObjective", "text": OBJECTIVES[k - 1],
                                                          "short_text": short_objective(OBJECTIVES[k - 1])}]})

    # Bystanders walk up and down the streets.
    for c in range(theme[14] + (1 if k >= 10 and theme[14] else 0)):
        for _ in range(30):
            x, z = rng.uniform(west + 4, east - 4), rng.uniform(south + 20, north - 16)
            if free(x - 0.5, z - 0.5, x + 0.5, z + 12.5, 0.5):
                children.append(civilian(f"{lid}c{c}", (x, 0, z), [(x, 0, z), (x, 0, z + 12)],
                                         CIVILIAN_COLOURS[c % len(CIVILIAN_COLOURS)]))
                break

    # Moving props: a radar dish, a bobbing beacon, a swinging gate, a patrol boat, an antenna.
    if k >= 3:
        children.append({"name": "Radar", "position": [east - 4, 6, north - 4],
                         "components": [{"type": "AutoRotate", "rotationSpeed": [0, 2, 0]}],
                         "children": [visual("Dish", "cylinder", (0.8, 0.8, 0.8), (0, 0, 0), (3, 0.1, 1.5))]})
        children.append({"name": "BeaconLight", "position": [west + 4, 5, north - 4],
                         "components": [{"type": "VerticalMovement", "axis": "y", "value": 6, "time": 1.5,
                                         "delay": 0, "easeType": "easeInOutSine"}],
                         "children": [visual("Lamp", "sphere", (1, 0.2, 0.1), (0, 0, 0), (0.5, 0.5, 0.5),
                                             emission=(1, 0.2, 0.1))]})
    if k >= 6:
        children.append({"name": "Gate", "position": [ox + 6, 0, south + 1],
                         "components": [{"type": "HorizontalRotation", "axis": "y", "value": 80, "time": 3,
                                         "delay": 1, "easeType": "easeInOutSine"}],
                         "children": [visual("Bar", "box", (0.9, 0.1, 0.1), (2, 1, 0), (4, 0.15, 0.15))]})
        children.append({"name": "Patrol Boat", "position": [west + 4, 0, north + 30],
                         "components": [{"type": "HorizontalMovement", "axis": "x", "value": east - 4, "time": 6,
                                         "delay": 0, "easeType": "linear"}],
                         "children": [visual("Hull", "box", (0.9, 0.9, 0.95), (0, 0.5, 0), (6, 1, 2))]})
        children.append({"name": "Antenna", "position": [west + 6, 6, north - 8],
                         "components": [{"type": "VerticalRotation", "axis": "z", "value": 0.5, "time": 2,
                                         "delay": 0.5, "easeType": "easeInOutSine"}],
                         "children": [visual("Mast", "cylinder", (0.6, 0.6, 0.6), (0, 0, 0), (0.15, 3, 0.15))]})
    # Action camera zones from level 4: walking into the middle of the field plays the slow motion.
    if k >= 4:
        children.append({"id": f"{lid}actioncam", "name": "ActionCam", "position": [ox, 3, cz - 10],
                         "components": [{"type": "Camera", "field_of_view": 40}]})
        children.append({"name": "ActionZone", "position": [ox, 0, cz],
                         "components": [{"type": "BoxCollider", "is_trigger": True, "center": [0, 1, 0],
                                         "size": [30, 2, 4]},
                                        {"type": "ActionCamera", "ActionCam": f"{lid}actioncam"}]})
    # A helicopter actor on level 5: it flies to its landing pad from over the
    # west fence (inside the walls over it, which hold rigid bodies too); binding its
    # release to the cockpit button is scene data.
    if k == 15:
        children.extend(extraction_point(lid, ox, north))
    if k == 5:
        pad = (east - 10, 0, south + 14)
        children.append(solid("LandingPad", (pad[0], 0.05, pad[2]), (8, 0.1, 8), (0.3, 0.3, 0.3)))
        children.append({"id": f"{lid}heli_dest", "name": "LandingPoint", "position": [pad[0], 8, pad[2]]})
        # The cockpit's charge sits with the mines the actor drops 2 s after landing: released
        # by the player, the helicopter falls burning and the level is won 3 s later.
        children.append({"id": f"{lid}mines", "name": "Mines", "active": False, "position": [pad[0], 0, pad[2]],
                         "children": [visual("Mine", "cylinder", (0.2, 0.2, 0.15), (dx, 0.05, 1.5), (0.4, 0.05, 0.4))
                                      for dx in (-1, 0, 1)]
                         + [button("Detonate", [(f"{lid}heli", "CivilController", "rgdoff", None)],
                                   text="Detonate", position=(0, 300)),
                            # The same charge on the ground: "Use" on it while facing it.
                            {"name": "Detonator", "position": [0, 0.4, 3],
                             "components": [{"type": "BoxCollider", "is_trigger": True, "size": [0.8, 0.8, 0.8]},
                                            {"type": "Button", "on_click": [
                                                {"target": f"{lid}heli", "component": "CivilController",
                                                 "method": "rgdoff"}]}],
                             "children": [visual("Box", "box", (0.5, 0.1, 0.1), (0, 0, 0), (0.6, 0.5, 0.4),
                                                 emission=(0.6, 0.05, 0.05))]}]})
        children.append({"id": f"{lid}fire", "name": "HeliFire", "active": False, "position": [pad[0], 8, pad[2]],
                         "components": [mesh("sphere", (1, 0.4, 0.05), (1, 0.5, 0.1))]})
        children.append(helicopter(f"{lid}heli", "Helicopter", (west + 4, 10, south + 10),
                                   [{"type": "Rigidbody", "use_gravity": False, "mass": 500},
                                    {"type": "CivilController", "speed": 6, "Distance": 3,
                                     "MoveToW": f"{lid}heli_dest", "miness": f"{lid}mines",
                                     "maxfire": f"{lid}fire", "msgpanel": "msgpanel"}], collider=True))
        children.append(button("CallBack", [(f"{lid}heli", "CivilController", "CivMove", None)],
                               text="Call back", position=(260, 300)))
    # A lift ride on level 8 (up the tower of the construction site) and a helicopter ride on
    # level 12 (the first mover).
    if k == 8:
        lx, lz = west + 6, south + 8
        children.append({"id": f"{lid}lift_top", "name": "RoofTop", "position": [lx, 12, lz]})
        children.append({"id": f"{lid}lift_mid", "name": "MidFloor", "position": [lx, 6, lz]})
        children.append({"id": f"{lid}lift_low", "name": "Ground", "position": [lx, 0, lz]})
        children.append({"id": f"{lid}lift", "name": "Lift", "position": [lx, 0, lz],
                         "components": [{"type": "BoxCollider", "center": [0, -0.2, 0], "size": [4, 0.5, 4]},
                                        {"type": "MovingElevator2", "UpperPoint": f"{lid}lift_top",
                                         "nextpoint": f"{lid}lift_mid", "triggerpoint": f"{lid}lift_top",
                                         "thrdpoint": f"{lid}lift_low", "speed": 0.1}],
                         "children": [visual("Platform", "box", (0.9, 0.7, 0.1), (0, -0.25, 0), (4, 0.5, 4))]})
        children.append({"name": "LiftTower", "children": [
            solid("TowerBack", (lx, 6.5, lz + 2.3), (4.6, 13, 0.3), (0.5, 0.5, 0.5)),
            solid("RoofDeck", (lx + 5, 11.85, lz), (6, 0.3, 6), (0.6, 0.6, 0.6))]})
        children.append({"id": f"{lid}liftlimit", "name": "LiftLimit", "active": False,
                         "position": [lx, 12, lz]})
        children.append(button("LiftNextFloor", [(f"{lid}lift", "MovingElevator2", "chngpostion", None)],
                               text="Mid floor", position=(0, 300)))
        children.append(button("LiftDown", [(f"{lid}lift", "MovingElevator2", "chngtothrdpostion", None)],
                               text="Down", position=(260, 300)))
        children.append({"name": "LiftZone", "position": [lx, 0, lz],
                         "components": [{"type": "BoxCollider", "is_trigger": True, "center": [0, 1, 0],
                                         "size": [4, 2, 4]},
                                        {"type": "movee", "limt": f"{lid}liftlimit"}]})
    if k == 12:
        rx, rz = west + 6, south + 8
        children.append({"id": f"{lid}ride_dest", "name": "Extraction", "position": [rx, 20, north - 10]})
        children.append({"id": f"{lid}ride_next", "name": "Hover", "position": [rx, 20, cz]})
        children.append({"id": f"{lid}ride_end", "name": "Drop", "position": [ox, 2, north - 6]})
        children.append({"id": f"{lid}ridecam", "name": "RideCamera", "active": False, "position": [rx, 22, cz],
                         "components": [{"type": "Camera", "field_of_view": 50}]})
        children.append(helicopter(f"{lid}heliprop", "ParkedHelicopter", (rx + 8, 1.5, rz), []))
        children.append(button("RideHover", [(f"{lid}ride", "MovingElevator1", "chngpostion", None)],
                               text="Hover", position=(0, 300)))
        children.append(button("RideDrop", [(f"{lid}ride", "MovingElevator1", "chngtothrdpostion", None)],
                               text="Drop", position=(260, 300)))
        # The ride's cabin floor is solid: the player stands on it and is carried along. Its
        # zone is the step at the open side, beside the floor and not over it: every entry
        # sends the ride off again, so a zone that held the cabin would fire each time the
        # rig comes back on in it and pull the ride back to the extraction point.
        ride = helicopter(f"{lid}ride", "RideHelicopter", (rx, 0, rz),
                          [{"type": "BoxCollider", "is_trigger": True, "center": RIDE_STEP[0],
                            "size": RIDE_STEP[1]},
                           {"type": "MovingElevator1", "UpperPoint": f"{lid}ride_dest",
                            "nextpoint": f"{lid}ride_next", "triggerpoint": f"{lid}ride_dest",
                            "thrdpoint": f"{lid}ride_end", "fpscontrol": "player",
                            "camera2miss": f"{lid}ridecam", "helicop": f"{lid}heliprop",
                            "speed": 0.3}], offset=(0, 1.5, 0))
        ride["children"].append({"name": "CabinFloor", "position": [0, 0.0, 0],
                                 "components": [{"type": "BoxCollider", "size": [4, 0.2, 6]}]})
        # The step shows where to board: painted, not solid (standing on it is not riding).
        step_at, step_size = RIDE_STEP
        ride["children"].append(visual("BoardingStep", "box", (0.95, 0.75, 0.15), (step_at[0], 0.03, step_at[2]),
                                       (step_size[0], 0.04, step_size[2])))
        children.append(ride)
    # Edge climbing and a removable barricade on level 10.
    if k == 10:
        children.append({"id": f"{lid}climb", "name": "EdgeClimb", "position": [west + 4, 0, south + 14],
                         "components": [{"type": "BoxCollider", "is_trigger": True, "enabled": False,
                                         "center": [0, 2, 0], "size": [2, 4, 1]}]})
        children.append({"name": "ClimbZone", "position": [west + 4, 0, south + 10],
                         "components": [{"type": "BoxCollider", "is_trigger": True, "center": [0, 1, 0],
                                         "size": [6, 2, 3]},
                                        {"type": "EdgeClimbTriggerActivate", "triggerToActivate": f"{lid}climb"}]})
        children.append(button("ClearBarricade", [(f"{lid}barricade", "removebodyy", "terror", None)],
                               text="Blow the barricade", position=(0, 300)))
        children.append({"id": f"{lid}barricade", "name": "Barricade", "position": [east - 6, 0, south + 12],
                         "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [6, 2, 1]},
                                        {"type": "removebodyy", "remove": True}],
                         "children": [visual("Planks", "box", (0.5, 0.35, 0.2), (0, 1, 0), (6, 2, 1))]})
    # The level's place is a template of its own, built when the level is switched on: loading
    # the mission scene builds none of the twenty.
    dressed = dress_surfaces(children, theme)
    LEVEL_PARTS[k] = dressed
    write_template(f"Level{k}", {"name": "Content", "children": dressed})
    content = {"id": lid, "name": f"Level {k}", "active": False,
               "components": [{"type": "LevelContent", "prefab": f"Level{k}"}]}
    assert len(THEMES) == LEVELS and len(OBJECTIVES) == LEVELS
    return content, start


MINIMAP_WALL_PIECES = 80


def minimap_hud():
    """The minimap in the top left corner, heading up: the walls and houses around the player,
    the player's and the seen enemies' marks over them, and a pointer on the rim toward the
    nearest enemy known with how many are left. The mission shows and hides it whole."""
    size = (200, 200)
    walls = [{"name": "WallMark", "active": False,
              "components": [rect((0, 0), (4, 4)), {"type": "Image", "color": [0.85, 0.85, 0.8, 0.9]}]}
             for _ in range(MINIMAP_WALL_PIECES)]
    marks = ([{"name": "PlayerMark", "components": [rect((0, 0), (10, 10)),
                                                    {"type": "Image", "color": [0.2, 0.6, 1, 1]}]}]
             + [{"name": "EnemyMark", "active": False,
                 "components": [rect((0, 0), (8, 8)), {"type": "Image", "color": [1, 0.15, 0.1, 1]}]}
                for _ in range(30)])
    arrow = [{"name": "Pointer", "components": [rect((0, 110), (8, 22)), {"type": "Image", "color": [1, 0.85, 0.1, 1]}]},
             {"name": "EnemiesLeft", "components": [rect((0, -118), (220, 30)),
                                                    {"type": "Text", "text": "", "font_size": 20}]}]
    return {"id": "minimap", "name": "Minimap", "components": [rect((110, -110), size, anchor=(0, 1)),
                                                               {"type": "Image", "color": [0, 0.3, 0, 0.6]}],
            "children": [{"id": "minimapwalls", "name": "MinimapWalls", "components": [rect((0, 0), size)],
                          "children": walls},
                         {"id": "minimapmarks", "name": "MinimapMarks", "components": [rect((0, 0), size)],
                          "children": marks},
                         {"id": "minimaparrow", "name": "ObjectiveArrow", "active": False,
                          "components": [rect((0, 0), size)], "children": arrow}]}


# The phone's controls, laid out as mobile shooters lay them out: a floating move stick
# anywhere on the left half, looking by dragging anywhere on the right half, and the buttons in
# reach of the right thumb. Sizes are units of a 720-unit-tall screen: on a phone's short side
# (about 65 mm) 100 units are about 9 mm, the smallest a thumb hits reliably.
TOUCH_TINT = [1, 1, 1, 0.8]
TOP_KEEP = 140  # the top of the screen stays with the pause button, the minimap and the counters


def touch_button(name, button_name, label_text, position, size=110, obj_id=None, active=True,
                 anchor=(1, 0), tint=None):
    o = {"name": name,
         "components": [rect(position, (size, size), anchor=anchor),
                        {"type": "Image", "texture": "images/touch/button.png",
                         "color": tint or TOUCH_TINT},
                        {"type": "VirtualButton", "button_name": button_name}],
         "children": [{"name": "Label", "components": [
             full_rect(), {"type": "Text", "text": label_text, "font_size": 22 if size < 140 else 28}]}]}
    if obj_id:
        o["id"] = obj_id
    if not active:
        o["active"] = False
    return o


def touch_controls():
    half = lambda x0, x1: {"type": "RectLayout", "anchor_min": [x0, 0], "anchor_max": [x1, 1], "pivot": [0.5, 0],
                           "size": [0, -TOP_KEEP]}
    return [
        {"name": "LookArea", "components": [half(0.5, 1), {"type": "TouchLook"}]},
        {"name": "MoveStick", "components": [half(0, 0.5),
                                             {"type": "VirtualJoystick", "horizontal_axis": "Joystick Move X",
                                              "vertical_axis": "Joystick Move Y", "floating": True,
                                              "radius": 90, "base": "stickbase", "knob": "stickknob"}],
         "children": [
             {"id": "stickbase", "name": "StickBase",
              "components": [rect((190, 190), (200, 200), anchor=(0, 0)),
                             {"type": "Image", "texture": "images/touch/stick_base.png", "color": TOUCH_TINT}]},
             {"id": "stickknob", "name": "StickKnob",
              "components": [rect((190, 190), (96, 96), anchor=(0, 0)),
                             {"type": "Image", "texture": "images/touch/stick_knob.png", "color": TOUCH_TINT}]}]},
        touch_button("FireButton", "Fire", "FIRE", (-170, 240), size=160, tint=[1, 0.45, 0.4, 0.85]),
        touch_button("LeftFireButton", "Fire", "FIRE", (90, 430), size=110, anchor=(0, 0),
                     tint=[1, 0.45, 0.4, 0.85]),
        touch_button("JumpButton", "Jump", "JUMP", (-70, 410)),
        touch_button("CrouchButton", "Crouch", "CROUCH", (-200, 410)),
        touch_button("ReloadButton", "Reload", "RELOAD", (-340, 110)),
        touch_button("GrenadeButton", "Grenade", "GRENADE", (-340, 250), obj_id="grenade"),
        {"id": "grenade_locked", "name": "GrenadeLocked",
         "components": [rect((-340, 250), (110, 110), anchor=(1, 0)),
                        {"type": "Image", "texture": "images/touch/button.png", "color": [0.35, 0.35, 0.35, 0.6]}],
         "children": [{"name": "Label", "components": [full_rect(), {"type": "Text", "text": "...", "font_size": 22}]}]},
        {"name": "GrenadeUnlock", "components": [{"type": "buttonon", "button1": "grenade",
                                                   "button2": "grenade_locked"}]},
        touch_button("UseButton", "Use", "USE", (-480, 250), obj_id="usebutton", active=False),
        {"name": "UseButtonOn", "components": [{"type": "buttononn", "bombbutton": "usebutton"}]},
        touch_button("SwitchWeapon", "Select Next Weapon", "SWITCH", (-480, 110)),
    ]


# Where each weapon sits under the camera: right of centre and low, the long ones further
# back so their muzzle stays in view.
HOLD = {"Pistol": (0.2, -0.2, 0.52), "SMG": (0.2, -0.23, 0.52), "Assault Rifle": (0.19, -0.23, 0.52),
        "Shotgun": (0.19, -0.23, 0.52), "Sniper": (0.2, -0.26, 0.6)}


def gameplay_scene():
    gm = "gm"
    weapons = []
    for i, (name, mag, reload, dmg, _, interval, reserve) in enumerate(WEAPONS):
        held = HOLD[name]
        weapon = {"id": f"w{i}", "name": name, "position": list(held),
                  "components": [{"type": "Weapon", "owned": i == 0, "display_name": name, "magazine": mag,
                                  "ammo": mag, "reserve_ammo": reserve, "reload_time": reload, "damage": dmg,
                                  "fire_interval": interval, "automatic": name in AUTOMATIC,
                                  "sound": WEAPON_SOUNDS[name], "zoom_fov": 20 if name == "Sniper" else 0,
                                  "muzzle_flash": f"w{i}flash", "tracer": "tracer", "impact_pool": 1,
                                  "range": 250, "shell_pool": 0, "shell_port": f"w{i}port"},
                                 {"type": "WeaponAnimator"}],
                  # The animator puts the flash and the shell port at the model's own points.
                  "children": [skinned("Model", GUN_FILES[name], shadows=False),
                               {"id": f"w{i}port", "name": "ShellPort"},
                               {"id": f"w{i}flash", "name": "MuzzleFlash", "active": False,
                                "scale": [0.12, 0.12, 0.2],
                                "components": [mesh("sphere", (1, 0.8, 0.3), (1, 0.7, 0.2))]}]}
        if name == "Sniper":
            weapon["components"][1]["scope"] = "scope"
        weapons.append(weapon)
    weapons = in_hand(weapons)
    player = {"id": "player", "name": "Player", "tag": "Player", "layer": PLAYER_LAYER, "position": [0, 0, 0],
              "components": [{"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
                             {"type": "InputControl"},
                             {"type": "FPSPlayer", "health": 100, "max_health": 100, "regen_rate": 8,
                              "regen_delay": 4, "camera": "cam"},
                             {"type": "PlayerWeapons", "weapons": [f"w{i}" for i in range(len(WEAPONS))]}],
              "children": [{"id": "cam", "name": "Main Camera", "tag": "MainCamera", "position": [0, 1.6, 0],
                            "components": [{"type": "Camera", "field_of_view": 65}],
                            "children": weapons}]}
    mg = lambda name: [(gm, "GameManager", "menugame", name)]
    touch = {"id": "touchrig", "name": "TouchControls",
             "components": [full_rect(), {"type": "TouchLayout"}], "children": touch_controls()}
    def band(name, lo, hi, colour, size=(0, 0)):
        return {"name": name, "components": [{"type": "RectLayout", "anchor_min": list(lo), "anchor_max": list(hi),
                                              "size": list(size)}, {"type": "Image", "color": list(colour)}]}
    black = (0.02, 0.02, 0.02, 1)
    # The sniper's scope picture: the view through the glass framed in black, with a reticle.
    scope = {"id": "scope", "name": "ScopeView", "active": False, "components": [full_rect()], "children": [
        band("Glass", (0.2, 0.04), (0.8, 0.96), (0.1, 0.2, 0.15, 0.12)),
        band("Left", (0, 0), (0.2, 1), black), band("Right", (0.8, 0), (1, 1), black),
        band("Top", (0.2, 0.96), (0.8, 1), black), band("Bottom", (0.2, 0), (0.8, 0.04), black),
        band("ReticleH", (0.2, 0.5), (0.8, 0.5), black, (0, 2)),
        band("ReticleV", (0.5, 0.04), (0.5, 0.96), black, (2, 0)),
        band("PostL", (0.2, 0.5), (0.38, 0.5), black, (0, 7)), band("PostR", (0.62, 0.5), (0.8, 0.5), black, (0, 7)),
        band("PostB", (0.5, 0.04), (0.5, 0.3), black, (7, 0))]}
    hud = [
        scope,
        touch,
        # Outside the touch controls: a desktop player pauses with it too (Esc presses it).
        button("Pause", mg("Pause"), text="II", position=(-60, -60), size=(96, 96), anchor=(1, 1)),
        # Four marks around the centre, pushed out while the player moves or fires.
        {"id": "crosshair", "name": "Crosshair", "components": [full_rect()], "children": [
            {"name": name, "components": [rect(pos, size), {"type": "Image", "color": [1, 1, 1, 0.9]}]}
            for name, pos, size in (("CrossUp", (0, 11), (3, 12)), ("CrossDown", (0, -11), (3, 12)),
                                    ("CrossLeft", (-11, 0), (12, 3)), ("CrossRight", (11, 0), (12, 3)))]},
        {"id": "useprompt", "name": "UsePrompt", "active": False,
         "components": [rect((0, -90), (320, 40)), HUD_PLATE, {"type": "Text", "text": "", "font_size": 26}]},
        {"id": "weaponname", "name": "WeaponName",
         "components": [rect((-120, 84), (200, 32), anchor=(1, 0)), HUD_PLATE, {"type": "Text", "text": "", "font_size": 22}]},
        {"id": "grenades", "name": "GrenadeCount",
         "components": [rect((-120, 120), (200, 30), anchor=(1, 0)), HUD_PLATE, {"type": "Text", "text": "", "font_size": 20}]},
        {"id": "enemiesleft", "name": "EnemiesLeft",
         "components": [rect((-230, -84), (240, 34), anchor=(1, 1)), HUD_PLATE, {"type": "Text", "text": "", "font_size": 22}]},
        # Below the top banner's band.
        {"id": "objline", "name": "ObjectiveLine", "active": False,
         "components": [rect((0, -(TOP_BANNER_BAND + 22)), (520, 34), anchor=(0.5, 1)), HUD_PLATE,
                        {"type": "Text", "text": "", "font_size": 22}]},
        {"name": "MissionHud", "components": [{"type": "MissionHud", "enemies_left": "enemiesleft",
                                               "objective": "objline"}]},
        {"id": "hitmarker", "name": "HitMarker", "active": False,
         "components": [rect((0, 0), (22, 22)), {"type": "Image", "color": [1, 0.2, 0.2, 0.9]}]},
        {"id": "damagedir", "name": "DamageIndicator", "active": False,
         "components": [rect((0, 140), (60, 14)), {"type": "Image", "color": [1, 0, 0, 0.8]}]},
        {"id": "lowhealth", "name": "LowHealthOverlay", "active": False,
         "components": [full_rect(), {"type": "Image", "color": [0.8, 0, 0, 0.3]}]},
        {"id": "kills", "name": "KillCount", "components": [rect((-230, -40), (200, 40), anchor=(1, 1)), HUD_PLATE,
                                                            {"type": "Text", "text": "Kills: 0", "font_size": 26}]},
        {"name": "CombatHud", "components": [{"type": "CombatHud", "player": "player", "hit_marker": "hitmarker",
                                              "damage_indicator": "damagedir", "low_health": "lowhealth",
                                              "kill_count": "kills", "minimap": "minimapmarks", "minimap_range": 40,
                                              "minimap_walls": "minimapwalls", "objective_arrow": "minimaparrow",
                                              "crosshair": "crosshair", "weapon_name": "weaponname",
                                              "grenade_count": "grenades", "use_prompt": "useprompt"}]},
        minimap_hud(),
        {"id": "ammo", "name": "AmmoDisplay", "components": [rect((-120, 40), (200, 40), anchor=(1, 0)), HUD_PLATE,
                                                             {"type": "Text", "text": "", "font_size": 28},
                                                             {"type": "AmmoDisplay", "player": "player"}]},
        {"id": "health", "name": "HealthDisplay", "components": [rect((120, 40), (200, 40), anchor=(0, 0)), HUD_PLATE,
                                                                 {"type": "Text", "text": "", "font_size": 28},
                                                                 {"type": "HealthDisplay", "player": "player"}]},
        {"id": "msgpanel", "name": "MessagePanel", "active": False,
         "components": [rect((0, 200), (700, 80)),
                        {"type": "Text", "text": "The helicopter is coming in. Cover it!", "font_size": 28}]},
        # The objective panel comes before the pause panel: a pause while the objective is open
        # shows the pause panel on top.
        panel("ObjectivePanel", "objmenu", [safe_area([
            {"id": "objtext", "name": "ObjectiveText",
             "components": [rect((0, 60), (800, 200)), {"type": "Text", "text": "", "font_size": 30}]},
            button("Ok", [(gm, "GameManager", "Okkobj", None)], text="OK", position=(0, -140)),
        ], strip=False)]),
        panel("LevelCompletePanel", "complete", [safe_area([
            heading("MISSION COMPLETE", 48),
            label("+500", 32, name="Reward", position=(0, 214)),
            *backed_native_panel("CompleteNativePanel", "Success", position=(0, 2), ids="completenative_"),
            button("Menu", mg("Menu"), position=(-300, -282)),
            button("Restart", mg("Restart"), position=(0, -282)),
            button("Next", mg("Next"), position=(300, -282)),
        ], strip=False)], slide="bringToTop"),
        panel("LevelFailedPanel", "failed", [safe_area([
            heading("MISSION FAILED", 48),
            label("", 30, name="FailReason", obj_id="failreason", position=(0, 214)),
            *backed_native_panel("FailedNativePanel", "Fail", position=(0, 2), ids="failednative_"),
            button("Menu", mg("Menu"), position=(-160, -282)),
            button("Restart", mg("Restart"), position=(160, -282)),
        ], strip=False)], slide="bringToTop"),
        panel("PausePanel", "pause", [
            safe_area([
                heading("PAUSED", 48),
                button("Resume", mg("Resume"), position=(0, 110), extra=[{"type": "bubbleEffectBig"}]),
                button("Restart", mg("Restart"), position=(0, 20)),
                button("Menu", mg("Menu"), position=(0, -70)),
            ]),
            {"prefab": "NativeBannerStrip", "name": "PauseNativeBanner", "active": True},
        ], slide="slideToLeftSide"),
    ]
    levels, starts = [None], [None]
    level_objects = []
    for k in range(1, LEVELS + 1):
        content, start = level(k)
        level_objects.append(content)
        level_objects.append(start)
        levels.append(content["id"])
        starts.append(start["id"])
    return [
        {"id": gm, "name": "GameManager",
         "components": [{"type": "GameManager", "Levels": levels, "currentpositions": starts, "Player": "player",
                         "touchrig": "touchrig", "minimap": "minimap", "ammo": "ammo", "health": "health",
                         "levevcompletee": "complete", "levelfaile": "failed", "pausepanel": "pause",
                         "ObjMenu": "objmenu", "objtext": "objtext", "failreason": "failreason"}]},
        {"id": "placement", "name": "GameplayAds", "components": [{"type": "Gameplayprefab"}]},
        {"id": "pool", "name": "ObjectPool", "components": [{"type": "ObjectPool",
                                                             "prefabs": ["Shell", "Impact", "Grenade"],
                                                             "prewarm": 8}]},
        {"id": "tracer", "name": "Tracer", "active": False,
         "components": [mesh("box", (1, 0.9, 0.5), (1, 0.85, 0.4))]},
        {"id": "unlock", "name": "WeaponUnlocks",
         "components": [{"type": "Unlok_Wepons", "wapons": [f"w{i}" for i in range(len(WEAPONS))]}]},
        {"name": "Ground", "position": [0, -0.51, 0],
         "components": [{"type": "BoxCollider", "center": [2100, 0, 0], "size": [4400, 1, 400]}]},
        player,
        {"id": "canvas", "name": "Canvas", "components": [full_rect()], "children": hud},
    ] + level_objects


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


def main():
    # `--out DIR` writes DIR/scenes and DIR/prefabs instead of the tree's own folders: the
    # content tests compare that output with the committed files.
    global SCENES, PREFABS
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        SCENES, PREFABS = os.path.join(args[1], "scenes"), os.path.join(args[1], "prefabs")
        os.makedirs(SCENES, exist_ok=True)
        os.makedirs(PREFABS, exist_ok=True)
    elif args:
        sys.exit("usage: make-scenes.py [--out DIR]")
    write_native_panel_template()
    write("main_menu.json", title_scene())
    write("level_menu.json", level_menu_scene())
    write("gun_selection.json", weapon_shop_scene())
    write("gameplay.json", gameplay_scene())


if __name__ == "__main__":
    main()
