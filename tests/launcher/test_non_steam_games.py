"""Games added to Steam with "Add a Non-Steam Game": their names, from the
binary shortcuts.vdf that Steam keeps for each user, written here by
ValvePython's vdf (binary_dumps, as Steam lays the file out: a top block
"shortcuts", an entry a game, "appid" a signed 32-bit number), read by the
launcher's own reader."""

import os
import random
import struct
import zlib

import pytest
import vdf

import homes
import players
import stand_ins
from marquell_config.formats import binary_vdf


def as_dicts(block):
    return {key: as_dicts(value) if isinstance(value, binary_vdf.Block) else value for key, value in block.items}


def random_document(rng, depth=0):
    document = {}
    for index in range(rng.randint(0, 5)):
        key = "".join(rng.choice("abcXYZ_ 0123456789é漢字") for _ in range(rng.randint(1, 10))) + str(index)
        roll = rng.random()
        if depth < 3 and roll < 0.2:
            document[key] = random_document(rng, depth + 1)
        elif roll < 0.45:
            document[key] = rng.randint(-2 ** 31, 2 ** 31 - 1)
        elif roll < 0.55:
            document[key] = vdf.UINT_64(rng.randint(0, 2 ** 64 - 1))
        elif roll < 0.6:
            document[key] = vdf.INT_64(rng.randint(-2 ** 63, 2 ** 63 - 1))
        elif roll < 0.65:
            document[key] = struct.unpack("<f", struct.pack("<f", rng.uniform(-1e6, 1e6)))[0]
        else:
            document[key] = "".join(rng.choice("ab \"'\\/:漢字é\t") for _ in range(rng.randint(0, 40)))
    return document


def test_binary_files_read_as_valvepythons_vdf_writes_them():
    rng = random.Random(26)
    for _ in range(300):
        document = random_document(rng)
        data = vdf.binary_dumps(document)
        if data:  # (the writer writes nothing at all, not even the end, for no entries)
            data += b"data that Steam left after the file"
        assert as_dicts(binary_vdf.loads(data)) == document


@pytest.mark.parametrize("cut", [2, 5, 20])  # (without its last end, it is whole)
def test_a_file_cut_short_is_a_format_error(cut):
    data = vdf.binary_dumps({"shortcuts": {"0": {"appid": -5, "AppName": "Marquell"}}})
    with pytest.raises(binary_vdf.FormatError):
        binary_vdf.loads(data[:-cut])


def add_shortcut(steam_root, user, entry):
    """A game in the user's shortcuts.vdf, as the Steam client keeps them
    (the entries after the ones already there)."""
    path = os.path.join(steam_root, "userdata", str(user), "config", "shortcuts.vdf")
    shortcuts = vdf.binary_loads(open(path, "rb").read()) if os.path.exists(path) else {"shortcuts": {}}
    entry = dict({"icon": "", "ShortcutPath": "", "LaunchOptions": "", "IsHidden": 0, "AllowDesktopConfig": 1,
                  "OpenVR": 0, "LastPlayTime": 1712345678, "tags": {}}, **entry)
    shortcuts["shortcuts"][str(len(shortcuts["shortcuts"]))] = entry
    homes.write(path, vdf.binary_dumps(shortcuts), mode="wb")


def non_steam_game(steam, sketch, appid, name, exe='"/home/player/Games/Marquell/Marquell.exe"', old=False):
    """A non-Steam game run with a Proton: its prefix in compatdata/<appid
    taken unsigned>, and its shortcut (as an old Steam wrote it: without
    appid, its keys in lower case)."""
    entry = {"appname": name, "exe": exe, "StartDir": '"/home/player/Games/Marquell/"'} if old else {
        "appid": appid, "AppName": name, "Exe": exe, "StartDir": '"/home/player/Games/Marquell/"'}
    add_shortcut(steam.root, 12345678, {"appid": -42, "AppName": "Another game", "Exe": '"/x.exe"'})
    add_shortcut(steam.root, 12345678, entry)
    if old:
        # The folder of such a game, as Steam named it and protontricks reads it.
        appid = zlib.crc32((exe + name).encode("utf-8")) | 0x80000000
    return sketch(os.path.join(steam.compatdata(appid & 0xFFFFFFFF), "pfx"))


@pytest.mark.parametrize("steam_kind", ["native", "Flatpak", "an old Steam's shortcut"])
def test_a_non_steam_games_prefix_carries_its_name(tmp_path, sketch, steam_kind):
    root = str(tmp_path / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam") \
        if steam_kind == "Flatpak" else None
    steam = homes.SteamHome(str(tmp_path), linked=root is None, root=root)
    pfx = non_steam_game(steam, sketch, -1510087370, "マーク エル (Non-Steam)", old=steam_kind.startswith("an old"))
    if not steam_kind.startswith("an old"):
        assert os.path.basename(os.path.dirname(pfx)) == "2784879926"
    (found,) = homes.catalogue(tmp_path).search().prefixes
    assert (found.path, found.game_launcher, found.title) == (pfx, "Steam", "マーク エル (Non-Steam)")


def test_the_chooser_and_the_refusal_name_the_non_steam_games(release, tmp_path, sketch, prepared_prefix, machine,
                                                              wine):
    """Two non-Steam games whose prefixes hold the settings, set up by a
    Proton that is not here: the chooser offers both by name, and the
    refusal of the one picked names it."""
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    prefixes = [non_steam_game(steam, lambda path: sketch(path, source=prepared_prefix), appid, name)
                for appid, name in ((-1510087370, "マーク エル"), (-7, "Marquell Gold"))]
    for pfx in prefixes:
        homes.stamp_prefix(pfx, "1234567890")
    machine.desktop = "KDE"
    asked = machine.dialog_tool("kdialog", answer=prefixes[0] + "\n")
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    choice, refusal = asked.calls()
    assert "%s (Steam: マーク エル)" % prefixes[0] in choice and "%s (Steam: Marquell Gold)" % prefixes[1] in choice
    assert status == 1 and any('belongs to Steam (the game "マーク エル")' in word for word in refusal), output
    assert stand_ins.wine_calls(wine) == []
