"""The inputs that the fuzzing starts from, each kind written by the real
writer of such files where there is one here: PyYAML's dumpers as Lutris
and Bottles call them, ValvePython's vdf in Steam's layout, json.dump as
Heroic's files are, this machine's Wine (its wineserver's user.reg and
system.reg, regedit's export), SQLite with Lutris' schema, the fonts that
the machine has, and the launcher's own writers (its menu entry, its
search's cache)."""

import json
import os
import shutil
import sqlite3
import struct
import subprocess

import vdf
import yaml

from marquell_config.menu import entry
from marquell_config.search.cache import SearchCache

# The values that the registry seeds hold, as Wine writes them: a
# multi-string, Japanese (escaped), a binary of several lines, and
# Marquell's own key.
_REGISTRY_IMPORT = "\r\n".join([
    "Windows Registry Editor Version 5.00",
    "",
    "[HKEY_CURRENT_USER\\Software\\Tessaline\\Marquell\\Startup]",
    '"SSE"=dword:00000001',
    '"Name"="マークエル \\"quoted\\" back\\\\slash"',
    "",
    "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]",
    '"ＭＳ Ｐゴシック"=hex(7):55,00,6d,00,65,00,20,00,50,00,20,00,47,00,6f,00,74,00,68,00,69,00,63,00,00,00,00,00',
    "",
    "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts]",
    '"Path"="Z:\\\\usr\\\\share\\\\wine\\\\fonts"',
    "",
    "[HKEY_CURRENT_USER\\Software\\Fuzz\\Binary]",
    '"Blob"=hex:' + ",".join("%02x" % (n % 256) for n in range(300)),
    '"Expand"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00',
    "",
    "",
])


def _wine(prefix, *arguments, **extra):
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", **extra)
    subprocess.run(["wine"] + list(arguments), env=env, check=True, timeout=300, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def _wine_prefix(folder):
    """A prefix of this machine's Wine holding the values above, its
    registry files on disk; made once in folder, kept for the next run."""
    prefix = os.path.join(folder, "prefix")
    made = os.path.join(folder, "prefix.made")
    if not os.path.exists(made):
        shutil.rmtree(prefix, ignore_errors=True)
        os.makedirs(folder, exist_ok=True)
        env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=300, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(os.path.join(prefix, "drive_c", "fuzz.reg"), "wb") as file:
            file.write(b"\xff\xfe" + _REGISTRY_IMPORT.encode("utf-16-le"))
        _wine(prefix, "regedit", "/S", "C:\\fuzz.reg")
        _wine(prefix, "regedit", "/E", "C:\\export.reg", "HKEY_CURRENT_USER\\Software")
        subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=300)
        open(made, "w").close()
    return prefix


def registry(folder):
    prefix = _wine_prefix(folder)
    seeds = []
    for name in ("user.reg", "userdef.reg"):
        with open(os.path.join(prefix, name), "rb") as file:
            seeds.append(file.read())
    with open(os.path.join(prefix, "system.reg"), "rb") as file:
        seeds.append(file.read(64 * 1024))  # its head, and the first keys
    return seeds


def export(folder):
    with open(os.path.join(_wine_prefix(folder), "drive_c", "export.reg"), "rb") as file:
        whole = file.read()
    text = whole.decode("utf-16")
    # A smaller one too: the keys that the preparation exports.
    fonts = text[: text.find("\r\n[")] + "".join(
        "\r\n[" + part for part in text.split("\r\n[")[1:] if part.startswith("HKEY_CURRENT_USER\\Software\\Wine\\Fonts"))
    return [whole, b"\xff\xfe" + fonts.encode("utf-16-le"), text.encode("utf-8")]


def _lutris_game(path):
    return {"game": {"exe": path + "/drive_c/Games/game.exe", "prefix": path, "arch": "win64", "args": "-fullscreen"},
            "system": {"env": {"DXVK_HUD": "0", "WINEDEBUG": "-all"}, "prelaunch_wait": False},
            "wine": {"version": "lutris-GE-Proton8-26-x86_64", "dxvk": True}}


def yaml_files(folder):
    shared = {"env": {"A": "1"}, "list": ["x", "y"]}
    bottle = {"Name": "Marquell", "Arch": "win64", "Runner": "soda-7.0-9", "Path": "Marquell", "Custom_Path": False,
              "Environment": "Gaming", "Parameters": {"dxvk": True, "sync": "fsync", "versioning": False},
              "External_Programs": {}, "Environment_Variables": {}, "Installed_Dependencies": ["vcredist2019"]}
    documents = [
        yaml.safe_dump(_lutris_game("/home/player/Games/marquell"), default_flow_style=False),
        yaml.safe_dump(_lutris_game("/home/プレイヤー/Games/マーク エル 'quoted' #hash: colon " + "long " * 20),
                       default_flow_style=False),
        yaml.safe_dump({"a": shared, "b": shared, "c": [[1, 2], [None, True, 1.5, "012", "yes"]]},
                       default_flow_style=False),
        yaml.dump(bottle, Dumper=getattr(yaml, "CSafeDumper", yaml.SafeDumper), indent=4),
        yaml.dump({"custom_bottles_path": "/media/games/bottles", "x": {"y": {"z": ["deep"]}}},
                  Dumper=getattr(yaml, "CSafeDumper", yaml.SafeDumper), indent=4, allow_unicode=True, width=30),
    ]
    return [document.encode("utf-8") for document in documents]


