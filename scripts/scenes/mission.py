"""What a mission is made of: objectives, themes, soldiers and civilians, doors, levers,
buildings, helicopters, light and the level's fence."""

from .common import CIVIL_LAYER, ENEMY_LAYER, label, panel, solid, visual
from .weapons import skinned
from .surfaces import SURFACE_KITS, wall_corners
from .props import STEEL_FRAME, model as prop_model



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


ROOF_TEXTURES = {place: textures[2] for place, textures in SURFACE_KITS.items()}


def building(name, cx, cz, w, d, h, wall, roof, door_side, rng, door_id=None, gate=False, kit=None):
    """A house of four walls with a doorway on `door_side` ("s", "n", "e", "w") and windows on
    the others, and a roof; with `door_id`, a door (or a gate and its lever) in the doorway.
    A prop `kit` (props.kit) frames the windows and shapes the roof; drawn only."""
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
            if kit:
                at = (mid, 1.45, fixed) if horizontal else (fixed, 1.45, mid)
                parts.append(prop_model(f"{name}Window", "window_frame", kit["frame"], position=at,
                                        rotation=None if horizontal else [0, 90, 0],
                                        texture="wood" if kit["frame"] != STEEL_FRAME else "metal"))

    x0, x1, z0, z1 = cx - w / 2, cx + w / 2, cz - d / 2, cz + d / 2
    openings = {s: ("door" if s == door_side else ("window" if rng.random() < 0.8 else None)) for s in "snew"}
    side("WallS", True, z0, x0, x1, openings["s"])
    side("WallN", True, z1, x0, x1, openings["n"])
    side("WallW", False, x0, z0 + t, z1 - t, openings["w"])
    side("WallE", False, x1, z0 + t, z1 - t, openings["e"])
    roof_slab = solid(f"{name}Roof", (cx, h + 0.15, cz), (w + 0.4, 0.3, d + 0.4), roof)
    parts.append(roof_slab)
    if kit and kit["roof"] == "pitched":
        # A gable over the slab, its ridge along the longer side.
        rise = round(0.32 * min(w, d), 2)
        along_x = w >= d
        span = (w + 0.6, rise, d + 0.6) if along_x else (d + 0.6, rise, w + 0.6)
        roof_slab["children"].append(prop_model("Pitch", "roof_pitched", roof, position=(0, 0.15, 0), scale=span,
                                                rotation=None if along_x else [0, 90, 0],
                                                texture=ROOF_TEXTURES.get(kit["place"], "wood")))
    elif kit and kit["roof"] == "parapet":
        # A low wall round a flat roof, drawn only: nobody stands up there.
        ph, pt = 0.5, 0.2
        top = h + 0.3 + ph / 2
        for (px, pz), (sx, sz) in (((cx, z0 - 0.1), (w + 0.4, pt)), ((cx, z1 + 0.1), (w + 0.4, pt)),
                                   ((x0 - 0.1, cz), (pt, d)), ((x1 + 0.1, cz), (pt, d))):
            parts.append(visual(f"{name}WallParapet", "box", wall, (px, top, pz), (sx, ph, sz)))
    parts.extend(wall_corners(name, x0, x1, z0, z1, h, t, wall))
    return {"name": name, "children": parts}



def helicopter(obj_id, name, pos, components, collider=False, offset=(0, 0, 0)):
    """Fuselage, tail boom, skids and a turning rotor."""
    ox_, oy, oz = offset
    parts = [prop_model("Fuselage", "helicopter", (0.3, 0.36, 0.24), position=(ox_, oy, oz), texture="metal",
                        gloss=0.5),
             {"name": "Rotor", "position": [ox_, oy + 1.4, oz],
              "components": [{"type": "AutoRotate", "rotationSpeed": [0, 25, 0]}],
              "children": [visual("Blade", "box", (0.1, 0.1, 0.1), (0, 0, 0), (9, 0.05, 0.3))]}]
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
