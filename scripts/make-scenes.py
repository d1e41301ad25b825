#!/usr/bin/env python3
"""Writes the game's scene files under content/scenes/ (title screen, level menu, weapon shop
and the mission scene with its 20 levels).

The scenes are data; this script is how we keep 20 levels and hundreds of objects consistent
(ids, references, difficulty curve) without editing thousands of lines by hand. Run it after
changing a level and commit the JSON it writes:

    python3 scripts/make-scenes.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from scenes import common  # noqa: E402
from scenes.gameplay import gameplay_scene  # noqa: E402
from scenes.menus import level_menu_scene, title_scene  # noqa: E402
from scenes.weapons import weapon_shop_scene  # noqa: E402


def main():
    # `--out DIR` writes DIR/scenes and DIR/prefabs instead of the tree's own folders: the
    # content tests compare that output with the committed files.
    args = sys.argv[1:]
    if args[:1] == ["--out"] and len(args) == 2:
        common.SCENES, common.PREFABS = os.path.join(args[1], "scenes"), os.path.join(args[1], "prefabs")
        os.makedirs(common.SCENES, exist_ok=True)
        os.makedirs(common.PREFABS, exist_ok=True)
    elif args:
        sys.exit("usage: make-scenes.py [--out DIR]")
    common.write_native_panel_template()
    common.write("main_menu.json", title_scene())
    common.write("level_menu.json", level_menu_scene())
    common.write("gun_selection.json", weapon_shop_scene())
    common.write("gameplay.json", gameplay_scene())


if __name__ == "__main__":
    main()