def vdf_files(folder):
    libraries = {"libraryfolders": {"contentstatsid": "-4462474358881806585", "0": {
        "path": "/home/player/.local/share/Steam", "label": "", "contentid": "1000", "totalsize": "0",
        "apps": {"480": "12345", "2348590": "1"}}, "1": {"path": "/media/Games \"big\" \\drive", "label": "x"}}}
    manifest = {"AppState": {"appid": "480", "Universe": "1", "name": "Spacewar", "StateFlags": "4",
                             "installdir": "Spacewar", "UserConfig": {"name": "Spacewar", "language": "english"}}}
    config = {"InstallConfigStore": {"Software": {"Valve": {"Steam": {"CompatToolMapping": {
        "0": {"name": "proton_8", "config": "", "priority": "75"},
        "480": {"name": "GE-Proton8-25", "config": "", "priority": "250"}}}}}}}
    tool = {"compatibilitytools": {"compat_tools": {"GE-Proton8-25": {
        "install_path": ".", "display_name": "GE-Proton8-25", "from_oslist": "windows", "to_oslist": "linux"}}}}
    texts = [vdf.dumps(document, pretty=True) for document in (libraries, manifest, config, tool)]
    texts.append('"LibraryFolders"\n{\n\t"TimeNextStatsReport"\t"1"\n\t"1"\t"/mnt/old library" [$LINUX]\n}\n'
                 "// a comment\n#include \"other.vdf\"\n")
    return [text.encode("utf-8") for text in texts]


def binary_vdf_files(folder):
    shortcuts = {"shortcuts": {"0": {"appid": -1234567890, "AppName": "Marquell", "Exe": '"/home/p/Marquell.exe"',
                                     "StartDir": '"/home/p/"', "LaunchOptions": "", "IsHidden": 0,
                                     "LastPlayTime": 1712345678, "tags": {"0": "favorite"}},
                               "1": {"AppName": "マークエル", "Exe": "/opt/game.exe", "tags": {}}}}
    return [vdf.binary_dumps(shortcuts), vdf.binary_dumps({})]


def json_files(folder):
    game = {"Marquell": {"autoInstallDxvk": True, "winePrefix": "/home/player/Games/Heroic/Prefixes/Marquell",
                         "wineVersion": {"bin": "/home/player/.config/heroic/tools/wine/Wine-GE/bin/wine",
                                         "name": "Wine-GE-Proton8-26", "type": "wine"}},
            "version": "v0", "explicit": False}
    config = {"defaultSettings": {"winePrefix": "~/Games/Heroic/Prefixes/default", "defaultWinePrefixDir":
                                  "~/Games/Heroic/Prefixes", "wineVersion": {"bin": "/usr/bin/wine", "name": "Wine"}},
              "version": "v0"}
    library = {"games": [{"app_name": str(n), "title": "Game \"%d\" \\ ゲーム" % n, "install": {}} for n in range(20)]}
    return [json.dumps(game, indent=2).encode(), json.dumps(config).encode(),
            json.dumps(library, indent=2, ensure_ascii=False).encode("utf-8")]


def _font_of_names(name_table, collection=False):
    """A font file of one table, its name table (the real one of a font
    here), as the directory's rules lay it out; or a collection of two."""
    def font(at):
        directory = struct.pack(">IHHHH", 0x00010000, 1, 16, 0, 0)
        return directory + struct.pack(">4sIII", b"name", 0, at + 12 + 16, len(name_table)) + name_table
    if not collection:
        return font(0)
    first = 12 + 8
    one = font(first)
    return struct.pack(">4sHHI", b"ttcf", 1, 0, 2) + struct.pack(">II", first, first + len(one)) + one + font(
        first + len(one))


def font_files(folder):
    seeds = []
    for path in ("/usr/share/fonts/truetype/horai-umefont/ume-pgo4.ttf",
                 "/usr/share/fonts/truetype/monapo/monapo.ttf",
                 "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"):
        if not os.path.exists(path):
            continue
        with open(path, "rb") as file:
            data = file.read()
        (count,) = struct.unpack_from(">H", data, 4)
        for entry_at in range(12, 12 + 16 * count, 16):
            tag, _, at, length = struct.unpack_from(">4sIII", data, entry_at)
            if tag == b"name":
                table = data[at : at + length]
                seeds += [_font_of_names(table), _font_of_names(table, collection=True)]
    return seeds


