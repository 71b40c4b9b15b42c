"""How a start ends, from the release as a player starts it: its exit
status after Wine ran (a stand-in Wine that ends as it is told, as the
real one cannot be made to), after Wine could not be started, with the
prefix changed or not; --version, and the fault report that names the
release."""

import os
import subprocess
import sys

import pytest

import players
import stand_ins
import wine_tools


def ending_wine(machine, status=0, first=None):
    """A stand-in for the system's Wine on the machine, of this machine's
    stamp, that ends with status (after the shell line first, if any): its
    program and its record of calls."""
    record = machine.system_wine(wine_tools.inf_stamp())
    program = os.path.join(machine.folder, "wine", "bin", "wine")
    stand_ins.program(program, record, status=status, variables=stand_ins.WINE_VARIABLES, first=first)
    return program, record


@pytest.mark.parametrize("wine_status, status", [
    (0, 0),
    (1, 3), (2, 3), (3, 3),  # would read as the launcher's own
    (7, 7), (53, 53),  # Wine's own ("could not find the program": 53)
])
def test_wines_own_status_is_passed_on_unless_it_reads_as_the_launchers_and_said(release, tmp_path, sketch,
                                                                                 prepared_prefix, machine, wine_status,
                                                                                 status):
    """Started from the desktop: a Wine that failed is said in its dialog
    too, with how to see why."""
    home = tmp_path / "home"
    sketch(str(home / ".wine"), source=prepared_prefix)
    _, record = ending_wine(machine, wine_status)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity")
    code, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert code == status, output
    assert len(stand_ins.wine_calls(record)) == 1
    if wine_status == 0:
        assert zenity.shown() == [] and "Wine ended" not in output
    else:
        (shown,) = zenity.shown()
        assert shown.kind == "warning" and "Wine ended with status %d" % wine_status in shown.text
        assert "WINEDEBUG=err+all" in shown.text and "Wine ended with status %d" % wine_status in output


def test_wine_ended_by_a_signal_ends_it_as_a_shell_says_it(release, tmp_path, sketch, prepared_prefix, machine):
    home = tmp_path / "home"
    sketch(str(home / ".wine"), source=prepared_prefix)
    ending_wine(machine, first='kill -TERM "$$"')
    code, output = players.start([players.launcher(release)], home, machine)
    assert code == 128 + 15, output


@pytest.mark.parametrize("prepared, status", [(True, 1), (False, 3)])
def test_wine_that_cannot_start_ends_with_3_only_where_the_prefix_was_changed(release, tmp_path, sketch,
                                                                              prepared_prefix, machine, prepared,
                                                                              status):
    """A wine on the PATH that is no program: in a prepared prefix nothing
    was started before it; in one not prepared yet the preparation tried
    Wine first."""
    home = tmp_path / "home"
    sketch(str(home / ".local" / "share" / "wineprefixes" / "marquell"), source=prepared_prefix if prepared else None)
    with open(ending_wine(machine)[0], "w") as file:
        file.write("not a program\n")
    code, output = players.start([players.launcher(release)], home, machine)
    assert code == status and "could not be started" in output, output
    assert ("Nothing was changed." in output) is prepared


def test_version_is_the_releases(release, tmp_path):
    status, output = players.start([players.launcher(release), "--version"], tmp_path)
    version = os.path.basename(release)[len("MarquellConfig-"):]  # ./release names it by CMake's version
    assert status == 0 and output == "marquell-config %s\n" % version


@pytest.mark.parametrize("started", ["from a terminal", "from the desktop"])
def test_an_error_of_its_own_is_said_with_what_to_report_and_the_release(tmp_path, machine, monkeypatch, capsys,
                                                                          started):
    """The real platform cannot be made to give the launcher a fault of its
    own: a stand-in for its planning raises one."""
    from marquell_config import cli
    from marquell_config.release import VERSION

    def broken(*_):
        raise KeyError("a file that vanished")

    monkeypatch.setattr(cli, "make_plan", broken)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity")
    env = players.environment(tmp_path / "home", machine,
                              MARQUELL_MESSAGES="terminal" if started == "from a terminal" else None)
    if not env.get("DISPLAY"):
        pytest.skip("needs a display (DISPLAY), which a start asks for")
    assert cli.main([], env) == 1
    said = capsys.readouterr().err
    for words in ("The launcher (marquell-config %s) stopped on an error of its own" % VERSION, "a fault to report",
                  "KeyError: 'a file that vanished'"):
        assert words in said
    shown = zenity.shown()
    if started == "from a terminal":
        assert shown == []
    else:
        (error,) = shown
        assert error.kind == "error" and "a fault to report" in error.text and VERSION in error.text


def test_the_preparation_tool_imports_nothing_of_a_start(tmp_path):
    """python3 -m marquell_config.japanese_text stands below the start: it
    must not bring run.py (and what that brings) with it."""
    linux = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "linux")
    done = subprocess.run([sys.executable, "-c", "import sys, marquell_config.japanese_text.__main__; "
                           "print(sorted(name for name in sys.modules if name.startswith('marquell_config.')))"],
                          env=dict(os.environ, PYTHONPATH=linux), stdout=subprocess.PIPE, universal_newlines=True,
                          check=True)
    loaded = done.stdout
    assert "marquell_config.japanese_text.preparation" in loaded
    for higher in ("marquell_config.run", "marquell_config.plan", "marquell_config.search", "marquell_config.cli"):
        assert "'%s'" % higher not in loaded
