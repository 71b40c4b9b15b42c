"""Names that a home's folders and game launchers' files may hold, as the
player is shown them: a terminal's escapes (a window title set, the screen
cleared), a line break or a carriage return that would start a line of
the dry run's plan (which scripts read line by line) or of the terminal's
list of prefixes, and names of thousands of characters, which the
chooser's window must still show its columns beside. From the release, as
a player starts it."""

import os
import unicodedata

import pytest

import homes
import players
import stand_ins
import wine_tools

# The names of a Steam game (appmanifest's name) that holds the settings.
NAMES = {
    "a window title's and clear-screen escapes": "Marquell \x1b]0;owned\x07\x1b[2J\x1b[H",
    "a line break and a key of the plan": "Marquell\nwine: /evil",
    "a carriage return": "Marquell\rprefix: /evil",
    "C1 controls": "Marquell \x9b31m\x85",
    "5,000 characters": "Marquell " + "long " * 999,
    "2,500 wide characters": "マーク" * 834,
}
# What the chooser's window has room for, in columns (a wide character
# takes two): the prefix, and who keeps it.
PREFIX_COLUMNS, KEPT_BY_COLUMNS = 60, 44


def raw_controls(text):
    """The control characters in text, but its line breaks."""
    return [character for character in text if unicodedata.category(character) in ("Cc", "Zl", "Zp")
            and character != "\n"]


def proton_calls(home):
    return str(home) + ".proton-calls"


def columns(text):
    return sum(2 if unicodedata.east_asian_width(character) in "WF" else 1 for character in text)


def a_game_beside_wines_prefix(home, sketch, prepared_prefix, name):
    """Steam's game of that name and ~/.wine, both holding the settings:
    the game's prefix. Its Proton records its calls (proton_calls) and
    ends at once, as if the dialog had been closed."""
    steam = homes.SteamHome(str(home))
    steam.add_proton("Proton 8.0", wine_tools.inf_stamp(), proton_calls(home), runs=False)
    sketch(str(home / ".wine"), source=prepared_prefix)
    return steam.add_game(480, name, lambda pfx: sketch(pfx, source=prepared_prefix))


@pytest.mark.parametrize("name", sorted(NAMES))
def test_a_name_reaches_the_terminal_escaped(release, tmp_path, sketch, prepared_prefix, machine, wine, name):
    """From a terminal, two prefixes are listed, with their games' names,
    and the player is told to pick one."""
    home = tmp_path / "home"
    game = a_game_beside_wines_prefix(home, sketch, prepared_prefix, NAMES[name])
    status, output = players.start([players.launcher(release)], home, machine)
    assert status == 1 and "Several Wine prefixes hold Marquell's settings" in output, output
    assert raw_controls(output) == [], output
    (listed,) = [line for line in output.splitlines() if line.startswith("    %s (" % game)]
    assert listed.startswith("    %s (Steam: Marquell" % game) or "マーク" in listed, output
    assert stand_ins.wine_calls(wine) == []


@pytest.mark.parametrize("tool", ["zenity", "kdialog"])
@pytest.mark.parametrize("name", sorted(NAMES))
def test_the_chooser_shows_a_name_escaped_and_cut_to_its_window(release, tmp_path, sketch, prepared_prefix, machine,
                                                                wine, name, tool):
    home = tmp_path / "home"
    game = a_game_beside_wines_prefix(home, sketch, prepared_prefix, NAMES[name])
    machine.desktop = "KDE" if tool == "kdialog" else "GNOME"
    asked = machine.dialog_tool(tool, answer=game + "\n")
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 0, output
    (call,) = stand_ins.wine_calls(proton_calls(home))
    assert call["WINEPREFIX"] == game
    (question,) = asked.calls()
    if tool == "zenity":
        # After its options: a row's mark, its prefix whole (hidden, what
        # zenity prints), and what the row shows: who keeps it, the prefix.
        rows = question[question.index("--print-column") + 2 :]
        shown = {rows[at + 1]: (rows[at + 3], rows[at + 2]) for at in range(0, len(rows), 4)}
    else:
        # A row's tag (the prefix, whole, which kdialog prints), then what
        # it shows: "prefix (kept by)".
        rows = question[question.index("--radiolist") + 2 :]
        shown = {rows[at]: tuple(rows[at + 1][:-1].split(" (", 1)) for at in range(0, len(rows), 3)}
    assert sorted(shown) == sorted([game, str(home / ".wine")])
    for prefix, kept_by in shown.values():
        assert columns(prefix) <= PREFIX_COLUMNS and columns(kept_by) <= KEPT_BY_COLUMNS, (prefix, kept_by)
        assert raw_controls(prefix + kept_by) == [], (prefix, kept_by)
    assert shown[game][1].startswith(("Steam: Mar", "Steam: マー")), shown[game]


