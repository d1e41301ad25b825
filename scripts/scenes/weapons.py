"""The five weapons: their numbers, sounds and models, and the weapon shop scene."""

import json
import os

from .common import (
    MENU_MUSIC, ROOT, button, camera, card, full_rect, heading, label, panel, rect, safe_area, visual,
    with_icon,
)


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
MODELS_DIR = os.path.join(ROOT, "content", "models")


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
