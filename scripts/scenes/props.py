"""Cover and set dressing: crates, sandbags, barrels, lamps and vehicles."""

from .common import solid, visual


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
