"""A home that holds, beside the prefix with Marquell's settings, a file
that its game launcher left damaged or that someone put there: nested past
any reader's depth, not UTF-8, a FIFO (whose open() blocks for ever), a
link to /dev/zero (read until memory runs out), a value of megabytes, a
font whose names claim gigabytes. The launcher from the release, as a
player starts it, ends in its time and answers with that prefix, with
status 0, and says the file as a problem of the search where a prefix may
be behind it."""

import os
import struct

import pytest

import homes
import players
import stand_ins
import wine_tools


def nested_yaml(first_key, depth):
    """A YAML mapping nested depth deep, in the block style of PyYAML's
    dumpers (which themselves stop far short of it)."""
    lines = [first_key + ":"] + ["  " * level + "k%d:" % level for level in range(1, depth)]
    return "\n".join(lines + ["  " * depth + "prefix: /nowhere", ""])


def a_steam_with_the_settings(home, sketch, prepared_prefix):
    """Steam, whose game Spacewar's prefix holds the settings, set up by a
    Proton of this machine's Wine's stamp: that prefix."""
    steam = homes.SteamHome(str(home))
    steam.add_proton("Proton 8.0", wine_tools.inf_stamp(), str(home) + ".proton-calls")
    return steam, steam.add_game(480, "Spacewar", lambda pfx: sketch(pfx, source=prepared_prefix))


def fifo(path):
    """A FIFO at path, with no writer: an open() of it blocks for ever."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.lexists(path):
        os.remove(path)
    os.mkfifo(path)
    return path


def linked(path, target):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.lexists(path):
        os.remove(path)
    os.symlink(target, path)
    return path


# Each damage: what it lays out in the home beside ~/.wine (which holds
# the settings) or Steam's game (laid out by a_steam_with_the_settings),
# and what of it the search says (none where no prefix can be behind it).

def _lutris_library_not_utf8(home, steam):
    data = os.path.join(str(home), ".local", "share")
    path = homes.lutris_library(data, [{"name": "Game", "slug": "game", "game_file": "game-1.yml"}])
    with open(path, "rb") as file:
        content = file.read()
    with open(path, "wb") as file:  # its schema, damaged in place: SQLite's error then quotes the damage
        file.write(content.replace(b"PRIMARY KEY", b"PRIMARY \xffEY", 1))
    return "Lutris' library %s could not be read (some of its text is not UTF-8)." % path


def unread(path, why):
    """What the search says of a game launcher's settings file that it
    could not read."""
    return ("The settings file %s could not be read (%s), so a prefix that it names may have been missed."
            % (path, why))


def _lutris_game_deep(home, steam):
    path = homes.write(os.path.join(str(home), ".config", "lutris", "games", "deep-1712345678.yml"),
                       nested_yaml("game", 331))
    return unread(path, "collections nested more than 100 deep")


def _bottle_deep(home, steam):
    folder = os.path.join(str(home), ".local", "share", "bottles", "bottles", "Deep")
    path = homes.write(os.path.join(folder, "bottle.yml"), nested_yaml("Parameters", 331))
    return unread(path, "collections nested more than 100 deep")


def _heroic_game_deep(home, steam):
    path = homes.write(os.path.join(str(home), ".config", "heroic", "GamesConfig", "Deep.json"),
                       '{"Deep": {"winePrefix": ' + "[" * 994 + "]" * 994 + "}}")
    return unread(path, "arrays or objects nested more than 100 deep")


def _heroic_game_urandom(home, steam):
    path = linked(os.path.join(str(home), ".config", "heroic", "GamesConfig", "Noise.json"), "/dev/urandom")
    return unread(path, "it is not a regular file")


def _lutris_conf(text):
    """Lutris' lutris.conf, damaged (configparser, which Lutris writes it
    with, takes time that grows with the square of such damage)."""
    def lay_out(home, steam):
        homes.write(os.path.join(str(home), ".config", "lutris", "lutris.conf"), text)
    return lay_out


def _legendary_config(text, why):
    """Legendary's config.ini, damaged: what the search says of it."""
    def lay_out(home, steam):
        path = homes.write(os.path.join(str(home), ".config", "legendary", "config.ini"), text)
        return "Legendary's settings %s could not be read (%s)." % (path, why)
    return lay_out


def _steams_libraries(how):
    def lay_out(home, steam):
        lists = [os.path.join(steam.root, name, "libraryfolders.vdf") for name in ("steamapps", "config")]
        for path in lists:
            how(path)
        return ("Steam's lists of its libraries %s could not be read, so the games' prefixes in its other libraries may "
                "have been missed." % ", ".join("%s (it is not a regular file)" % path for path in lists))
    return lay_out


def _another_prefixs_registry(how):
    def lay_out(home, steam):
        other = os.path.join(str(home), ".local", "share", "wineprefixes", "other")
        homes.write(os.path.join(other, "system.reg"), "WINE REGISTRY Version 2\n")
        how(os.path.join(other, "user.reg"))
        return ("The Wine prefix %s could not be searched: its registry file %s cannot be read (it is not a regular "
                "file)." % (other, os.path.join(other, "user.reg")))
    return lay_out


def _steam_file(name):
    """A FIFO at a file of the Steam game's that a start reads."""
    def lay_out(home, steam):
        fifo({"app manifest": os.path.join(steam.root, "steamapps", "appmanifest_480.acf"),
              "config_info": os.path.join(steam.compatdata(480), "config_info")}[name])
    return lay_out


