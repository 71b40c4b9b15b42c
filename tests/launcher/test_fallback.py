"""When the search finds no prefix with Marquell's settings, from the
release as a player starts it: Wine's default prefix is never taken without
a word (the desktop's dialog tool asks, a terminal is told, a missing
~/.wine is not made unasked), and a Steam library that is not there is
named. The dialog tools are stand-ins that answer as a player would (the
real ones wait for a person); Wine is a stand-in that records its start."""

import os

import pytest

import homes
import players
import stand_ins


def answering(machine, name, status):
    """A stand-in on the machine for the dialog tool name that answers its
    question with the exit status status (0 yes, 1 no) and records how it
    was asked, with the locale it was given; its record."""
    return machine.stand_in(name, status=status, variables=("LC_ALL", "LC_CTYPE", "LANG"))


def from_the_desktop(release, home, machine, **extra):
    """A start without a terminal on the machine: (status, output)."""
    return players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None, **extra)


def missing_library(home):
    """Steam with a second library on a drive that is not mounted."""
    steam = homes.SteamHome(str(home))
    library = str(home / "media" / "USB drive" / "SteamLibrary")
    steam.add_library(library)
    os.rename(library, library + ".unplugged")
    return library


QUESTIONS = {"zenity": "--question", "kdialog": "--yesno", "xmessage": "-buttons"}


@pytest.mark.parametrize("tool", ["zenity", "kdialog", "xmessage"])
@pytest.mark.parametrize("wine_prefix", ["there", "missing"])
def test_from_the_desktop_a_yes_opens_wines_default_prefix(release, tmp_path, sketch, plain_prefix, machine, wine,
                                                           tool, wine_prefix):
    home = tmp_path / "home"
    home.mkdir()
    if wine_prefix == "there":
        sketch(str(home / ".wine"), source=plain_prefix)
    asked = answering(machine, tool, 0)
    started = wine
    status, output = from_the_desktop(release, home, machine)
    assert status == 0, output
    question = stand_ins.calls(asked)[0]
    assert QUESTIONS[tool] in question
    text = question[-1] if tool != "zenity" else question[question.index("--text") + 1]
    text = " ".join(text.split())  # the launcher breaks xmessage's lines itself, where the paths' lengths put them
    assert "No Wine prefix with Marquell's settings was found." in text
    assert ("does not exist either" in text and "1.3 GB" in text) is (wine_prefix == "missing")
    shown = stand_ins.shown_by(tool, question[4:])
    assert shown.fits
    # Return gives no where yes makes a new prefix (kdialog's question
    # cannot say so: its yes is the default).
    assert shown.default == shown.buttons[1 if wine_prefix == "missing" and tool != "kdialog" else 0], shown.buttons
    calls = stand_ins.wine_calls(started)
    assert calls and calls[-1]["WINEPREFIX"] == str(home / ".wine")
    assert calls[-1]["arguments"][-1].endswith("MarquellConfig-x64.exe")


@pytest.mark.parametrize("tool", ["zenity", "kdialog", "xmessage"])
def test_from_the_desktop_a_no_ends_quietly_with_nothing_made(release, tmp_path, machine, wine, tool):
    home = tmp_path / "home"
    home.mkdir()
    asked = answering(machine, tool, 1)
    started = wine
    status, output = from_the_desktop(release, home, machine)
    assert status == 0 and "nothing was started" in output
    assert len(stand_ins.calls(asked)) == 1  # the question, and no error after it
    assert stand_ins.wine_calls(started) == [] and os.listdir(players.without_its_cache(home)) == []


def test_the_question_names_a_library_that_is_not_there(release, tmp_path, machine, wine):
    home = tmp_path / "home"
    library = missing_library(home)
    asked = answering(machine, "zenity", 1)
    status, _ = from_the_desktop(release, home, machine)
    (question,) = stand_ins.calls(asked)
    text = question[question.index("--text") + 1]
    assert status == 0
    assert ("The Steam library %s, which Steam lists, is not there; if it is on a drive, plug the drive in (or mount "
            "it) and start this again." % library) in text


def test_a_library_that_is_not_there_is_one_line_when_the_settings_were_found(release, tmp_path, sketch,
                                                                               prepared_prefix, machine, wine):
    home = tmp_path / "home"
    library = missing_library(home)
    sketch(str(home / ".wine"), source=prepared_prefix)
    shown = answering(machine, "zenity", 0)
    status, output = from_the_desktop(release, home, machine)
    assert status == 0, output
    assert [line for line in output.splitlines() if library in line] == [
        "marquell-config: The Steam library %s, which Steam lists, is not there; if it is on a drive, plug the drive "
        "in (or mount it) and start this again." % library]
    assert stand_ins.calls(shown) == []  # no dialog at every start for a library removed long ago


def test_from_a_terminal_an_existing_default_prefix_is_used_with_a_warning(release, tmp_path, sketch, plain_prefix,
                                                                           machine, wine):
    home = tmp_path / "home"
    prefix = sketch(str(home / ".wine"), source=plain_prefix)
    started = wine
    status, output = players.start([players.launcher(release)], home, machine)
    assert status == 0, output
    assert ("No Wine prefix with Marquell's settings was found, so the dialog opens in Wine's default prefix %s"
            % prefix) in output
    assert stand_ins.wine_calls(started)[-1]["WINEPREFIX"] == prefix


