"""The prefixes that hold Marquell's keys, from the release as a player
starts it: in which order the chooser lists them (the prefixes that hold
settings first; among them a game launcher's and a game's menu entry's,
then those that only the search of the home found, then winetricks', then
~/.wine), what its "Kept by" column says of each,
and the one prefix whose keys hold no setting (as a cancelled dialog
leaves a new ~/.wine), which is taken only with the player's word. The
dialog tool is a stand-in for zenity, which would wait for a person; Wine
is a stand-in that records its start."""

import os

import pytest

import homes
import players
import stand_ins


def steam_game(home, sketch, source):
    return homes.SteamHome(str(home)).add_game(480, "Spacewar", lambda path: sketch(path, source=source))


def menu_entry(home, sketch, source):
    """A prefix that only a menu entry of Wine's names (as its menu builder
    writes one for an installed game: see test_wine_menus)."""
    prefix = sketch(str(home / "Apps" / "marquell"), source=source)
    homes.write(str(home / ".local" / "share" / "applications" / "wine" / "Programs" / "Marquell.desktop"),
                '[Desktop Entry]\nName=Marquell\nExec=env WINEPREFIX="%s" wine C:\\\\\\\\Marquell.lnk\n'
                'Type=Application\n' % prefix)
    return prefix


def winetricks(home, sketch, source):
    return sketch(str(home / ".local" / "share" / "wineprefixes" / "marquell"), source=source)


def wines_default(home, sketch, source):
    return sketch(str(home / ".wine"), source=source)


def found_in_home(home, sketch, source):
    """A prefix that no rule leads to, which the search of the home finds
    (the rules having found none with settings): its registry files and
    its drive C:, as Wine makes them."""
    prefix = sketch(str(home / "Spiele" / "Marquell" / "prefix"), source=source)
    os.makedirs(os.path.join(prefix, "drive_c", "users"), exist_ok=True)
    return prefix


# What the "Kept by" column says of each, in each language.
KEPT_BY = {
    "en": {steam_game: "Steam: Spacewar", menu_entry: "Wine's menu entry: Marquell", winetricks: "winetricks",
           wines_default: "Wine's default prefix", found_in_home: "found by searching the home",
           "without settings": "%s, no settings yet"},
    "ja": {steam_game: "Steam: Spacewar", menu_entry: "Wineのメニュー項目: Marquell", winetricks: "winetricks",
           wines_default: "Wineの既定のプレフィックス", found_in_home: "ホームの検索で見つけたもの",
           "without settings": "%s（設定の値なし）"},
}
LOCALES = {"en": "en_US.UTF-8", "ja": "ja_JP.UTF-8"}

# The prefixes of a home, each with settings or with the keys alone, in the
# order the sources find them (plain Wine's first); and the order the
# chooser lists them in.
HOMES = [
    ("each with settings", [(wines_default, True), (winetricks, True), (menu_entry, True), (steam_game, True)],
     [steam_game, menu_entry, winetricks, wines_default]),
    ("a ~/.wine of keys alone and a game's", [(wines_default, False), (steam_game, True)],
     [steam_game, wines_default]),
    ("a game's of keys alone and a ~/.wine", [(wines_default, True), (steam_game, False)],
     [wines_default, steam_game]),
    # The rules' prefixes hold no setting, so the home is searched too.
    ("a ~/.wine of keys alone and one that the search of the home finds", [(wines_default, False),
                                                                           (found_in_home, True)],
     [found_in_home, wines_default]),
]


