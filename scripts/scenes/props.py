"""Cover and set dressing: crates, sandbags, barrels, lamps, vehicles, trees and fences, each
drawn from its theme's prop kit (the models scripts/models/props.py writes). Only looks change
by kit: every collider is the box it always was, and every random draw is made in the same
order, so the layouts, the fights and the runs stay the same."""

import random

from .common import solid, visual


# Each theme's kit: crate, vehicle, the trees around the level (None: open ground), the
# boundary fence, the roofs (pitched, parapet or flat), window frames' colour, sandbags' and
# barrels' colours.
TAN_BAGS, GREEN_BAGS, WHITE_BAGS, GREY_BAGS = (0.78, 0.7, 0.52), (0.45, 0.5, 0.34), (0.92, 0.93, 0.95), (0.6, 0.6, 0.58)
BLUE, RED, OLIVE, RUST, YELLOW = (0.2, 0.35, 0.55), (0.6, 0.15, 0.1), (0.32, 0.36, 0.22), (0.5, 0.3, 0.18), (0.75, 0.6, 0.15)
WHITE_FRAME, DARK_WOOD, STEEL_FRAME = (0.92, 0.92, 0.88), (0.35, 0.22, 0.12), (0.3, 0.32, 0.34)

KIT_FIELDS = ("crate", "vehicle", "tree", "fence", "roof", "frame", "bags", "barrels")
PROP_KITS = {
    "desert": ("crate", "jeep", "palm", "concrete", "parapet", DARK_WOOD, TAN_BAGS, BLUE),
    "harbour": ("crate", "truck", None, "wire", "flat", STEEL_FRAME, GREY_BAGS, RED),
    "town": ("crate", "van", "leafy", "concrete", "pitched", WHITE_FRAME, TAN_BAGS, BLUE),
    "forest": ("crate", "jeep", "pine", "wood", "pitched", DARK_WOOD, GREEN_BAGS, OLIVE),
    "station": ("crate_military", "jeep", "pine", "wire", "parapet", STEEL_FRAME, GREEN_BAGS, OLIVE),
    "airfield": ("crate_military", "truck", None, "wire", "flat", STEEL_FRAME, GREY_BAGS, YELLOW),
    "compound": ("crate_military", "truck", None, "wire", "parapet", STEEL_FRAME, GREY_BAGS, OLIVE),
    "construction": ("crate", "truck", None, "wood", "flat", STEEL_FRAME, TAN_BAGS, YELLOW),
    "village": ("crate", "van", "leafy", "wood", "pitched", DARK_WOOD, TAN_BAGS, RUST),
    "canyon": ("crate_military", "jeep", None, "concrete", "parapet", STEEL_FRAME, TAN_BAGS, RUST),
    "railyard": ("crate", "truck", "leafy", "wire", "flat", STEEL_FRAME, GREY_BAGS, RUST),
    "refinery": ("crate", "truck", None, "wire", "flat", STEEL_FRAME, GREY_BAGS, RED),
    "snow": ("crate_military", "jeep", "pine", "wire", "pitched", STEEL_FRAME, WHITE_BAGS, RED),
    "market": ("crate", "van", "palm", "concrete", "parapet", WHITE_FRAME, TAN_BAGS, BLUE),
    "embassy": ("crate", "van", "leafy", "concrete", "parapet", WHITE_FRAME, GREY_BAGS, BLUE),
    "prison": ("crate_military", "truck", None, "wire", "flat", STEEL_FRAME, GREY_BAGS, YELLOW),
    "dam": ("crate", "truck", "pine", "concrete", "flat", STEEL_FRAME, GREY_BAGS, RED),
    "jungle": ("crate_military", "jeep", "palm", "wood", "pitched", DARK_WOOD, GREEN_BAGS, OLIVE),
    "silo": ("crate_military", "truck", None, "wire", "parapet", STEEL_FRAME, GREY_BAGS, YELLOW),
    "fortress": ("crate_military", "jeep", "pine", "concrete", "parapet", STEEL_FRAME, GREY_BAGS, OLIVE),
}


def kit(place):
    return dict(zip(KIT_FIELDS, PROP_KITS[place]), place=place)


def models_of_kit(k):
    """The prop models a kit draws, as the names the scenes give them."""
    names = {k["crate"], k["vehicle"], "sandbags", "barrels", "fence_" + k["fence"], "window_frame", "lamp_post"}
    if k["tree"]:
        names.add(k["tree"])
    if k["roof"] == "pitched":
        names.add("roof_pitched")
    return names


