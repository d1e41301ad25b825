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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")

LEVELS = 20
ENEMY_LAYER = 13
PLAYER_LAYER = 9
CIVIL_LAYER = 10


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
           color=(0.2, 0.4, 0.9, 1), extra=None):
    """A button whose click runs `calls`: a list of (target id, component, method, argument)."""
    on_click = []
    for target, component, method, argument in calls:
        c = {"target": target, "component": component, "method": method}
        if argument is not None:
            c["argument"] = argument
        on_click.append(c)
    o = {"name": name,
         "components": [rect(position, size), {"type": "Image", "color": list(color)},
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


def camera(position=(0, 1.5, -8)):
    return {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": list(position),
            "components": [{"type": "Camera", "field_of_view": 60}]}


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
        label("STRIKE MISSIONS", 56, name="Title", position=(0, 260)),
        button("Play", [(m, "MainMenuz", "Play", None)], obj_id="btplay", position=(0, 60),
               extra=[{"type": "bubbleEffect"}]),
        button("MoreApps", [(m, "MainMenuz", "MoreApps", None)], text="More apps", obj_id="btmoreapps",
               position=(0, -30)),
        button("RateUs", [(m, "MainMenuz", "RateUs", None)], text="Rate us", obj_id="btrateus",
               position=(0, -120)),
        button("Exit", [(m, "MainMenuz", "Exit", None)], obj_id="btexit", position=(0, -210)),
        panel("ExitDialog", "dialogexit", [
            label("Leave the game?", 32, position=(0, 300)),
            {"prefab": "NativePanel", "name": "ExitNativePanel", "active": True},
            button("Yes", [(m, "MainMenuz", "ButtonYes", None)], position=(-140, -320)),
            button("No", [(m, "MainMenuz", "ButtonNo", None)], position=(140, -320)),
        ]),
        {"prefab": "AdIconRotator"},
        {"prefab": "NativeBannerStrip", "name": "TitleNativeBanner", "active": True},
        loading_screen("loading"),
    ]
    return [
        {"id": "startup", "name": "Startup",
         "components": [{"type": "Mainplayprefab", "xml_Readerobj": "ReaderXML"}]},
        camera(),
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


def level_menu_scene():
    m = "levelmenu"
    mf = lambda name: [(m, "MainMenuuu", "MenuFunction", name)]
    level_buttons = []
    for k in range(1, LEVELS + 1):
        col, row = (k - 1) % 5, (k - 1) // 5
        level_buttons.append(button(f"Level{k}", [(m, "MainMenuuu", "SelectLevel", str(k))], text=str(k),
                                    obj_id=f"lvl{k}", position=(-360 + col * 180, 240 - row * 150),
                                    size=(140, 120)))
    pages = []
    for p in range(1, 11):
        pages.append({"id": f"page{p}", "name": f"MissionInfo{p}", "active": p == 1,
                      "components": [rect((0, 40), (700, 300)),
                                     {"type": "Text", "text": f"Mission {p}: {MISSION_TEXTS[p - 1]}",
                                      "font_size": 26}]})
    main_canvas = {"id": "maincanvas", "name": "MainCanvas", "components": [full_rect()], "children": [
        label("SELECT MISSION", 48, position=(0, 300)),
        button("Play", mf("Play"), obj_id="playbtn", position=(0, 120), extra=[{"type": "bubbleEffectBig"}]),
        button("Settings", mf("Settings"), position=(0, 30)),
        button("More us", mf("More us"), text="More games", position=(-140, -60)),
        button("Rate us", mf("Rate us"), position=(140, -60)),
        button("Quit", mf("Quit"), position=(0, -150)),
        button("Back1", mf("Back1"), text="Back", position=(0, -240)),
        {"prefab": "AdIconRotator"},
        {"id": "modepanel", "name": "ModePanel", "active": False, "components": [rect((0, 0), (720, 400))],
         "children": [button("mode1", mf("mode1"), text="Story mode")]},
    ]}
    missions = {"id": "missionss", "name": "MissionPage", "active": False,
                "components": [rect((0, 0), (800, 500))],
                "children": pages + [
                    button("MissionNext", [(m, "MainMenuuu", "changerplus", None)], text=">",
                           obj_id="lftbutton", position=(360, 0), size=(80, 80)),
                    button("MissionPrev", [(m, "MainMenuuu", "changerminus", None)], text="<",
                           position=(-360, 0), size=(80, 80)),
                ]}
    levelpanel = panel("LevelPanel", "levelpanel", level_buttons + [
        button("Back", mf("Back"), position=(0, -380)),
    ], slide="bringToDown")
    quitpanel = panel("QuitPanel", "quitepanel", [
        label("Quit the game?", 32, position=(0, 300)),
        {"prefab": "NativePanel", "name": "QuitNativePanel", "active": True},
        button("Yes", mf("Yes"), position=(-140, -320)),
        button("NO", mf("NO"), text="No", position=(140, -320)),
    ])
    settings = panel("SettingsPanel", "settingpanel", [
        label("Sound", 32, position=(0, 120)),
        button("Off", mf("Off"), text="Sound is off: turn on", obj_id="soundoff", active=False),
        button("Onn", mf("Onn"), text="Sound is on: turn off", obj_id="soundon"),
        button("SettingsBack", [("settingpanel", "tweens", "lateDisable", None)] + mf("Back"), text="Back",
               position=(0, -200)),
    ], slide="slideToRightSide")
    return [
        camera(),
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


def weapon_shop_scene():
    g = "shop"
    guns = []
    for i, (name, mag, reload, dmg, price, _, _) in enumerate(WEAPONS):
        guns.append({"id": f"gun{i}", "name": name, "active": i == 0, "position": [0, 1, 0],
                     "components": [{"type": "Guns_Specification", "bullets": mag, "reloadTime": reload,
                                     "damage": dmg, "price": price},
                                    {"type": "Rotate_Guns", "speed": 30}]})
    click = lambda arg: [(g, "Gun_Selection", "Button_Click", arg)]
    canvas = [
        label("WEAPON SHOP", 44, position=(0, 320)),
        label("0", 28, name="TotalCash", obj_id="total_cash", position=(300, 320)),
        label("", 24, name="Bullets", obj_id="bullet", position=(-300, -120)),
        label("", 24, name="ReloadTime", obj_id="reloadTime", position=(-300, -160)),
        label("", 24, name="Damage", obj_id="damage", position=(-300, -200)),
        label("", 28, name="Price", obj_id="price", position=(0, -220)),
        button("Left", click("left"), text="<", position=(-420, 0), size=(96, 96)),
        button("Right", click("right"), text=">", position=(420, 0), size=(96, 96)),
        button("Buy", [(g, "Gun_Selection", "UnLock_Gun", None)], position=(0, -300)),
        button("Next", click("next"), text="Play", obj_id="nextbtn", position=(300, -300)),
        button("Back", click("back"), position=(-300, -300)),
        button("FreeCash", [("reward", "RewardedVideoCaller", "showvideo", None)], text="Watch a video",
               obj_id="reward", position=(300, 220),
               extra=[{"type": "RewardedVideoCaller", "Rewardtext": "rewardtext"}, {"type": "BubbleFast"}]),
        label("0", 20, name="RewardText", obj_id="rewardtext", position=(300, 170)),
        panel("NoCashDialog", "nocash", [
            label("Not enough cash", 32, position=(0, 80)),
            button("NoCashClose", [(g, "Gun_Selection", "noCashHide", None)], text="OK", position=(0, -60)),
        ]),
        {"prefab": "NativeBannerStrip", "name": "ShopNativeBanner", "active": True},
    ]
    return [
        camera((0, 1.2, -4)),
        {"id": g, "name": "GunSelection",
         "components": [{"type": "Gun_Selection", "guns": [f"gun{i}" for i in range(len(WEAPONS))],
                         "bullet": "bullet", "reloadTime": "reloadTime", "damage": "damage", "price": "price",
                         "total_cash": "total_cash", "nextBtn": "nextbtn", "noCashDialogue": "nocash"}]},
        {"id": "display", "name": "WeaponDisplay", "children": guns},
        {"id": "canvas", "name": "Canvas", "components": [full_rect()], "children": canvas},
    ]


# ---- the mission scene ------------------------------------------------------------------------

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
    "Embassy: protect the helicopter; detonate its charge once it lands, or clear the grounds.",
    "Prison block: clear the yard and the cell blocks.",
    "Dam: fight across the dam wall and take down every guard.",
    "Jungle camp: clear the camp in the jungle at dusk.",
    "Missile silo: clear the silo compound at night.",
    "Command fortress: the last stand. Take down every defender of the fortress.",
]


def enemy(obj_id, pos, k, name="Enemy"):
    return {"id": obj_id, "name": name, "layer": ENEMY_LAYER, "position": list(pos),
            "components": [{"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2.0},
                           {"type": "EnemyAI", "health": 40 + 4 * k, "sight_range": 45,
                            "attack_range": 16 + 0.3 * k, "move_speed": 2.0 + 0.05 * k,
                            "fire_interval": round(max(0.9, 1.8 - 0.025 * k), 3),
                            "hit_chance": round(min(0.4, 0.1 + 0.008 * k), 3),
                            "damage": round(2 + 0.15 * k, 2)}]}


def civilian(obj_id, pos, path):
    return {"id": obj_id, "name": "Civilian", "tag": "Civil", "layer": CIVIL_LAYER, "position": list(pos),
            "components": [{"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
                           {"type": "Civilian", "walk_speed": 1.0, "path": [list(p) for p in path]}]}


def crate(pos, size=(2, 2, 2), name="Crate"):
    return {"name": name, "position": list(pos),
            "components": [{"type": "BoxCollider", "center": [0, size[1] / 2, 0], "size": list(size)}]}


def enemies_count(k):
    return min(40, 2 + 2 * k)


def level(k):
    """Level k: its content object and its start marker. Level k sits around x = 200 k so no two
    levels overlap even if a scene edit leaves two switched on."""
    ox = 200.0 * k
    lid = f"L{k}"
    start = {"id": f"start{k}", "name": f"Start{k}", "position": [ox, 0, -20], "rotation": [0, 0, 0]}
    children = []
    n = enemies_count(k)
    placeholder = k % 3 == 2  # every third level completes through the placeholder rule
    # Enemies stand in waves of up to eight, each an arc farther down the field than the one
    # before, so the later waves only see the player once the earlier ones are down.
    members = []
    for i in range(n):
        wave, j = divmod(i, 8)
        in_wave = min(8, n - 8 * wave)
        a = math.radians(-45 + 90 * (j + 0.5) / in_wave)
        r = 18 + 40 * wave + (j % 3) * 4
        members.append(enemy(f"{lid}e{i}", (ox + r * math.sin(a), 0, -20 + r * math.cos(a)), k))
    # One counted group per level: the first group to empty would win the level for all.
    if placeholder:
        members.append({"name": "EmptyEnemy"})
        children.append({"id": f"{lid}group", "name": "EnemyGroup", "position": [0, 0, 0],
                         "components": [{"type": "LevelComplete"}], "children": members})
    else:
        children.append({"id": f"{lid}group", "name": "EnemyGroup",
                         "components": [{"type": "EnemyCounterScripts"}], "children": members})
    children.append({"name": "Objective", "components": [{"type": "LevelObjective", "text": OBJECTIVES[k - 1]}]})
    # Civilians from level 2 on, walking up and down the flanks of the field.
    if k >= 2:
        for c in range(min(4, 1 + k // 5)):
            x = ox + (-1 if c % 2 == 0 else 1) * (48 + 4 * c)
            z = 10 + 25 * c
            children.append(civilian(f"{lid}c{c}", (x, 0, z), [(x, 0, z), (x, 0, z + 12)]))
    # Cover on the flanks, outside the arc the enemies stand in.
    for c in range(2 + k // 4):
        side = -1 if c % 2 == 0 else 1
        children.append(crate((ox + side * (36 + 3 * c), 0, -12 + 6 * c)))
    # Props: a spinning radar and a bobbing light from level 3, a swinging gate from level 6.
    if k >= 3:
        children.append({"name": "Radar", "position": [ox + 25, 4, 10],
                         "components": [{"type": "AutoRotate", "rotationSpeed": [0, 2, 0]}]})
        children.append({"name": "BeaconLight", "position": [ox - 25, 3, 10],
                         "components": [{"type": "VerticalMovement", "axis": "y", "value": 4.5, "time": 1.5,
                                         "delay": 0, "easeType": "easeInOutSine"}]})
    if k >= 6:
        children.append({"name": "Gate", "position": [ox, 0, 60],
                         "components": [{"type": "HorizontalRotation", "axis": "y", "value": 80, "time": 3,
                                         "delay": 1, "easeType": "easeInOutSine"}]})
        children.append({"name": "Patrol Boat", "position": [ox + 40, 0, 70],
                         "components": [{"type": "HorizontalMovement", "axis": "x", "value": ox + 70, "time": 6,
                                         "delay": 0, "easeType": "linear"}]})
        children.append({"name": "Antenna", "position": [ox - 40, 6, 70],
                         "components": [{"type": "VerticalRotation", "axis": "z", "value": 0.5, "time": 2,
                                         "delay": 0.5, "easeType": "easeInOutSine"}]})
    # Action camera zones from level 4: walking into the middle of the field plays the slow motion.
    if k >= 4:
        children.append({"id": f"{lid}actioncam", "name": "ActionCam", "position": [ox, 3, -10],
                         "components": [{"type": "Camera", "field_of_view": 40}]})
        children.append({"name": "ActionZone", "position": [ox, 0, 0],
                         "components": [{"type": "BoxCollider", "is_trigger": True, "center": [0, 1, 0],
                                         "size": [30, 2, 4]},
                                        {"type": "ActionCamera", "ActionCam": f"{lid}actioncam"}]})
    # A helicopter actor on level 5 and on level 15: it flies to its landing point; binding its
    # release to the cockpit button is scene data.
    if k in (5, 15):
        children.append({"id": f"{lid}heli_dest", "name": "LandingPoint", "position": [ox + 20, 8, 30]})
        # The cockpit's charge sits with the mines the actor drops 2 s after landing: released
        # by the player, the helicopter falls burning and the level is won 3 s later.
        children.append({"id": f"{lid}mines", "name": "Mines", "active": False, "position": [ox + 20, 0, 30],
                         "children": [button("Detonate", [(f"{lid}heli", "CivilController", "rgdoff", None)],
                                             text="Detonate", position=(0, 300))]})
        children.append({"id": f"{lid}fire", "name": "HeliFire", "active": False, "position": [ox, 10, 0]})
        children.append({"id": f"{lid}heli", "name": "Helicopter", "position": [ox - 20, 10, 0],
                         "components": [{"type": "Rigidbody", "use_gravity": False, "mass": 500},
                                        {"type": "CivilController", "speed": 6, "Distance": 3,
                                         "MoveToW": f"{lid}heli_dest", "miness": f"{lid}mines",
                                         "maxfire": f"{lid}fire", "msgpanel": "msgpanel"}],
                         "children": [{"name": "Fuselage", "components": [
                             {"type": "BoxCollider", "center": [0, 0, 0], "size": [3, 2, 8]}]}]})
        children.append(button("CallBack", [(f"{lid}heli", "CivilController", "CivMove", None)],
                               text="Call back", position=(260, 300)))
    # A lift ride on level 8 and a helicopter ride on level 12 (the first mover).
    if k == 8:
        children.append({"id": f"{lid}lift_top", "name": "RoofTop", "position": [ox + 30, 30, 0]})
        children.append({"id": f"{lid}lift_mid", "name": "MidFloor", "position": [ox + 30, 15, 0]})
        children.append({"id": f"{lid}lift_low", "name": "Ground", "position": [ox + 30, 0, 0]})
        children.append({"id": f"{lid}lift", "name": "Lift", "position": [ox + 30, 0, 0],
                         "components": [{"type": "BoxCollider", "center": [0, -0.25, 0], "size": [4, 0.5, 4]},
                                        {"type": "MovingElevator2", "UpperPoint": f"{lid}lift_top",
                                         "nextpoint": f"{lid}lift_mid", "triggerpoint": f"{lid}lift_top",
                                         "thrdpoint": f"{lid}lift_low", "speed": 0.1}]})
        children.append({"id": f"{lid}liftlimit", "name": "LiftLimit", "active": False,
                         "position": [ox + 30, 30, 0]})
        children.append(button("LiftNextFloor", [(f"{lid}lift", "MovingElevator2", "chngpostion", None)],
                               text="Mid floor", position=(0, 300)))
        children.append(button("LiftDown", [(f"{lid}lift", "MovingElevator2", "chngtothrdpostion", None)],
                               text="Down", position=(260, 300)))
        children.append({"name": "LiftZone", "position": [ox + 30, 0, 0],
                         "components": [{"type": "BoxCollider", "is_trigger": True, "center": [0, 1, 0],
                                         "size": [4, 2, 4]},
                                        {"type": "movee", "limt": f"{lid}liftlimit"}]})
    if k == 12:
        children.append({"id": f"{lid}ride_dest", "name": "Extraction", "position": [ox, 20, 80]})
        children.append({"id": f"{lid}ride_next", "name": "Hover", "position": [ox, 20, 40]})
        children.append({"id": f"{lid}ride_end", "name": "Drop", "position": [ox, 2, 100]})
        children.append({"id": f"{lid}ridecam", "name": "RideCamera", "active": False, "position": [ox, 22, 70],
                         "components": [{"type": "Camera", "field_of_view": 50}]})
        children.append({"id": f"{lid}heliprop", "name": "ParkedHelicopter", "position": [ox + 5, 0, -15]})
        children.append(button("RideHover", [(f"{lid}ride", "MovingElevator1", "chngpostion", None)],
                               text="Hover", position=(0, 300)))
        children.append(button("RideDrop", [(f"{lid}ride", "MovingElevator1", "chngtothrdpostion", None)],
                               text="Drop", position=(260, 300)))
        children.append({"id": f"{lid}ride", "name": "RideHelicopter", "position": [ox + 5, 0, -15],
                         "components": [{"type": "BoxCollider", "is_trigger": True, "center": [0, 1, 0],
                                         "size": [4, 2, 6]},
                                        {"type": "MovingElevator1", "UpperPoint": f"{lid}ride_dest",
                                         "nextpoint": f"{lid}ride_next", "triggerpoint": f"{lid}ride_dest",
                                         "thrdpoint": f"{lid}ride_end", "fpscontrol": "player",
                                         "camera2miss": f"{lid}ridecam", "helicop": f"{lid}heliprop",
                                         "speed": 0.3}]})
    # Edge climbing and a removable barricade on level 10.
    if k == 10:
        children.append({"id": f"{lid}climb", "name": "EdgeClimb", "position": [ox - 15, 0, 20],
                         "components": [{"type": "BoxCollider", "is_trigger": True, "enabled": False,
                                         "center": [0, 2, 0], "size": [2, 4, 1]}]})
        children.append({"name": "ClimbZone", "position": [ox - 15, 0, 15],
                         "components": [{"type": "BoxCollider", "is_trigger": True, "center": [0, 1, 0],
                                         "size": [6, 2, 3]},
                                        {"type": "EdgeClimbTriggerActivate", "triggerToActivate": f"{lid}climb"}]})
        children.append(button("ClearBarricade", [(f"{lid}barricade", "removebodyy", "terror", None)],
                               text="Blow the barricade", position=(0, 300)))
        children.append({"id": f"{lid}barricade", "name": "Barricade", "position": [ox + 15, 0, 20],
                         "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [6, 2, 1]},
                                        {"type": "removebodyy", "remove": True}]})
    content = {"id": lid, "name": f"Level {k}", "active": False, "children": children}
    return content, start


def gameplay_scene():
    gm = "gm"
    weapons = []
    for i, (name, mag, reload, dmg, _, interval, reserve) in enumerate(WEAPONS):
        weapons.append({"id": f"w{i}", "name": name, "position": [0.25, -0.2, 0.5],
                        "components": [{"type": "Weapon", "owned": i == 0, "display_name": name, "magazine": mag,
                                        "ammo": mag, "reserve_ammo": reserve, "reload_time": reload, "damage": dmg,
                                        "fire_interval": interval, "automatic": name in AUTOMATIC,
                                        "range": 250, "shell_pool": 0}]})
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
    touch = {"id": "touchrig", "name": "TouchControls", "components": [full_rect()], "children": [
        {"name": "MoveStick", "components": [rect((160, 160), (240, 240), anchor=(0, 0)),
                                             {"type": "VirtualJoystick", "horizontal_axis": "Joystick Move X",
                                              "vertical_axis": "Joystick Move Y"}]},
        {"name": "LookStick", "components": [rect((-160, 160), (240, 240), anchor=(1, 0)),
                                             {"type": "VirtualJoystick", "horizontal_axis": "Joystick Look X",
                                              "vertical_axis": "Joystick Look Y"}]},
        {"name": "FireButton", "components": [rect((-360, 200), (140, 140), anchor=(1, 0)),
                                              {"type": "VirtualButton", "button_name": "Fire"}]},
        {"name": "JumpButton", "components": [rect((-360, 60), (100, 100), anchor=(1, 0)),
                                              {"type": "VirtualButton", "button_name": "Jump"}]},
        {"name": "ReloadButton", "components": [rect((-500, 60), (100, 100), anchor=(1, 0)),
                                                {"type": "VirtualButton", "button_name": "Reload"}]},
        {"id": "grenade", "name": "GrenadeButton", "components": [rect((-500, 200), (100, 100), anchor=(1, 0)),
                                                                  {"type": "VirtualButton", "button_name": "Grenade"}]},
        {"id": "grenade_locked", "name": "GrenadeLocked",
         "components": [rect((-500, 200), (100, 100), anchor=(1, 0)), {"type": "Image", "color": [0.4, 0.4, 0.4, 0.6]}]},
        {"name": "GrenadeUnlock", "components": [{"type": "buttonon", "button1": "grenade",
                                                   "button2": "grenade_locked"}]},
        {"id": "usebutton", "name": "UseButton", "active": False,
         "components": [rect((-640, 200), (100, 100), anchor=(1, 0)), {"type": "VirtualButton", "button_name": "Use"}]},
        {"name": "UseButtonOn", "components": [{"type": "buttononn", "bombbutton": "usebutton"}]},
        {"name": "SwitchWeapon", "components": [rect((-640, 60), (100, 100), anchor=(1, 0)),
                                                {"type": "VirtualButton", "button_name": "Select Next Weapon"}]},
        button("Pause", mg("Pause"), text="II", position=(-60, -60), size=(96, 96)),
    ]}
    hud = [
        touch,
        {"id": "minimap", "name": "Minimap", "components": [rect((110, -110), (200, 200), anchor=(0, 1)),
                                                            {"type": "Image", "color": [0, 0.3, 0, 0.6]}]},
        {"id": "ammo", "name": "AmmoDisplay", "components": [rect((-120, 40), (200, 40), anchor=(1, 0)),
                                                             {"type": "Text", "text": "", "font_size": 28},
                                                             {"type": "AmmoDisplay", "player": "player"}]},
        {"id": "health", "name": "HealthDisplay", "components": [rect((120, 40), (200, 40), anchor=(0, 0)),
                                                                 {"type": "Text", "text": "", "font_size": 28},
                                                                 {"type": "HealthDisplay", "player": "player"}]},
        {"id": "msgpanel", "name": "MessagePanel", "active": False,
         "components": [rect((0, 200), (700, 80)),
                        {"type": "Text", "text": "The helicopter is coming in. Cover it!", "font_size": 28}]},
        panel("LevelCompletePanel", "complete", [
            label("MISSION COMPLETE", 48, position=(0, 320)),
            label("+500", 32, name="Reward", position=(0, 260)),
            {"prefab": "NativePanel", "name": "CompleteNativePanel", "active": True},
            button("Menu", mg("Menu"), position=(-300, -330)),
            button("Restart", mg("Restart"), position=(0, -330)),
            button("Next", mg("Next"), position=(300, -330)),
        ], slide="bringToTop"),
        panel("LevelFailedPanel", "failed", [
            label("MISSION FAILED", 48, position=(0, 320)),
            {"prefab": "NativePanel", "name": "FailedNativePanel", "active": True},
            button("Menu", mg("Menu"), position=(-160, -330)),
            button("Restart", mg("Restart"), position=(160, -330)),
        ], slide="bringToTop"),
        panel("PausePanel", "pause", [
            label("PAUSED", 48, position=(0, 260)),
            button("Resume", mg("Resume"), position=(0, 120), extra=[{"type": "bubbleEffectBig"}]),
            button("Restart", mg("Restart"), position=(0, 20)),
            button("Menu", mg("Menu"), position=(0, -80)),
            {"prefab": "NativeBannerStrip", "name": "PauseNativeBanner", "active": True},
        ], slide="slideToLeftSide"),
        panel("ObjectivePanel", "objmenu", [
            {"id": "objtext", "name": "ObjectiveText",
             "components": [rect((0, 60), (800, 200)), {"type": "Text", "text": "", "font_size": 30}]},
            button("Ok", [(gm, "GameManager", "Okkobj", None)], text="OK", position=(0, -160)),
        ]),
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
                         "ObjMenu": "objmenu", "objtext": "objtext"}]},
        {"id": "placement", "name": "GameplayAds", "components": [{"type": "Gameplayprefab"}]},
        {"id": "pool", "name": "ObjectPool", "components": [{"type": "ObjectPool", "prefabs": ["Shell"],
                                                             "prewarm": 8}]},
        {"id": "unlock", "name": "WeaponUnlocks",
         "components": [{"type": "Unlok_Wepons", "wapons": [f"w{i}" for i in range(len(WEAPONS))]}]},
        {"name": "Ground", "position": [0, -0.51, 0],
         "components": [{"type": "BoxCollider", "center": [2100, 0, 0], "size": [4400, 1, 400]}]},
        player,
        {"id": "canvas", "name": "Canvas", "components": [full_rect()], "children": hud},
    ] + level_objects


def main():
    write("main_menu.json", title_scene())
    write("level_menu.json", level_menu_scene())
    write("gun_selection.json", weapon_shop_scene())
    write("gameplay.json", gameplay_scene())


if __name__ == "__main__":
    main()
