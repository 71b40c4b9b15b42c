"""Started without a terminal (from a file manager or the desktop's menu),
from the unpacked release: what needs reading and the choice between
prefixes reach the desktop's dialog tool (zenity, kdialog on KDE's desktop,
xmessage where neither is there, which shows but cannot ask), whole; a dry
run asks nothing. The dialog tools are stand-ins that answer as a player
would and show as the real ones do (the real ones wait for a person)."""

import os

import pytest

import homes
import players
import sealed
import stand_ins


@pytest.mark.parametrize("desktop, tool", [("GNOME", "zenity"), ("KDE", "kdialog")])
def test_started_without_a_terminal_it_asks_which_prefix_in_a_dialog(release, tmp_path, sketch, prepared_prefix,
                                                                     machine, wine, desktop, tool):
    home = tmp_path / "home"
    chosen, _ = players.two_prefixes(home, sketch, prepared_prefix)
    machine.desktop = desktop
    asked = machine.dialog_tool(tool, answer=chosen + "\n")
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 0, output
    (question,) = asked.calls()
    # A row (the first, winetricks' prefix, before ~/.wine) is picked to
    # begin with, so that OK always picks one.
    first = question.index(os.path.realpath(chosen))
    assert "--radiolist" in question and question[first + (2 if tool == "kdialog" else -2)] in ("on", "TRUE")
    assert os.path.realpath(chosen) in question
    (call,) = stand_ins.wine_calls(wine)
    assert call["WINEPREFIX"] == os.path.realpath(chosen) and call["arguments"][-1].endswith("MarquellConfig-x64.exe")


@pytest.mark.parametrize("answer, status, asked", [("", 1, 1), ("\n", 0, 3)])
def test_a_choice_closed_or_left_empty_ends_quietly(release, tmp_path, sketch, prepared_prefix, machine, wine, answer,
                                                    status, asked):
    """Cancel, Escape and the close box are an answer; OK with no row picked
    asks again."""
    home = tmp_path / "home"
    players.two_prefixes(home, sketch, prepared_prefix)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity", answer=answer, status=status)
    code, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    calls = zenity.calls()
    assert len(calls) == asked and all("--list" in call for call in calls), calls  # no error box
    assert code == 0 and "nothing was started" in output
    assert stand_ins.wine_calls(wine) == []


def test_a_dry_run_answers_without_dialogs(release, tmp_path, sketch, prepared_prefix, machine):
    home = tmp_path / "home"
    players.two_prefixes(home, sketch, prepared_prefix)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity")
    status, plan, output = players.dry_run(release, home, machine, MARQUELL_MESSAGES=None)
    assert status == 1 and "Several Wine prefixes hold Marquell's settings" in output and plan == {}
    assert zenity.calls() == []


def test_started_without_a_terminal_it_shows_why_it_stopped(release, tmp_path, sketch, machine):
    """On KDE's desktop (a Steam Deck's) with zenity installed too, in
    kdialog."""
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    pfx = steam.add_game(480, "Spacewar", sketch)
    homes.stamp_prefix(pfx, "1234567890")
    machine.desktop = "KDE"
    kdialog, zenity = machine.dialog_tool("kdialog"), machine.dialog_tool("zenity")
    before = players.fingerprint(str(home))
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 1 and "Nothing was changed." in output
    (shown,) = kdialog.shown()
    assert shown.kind == "error" and "belongs to Steam" in shown.text and "Spacewar" in shown.text
    assert zenity.calls() == []
    assert players.fingerprint(players.without_its_cache(home)) == before


# Which of the desktop's dialog tools shows what needs reading:
# (XDG_CURRENT_DESKTOP, the tools on the machine, the one that shows it).
DIALOG_TOOLS = [
    ("GNOME", ("zenity", "kdialog", "xmessage"), "zenity"),
    ("ubuntu:GNOME", ("zenity", "kdialog"), "zenity"),
    ("KDE", ("zenity", "kdialog", "xmessage"), "kdialog"),
    ("KDE", ("zenity",), "zenity"),
    ("GNOME", ("kdialog",), "kdialog"),
    ("XFCE", ("xmessage",), "xmessage"),
    (sealed.NO_DESKTOP, ("xmessage",), "xmessage"),
]


@pytest.mark.parametrize("desktop, tools, shows", DIALOG_TOOLS)
def test_what_needs_reading_reaches_the_desktops_dialog_tool_whole(release, tmp_path, sketch, prepared_prefix,
                                                                   machine, wine, desktop, tools, shows):
    """A warning about a prefix whose folder's name holds & and <, which
    zenity shows as they are only with --no-markup; what the launcher says
    only for the record (which prefix it uses) is no dialog."""
    home = tmp_path / "home"
    prefix = sketch(str(home / ".local" / "share" / "wineprefixes" / "R&D <old games>"), source=prepared_prefix)
    homes.stamp_prefix(prefix, "1234567890\n")  # the system's Wine was upgraded since
    machine.desktop = desktop
    installed = {name: machine.dialog_tool(name) for name in tools}
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 0, output
    assert "Using the Wine prefix %s" % prefix in output
    (shown,) = installed[shows].shown()
    assert shown.kind in ("warning", None) and shown.title.startswith("MarquellConfig")
    assert shown.says("The prefix %s was set up by another Wine" % prefix)
    assert shown.fits
    assert [name for name, tool in installed.items() if tool.calls()] == [shows]
    assert len(stand_ins.wine_calls(wine)) == 1


def test_where_only_xmessage_is_there_the_choice_is_not_offered_and_why_is_shown(release, tmp_path, sketch,
                                                                               prepared_prefix, machine, wine):
    """xmessage shows, but cannot ask."""
    home = tmp_path / "home"
    second, first = players.two_prefixes(home, sketch, prepared_prefix)
    xmessage = machine.dialog_tool("xmessage")
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 1, output
    (shown,) = xmessage.shown()
    assert shown.says("Several Wine prefixes hold Marquell's settings")
    assert shown.says(first) and shown.says(second) and shown.says("WINEPREFIX=")
    assert stand_ins.wine_calls(wine) == []