def desktop_entries(folder):
    ours = entry.entry_text("/home/player/Games/Marquell Config (1)/marquell-config",
                            ["/home/player/.local/share/icons/hicolor/48x48/apps/marquell-config.png"],
                            ["/home/player/.local/share/icons"])
    wine8 = ("[Desktop Entry]\nName=Marquell\nExec=env WINEPREFIX=\"/home/player/somewhere\" wine-stable "
             "C:\\\\\\\\ProgramData\\\\\\\\Microsoft\\\\\\\\Windows\\\\\\\\Start\\\\ Menu\\\\\\\\Marquell.lnk\n"
             "Type=Application\nStartupNotify=true\nPath=/home/player/somewhere/dosdevices/c:/Games\n"
             "Icon=4C1A_Marquell.0\nStartupWMClass=marquell.exe\n")
    later = ("[Desktop Entry]\nName=Marquell 'x'\nExec=env \"WINEPREFIX=/home/player/some where\" wine "
             "\"C:\\\\\\\\Games\\\\\\\\Marquell.exe\" %U\nType=Application\n")
    return [ours.encode("utf-8"), wine8.encode("utf-8"), later.encode("utf-8")]


def search_caches(folder):
    path = os.path.join(folder, "search")
    cache = SearchCache(path, {})
    cache.new = {"/home/player/.wine/user.reg": (b"104250 1712345678123456789 393219", True),
                 "/home/player/odd\\name\nwith a line break/user.reg": (b"10 1 2", False)}
    cache.settled = 2**62
    cache.save()
    with open(path, "rb") as file:
        return [file.read()]


# Lutris' games table (lutris/database/schema.py, 0.5.13 and later).
_LUTRIS_GAMES = ("CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, sortname TEXT, slug TEXT, installer_slug TEXT, "
                 "parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, directory TEXT, updated DATETIME, "
                 "lastplayed INTEGER, installed INTEGER, installed_at INTEGER, year INTEGER, configpath TEXT, "
                 "has_custom_banner INTEGER, has_custom_icon INTEGER, has_custom_coverart_big INTEGER, playtime REAL, "
                 "service TEXT, service_id TEXT, discord_id TEXT)")


def pga_databases(folder):
    path = os.path.join(folder, "pga.db")
    if os.path.exists(path):
        os.remove(path)
    database = sqlite3.connect(path)
    with database:
        database.execute(_LUTRIS_GAMES)
        for n in range(3):
            database.execute("INSERT INTO games (name, slug, runner, directory, installed, configpath) VALUES "
                             "(?, ?, 'wine', ?, 1, ?)", ("Game %d ゲーム" % n, "game-%d" % n, "/home/p/Games/%d" % n,
                                                         "game-%d-1712345678" % n))
    database.close()
    with open(path, "rb") as file:
        return [file.read()]


def legendary_configs(folder):
    """config.ini as Legendary writes it (its LGDConf, a configparser)."""
    import configparser
    import io

    config = configparser.ConfigParser(comment_prefixes="/", allow_no_value=True)
    config.optionxform = str
    config["Legendary"] = {"log_level": "debug", "max_workers": "8", "; a note of its own": None}
    config["Marquell"] = {"wine_prefix": "/home/p/Games/Heroic Prefixes/Marquell", "wine_executable": "/usr/bin/wine"}
    config["Marquell.env"] = {"WINEPREFIX": "/home/p/Games/マーク エル", "DXVK_HUD": "0"}
    config["default.env"] = {"STEAM_COMPAT_DATA_PATH": "/home/p/compat %(x)s"}
    text = io.StringIO()
    config.write(text)
    return [text.getvalue().encode("utf-8")]


def goggame_infos(folder):
    info = {"gameId": "1207658924", "name": "Marquell ゲーム \"quoted\"", "playTasks": [
        {"category": "game", "isPrimary": True, "path": "Marquell.exe", "type": "FileTask"}], "rootGameId": "1207658924"}
    text = json.dumps(info, indent=4, ensure_ascii=False).encode("utf-8")
    return [text, b"\xef\xbb\xbf" + text]


def small_files(kind):
    return {
        "faugus config": [b'default-prefix="/home/p/Faugus"\nmango-hud=False\ndefault-runner="GE-Proton"\n'],
        "lutris.conf": [b"[lutris]\npga_path = /home/p/pga.db\nrunner_dir = ~/runners\n\n[services]\nsteam = True\n"],
        "update stamp": [b"1712345678\n", b"disable\n", b"  +1700000000 trailing\r\n"],
        "playonlinux.cfg": [b"ARCH=amd64\nVERSION=8.0\nVERSION=7.0\n"],
        "config_info": [b"8.0-104\n/home/p/.steam/root/steamapps/common/Proton 8.0/files/share/fonts/\n"
                        b"/home/p/.steam/root/steamapps/common/Proton 8.0/files/lib/\n"],
    }[kind]


_MADE = {"registry": registry, "export": export, "yaml": yaml_files, "vdf": vdf_files,
         "binary vdf": binary_vdf_files, "json": json_files, "font": font_files, "desktop entry": desktop_entries,
         "search cache": search_caches, "pga.db": pga_databases, "legendary config": legendary_configs,
         "goggame info": goggame_infos}


def seeds(kind, folder):
    """The seeds of a kind, made in folder (where a Wine prefix is kept for
    the next run); none where this machine lacks their writer."""
    os.makedirs(folder, exist_ok=True)
    if kind in _MADE:
        return _MADE[kind](folder)
    return small_files(kind)