def _wine_menu_entry(home, steam):
    fifo(os.path.join(str(home), ".local", "share", "applications", "wine", "Programs", "Game.desktop"))


def _search_cache(home, steam):
    fifo(os.path.join(players.cache(home), "search"))


DAMAGES = {
    # A traceback, each: UnicodeDecodeError, RecursionError, MemoryError.
    "Lutris' pga.db whose schema is not UTF-8": _lutris_library_not_utf8,
    "a Lutris game file nested 331 deep": _lutris_game_deep,
    "a bottle.yml nested 331 deep": _bottle_deep,
    "a Heroic game's JSON nested 994 deep": _heroic_game_deep,
    "a Heroic game's JSON a link to /dev/urandom": _heroic_game_urandom,
    # Time that grew with the square of the damage.
    "lutris.conf of 150,000 lines that are no settings": _lutris_conf("[lutris]\n" + "no setting here\n" * 150000),
    "lutris.conf with a line of 100,000 tabs": _lutris_conf("[lutris]\nrunner_dir" + "\t" * 100000 + "x\n"),
    "lutris.conf with a value continued over 1,000,000 lines": _lutris_conf("[lutris]\nrunner_dir = a\n"
                                                                          + "  True\n" * 1000000),
    "Legendary's config.ini with a line of 100,000 tabs": _legendary_config(
        "[Marquell]\nwine_prefix" + "\t" * 100000 + "x\n", "a line with a run of blanks that no setting holds"),
    # configparser's own fault.
    "Legendary's config.ini whose key without a value goes on below": _legendary_config(
        "[Marquell]\nwine_prefix\n  marquell\n", "a key without a value continued on the next line"),
    "Steam's libraryfolders.vdf a link to /dev/zero": _steams_libraries(lambda path: linked(path, "/dev/zero")),
    "another prefix's user.reg a link to /dev/zero": _another_prefixs_registry(lambda path: linked(path, "/dev/zero")),
    # A start that never ended.
    "Steam's libraryfolders.vdf a FIFO": _steams_libraries(fifo),
    "another prefix's user.reg a FIFO": _another_prefixs_registry(fifo),
    "the Steam game's app manifest a FIFO": _steam_file("app manifest"),
    "the Steam game's config_info a FIFO": _steam_file("config_info"),
    "a Wine menu entry a FIFO": _wine_menu_entry,
    "the search's cache a FIFO": _search_cache,
}


@pytest.mark.parametrize("damage", sorted(DAMAGES))
def test_a_damaged_file_beside_the_prefix_is_survived_and_said(release, tmp_path, sketch, prepared_prefix, machine,
                                                               damage):
    home = tmp_path / "home"
    steam, expected = a_steam_with_the_settings(home, sketch, prepared_prefix)
    problem = DAMAGES[damage](home, steam)
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and plan.get("prefix") == expected, output
    assert "Traceback" not in output and "stopped on an error of its own" not in output, output
    if problem:
        assert "Not everything could be searched" in output and problem in output, output


def a_big_binary_value(prefix):
    """The prefix's user.reg with a value of 4 MB as the wineserver writes
    one (hex data continued over lines of 80 columns, 12 MB of them), and
    one character that another program wrote unescaped: a reader must not
    take time that grows faster than the file."""
    row = ",".join(["a5"] * 25)
    lines = ['"Blob"=hex:' + row + ",\\"] + ["  " + row + ",\\"] * (4 * 2**20 // 25) + ["  00"]
    with open(os.path.join(prefix, "user.reg"), "a", encoding="utf-8") as file:
        file.write("\n[Software\\\\Big] 1712345678\n#time=1da8b8b5e3c1a2e\n" + "\n".join(lines) + "\n\n"
                   "[Software\\\\Notes] 1712345678\n\"Written by hand\"=\"café\"\n")


def a_font_that_claims_gigabytes(prefix):
    """In the prefix's C:\\windows\\Fonts, a font of 786 KB whose name table
    holds 65,535 names, each naming 65,535 bytes of the table itself (its
    strings begin inside its records): read without limits, 4 GB."""
    records = b"".join(struct.pack(">6H", 3, 1, 0x409, 1, 65535, record % 60000) for record in range(65535))
    table = struct.pack(">HHH", 0, 65535, 6) + records
    font = struct.pack(">IHHHH", 0x00010000, 1, 16, 0, 0) + struct.pack(">4sIII", b"name", 0, 28, len(table)) + table
    homes.write(os.path.join(prefix, "drive_c", "windows", "Fonts", "huge-names.ttf"), font, "wb")


@pytest.mark.parametrize("damage", [a_big_binary_value, a_font_that_claims_gigabytes])
def test_a_large_or_greedy_file_in_the_prefix_costs_a_start_no_more_than_its_size(release, tmp_path, prefix_copy,
                                                                                  machine, wine, damage):
    """The start runs (with a stand-in Wine that ends at once), so the
    preparation reads the prefix's user.reg whole and looks at its fonts
    folder (the prefix lacks a fitting font: see test_prepare); it ends
    within the seconds that a start that runs no Wine has."""
    prefix = prefix_copy("noto-prepared64")
    damage(prefix)
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=prefix)
    assert status == 0 and "Traceback" not in output, output
    (call,) = stand_ins.wine_calls(wine)
    assert call["WINEPREFIX"] == prefix
    # The font that fits was missing: the release's is there now.
    assert "It copied the font Ume P Gothic" in output, output
