"""Which tiling texture each part of a level is drawn with, per theme."""

from .common import visual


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
