"""The title screen and the level menu with its settings."""

from .common import (
    DIALOG_BACKDROP, LEVELS, MENU_MUSIC, button, camera, card, full_rect, heading, icon,
    loading_screen, native_panel, panel, rect, safe_area, with_icon,
)
from .levels import title_backdrop


# The confirm dialogs (heading, the native ad, Yes and No) on one card, inside the safe area.
DIALOG_CARD = ((0, -8), (880, 540))


def title_scene():
    m = "menu"
    canvas_children = [
        safe_area([
            heading("STRIKE MISSIONS", 56, name="Title"),
            card("ButtonCard", (0, -29), (320, 370)),
            with_icon(button("Play", [(m, "MainMenuz", "Play", None)], obj_id="btplay", position=(0, 100),
                             extra=[{"type": "bubbleEffect"}]), "play", 240),
            button("MoreApps", [(m, "MainMenuz", "MoreApps", None)], text="More apps", obj_id="btmoreapps",
                   position=(0, 14)),
            button("RateUs", [(m, "MainMenuz", "RateUs", None)], text="Rate us", obj_id="btrateus",
                   position=(0, -72)),
            button("Exit", [(m, "MainMenuz", "Exit", None)], obj_id="btexit", position=(0, -158)),
            {"prefab": "AdIconRotator"},
        ]),
        panel("ExitDialog", "dialogexit", color=DIALOG_BACKDROP, children=[safe_area([
            card("ExitCard", *DIALOG_CARD),
            heading("Leave the game?", 36),
            native_panel("ExitNativePanel", "Exit", position=(0, 8), ids="exitnative_"),
            button("Yes", [(m, "MainMenuz", "ButtonYes", None)], position=(-140, -228)),
            button("No", [(m, "MainMenuz", "ButtonNo", None)], position=(140, -228)),
        ])]),
        {"prefab": "NativeBannerStrip", "name": "TitleNativeBanner", "active": True},
        loading_screen("loading"),
    ]
    return [
        MENU_MUSIC,
        {"id": "startup", "name": "Startup",
         "components": [{"type": "Mainplayprefab", "xml_Readerobj": "ReaderXML"}]},
        *title_backdrop(),
        {"id": m, "name": "MainMenu",
         "components": [{"type": "AudioSource", "clip": "click"},
                        {"type": "MainMenuz", "dialogexit": "dialogexit", "btplay": "btplay",
                         "btmoreapps": "btmoreapps", "btrateus": "btrateus", "btexit": "btexit",
                         "loading": "loading", "buttonSound": m}]},
        {"id": "canvas", "name": "Canvas", "components": [full_rect()], "children": canvas_children},
    ]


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


# The Settings screen's rows: (title, settings key, step, min, max, names or None).
SETTING_ROWS = [
    ("Master volume", "MasterVolume", 10, 0, 100, None),
    ("Music", "MusicVolume", 10, 0, 100, None),
    ("Effects", "EffectsVolume", 10, 0, 100, None),
    ("Look speed", "LookSensitivity", 10, 30, 300, None),
    ("Invert look", "InvertY", 1, 0, 1, ["Off", "On"]),
    ("Stick speed-up", "StickAcceleration", 1, 0, 1, ["Off", "On"]),
    ("Aim assist", "AimAssist", 1, 0, 1, ["Off", "On"]),
    ("Touch size", "TouchSize", 10, 60, 160, None),
    ("Touch opacity", "TouchOpacity", 10, 30, 100, None),
    ("Graphics", "GraphicsQuality", 1, 0, 2, ["Low", "Medium", "High"]),
]


def setting_row(title, key, step, lo, hi, names, position):
    row_id = "set_" + key
    value_id = row_id + "_value"
    calls = lambda method: [(row_id, "SettingRow", method, None)]
    row = {"type": "SettingRow", "key": key, "step": step, "min": lo, "max": hi, "value_text": value_id}
    if names:
        row["names"] = names
    return {"id": row_id, "name": "Setting" + key, "components": [rect(position, (520, 56)), row],
            "children": [
                {"name": "Title", "components": [rect((-150, 0), (220, 56)),
                                                 {"type": "Text", "text": title, "font_size": 22,
                                                  "alignment": "left"}]},
                button("Less" + key, calls("Down"), text="-", position=(20, 0), size=(56, 52)),
                {"id": value_id, "name": "Value", "components": [rect((120, 0), (120, 56)),
                                                                 {"type": "Text", "text": "", "font_size": 22}]},
                button("More" + key, calls("Up"), text="+", position=(220, 0), size=(56, 52)),
            ]}


