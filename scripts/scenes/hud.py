"""The mission's minimap and its touch controls."""

from .common import full_rect, rect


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
                 anchor=(1, 0), tint=None, icon=None):
    """A round button with its icon (images/touch/icon_ICON.png) drawn over the upper part of
    the face and its name small beneath, so a new player learns what the icon means. Icon and
    label are laid out in shares of the face, so the player's size setting scales them too."""
    children = []
    if icon:
        children.append({"name": "Icon", "components": [
            {"type": "RectLayout", "anchor_min": [0.24, 0.3], "anchor_max": [0.76, 0.82], "size": [0, 0]},
            {"type": "Image", "texture": "images/touch/icon_%s.png" % icon, "color": [1, 1, 1, 0.95]}]})
        children.append({"name": "Label", "components": [
            {"type": "RectLayout", "anchor_min": [0.1, 0.1], "anchor_max": [0.9, 0.3], "size": [0, 0]},
            {"type": "Text", "text": label_text, "font_size": 13 if size < 140 else 16,
             "color": [1, 1, 1, 0.85]}]})
    else:
        children.append({"name": "Label", "components": [
            full_rect(), {"type": "Text", "text": label_text, "font_size": 22 if size < 140 else 28}]})
    o = {"name": name,
         "components": [rect(position, (size, size), anchor=anchor),
                        {"type": "Image", "texture": "images/touch/button.png",
                         "color": tint or TOUCH_TINT},
                        {"type": "VirtualButton", "button_name": button_name}],
         "children": children}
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
        touch_button("FireButton", "Fire", "FIRE", (-170, 240), size=160, icon="fire", tint=[1, 0.45, 0.4, 0.85]),
        touch_button("LeftFireButton", "Fire", "FIRE", (90, 430), size=110, anchor=(0, 0), icon="fire",
                     tint=[1, 0.45, 0.4, 0.85]),
        touch_button("JumpButton", "Jump", "JUMP", (-70, 410), icon="jump"),
        touch_button("CrouchButton", "Crouch", "CROUCH", (-200, 410), icon="crouch"),
        touch_button("ReloadButton", "Reload", "RELOAD", (-340, 110), icon="reload"),
        touch_button("GrenadeButton", "Grenade", "GRENADE", (-340, 250), obj_id="grenade", icon="grenade"),
        {"id": "grenade_locked", "name": "GrenadeLocked",
         "components": [rect((-340, 250), (110, 110), anchor=(1, 0)),
                        {"type": "Image", "texture": "images/touch/button.png", "color": [0.35, 0.35, 0.35, 0.6]}],
         # Until grenades unlock, the button's own icon greyed out where it will be.
         "children": [{"name": "Icon", "components": [
             {"type": "RectLayout", "anchor_min": [0.24, 0.3], "anchor_max": [0.76, 0.82], "size": [0, 0]},
             {"type": "Image", "texture": "images/touch/icon_grenade.png", "color": [1, 1, 1, 0.35]}]}]},
        {"name": "GrenadeUnlock", "components": [{"type": "buttonon", "button1": "grenade",
                                                   "button2": "grenade_locked"}]},
        touch_button("UseButton", "Use", "USE", (-480, 250), obj_id="usebutton", active=False, icon="use"),
        {"name": "UseButtonOn", "components": [{"type": "buttononn", "bombbutton": "usebutton"}]},
        touch_button("SwitchWeapon", "Select Next Weapon", "SWITCH", (-480, 110), icon="switch"),
    ]
