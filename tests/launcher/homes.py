"""Homes as Steam and the game launchers leave them, written with their
own writers: PyYAML's safe_dump for Lutris (and libyaml's safe dumper with
indent 4 for Bottles), json.dump for Heroic, ValvePython's vdf (Steam's
layout: quoted keys, tabs, braces on lines of their own) for Steam.

Wine builds are folders in the layout of their kind whose wine.inf carries a
chosen time stamp; their wine programs are stand-ins that record their
calls (with the environment that stand_ins.WINE_VARIABLES names) and run
this machine's Wine.
"""

import json
import os
import shutil

import vdf
import yaml

import sealed
import stand_ins


def catalogue(home, path=None, **env):
    """The launcher's catalogue of the home, with the player's environment
    env (XDG_DATA_HOME, ...) and the PATH path (by default the bare
    machine's, which has no Wine)."""
    from marquell_config.search.catalogue import Catalogue
    from marquell_config.host import Home

    return Catalogue(Home(str(home), env), path or sealed.bare().path)


def write(path, text, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as file:
        file.write(text)
    return path


def stamp_prefix(prefix, stamp):
    """The time stamp as Wine writes it ("%lu\\n"); Proton writes it without
    the line break when it makes a prefix."""
    write(os.path.join(prefix, ".update-timestamp"), stamp)


# --- Steam -----------------------------------------------------------------


class SteamHome:
    """Steam as it installs itself: ~/.local/share/Steam (or root), with the
    links ~/.steam/steam and ~/.steam/root to it, both libraryfolders.vdf
    files listing the same libraries."""

    def __init__(self, home, linked=True, root=None):
        self.home = home
        self.root = root or os.path.join(home, ".local", "share", "Steam")
        self.libraries = [self.root]
        os.makedirs(os.path.join(self.root, "steamapps"), exist_ok=True)
        os.makedirs(os.path.join(self.root, "config"), exist_ok=True)
        if linked:
            os.makedirs(os.path.join(home, ".steam"), exist_ok=True)
            for name in ("steam", "root"):
                os.symlink(self.root, os.path.join(home, ".steam", name))
        self.write_libraries()

    def add_library(self, path, steamapps="steamapps", listed_as=None):
        """A library in path, its steamapps folder named so, listed in the
        libraryfolders.vdf files as listed_as (as a player typed it)."""
        os.makedirs(os.path.join(path, steamapps), exist_ok=True)
        self.libraries.append(listed_as or path)
        self.write_libraries()
        return path

    def write_libraries(self):
        folders = {"contentstatsid": "-4462474358881806585"}
        for index, path in enumerate(self.libraries):
            folders[str(index)] = {"path": path, "label": "", "contentid": str(1000 + index),
                                   "totalsize": "0", "apps": {}}
        text = vdf.dumps({"libraryfolders": folders}, pretty=True)
        write(os.path.join(self.root, "steamapps", "libraryfolders.vdf"), text)
        write(os.path.join(self.root, "config", "libraryfolders.vdf"), text)

    def compatdata(self, app, library=None, steamapps="steamapps"):
        return os.path.join(library or self.root, steamapps, "compatdata", str(app))

    def add_game(self, app, name, prefix_from, library=None, version="8.0-103", steamapps="steamapps", proton=None):
        """A game's prefix (compatdata/APPID/pfx, from prefix_from(path)) and
        its appmanifest; returns the pfx folder. version is what Proton
        writes into compatdata/APPID/version; proton, the Proton folder that
        set the prefix up, which its config_info names."""
        library = library or self.root
        folder = self.compatdata(app, library, steamapps)
        pfx = prefix_from(os.path.join(folder, "pfx"))
        write(os.path.join(folder, "version"), version + "\n")
        if proton:
            # As Proton writes it: its prefix version, then its own folders.
            write(os.path.join(folder, "config_info"), "\n".join(
                [version, os.path.join(proton, "files", "share", "fonts") + "/", os.path.join(proton, "files", "lib") + "/",
                 os.path.join(proton, "files", "lib64") + "/", self.root, ""]))
        self.add_app(app, name, library, steamapps)
        return pfx

    def add_app(self, app, name, library=None, steamapps="steamapps"):
        manifest = {"AppState": {"appid": str(app), "Universe": "1", "name": name, "StateFlags": "4",
                                 "installdir": name}}
        write(os.path.join(library or self.root, steamapps, "appmanifest_%s.acf" % app), vdf.dumps(manifest, pretty=True))

    def map_tools(self, mapping):
        """config.vdf's CompatToolMapping, {appid: internal name}, as the
        Steam client writes it ("0" is the default for every game)."""
        entries = {str(app): {"name": name, "config": "", "priority": "75" if str(app) == "0" else "250"}
                   for app, name in mapping.items()}
        config = {"InstallConfigStore": {"Software": {"Valve": {"Steam": {
            "AutoUpdateWindowEnabled": "0", "CompatToolMapping": entries}}}}}
        write(os.path.join(self.root, "config", "config.vdf"), vdf.dumps(config, pretty=True))

    def add_proton(self, name, stamp, record, library=None, tool=False, app=None, **how):
        """A Proton in steamapps/common (as the Steam app app, when given),
        or in compatibilitytools.d, in the layout of Proton 7 to 9:
        files/bin/wine (32-bit), wine64, wineserver, files/lib64, files/lib,
        files/share/wine/wine.inf (fake_build's how)."""
        if tool:
            return add_tool(os.path.join(self.root, "compatibilitytools.d"), name, stamp, record, **how)
        folder = os.path.join(library or self.root, "steamapps", "common", name)
        if app:
            self.add_app(app, name, library)
        return proton_build(folder, stamp, record, **how)


def proton_build(folder, stamp, record, **how):
    write(os.path.join(folder, "proton"), "#!/usr/bin/env python3\n# Proton's script; the launcher never runs it\n")
    write(os.path.join(folder, "toolmanifest.vdf"), vdf.dumps(
        {"manifest": {"version": "2", "commandline": "/proton %verb%", "require_tool_appid": "1628350",
                      "use_sessions": "1", "compatmanager_layer_name": "proton"}}, pretty=True))
    fake_build(os.path.join(folder, "files"), stamp, record, libraries=("lib64/wine", "lib/wine"), **how)
    return folder


def add_tool(tools, name, stamp, record, manifest="inside", install_path=None, internal=None, **how):
    """A compatibility tool in the tools' folder tools (a
    compatibilitytools.d), described by a compatibilitytool.vdf: inside its
    own folder, with install_path "." (manifest="inside"), or lying in tools
    itself as NAME.vdf, with install_path relative to it or absolute
    (manifest="beside"). Returns the tool's folder."""
    internal = internal or name
    if manifest == "inside":
        folder = os.path.join(tools, name)
        manifest_path = os.path.join(folder, "compatibilitytool.vdf")
        install_path = install_path or "."
    else:
        folder = install_path if install_path and os.path.isabs(install_path) else os.path.join(tools, install_path or name)
        manifest_path = os.path.join(tools, name + ".vdf")
        install_path = install_path or name
    write(manifest_path, vdf.dumps(
        {"compatibilitytools": {"compat_tools": {internal: {"install_path": install_path, "display_name": name,
                                                            "from_oslist": "windows", "to_oslist": "linux"}}}},
        pretty=True))
    return proton_build(folder, stamp, record, **how)


# --- Lutris ----------------------------------------------------------------


def lutris_game(home, slug, prefix, version=None, config=None, exe=None):
    """A game file as Lutris writes it: <config>/games/<slug>-<time>.yml;
    prefix None leaves the prefix out, for Lutris to find around exe."""
    config = config or os.path.join(home, ".config", "lutris")
    game = {"exe": exe or os.path.join(prefix, "drive_c", "Games", slug, slug + ".exe"), "arch": "win64"}
    if prefix is not None:
        game["prefix"] = prefix
    document = {"game": game, "system": {"env": {"DXVK_HUD": "0"}}}
    if version:
        document["wine"] = {"version": version}
    path = os.path.join(config, "games", "%s-1712345678.yml" % slug)
    return write(path, yaml.safe_dump(document, default_flow_style=False))


# pga.db's games as Lutris 0.5.13 and later create it (lutris/database/schema.py).
LUTRIS_GAMES = ("CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, sortname TEXT, slug TEXT, installer_slug TEXT, "
                "parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, directory TEXT, updated DATETIME, "
                "lastplayed INTEGER, installed INTEGER, installed_at INTEGER, year INTEGER, configpath TEXT, "
                "has_custom_banner INTEGER, has_custom_icon INTEGER, has_custom_coverart_big INTEGER, playtime REAL, "
                "service TEXT, service_id TEXT, discord_id TEXT)")


def lutris_library(data, games):
    """Lutris' pga.db in its data folder (<data>/lutris), a row a game:
    dicts of name, slug, runner, directory, installed and game_file (the
    game's file, whose name without .yml is its configpath)."""
    import sqlite3

    path = os.path.join(data, "lutris", "pga.db")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with sqlite3.connect(path) as database:
        database.execute(LUTRIS_GAMES)
        for game in games:
            configpath = os.path.basename(game["game_file"])[: -len(".yml")] if game.get("game_file") else ""
            database.execute("INSERT INTO games (name, slug, installer_slug, platform, runner, directory, installed, "
                             "installed_at, configpath, playtime) VALUES (?, ?, ?, 'Windows', ?, ?, ?, 1712345678, ?, 0)",
                             (game["name"], game["slug"], game["slug"] + "-installer", game.get("runner", "wine"),
                              game.get("directory", ""), game.get("installed", 1), configpath))
    database.close()
    return path


def lutris_runner(home, version, stamp, record, **how):
    return fake_build(os.path.join(home, ".local", "share", "lutris", "runners", "wine", version), stamp, record,
                      **how)


# --- Heroic ----------------------------------------------------------------


def heroic_game(home, app, prefix, bin_path=None, indent=2, final_newline=True, name="Wine-GE-Proton8-26",
                config=None):
    """A game's settings as Heroic writes them, in <config>/GamesConfig
    (config: ~/.config/heroic); prefix None leaves winePrefix out, as an
    old Heroic did for a setting equal to the global one."""
    settings = {"autoInstallDxvk": True, "wineVersion": {"bin": bin_path or "/usr/bin/wine", "name": name,
                                                         "type": "wine"}}
    if prefix is not None:
        settings["winePrefix"] = prefix
    text = json.dumps({app: settings, "version": "v0", "explicit": False}, indent=indent)
    if final_newline:
        text += "\n"
    return write(os.path.join(config or os.path.join(home, ".config", "heroic"), "GamesConfig", app + ".json"), text)


# --- Bottles ---------------------------------------------------------------


def bottle(home, name, runner, prefix_from, data=None):
    """A bottle as Bottles makes it: <base>/bottles/<name>/bottle.yml, <base>
    in the data folder (data, else ~/.local/share), dumped by libyaml's safe
    dumper with indent 4; the bottle is the prefix."""
    folder = os.path.join(data or os.path.join(home, ".local", "share"), "bottles", "bottles", name)
    prefix_from(folder)
    settings = {"Name": name, "Arch": "win64", "Runner": runner, "Path": name, "Custom_Path": False,
                "Environment": "Gaming", "Parameters": {"dxvk": True, "sync": "fsync"},
                "External_Programs": {}, "Environment_Variables": {}}
    write(os.path.join(folder, "bottle.yml"), bottles_yaml(settings))
    return folder


def bottles_yaml(document):
    """A document as Bottles writes its files: libyaml's safe dumper, indent 4."""
    return yaml.dump(document, Dumper=getattr(yaml, "CSafeDumper", yaml.SafeDumper), indent=4)


# --- Wine builds -----------------------------------------------------------

# The programs of a build's bin/, and this machine's that each stands for.
BUILD_PROGRAMS = {"wine": "/usr/lib/wine/wine", "wine64": "/usr/lib/wine/wine64",
                  "wineserver": "/usr/lib/wine/wineserver"}


def fake_build(home, stamp, record, libraries=(), programs=tuple(BUILD_PROGRAMS), runs=True):
    """A Wine build's bin/ and share/ in home, its wine.inf dated stamp;
    its programs (a 32-bit build has no wine64) record their calls in record
    (with stand_ins.WINE_VARIABLES) and run this machine's, or, where runs
    is False, end at once as if the dialog had been closed."""
    for name in programs:
        real = BUILD_PROGRAMS[name]
        if not os.path.exists(real):
            real = shutil.which(name) or real
        stand_ins.wine(os.path.join(home, "bin", name), record, run=real if runs else None)
    stand_ins.wine_inf(os.path.join(home, "share", "wine", "wine.inf"), stamp)
    for library in libraries:
        os.makedirs(os.path.join(home, library), exist_ok=True)
    return home


# --- Builds of every kind, and the choice among them -----------------------


def with_builds_of_every_kind(home):
    """A home with a Proton of Steam's, a Proton in compatibilitytools.d,
    Lutris, Heroic, Bottles and PlayOnLinux builds, each with its own stamp
    (1600000001 to 1600000006): its Steam."""
    home = str(home)
    record = os.path.join(home, "calls")
    steam = SteamHome(home)
    steam.add_proton("Proton 8.0", 1600000001, record)
    steam.add_proton("GE-Proton8-25", 1600000002, record, tool=True)
    lutris_runner(home, "lutris-GE-Proton8-26-x86_64", 1600000003, record)
    fake_build(os.path.join(home, ".config", "heroic", "tools", "wine", "Wine-GE-Proton8-26"), 1600000004, record)
    fake_build(os.path.join(home, ".local", "share", "bottles", "runners", "soda-7.0-9"), 1600000005, record)
    fake_build(os.path.join(home, ".PlayOnLinux", "wine", "linux-amd64", "8.0"), 1600000006, record)
    return steam


def chosen_build(home, prefix, named=False, path=None):
    """The build that the launcher chooses for prefix (a Prefix) in home, on
    a machine whose PATH is path (by default one with this machine's Wine)."""
    from marquell_config.wine.build_choice import choose_build

    found = catalogue(home, path or sealed.Machine(os.path.join(str(home), ".machine")).has("wine").path)
    return choose_build(prefix, named, found.builds, found.system_wine())


def found_and_chosen(home, **env):
    """The one prefix with Marquell's settings that the home's search finds,
    and the build chosen for it."""
    from marquell_config.wine.build_choice import choose_build

    found = catalogue(home, **env)
    (prefix,) = found.search().prefixes
    return prefix, choose_build(prefix, False, found.builds, found.system_wine())


# --- Faugus Launcher, Legendary, Minigalaxy -------------------------------


def umu_folder(folder, sketch, proton=None, version="GE-Proton9-20", source=None):
    """A prefix as umu's setup_pfx leaves it for whoever ran umu-run
    (umu-launcher e2b203a1 umu/umu_run.py): the folder with its pfx a link
    to "."; and, where a Proton set it up, Proton's own files beside the
    registry (ValveSoftware/Proton 1a73b04 proton, CompatData.setup_prefix:
    config_info, its prefix version and then the Proton's folders;
    version)."""
    sketch(folder, source=source)
    os.symlink(".", os.path.join(folder, "pfx"))
    os.makedirs(os.path.join(folder, "shadercache"), exist_ok=True)
    if proton:
        write(os.path.join(folder, "version"), version + "\n")
        write(os.path.join(folder, "config_info"), "\n".join(
            [version, os.path.join(proton, "files", "share", "fonts") + "/",
             os.path.join(proton, "files", "lib") + "/", os.path.join(proton, "files", "lib64") + "/", ""]))
    return folder


def faugus_id(title):
    """A game's id as Faugus Launcher makes it from its title (Faugus/
    faugus-launcher 5b2316c faugus/utils.py format_title): lower case, marks
    taken out, spaces made hyphens."""
    import re

    return re.sub(r"\s+", "-", re.sub(r"[^\w\s-]", "", title.strip().lower()))


def faugus_games(folder, games):
    """games.json in folder as Faugus Launcher writes it (faugus/utils.py
    save_json_file: json.dump, indent 4, ensure_ascii False), a game a dict
    of title, prefix and runner, with every other field of GAME_FIELDS as a
    new game has it (faugus/launcher.py, the add-game dialog's OK)."""
    entries = []
    for game in games:
        entry = {field: "" for field in (
            "gameid", "title", "path", "prefix", "launch_arguments", "game_arguments", "mangohud", "gamemode",
            "sdl_enabled", "protonfix", "runner", "addapp_enabled", "addapp", "addapp_bat", "addapp_delay",
            "addapp_first", "cover", "lossless_enabled", "lossless_multiplier", "lossless_flow",
            "lossless_performance", "lossless_hdr", "lossless_present", "icon", "steamgriddb_id", "pre_launch",
            "post_launch", "steam_user", "disable_umu")}
        entry.update(gameid=faugus_id(game["title"]), playtime=0, hidden=False, no_sleep="", category=False,
                     path=os.path.join(game["prefix"], "drive_c", "Games", "Marquell", "marquell.exe"))
        entry.update(game)
        entries.append(entry)
    return write(os.path.join(folder, "games.json"), json.dumps(entries, indent=4, ensure_ascii=False))


def legendary_config(folder, sections, installed):
    """Legendary's config.ini and installed.json in folder, written as it
    writes them (derrod/legendary 42af7b5 legendary/lfs/lgndry.py: its
    LGDConf, a ConfigParser with "/" for comments, keys without values and
    keys as written, with the notes it adds itself to [Legendary];
    installed.json by json.dump, indent 2, keys sorted). sections: {section:
    {key: value}}; installed: {app name: title}."""
    import configparser

    config = configparser.ConfigParser(comment_prefixes="/", allow_no_value=True)
    config.optionxform = str
    config.add_section("Legendary")
    config.set("Legendary", "; Disables the automatic update check")
    config.set("Legendary", "disable_update_check", "false")
    for section, values in sections.items():
        config[section] = values
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "config.ini"), "w") as file:
        config.write(file)
    games = {app: {"app_name": app, "title": title, "install_path": "/games/%s" % app, "version": "1.0",
                   "executable": "Marquell.exe", "platform": "Windows", "is_dlc": False, "base_urls": []}
             for app, title in installed.items()}
    write(os.path.join(folder, "installed.json"), json.dumps(games, indent=2, sort_keys=True))
    return folder