@pytest.mark.parametrize("language", ["en", "ja"])
@pytest.mark.parametrize("kinds, listed", [row[1:] for row in HOMES], ids=[row[0] for row in HOMES])
def test_the_chooser_lists_the_games_prefixes_first_and_says_who_keeps_each(release, tmp_path, sketch, prepared_prefix,
                                                                            keys_prefix, machine, wine, kinds, listed,
                                                                            language):
    home = tmp_path / "home"
    made = {kind: os.path.realpath(kind(home, sketch, prepared_prefix if settings else keys_prefix))
            for kind, settings in kinds}
    without = {kind for kind, settings in kinds if not settings}
    labels = KEPT_BY[language]
    expected = [(made[kind], labels["without settings"] % labels[kind] if kind in without else labels[kind])
                for kind in listed]
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity", status=1)  # Cancel
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None,
                                   LANG=LOCALES[language])
    assert status == 0 and stand_ins.wine_calls(wine) == [], output
    (question,) = zenity.calls()
    rows = question[question.index("--print-column") + 2 :]
    # (Its path whole in a hidden column, which zenity prints, then who
    # keeps it, then its path as the window has room for it.)
    assert [tuple(rows[index + 1 : index + 3]) for index in range(0, len(rows), 4)] == expected
    assert rows[::4] == ["TRUE"] + ["FALSE"] * (len(expected) - 1)  # the first picked to begin with
    # From a terminal, the same list, and the first in the command to copy.
    status, output = players.start([players.launcher(release)], home, machine, LANG=LOCALES[language])
    assert status == 1
    assert [line.strip() for line in output.splitlines() if line.startswith("    /")] == [
        "%s (%s)" % row for row in expected]
    (command,) = [line.strip() for line in output.splitlines() if line.strip().startswith("WINEPREFIX=")]
    assert command.startswith("WINEPREFIX=%s " % expected[0][0])


def only_keys(home, sketch, keys_prefix):
    """A home whose only prefix with Marquell's keys, ~/.wine, holds no
    setting: after a yes to making it, and Cancel in the dialog."""
    return wines_default(home, sketch, keys_prefix)


@pytest.mark.parametrize("answer", [0, 1], ids=["yes", "no"])
def test_the_one_prefix_whose_keys_hold_no_setting_is_asked_of_first_from_the_desktop(
        release, tmp_path, sketch, keys_prefix, machine, wine, answer):
    home = tmp_path / "home"
    prefix = only_keys(home, sketch, keys_prefix)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity", status=answer)
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 0, output
    (shown,) = zenity.shown()
    assert shown.kind == "question" and shown.fits and shown.buttons == ["Open it", "Cancel"]
    assert shown.says("The only Wine prefix with Marquell's keys, %s (Wine's default prefix), holds no settings in "
                      "them" % prefix)
    assert shown.default == "Open it"  # opening it makes nothing
    calls = stand_ins.wine_calls(wine)
    if answer == 0:
        assert [call["WINEPREFIX"] for call in calls] == [prefix]
    else:
        assert calls == [] and "was not opened; nothing was started" in output


def test_from_a_terminal_the_one_prefix_whose_keys_hold_no_setting_is_used_with_a_warning(
        release, tmp_path, sketch, keys_prefix, machine, wine):
    home = tmp_path / "home"
    prefix = only_keys(home, sketch, keys_prefix)
    status, output = players.start([players.launcher(release)], home, machine)
    assert status == 0, output
    assert "holds no settings in them" in output and "to edit another prefix, name it in WINEPREFIX" in output
    assert [call["WINEPREFIX"] for call in stand_ins.wine_calls(wine)] == [prefix]


def test_without_a_terminal_or_a_dialog_tool_the_one_prefix_whose_keys_hold_no_setting_is_not_opened(
        release, tmp_path, sketch, keys_prefix, machine, wine):
    home = tmp_path / "home"
    prefix = only_keys(home, sketch, keys_prefix)
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 1 and stand_ins.wine_calls(wine) == [], output
    (printed,) = [line.strip() for line in output.splitlines() if line.strip().startswith("WINEPREFIX=")]
    status, plan, output = players.dry_run_command(["sh", "-c", printed + " --dry-run"], home, machine)
    assert status == 0 and plan["prefix"] == prefix, output


def test_a_dry_run_says_the_one_prefix_holds_the_keys_alone(release, tmp_path, sketch, keys_prefix, machine, wine):
    home = tmp_path / "home"
    prefix = only_keys(home, sketch, keys_prefix)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity")
    status, plan, output = players.dry_run(release, home, machine, MARQUELL_MESSAGES=None)
    assert status == 0 and plan["prefix"] == prefix and zenity.calls() == [], output
    assert ("prefix found as: the one prefix that holds Marquell's keys, without settings in them (a start asks "
            "first in a dialog; from a terminal it warns)") in output.splitlines()
