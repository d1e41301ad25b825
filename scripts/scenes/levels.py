"""The 20 levels, and the title screen's drawn-only copy of one of them."""

import random

from .common import LEVELS, button, mesh, solid, visual, write_template
from .mission import (
    CIVILIAN_COLOURS, DOOR_LEVELS, GATE_LEVELS, OBJECTIVES, RIDE_STEP, THEMES, ambience, building,
    civilian, door, enemies_count, enemy, extraction_point, helicopter, lighting, reserved_lots,
    short_objective, sky_wall,
)
from .props import backdrop_trees, cover_piece, fence, kit, prop
from .surfaces import LEVEL_PARTS, drawn_only, dress_surfaces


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
    # Off until the title's first frame is on screen: TitleBackdrop switches it on.
    return [{"id": "backdrop", "name": "Backdrop", "active": False, "children": parts},
            {"name": "BackdropReveal", "components": [{"type": "TitleBackdrop", "backdrop": "backdrop"}]}, pivot]


def level(k):
    """Level k: its content object and its start marker. Level k sits around x = 200 k so no two
    levels overlap even if a scene edit leaves two switched on."""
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
    place = theme[12]
    treeline = backdrop_trees(place, ox, cz, width, depth)
    margin = 12 if treeline else 0
    children = [lighting(theme), ambience(theme[12], theme[2][0] < 0.2),
                {"name": "Navigation", "position": [ox, 0, cz],
                 "components": [{"type": "NavGrid", "size": [width, 0, depth], "cell": 1.0}]},
                {"name": "Terrain", "position": [ox, -0.25, cz],
                 "components": [{"type": "BoxCollider", "size": [width + 2, 0.5, depth + 2]}],
                 # Drawn wider than it stands, under the trees outside the fence.
                 "children": [visual("Mesh", "box", ground_c, (0, 0, 0), (width + 2 + 2 * margin, 0.5,
                                                                          depth + 2 + 2 * margin))]}]
    # The boundary: nobody walks out of the level.
    fence_c = [round(c * 0.7, 3) for c in wall_c]
    children.append({"name": "Boundary", "children": [
        fence("FenceS", (ox, 2, south - 0.5), (width + 2, 4, 1), fence_c, place),
        fence("FenceN", (ox, 2, north + 0.5), (width + 2, 4, 1), fence_c, place),
        fence("FenceW", (west - 0.5, 2, cz), (1, 4, depth + 2), fence_c, place),
        fence("FenceE", (east + 0.5, 2, cz), (1, 4, depth + 2), fence_c, place)]})
    if treeline:
        children.append(treeline)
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
                                         door_id=door_id, gate=k in GATE_LEVELS and b == 0, kit=kit(place)))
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