def minigalaxy_game(install_dir, name, game_id, sketch, source=None):
    """A Windows game as Minigalaxy installs it (sharkwouter/minigalaxy
    b8f5077 minigalaxy/installer.py extract_by_wine, ui/library.py
    get_installed_windows_games): <install_dir>/<name without marks>/ with
    the prefix in its prefix/ folder, whose drive C: holds a link back to
    the game's folder (launcher.py wine_restore_game_link), and the GOG
    installer's goggame-<id>.info (JSON with a byte-order mark) naming the
    game."""
    import re

    folder = os.path.join(install_dir, re.sub("[^A-Za-z0-9 ]+", "", name).strip())
    prefix = sketch(os.path.join(folder, "prefix"), source=source)
    os.makedirs(os.path.join(prefix, "drive_c"), exist_ok=True)
    os.symlink(os.path.join("..", ".."), os.path.join(prefix, "drive_c", "game"))
    info = {"gameId": str(game_id), "rootGameId": str(game_id), "name": name, "language": "English",
            "playTasks": [{"category": "game", "isPrimary": True, "name": name, "path": "Marquell.exe",
                           "type": "FileTask"}]}
    write(os.path.join(folder, "goggame-%d.info" % game_id), b"\xef\xbb\xbf" + json.dumps(info, indent=4).encode(),
          mode="wb")
    return prefix


def minigalaxy_config(config, install_dir=None, custom_wine=None):
    """Minigalaxy's config.json in its settings folder config (config.py
    __write: json.dumps, ensure_ascii False) and a game's own settings
    (game.py save_minigalaxy_info_json: games/<folder>.json, json.dump)."""
    settings = {"locale": "", "lang": "en", "view": "grid", "keep_installers": False}
    if install_dir:
        settings["install_dir"] = install_dir
    write(os.path.join(config, "config.json"), json.dumps(settings, ensure_ascii=False))
    for folder, wine in (custom_wine or {}).items():
        write(os.path.join(config, "games", folder + ".json"), json.dumps({"custom_wine": wine, "version": "1.0"}))