def model(name, model_name, color, position=(0, 0, 0), scale=(1, 1, 1), rotation=None, texture=None, gloss=0,
          emission=None):
    """A drawn prop model (content/models/props); a box in its place if the file would not load."""
    o = visual(name, "box", color, position, scale, rotation, emission)
    mr = o["components"][0]
    mr["model"] = f"models/props/{model_name}.glb"
    if texture:
        mr["texture"] = f"textures/{texture}.png"
    if gloss:
        mr["gloss"] = gloss
    return o


def _looks(x, z):
    # Choices that only change how something looks come from their own generator, so the
    # level's one (which places everything) draws exactly as before.
    return random.Random(int(x * 100) * 7919 + int(z * 100))


def cover_piece(rng, theme, pos, facing):
    """Something low to hide behind: hidden crouched, a clear shot standing."""
    kind = rng.choice(["crate", "sandbags", "barrels"])
    x, z = pos
    k = kit(theme[12])
    if kind == "crate":
        o = solid("Crate", (x, 0.55, z), (1.2, 1.1, 1.2), (0.55, 0.4, 0.2), rotation=[0, facing, 0])
        o["children"] = [model("Mesh", k["crate"], (1, 1, 1), texture="wood")]
        return o
    if kind == "sandbags":
        o = solid("Sandbags", (x, 0.5, z), (2.6, 1.0, 0.7), (0.6, 0.55, 0.4), rotation=[0, facing, 0])
        o["children"] = [model("Mesh", "sandbags", k["bags"], texture="cloth")]
        return o
    o = solid("Barrels", (x, 0.55, z), (1.8, 1.1, 0.9), (0.2, 0.35, 0.5), rotation=[0, facing, 0])
    o["children"] = [model("Mesh", "barrels", k["barrels"], texture="metal", gloss=0.5)]
    return o


def prop(rng, kind, x, z, k):
    """Scenery of the theme; the big ones block the way and the view."""
    if kind in ("forest", "jungle"):
        trunk = 0.35 if kind == "forest" else 0.3
        h = rng.uniform(5, 9)
        tree = kit(kind)["tree"]
        size = h / (8.0 if tree == "pine" else 7.0)
        turn = _looks(x, z).uniform(0, 360)
        return {"name": "Tree", "position": [round(x, 2), 0, round(z, 2)],
                "components": [{"type": "BoxCollider", "center": [0, h / 2, 0], "size": [trunk * 2, h, trunk * 2]}],
                "children": [model("Mesh", tree, (1, 1, 1), scale=(size, size, size), rotation=[0, round(turn, 1), 0])]}
    if kind in ("harbour", "railyard"):
        colour = rng.choice([(0.7, 0.2, 0.15), (0.15, 0.35, 0.6), (0.2, 0.5, 0.3), (0.8, 0.6, 0.1)])
        rot = rng.choice([0, 90])
        size = (6, 2.6, 2.4) if rot == 0 else (2.4, 2.6, 6)
        o = solid("Container" if kind == "harbour" else "FreightCar", (x, 1.3, z), size, colour)
        o["children"] = [model("Mesh", "container" if kind == "harbour" else "freight_car", colour,
                               rotation=[0, 90, 0] if rot else None, texture="metal", gloss=0.4)]
        return o
    if kind in ("airfield", "refinery", "silo"):
        if kind == "refinery":
            return {"name": "Tank", "position": [round(x, 2), 0, round(z, 2)],
                    "components": [{"type": "BoxCollider", "center": [0, 2.5, 0], "size": [4.2, 5, 4.2]}],
                    "children": [model("Drum", "tank", (0.78, 0.78, 0.75), texture="metal", gloss=0.6)]}
        return vehicle(x, z, rng, k, kind)
    if kind in ("desert", "canyon"):
        h = rng.uniform(2.5, 6)
        o = solid("Rock", (x, h / 2, z), (rng.uniform(3, 6), h, rng.uniform(3, 6)), (0.6, 0.45, 0.3),
                  rotation=[0, rng.uniform(0, 90), 0])
        size = o["children"][0]["scale"]
        o["children"] = [model("Mesh", "rock", (0.72, 0.56, 0.4), scale=size, texture="dirt")]
        return o
    if kind == "snow":
        o = solid("SnowBank", (x, 0.9, z), (rng.uniform(3, 6), 1.8, 2), (0.95, 0.95, 1))
        size = o["children"][0]["scale"]
        o["children"] = [model("Mesh", "mound", (0.95, 0.95, 1), scale=size, texture="plaster")]
        return o
    if kind in ("compound", "embassy", "prison", "fortress", "station"):
        return lamp(x, z)
    return vehicle(x, z, rng, k, kind)