def level_menu_scene():
    m = "levelmenu"
    mf = lambda name: [(m, "MainMenuuu", "MenuFunction", name)]
    level_buttons = []
    for k in range(1, LEVELS + 1):
        col, row = (k - 1) % 5, (k - 1) // 5
        b = button(f"Level{k}", [(m, "MainMenuuu", "SelectLevel", str(k))], text=str(k),
                   obj_id=f"lvl{k}", position=(-360 + col * 180, 208 - row * 108), size=(140, 96))
        # The menu shows one of the two marks by what the player has reached.
        b["children"] += [icon("Lock", "lock", (44, -26), 34, (1, 1, 1, 0.95), active=False),
                          icon("Won", "check", (44, 26), 34, (1, 0.82, 0.2, 1), active=False)]
        level_buttons.append(b)
    pages = []
    for p in range(1, 11):
        pages.append({"id": f"page{p}", "name": f"MissionInfo{p}", "active": p == 1,
                      "components": [rect((0, 40), (700, 300)),
                                     {"type": "Text", "text": f"Mission {p}: {MISSION_TEXTS[p - 1]}",
                                      "font_size": 26}]})
    main_canvas = {"id": "maincanvas", "name": "MainCanvas", "components": [full_rect()], "children": [safe_area([
        heading("SELECT MISSION", 48),
        card("ButtonCard", (0, -32), (600, 430)),
        with_icon(button("Play", mf("Play"), obj_id="playbtn", position=(0, 132),
                         extra=[{"type": "bubbleEffectBig"}]), "play", 240),
        with_icon(button("Settings", mf("Settings"), position=(0, 50)), "settings", 240),
        button("More us", mf("More us"), text="More games", position=(-140, -32)),
        button("Rate us", mf("Rate us"), position=(140, -32)),
        button("Quit", mf("Quit"), position=(0, -114)),
        with_icon(button("Back1", mf("Back1"), text="Back", position=(0, -196)), "back", 240),
        {"prefab": "AdIconRotator"},
        {"id": "modepanel", "name": "ModePanel", "active": False, "components": [rect((0, 0), (720, 400))],
         "children": [button("mode1", mf("mode1"), text="Story mode")]},
    ])]}
    missions = {"id": "missionss", "name": "MissionPage", "active": False,
                "components": [rect((0, 28), (800, 500))],
                "children": pages + [
                    button("MissionNext", [(m, "MainMenuuu", "changerplus", None)], text=">",
                           obj_id="lftbutton", position=(360, 0), size=(80, 80)),
                    button("MissionPrev", [(m, "MainMenuuu", "changerminus", None)], text="<",
                           position=(-360, 0), size=(80, 80)),
                ]}
    levelpanel = panel("LevelPanel", "levelpanel", [safe_area([card("LevelCard", (0, 45), (920, 438))] + level_buttons + [
        with_icon(button("Back", mf("Back"), position=(0, -232), size=(240, 64)), "back", 240),
    ])], slide="bringToDown")
    quitpanel = panel("QuitPanel", "quitepanel", color=DIALOG_BACKDROP, children=[safe_area([
        card("QuitCard", *DIALOG_CARD),
        heading("Quit the game?", 36),
        native_panel("QuitNativePanel", "Exit", position=(0, 8), ids="quitnative_"),
        button("Yes", mf("Yes"), position=(-140, -228)),
        button("NO", mf("NO"), text="No", position=(140, -228)),
    ])])
    settings = panel("SettingsPanel", "settingpanel", [safe_area([
        heading("SETTINGS", 48),
        card("SettingsCard", (0, 47), (1160, 300)),
        *[setting_row(*row, position=(-300 if i < 5 else 300, 160 - 58 * (i % 5)))
          for i, row in enumerate(SETTING_ROWS)],
        with_icon(button("Off", mf("Off"), text="Sound is off: turn on", obj_id="soundoff", active=False,
                         size=(320, 56), position=(0, -132)), "sound", 320),
        with_icon(button("Onn", mf("Onn"), text="Sound is on: turn off", obj_id="soundon", size=(320, 56),
                         position=(0, -132)), "sound", 320),
        with_icon(button("SettingsBack", [("settingpanel", "tweens", "lateDisable", None)] + mf("Back"),
                         text="Back", position=(0, -212)), "back", 240),
    ])], slide="slideToRightSide")
    return [
        camera(),
        MENU_MUSIC,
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
