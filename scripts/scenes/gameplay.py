"""The mission scene: the player, the weapons in hand, the HUD and panels, and the levels."""

from .common import (
    LEVELS, PLAYER_LAYER, TOP_BANNER_BAND, backed_native_panel, button, card, full_rect, heading, label,
    mesh, panel, rect, safe_area,
)
from .weapons import AUTOMATIC, GUN_FILES, WEAPONS, WEAPON_SOUNDS, skinned
from .mission import HUD_PLATE
from .surfaces import in_hand
from .levels import level
from .hud import minimap_hud, touch_controls


# Where each weapon sits under the camera: right of centre and low, the long ones further
# back so their muzzle stays in view.
HOLD = {"Pistol": (0.2, -0.2, 0.52), "SMG": (0.2, -0.23, 0.52), "Assault Rifle": (0.19, -0.23, 0.52),
        "Shotgun": (0.19, -0.23, 0.52), "Sniper": (0.2, -0.26, 0.6)}


# The player's sleeves: his uniform's khaki.
PLAYER_UNIFORM = (0.68, 0.62, 0.45)


def held_model(name):
    """The weapon in hand, the player's arms holding it hung under it: they kick, sway and
    reload with it."""
    model = skinned("Model", GUN_FILES[name], shadows=False)
    model["children"] = [skinned("Arms", "arms_" + GUN_FILES[name], color=PLAYER_UNIFORM, clip="idle",
                                 shadows=False)]
    return model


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
                  "children": [held_model(name),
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
        # Below the top banner's band, as wide as the counters on the right leave room for: the
        # longest short objective (58 letters) fits at this size.
        {"id": "objline", "name": "ObjectiveLine", "active": False,
         "components": [rect((0, -(TOP_BANNER_BAND + 22)), (560, 34), anchor=(0.5, 1)), HUD_PLATE,
                        {"type": "Text", "text": "", "font_size": 20}]},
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
            card("ObjectiveCard", (0, 10), (880, 420)),
            {"id": "objtext", "name": "ObjectiveText",
             "components": [rect((0, 60), (800, 200)), {"type": "Text", "text": "", "font_size": 30}]},
            button("Ok", [(gm, "GameManager", "Okkobj", None)], text="OK", position=(0, -140)),
        ], strip=False)]),
        panel("LevelCompletePanel", "complete", [safe_area([
            card("CompleteCard", (0, 0), (960, 640)),
            heading("MISSION COMPLETE", 48),
            label("+500", 32, name="Reward", position=(0, 214)),
            *backed_native_panel("CompleteNativePanel", "Success", position=(0, 2), ids="completenative_"),
            button("Menu", mg("Menu"), position=(-300, -282)),
            button("Restart", mg("Restart"), position=(0, -282)),
            button("Next", mg("Next"), position=(300, -282)),
        ], strip=False)], slide="bringToTop"),
        panel("LevelFailedPanel", "failed", [safe_area([
            card("FailedCard", (0, 0), (960, 640)),
            heading("MISSION FAILED", 48),
            label("", 30, name="FailReason", obj_id="failreason", position=(0, 214)),
            *backed_native_panel("FailedNativePanel", "Fail", position=(0, 2), ids="failednative_"),
            button("Menu", mg("Menu"), position=(-160, -282)),
            button("Restart", mg("Restart"), position=(160, -282)),
        ], strip=False)], slide="bringToTop"),
        panel("PausePanel", "pause", [
            safe_area([
                card("PauseCard", (0, 20), (440, 490)),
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