def lamp(x, z):
    return {"name": "LampPost", "position": [round(x, 2), 0, round(z, 2)],
            "components": [{"type": "BoxCollider", "center": [0, 2.5, 0], "size": [0.3, 5, 0.3]}],
            "children": [model("Pole", "lamp_post", (0.25, 0.26, 0.28), texture="metal", gloss=0.5),
                         visual("Lamp", "sphere", (1, 0.95, 0.7), (0, 5.1, 0), (0.6, 0.6, 0.6), emission=(1, 0.9, 0.6))]}


def vehicle(x, z, rng, k, theme_place=None):
    colour = rng.choice([(0.35, 0.4, 0.25), (0.5, 0.5, 0.45), (0.25, 0.3, 0.35)])
    rot = rng.choice([0, 90])
    long_x = rot == 90
    size = (5, 2.2, 2.4) if long_x else (2.4, 2.2, 5)
    looks = _looks(x, z)
    name = PLACE_VEHICLES.get(theme_place, "truck")
    if name == "van":  # a town's vans are painted, not drab
        colour = looks.choice([(0.85, 0.85, 0.82), (0.7, 0.15, 0.12), (0.2, 0.35, 0.6), (0.85, 0.7, 0.2)])
    turn = (90 if long_x else 0) + (180 if looks.random() < 0.5 else 0)
    return {"name": "Truck", "position": [round(x, 2), 1.1, round(z, 2)],
            "components": [{"type": "BoxCollider", "size": list(size)}],
            "children": [model("Body", name, colour, rotation=[0, turn, 0], texture="metal", gloss=0.4)]}


PLACE_VEHICLES = {place: fields[1] for place, fields in PROP_KITS.items()}


# Metres of fence each model covers; a side is whole segments, stretched to fit.
FENCE_SEGMENT = {"concrete": 12.0, "wood": 6.0, "wire": 6.0}


def fence(name, center, size, colour, place):
    """A side of the level's boundary: the same solid wall, drawn as its theme's fence, the
    fence's face towards the level."""
    k = kit(place)
    o = solid(name, center, size, colour)
    along_x = size[0] >= size[2]
    length = size[0] if along_x else size[2]
    segment = FENCE_SEGMENT[k["fence"]]
    n = max(1, round(length / segment))
    step = length / n
    turn = {"FenceS": 0, "FenceN": 180, "FenceW": 90, "FenceE": 270}[name]
    texture = {"concrete": "concrete", "wood": "wood", "wire": "metal"}[k["fence"]]
    o["children"] = []
    for i in range(n):
        off = -length / 2 + step * (i + 0.5)
        pos = (off, 0, 0) if along_x else (0, 0, off)
        o["children"].append(model("Mesh", "fence_" + k["fence"], colour, position=pos,
                                   scale=(round(step / segment, 4), 1, 1), rotation=[0, turn, 0],
                                   texture=texture, gloss=0.3 if k["fence"] == "wire" else 0))
    return o


def backdrop_trees(place, ox, cz, width, depth):
    """The theme's trees in a belt outside the fence: seen over it, out of everyone's reach, so
    they need no collider and change nothing in play. None where the theme is open ground."""
    tree = kit(place)["tree"]
    if not tree:
        return None
    looks = random.Random(int(ox) * 31 + len(place))
    trees = []
    spacing = 16.0
    hw, hd = width / 2 + 1, depth / 2 + 1
    perimeter = 2 * (2 * hw + 2 * hd)
    n = int(perimeter / spacing)
    for i in range(n):
        t = (i + looks.uniform(-0.3, 0.3)) * spacing
        out = looks.uniform(3.5, 9)
        if t < 2 * hw:
            x, z = -hw + t, -hd - out
        elif t < 2 * hw + 2 * hd:
            x, z = hw + out, -hd + (t - 2 * hw)
        elif t < 4 * hw + 2 * hd:
            x, z = hw - (t - 2 * hw - 2 * hd), hd + out
        else:
            x, z = -hw - out, hd - (t - 4 * hw - 2 * hd)
        s = looks.uniform(0.9, 1.35)
        trees.append(model("Tree", tree, (1, 1, 1), position=(ox + x, 0, cz + z), scale=(s, s, s),
                           rotation=[0, round(looks.uniform(0, 360), 1), 0]))
    return {"name": "Treeline", "children": trees}
