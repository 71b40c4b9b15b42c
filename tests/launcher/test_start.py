"""Real starts of the launcher from the release, with a stand-in for the
system's Wine that records how it was started and ends at once: what the
launcher gives Wine of the player's own environment, what it will not
start, and how each end of a start reaches the player, with a terminal and
without one."""

import os
import pwd
import subprocess

import pytest

import homes
import players
import sealed
import stand_ins
import wine_tools


@pytest.mark.parametrize("players_env, given", [
    ({"LC_ALL": "en_US.UTF-8"}, {"LC_ALL": "", "LC_CTYPE": "ja_JP.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}),
    ({"LC_ALL": "C"}, {"LC_ALL": "ja_JP.UTF-8"}),
    ({"WINEDEBUG": "+relay"}, {"WINEDEBUG": "+relay"}),
    ({"WINEDEBUG": None}, {"WINEDEBUG": "-all"}),
    ({"WINEDLLPATH": "/players/dlls"}, {"WINEDLLPATH": "/players/dlls"}),
    ({"WINEARCH": "win32"}, {"WINEARCH": ""}),  # the existing prefix's own holds
])
def test_the_players_own_environment_reaches_wine_as_wine_needs_it(release, tmp_path, sketch, prepared_prefix, machine,
                                                                    wine, players_env, given):
    home = tmp_path / "home"
    prefix = sketch(str(home / ".wine"), source=prepared_prefix)
    status, output = players.start([players.launcher(release)], home, machine, **players_env)
    assert status == 0, output
    (call,) = stand_ins.wine_calls(wine)
    assert call["WINEPREFIX"] == prefix and call["arguments"][-1].endswith("MarquellConfig-x64.exe")
    assert {name: call[name] for name in given} == given


# The player's locale as the launcher reads it, Wine's need of the Japanese
# code page, and the prefix's regional settings: (the player's locale
# variables, whose regional settings the prefix holds, what Wine gets as
# LC_ALL, LC_CTYPE and LC_MESSAGES, why the launcher says they are lost, or
# None where they are kept). The machine's locales are C, en_US and ja_JP.
LOCALES = [
    ({"LANG": "en_US.UTF-8"}, "en_US", ("", "ja_JP.UTF-8", "en_US.UTF-8"), None),
    ({"LANG": "fr_FR.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}, "en_US", ("", "ja_JP.UTF-8", "en_US.UTF-8"), None),
    ({"LANG": "en_US.UTF-8", "LC_MESSAGES": "fr_FR.UTF-8"}, "en_US", ("ja_JP.UTF-8", "", "fr_FR.UTF-8"),
     "This system lacks the locale fr_FR.UTF-8"),
    ({"LC_ALL": "en_US.UTF-8", "LC_MESSAGES": "fr_FR.UTF-8"}, "en_US", ("", "ja_JP.UTF-8", "en_US.UTF-8"), None),
    ({"LANG": "C.UTF-8"}, "en_US", ("ja_JP.UTF-8", "", ""), "Your locale (C.UTF-8) names no language"),
    # Regional settings that are Japanese already: nothing of the player's to lose.
    ({"LANG": "C.UTF-8"}, "ja_JP", ("ja_JP.UTF-8", "", ""), None),
]


@pytest.mark.parametrize("players_locale, settings, given, lost", LOCALES,
                         ids=[" ".join("%s=%s" % item for item in row[0].items()) + ", " + row[1] for row in LOCALES])
def test_the_players_locale_is_read_as_wine_reads_it_and_a_loss_of_regional_settings_is_said(
        release, tmp_path, sketch, templates, machine, wine, players_locale, settings, given, lost):
    home = tmp_path / "home"
    kind = "prepared64-en_US" if settings == "en_US" else "prepared64"
    sketch(str(home / ".wine"), source=templates.path(kind))
    status, output = players.start([players.launcher(release)], home, machine, **dict({"LANG": None}, **players_locale))
    assert status == 0, output
    (call,) = stand_ins.wine_calls(wine)
    assert (call["LC_ALL"], call["LC_CTYPE"], call["LC_MESSAGES"]) == given
    said = [line for line in output.splitlines() if "regional settings" in line]
    if lost:
        (note,) = said
        assert "resets this prefix's regional settings" in note and lost in note
    else:
        assert said == []


@pytest.mark.parametrize("players_locale, lacks", [
    # The player's own is the Japanese one: named once, in the player's language.
    ({"LANG": "ja_JP.UTF-8"}, "このシステムにはロケール ja_JP.UTF-8 がありません。"),
    ({"LANG": "fr_FR.UTF-8"}, "This system lacks the locales ja_JP.UTF-8, fr_FR.UTF-8; with them"),
])
def test_the_locales_that_the_system_lacks_are_each_named_once(release, tmp_path, sketch, templates, machine, wine,
                                                               players_locale, lacks):
    """On a machine whose C library has no Japanese locale (its locales C
    and en_US alone)."""
    home = tmp_path / "home"
    sketch(str(home / ".wine"), source=templates.path("prepared64-en_US"))
    locales = tmp_path / "locales"
    locales.mkdir()
    for name in ("C.utf8", "en_US.utf8"):
        os.symlink(os.path.join(sealed.locales(), name), str(locales / name))
    status, output = players.start([players.launcher(release)], home, machine, LOCPATH=str(locales), **players_locale)
    assert status == 0, output
    (call,) = stand_ins.wine_calls(wine)
    assert call["LC_ALL"] == "ja_JP.UTF-8"
    assert len([line for line in output.splitlines() if lacks in line]) == 1, output
    assert "ja_JP.UTF-8, ja_JP.UTF-8" not in output and "ja_JP.UTF-8、ja_JP.UTF-8" not in output


# Where the prefix whose user.reg cannot be read lies, and whether the
# refusal's example may name another prefix (an existing ~/.wine).
ROUTES = [("named in WINEPREFIX", ".wine", False, None), ("Wine's default prefix", ".wine", False, False),
          ("the only one in its place", ".local/share/wineprefixes/marquell", False, False),
          ("beside another prefix", ".local/share/wineprefixes/marquell", True, True)]


@pytest.mark.parametrize("route, place, beside, example", ROUTES, ids=[route[0] for route in ROUTES])
@pytest.mark.parametrize("owner", ["yours, of mode 000", "another user's"])
def test_a_prefix_whose_registry_cannot_be_read_is_left_alone_and_what_it_says_mends_it(
        nobodys_place, sketch, prepared_prefix, plain_prefix, route, place, beside, example, owner):
    """Wine would start there with an empty registry, and write it over the
    player's when it ends. What the refusal says to do is done, as the
    player would, and the next start opens the dialog there."""
    if owner == "another user's" and os.getuid() != 0:
        pytest.skip("only root can give a file to another user")
    folder, release = nobodys_place
    home = os.path.join(folder, "home")
    prefix = sketch(os.path.join(home, place), source=prepared_prefix)
    if beside:
        sketch(os.path.join(home, ".wine"), source=plain_prefix)
    players.owned_by_the_user(home)
    user_reg = os.path.join(prefix, "user.reg")
    if owner == "another user's":
        os.chown(user_reg, 0, 0)  # as a Wine started with sudo leaves it
        os.chmod(user_reg, 0o600)
    else:
        os.chmod(user_reg, 0)
    machine = sealed.Machine(os.path.join(folder, "machine"))
    record = machine.system_wine(wine_tools.inf_stamp())
    players.owned_by_the_user(machine.folder)
    before = sorted(os.listdir(home))
    extra = {"WINEPREFIX": prefix} if route == "named in WINEPREFIX" else {}
    start = players.as_another_user() + [players.launcher(release)]
    status, output = players.start(start, home, machine, **extra)
    assert status == 1, output
    assert user_reg in output and "Permission denied" in output and stand_ins.wine_calls(record) == []
    assert sorted(os.listdir(players.without_its_cache(home))) == before  # no ~/.wine made either
    # Another prefix named for an example only where there is one.
    examples = [line.strip() for line in output.splitlines() if line.strip().startswith("WINEPREFIX=")]
    if example is not None:
        assert examples == (["WINEPREFIX=%s %s" % (os.path.join(home, ".wine"), start[-1])] if example else []), output
    said = output.splitlines()
    # The command on a line of its own, after what it is for.
    (advice,) = [said[index + 1].strip() for index, line in enumerate(said) if line.endswith(" with:")]
    if owner == "another user's":
        assert advice == 'sudo chown -R "$USER" %s' % prefix
        subprocess.run(["sh", "-c", advice[len("sudo "):]], env={"USER": "nobody", "PATH": os.environ["PATH"]},
                       check=True)
    else:
        assert advice == "chmod u+rw %s" % user_reg
        subprocess.run(players.as_another_user() + ["sh", "-c", advice], check=True)
    status, output = players.start(start, home, machine, **extra)
    assert status == 0, output
    (call,) = stand_ins.wine_calls(record)
    assert call["WINEPREFIX"] == prefix


def test_a_prefix_of_another_users_is_left_alone(release, tmp_path, sketch, prepared_prefix, machine, wine):
    """Wine runs only in a prefix of one's own. As root, the case gives the
    prefix to nobody; as another user, who cannot give a file away, the
    launcher sees the prefix as a folder of root's, which a user namespace
    shows as nobody's (sealed.Machine.foreign_folder)."""
    home = tmp_path / "home"
    prefix = str(home / ".wine")
    if os.getuid() == 0:
        sketch(prefix, source=prepared_prefix)
        os.chown(prefix, pwd.getpwnam("nobody").pw_uid, -1)
    else:
        machine.foreign_folder(prefix, sketch(str(tmp_path / "theirs"), source=prepared_prefix))
    status, output = players.start([players.launcher(release)], home, machine)
    assert status == 1 and "belongs to the user nobody" in output, output
    assert stand_ins.wine_calls(wine) == []


def test_a_prefix_picked_in_the_dialog_is_not_one_named_in_wineprefix(release, tmp_path, sketch, prepared_prefix,
                                                                      machine, wine):
    """A Steam game's prefix whose Proton is not here stays refused when the
    player picks it; only WINEPREFIX lets another Wine update it."""
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    pfx = steam.add_game(480, "Spacewar", lambda path: sketch(path, source=prepared_prefix))
    homes.stamp_prefix(pfx, "1234567890")
    sketch(str(home / ".wine"), source=prepared_prefix)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity", answer=pfx + "\n")
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 1 and "belongs to Steam" in output, output
    assert [shown.kind for shown in zenity.shown()] == ["list", "error"]
    assert stand_ins.wine_calls(wine) == []


def test_that_wine_updates_a_prefix_is_said_in_the_desktops_dialog_too(release, tmp_path, sketch, prepared_prefix,
                                                                       machine, wine):
    home = tmp_path / "home"
    prefix = sketch(str(home / ".wine"), source=prepared_prefix)
    homes.stamp_prefix(prefix, "1234567890\n")  # the system's Wine was upgraded since
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity")
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 0, output
    (warning,) = zenity.shown()
    assert warning.kind == "warning" and "updates it before it starts anything there" in warning.text
    assert len(stand_ins.wine_calls(wine)) == 1


def test_an_export_that_is_not_what_wine_writes_is_said_and_the_dialog_still_opens(release, tmp_path, sketch, machine):
    """A stand-in whose regedit writes a broken export: the real Wine cannot
    be made to."""
    home = tmp_path / "home"
    sketch(str(home / ".wine"))  # not prepared: the launcher asks Wine's regedit
    record = machine.system_wine(wine_tools.inf_stamp(), regedit="writes a broken export")
    status, output = players.start([players.launcher(release)], home, machine)
    assert status == 0, output
    assert "could not be prepared for Japanese text" in output and "could not be read" in output
    assert "Traceback" not in output
    assert stand_ins.wine_calls(record)[-1]["arguments"][-1].endswith("MarquellConfig-x64.exe")


def test_without_a_dialog_tool_xmessage_shows_why_it_stopped(release, tmp_path, machine):
    xmessage = machine.dialog_tool("xmessage")
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, MARQUELL_MESSAGES=None,
                                   WINEPREFIX="relative/prefix")
    assert status == 1
    (message,) = xmessage.shown()
    assert "WINEPREFIX must name the prefix by its full path" in message.text


def test_from_a_terminal_everything_is_said_there(release, tmp_path, sketch, prepared_prefix, machine):
    """Started from a terminal, the launcher asks nothing in dialogs and says
    why it stopped on the terminal."""
    home = tmp_path / "home"
    players.two_prefixes(home, sketch, prepared_prefix)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity", answer="")
    main, terminal = os.openpty()
    env = players.environment(home, machine, MARQUELL_MESSAGES=None)
    done = subprocess.run([players.launcher(release)], env=env, stdin=terminal, stdout=terminal, stderr=terminal,
                          timeout=players.QUICK)
    os.close(terminal)
    said = b""
    while True:
        try:
            chunk = os.read(main, 65536)
        except OSError:
            break
        if not chunk:
            break
        said += chunk
    os.close(main)
    assert done.returncode == 1
    assert b"Several Wine prefixes hold Marquell's settings" in said and b"WINEPREFIX=" in said
    assert zenity.calls() == []


@pytest.mark.parametrize("value", ["relative/prefix", "/no/such/folder/prefix"])
def test_a_refused_wineprefix_ends_with_status_1(release, tmp_path, value):
    status, output = players.start([players.launcher(release)], tmp_path / "home", WINEPREFIX=value)
    assert status == 1 and "WINEPREFIX" in output


def test_a_start_reads_each_registry_file_of_its_prefix_once(tmp_path, sketch, prepared_prefix, machine, wine,
                                                              monkeypatch):
    """The search, the check that Wine can read the prefix, its
    architecture and the preparation take what one read of each file
    gave. (Its files are opened where a start's Python opens them: the
    launcher's own modules, in this process.)"""
    from marquell_config import cli

    home = tmp_path / "home"
    prefix = sketch(str(home / ".wine"), source=prepared_prefix)
    env = players.environment(home, machine)
    if not env.get("DISPLAY"):
        pytest.skip("needs a display (DISPLAY), which a start asks for")
    opened = []
    real_open = os.open

    def recorded(file, *args, **kwargs):
        descriptor = real_open(file, *args, **kwargs)  # (a file that is not there is not read)
        opened.append(os.fspath(file))
        return descriptor

    monkeypatch.setattr(os, "open", recorded)
    status = cli.main([], env)
    monkeypatch.undo()
    assert status == 0 and len(stand_ins.wine_calls(wine)) == 1
    assert sorted(file for file in opened if file.startswith(prefix + os.sep)) == sorted(
        os.path.join(prefix, name) for name in ("system.reg", "user.reg", "userdef.reg", ".update-timestamp"))