def test_from_a_terminal_a_missing_default_prefix_is_not_made_and_the_command_that_makes_it_is_said(release, tmp_path,
                                                                                                 machine, wine):
    home = tmp_path / "home"
    library = missing_library(home)
    before = sorted(os.listdir(str(home)))
    started = wine
    status, output = players.start([players.launcher(release)], home, machine)
    assert status == 1 and "a new one (about 1.3 GB) was not made" in output and library in output
    assert stand_ins.wine_calls(started) == [] and sorted(os.listdir(players.without_its_cache(home))) == before
    (printed,) = [line.strip() for line in output.splitlines() if line.strip().startswith("WINEPREFIX=")]
    again = players.start(["sh", "-c", printed + " --dry-run"], home, machine)
    assert again[0] == 0 and "prefix: %s" % (home / ".wine") in again[1] and "named in WINEPREFIX" in again[1]


@pytest.mark.parametrize("wine_prefix", ["there", "missing"])
def test_from_the_desktop_without_a_dialog_tool_nothing_is_started(release, tmp_path, sketch, plain_prefix, machine,
                                                                   wine, wine_prefix):
    home = tmp_path / "home"
    home.mkdir()
    if wine_prefix == "there":
        sketch(str(home / ".wine"), source=plain_prefix)
    before = sorted(os.listdir(str(home)))
    started = wine
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 1 and "no dialog tool (zenity, kdialog or xmessage) is here to ask you" in output
    assert stand_ins.wine_calls(started) == [] and sorted(os.listdir(players.without_its_cache(home))) == before


@pytest.mark.parametrize("library", ["all there", "one not there"])
@pytest.mark.parametrize("wine_prefix, new", [("there", "no"), ("missing", "yes, Wine makes it")])
def test_a_dry_run_says_its_plan_is_the_fallback(release, tmp_path, sketch, plain_prefix, machine, wine, wine_prefix,
                                                 new, library):
    home = tmp_path / "home"
    home.mkdir()
    missing = missing_library(home) if library == "one not there" else None
    if wine_prefix == "there":
        sketch(str(home / ".wine"), source=plain_prefix)
    asked = answering(machine, "zenity", 0)
    status, plan, output = players.dry_run(release, home, machine, MARQUELL_MESSAGES=None)
    assert status == 0 and plan["prefix"] == str(home / ".wine"), output
    lines = output.splitlines()
    assert any(line.startswith("prefix found as: the fallback: no prefix with Marquell's settings was found")
               for line in lines)
    assert "new prefix: %s" % new in lines
    assert stand_ins.calls(asked) == [] and os.path.exists(str(home / ".wine")) is (wine_prefix == "there")
    # What was not searched, said after the search of the home that came
    # first: the prefix wanted may be there.
    said = [line for line in lines if "is not there" in line]
    assert said == ([] if missing is None else [
        "marquell-config: Searching your home and drives (%s) found none either. The Steam library %s, which Steam "
        "lists, is not there; if it is on a drive, plug the drive in (or mount it) and start this again."
        % (os.path.realpath(str(home)), missing)])


# Dialog tools that give no answer: (the tool, the shell line that it runs,
# or None for one that cannot be started at all: its interpreter gone, as a
# wrapper of a tool uninstalled leaves it).
NO_ANSWER = {
    "zenity, which cannot be started": ("zenity", None),
    "kdialog, which cannot be started": ("kdialog", None),
    "xmessage, which cannot be started": ("xmessage", None),
    # As kdialog ends where Qt finds no display it can use.
    "kdialog, which aborts": ("kdialog", 'kill -ABRT "$$"'),
    # As zenity ends on an option it does not know (an older one's).
    "zenity, which ends on its own error": ("zenity", "exit 255"),
}


@pytest.mark.parametrize("case", sorted(NO_ANSWER))
def test_from_the_desktop_a_dialog_tool_that_gives_no_answer_is_no_yes_nor_a_no(release, tmp_path, machine, wine,
                                                                                case):
    """Where it should ask before Wine's default prefix: the start refuses
    (1), nothing started, rather than ending as after a no (0)."""
    home = tmp_path / "home"
    home.mkdir()
    tool, runs = NO_ANSWER[case]
    if runs is None:
        broken = os.path.join(machine.bin, tool)
        with open(broken, "w") as file:
            file.write("#!/no/such/interpreter\n")
        os.chmod(broken, 0o755)
    else:
        machine.stand_in(tool, first=runs)
    status, output = from_the_desktop(release, home, machine)
    assert status == 1 and "no dialog tool (zenity, kdialog or xmessage) is here to ask you" in output, output
    assert stand_ins.wine_calls(wine) == [] and os.listdir(players.without_its_cache(home)) == []


def test_what_the_search_could_not_read_and_what_is_not_there_are_both_said(tmp_path):
    """Lutris' library that cannot be read and a Steam library that is not
    there."""
    library = missing_library(tmp_path)
    database = homes.write(str(tmp_path / ".local" / "share" / "lutris" / "pga.db"), "not a database, cut short")
    search = homes.catalogue(tmp_path).search()
    assert search.prefixes == []
    assert len(search.problems) == 1 and database in search.problems[0]
    assert len(search.missing) == 1 and library in search.missing[0]
