"""The launcher's readers, each called as the launcher calls it on a file of
a player's home, and the errors by which each may refuse a file: its own
format error. Any other exception is a crash.

Readers of a file (not of its content) are given the input in a file of
their own, in a folder of the worker's."""

import io
import os

from marquell_config.formats import binary_vdf, desktop_entry, dumped_yaml, font_names, json_text
from marquell_config.formats import steam_vdf, wine_registry
from marquell_config.host import Home
from marquell_config.search import cache as search_cache
from marquell_config.japanese_text import code_page, fonts
from marquell_config.sources import faugus, legendary, lutris, minigalaxy, playonlinux
from marquell_config.wine import prefix, proton_record


class Reader:
    """name: as the report says it; read(data, folder): reads the input
    (folder: a scratch folder of its own); refusals: the exceptions by
    which it refuses a file; seeds: the kind of seeds it starts from."""

    def __init__(self, name, read, refusals, seeds):
        self.name = name
        self.read = read
        self.refusals = refusals
        self.seeds = seeds


def _saved_text(data):
    # As RegistryFiles.text gives it.
    return data.decode("utf-8", "replace")


def _file(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as file:
        file.write(data)
    return path


def _export(data, folder):
    return wine_registry.read_export(data, "HKEY_CURRENT_USER")


def _yaml(data, folder):
    return dumped_yaml.read(data)


def _json(data, folder):
    return json_text.loads(data)


def _desktop_entry(data, folder):
    """As the search reads Wine's menu entries (sources/wine_menus) and
    --remove-from-menu its own."""
    keys = desktop_entry.read(data.decode("utf-8", "replace"))
    arguments = desktop_entry.exec_arguments(keys.get("Exec", ""))
    desktop_entry.unescape(keys.get("Name", ""))
    desktop_entry.unescape_list(keys.get("X-MarquellConfig-Icons", ""))
    return arguments


class Said(Exception):
    """A file that a source refused, saying why (a problem of the search),
    as it should."""


def _library(data, folder):
    """Lutris' pga.db, which the Lutris source reads: one it cannot read is
    a problem of the search, said."""
    home = os.path.join(folder, "home")
    os.makedirs(os.path.join(home, ".local", "share", "lutris"), exist_ok=True)
    _file(os.path.join(home, ".local", "share", "lutris"), "pga.db", data)
    source = lutris.Lutris(Home(home, {}))
    rows = source._library(source.installations[0])
    if source.problems:
        raise Said(source.problems)
    return rows


def _lutris_conf(data, folder):
    return lutris._lutris_conf(_file(folder, "lutris.conf", data))


def _update_stamp(data, folder):
    _file(folder, ".update-timestamp", data)
    return prefix.update_stamp(folder)


def _playonlinux(data, folder):
    _file(folder, "playonlinux.cfg", data)
    return playonlinux.settings(folder)


def _config_info(data, folder):
    _file(folder, "config_info", data)
    return proton_record.named_proton(folder)


def _legendary_config(data, folder):
    """Legendary's config.ini: one it cannot read is a problem of the
    search, said."""
    source = legendary.Legendary(Home(folder, {}))
    sections = source._read_config(_file(folder, "config.ini", data))
    if source.problems:
        raise Said(source.problems)
    return sections


def _faugus_config(data, folder):
    return faugus._key_values(_file(folder, "config.ini", data))


def _goggame_info(data, folder):
    _file(folder, "goggame-1207658924.info", data)
    return minigalaxy._game_name(folder)


def _font(data, folder):
    return font_names.names_in(io.BytesIO(data), len(data))


READERS = [
    Reader("user.reg, whole", lambda data, folder: wine_registry.parse_saved(_saved_text(data)),
           (wine_registry.FormatError,), "registry"),
    Reader("user.reg, the preparation's keys",
           lambda data, folder: wine_registry.parse_saved(_saved_text(data), fonts.KEYS + (code_page.INTERNATIONAL_KEY,),
                                                          names_only=(fonts.EXTERNAL_FONTS_KEY,)),
           (wine_registry.FormatError,), "registry"),
    Reader("user.reg, the search's key", lambda data, folder: wine_registry.has_key(data, prefix.MARQUELL_KEY),
           (), "registry"),
    Reader("system.reg's head", lambda data, folder: wine_registry.arch_in(data[:4096]), (), "registry"),
    Reader("regedit's export", _export, (wine_registry.FormatError,), "export"),
    Reader("Steam's text VDF", lambda data, folder: steam_vdf.loads(data.decode("utf-8", "replace")),
           (steam_vdf.FormatError,), "vdf"),
    Reader("Steam's binary VDF", lambda data, folder: binary_vdf.loads(data), (binary_vdf.FormatError,),
           "binary vdf"),
    Reader("Lutris' and Bottles' YAML", _yaml, (dumped_yaml.FormatError,), "yaml"),
    Reader("Heroic's JSON", _json, (json_text.FormatError,), "json"),
    Reader("a font's names", _font, (font_names.FormatError,), "font"),
    Reader("a desktop entry", _desktop_entry, (desktop_entry.FormatError,), "desktop entry"),
    Reader("the search's cache", lambda data, folder: search_cache.entries(data), (), "search cache"),
    Reader("Lutris' pga.db", _library, (Said,), "pga.db"),
    Reader("lutris.conf", _lutris_conf, (), "lutris.conf"),
    Reader("a prefix's .update-timestamp", _update_stamp, (), "update stamp"),
    Reader("PlayOnLinux's playonlinux.cfg", _playonlinux, (), "playonlinux.cfg"),
    Reader("Proton's config_info", _config_info, (), "config_info"),
    Reader("Legendary's config.ini", _legendary_config, (Said,), "legendary config"),
    Reader("Faugus' config.ini", _faugus_config, (), "faugus config"),
    Reader("Minigalaxy's goggame info", _goggame_info, (), "goggame info"),
]