# Folder names of a prefix that holds the settings, as the plan writes
# them.
FOLDERS = {
    "a line break and a key of the plan": ("marquell\nwine: evil", "marquell\\nwine: evil"),
    "a carriage return": ("marquell\rprogram: evil", "marquell\\rprogram: evil"),
    "a terminal's escape": ("marquell\x1b[2J", "marquell\\x1b[2J"),
    "a tab": ("marquell\tprefix", "marquell\\tprefix"),
}
PLAN_LINES = ["prefix", "program", "wine", "prefix found as", "game", "new prefix", "build owner", "build name",
              "build folder", "prefix stamp", "build hints", "proton record", "build chosen as", "updates the prefix"]


@pytest.mark.parametrize("folder", sorted(FOLDERS))
def test_the_plan_keeps_each_value_on_its_line(release, tmp_path, sketch, prepared_prefix, machine, wine, folder):
    name, planned = FOLDERS[folder]
    home = tmp_path / "home"
    prefix = sketch(str(home / ".local" / "share" / "wineprefixes" / name), source=prepared_prefix)
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and raw_controls(output) == [], output
    lines = [line for line in output.splitlines() if not line.startswith("marquell-config: ")]
    assert [line.split(": ", 1)[0] for line in lines] == PLAN_LINES, output
    assert plan["prefix"] == os.path.join(os.path.dirname(prefix), planned)


@pytest.mark.parametrize("name", ["Games \x1b]0;owned\x07\x1b[2J", "Games\nmarquell-config: Using the Wine prefix /evil"])
def test_what_the_search_says_of_a_path_shows_it_escaped(release, tmp_path, sketch, prepared_prefix, machine, name):
    """A library that Steam lists and that is not there is named, in a line
    of its own, whatever its path holds."""
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    steam.add_proton("Proton 8.0", wine_tools.inf_stamp(), proton_calls(home), runs=False)
    game = steam.add_game(480, "Spacewar", lambda pfx: sketch(pfx, source=prepared_prefix))
    steam.libraries.append(str(tmp_path / "drive" / name))
    steam.write_libraries()
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and plan["prefix"] == game, output
    assert raw_controls(output) == [] and "The Steam library %s" % str(tmp_path / "drive") in output, output
    assert [line for line in output.splitlines() if line.startswith("marquell-config: Using")] == [
        "marquell-config: Using the Wine prefix %s of the game \"Spacewar\" (Steam), which holds Marquell's "
        "settings." % game]


@pytest.mark.parametrize("name", ["prefix \x1b]0;owned\x07", "prefix \x1b[2J\x1b[H", "prefix \x9b31m"])
def test_a_refusal_that_names_a_file_shows_it_escaped(release, tmp_path, machine, name):
    """WINEPREFIX naming a file, whatever its name holds: the refusal says
    it, escaped as everything the launcher says is."""
    path = homes.write(str(tmp_path / name), "not a prefix\n")
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=path)
    assert status == 1 and "which is a file, not a Wine prefix's folder" in output, output
    assert raw_controls(output) == [], output
