"""The launcher from the release opens the dialog, with this machine's Wine
or a launcher's build, on the display in DISPLAY. The probe looks at the
dialog from inside the prefix where it is expected: which program shows
it, whether its title and captions are the Japanese ones and every text
fits; then it presses Cancel.

Each case has prefixes of its own: new ones that the launcher makes, or
copies of prefixes made once a run (templates.py), which a home of the
case's own reaches through links as the game launchers' homes do.
"""

import filecmp
import os
import shutil
import subprocess
import time

import pytest

import homes
import machines
import players
import sealed
import stand_ins
import wine_tools

pytestmark = pytest.mark.skipif(not os.environ.get("DISPLAY"), reason="needs a display (DISPLAY)")

JAPANESE = {"LC_ALL": "ja_JP.UTF-8"}
FONT_ADDED = ("It copied the font Ume P Gothic, which fits Japanese dialogs whole, into the prefix as "
              "C:\\windows\\Fonts\\ume-pgo4.ttf.")
# Seconds from a start to the launcher's end, the dialog closed: the first
# start in a new prefix makes it (Wine takes twenty seconds alone, several
# times that beside the other suites).
DIALOG_SECONDS = 240


def desktop(folder, wine=True, name="GNOME", tool="zenity"):
    """A player's machine with a desktop and its dialog tool (a stand-in
    that records what it was asked), and this machine's Wine unless wine
    is False."""
    machine = sealed.Machine(folder, desktop=name)
    machine.dialog_tool(tool)
    return machine.has("wine") if wine else machine


class Start:
    """The launcher running in the background, as a player started it."""

    def __init__(self, release, home, prefix, machine=None, command=None, **extra):
        """Started as from a desktop (by default GNOME's, with this machine's
        Wine): without a terminal, so that what needs reading goes to the
        dialog tool, a stand-in that records it."""
        self.log = os.path.join(str(home) + ".log")
        os.makedirs(str(home), exist_ok=True)
        machine = machine or desktop(str(home) + ".machine")
        (self.shown,) = machine.dialog_tools.values()
        extra.setdefault("MARQUELL_MESSAGES", None)
        self.output = open(self.log, "wb")
        self.deadline = time.monotonic() + DIALOG_SECONDS
        self.process = subprocess.Popen(machine.command(command or [players.launcher(release)]),
                                        env=machine.environment(home, **extra), stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT, start_new_session=True)
        self.prefix = prefix

    def wait_for_program(self):
        """Until the launcher has started the program (then the prefix is made
        and prepared), or ended. Other cases' starts run beside it: the
        program looked for is in this launcher's process group (Wine's
        start.exe starts it, and it outlives its parent)."""
        while time.monotonic() < self.deadline and self.process.poll() is None:
            for pid in os.listdir("/proc"):
                try:
                    with open("/proc/%s/cmdline" % pid, "rb") as file:
                        line = file.read()
                    if b"MarquellConfig-x" not in line:
                        continue
                    with open("/proc/%s/stat" % pid, "rb") as file:
                        stat = file.read()
                except OSError:
                    continue
                # After the name in brackets: state, parent, process group.
                if stat[stat.rindex(b")") + 2 :].split()[2] == str(self.process.pid).encode():
                    return
            time.sleep(0.1)

    def end(self):
        """The launcher's exit status and what it said; a launcher that has
        not ended by the deadline is ended, and fails the case."""
        try:
            status = self.process.wait(max(1, self.deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            players.end_group(self.process)
            status = None
        self.output.close()
        with open(self.log, encoding="utf-8", errors="replace") as file:
            said = file.read()
        if status is None:
            pytest.fail("The launcher did not end within %d s of its start, and was ended; it had said:\n%s"
                        % (DIALOG_SECONDS, said))
        return status, said


class Outcome:
    """What the probe saw of the dialog, how the launcher ended, what it said
    and what it showed in the dialog tool."""

    def __init__(self, seen, status, said, shown):
        self.seen = seen
        self.status = status
        self.said = said
        self.shown = shown


def look(start, probe, inside=None, **env):
    """The probe's report from inside the start's prefix, and the
    launcher's end; inside: the process whose mount namespace the probe
    joins, where the start has one of its own."""
    start.wait_for_program()
    joined = [] if inside is None else [sealed.this_machines("nsenter"), "--target", str(inside), "--user", "--mount",
                                        "--preserve-credentials"]
    report = subprocess.run(joined + ["timeout", "180", "wine", probe, "150"],
                            env=wine_tools.environment(start.prefix, **env), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=200)
    status, said = start.end()
    lines = report.stdout.decode("utf-8", "replace").replace("\r", "").splitlines()
    seen = dict(line.split(": ", 1) for line in lines if ": " in line)
    return Outcome(seen, status, said, start.shown.shown())


def assert_dialog(outcome, program, fit=True, warnings=()):
    """The dialog was the program's, whole; the launcher ended well and
    showed the player no warning but those expected (texts in them)."""
    seen, said = outcome.seen, outcome.said
    assert seen.get("program", "").endswith("\\" + program), (seen, said)
    assert (seen.get("title"), seen.get("captions")) == ("ok", "ok"), seen
    if fit:
        # Whole, and drawn: a font without the Japanese glyphs leaves them
        # room to spare.
        assert (seen.get("fit"), seen.get("glyphs")) == ("ok", "ok"), seen
    assert outcome.status == 0, said
    shown = outcome.shown
    assert len(shown) == len(warnings) and all(text in call.text for text, call in zip(warnings, shown)), shown


def font_copy(prefix):
    return os.path.join(prefix, "drive_c", "windows", "Fonts", "ume-pgo4.ttf")


def assert_release_font_copied(release, prefix):
    """The release's font is in the prefix's C:\\windows\\Fonts, whole, as a
    file of its own: the player may move or delete the release."""
    copy = font_copy(prefix)
    assert os.path.isfile(copy) and not os.path.islink(copy), os.listdir(os.path.dirname(copy))
    assert filecmp.cmp(copy, os.path.join(release, "fonts", "ume-pgo4.ttf"), shallow=False)


@pytest.fixture
def new_prefix(tmp_path):
    """new_prefix(name): where the launcher is to make a new prefix; ended
    and removed after the case."""
    made = []

    def path(name):
        made.append(str(tmp_path / name))
        return made[-1]

    yield path
    for prefix in made:
        wine_tools.stop(prefix)
        shutil.rmtree(prefix, ignore_errors=True)


def test_a_new_64_bit_prefix_is_made_prepared_and_shown(release, probe, tmp_path, new_prefix):
    prefix = new_prefix("fresh64")
    start = Start(release, tmp_path / "home", prefix, WINEPREFIX=prefix)
    outcome = look(start, probe, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x64.exe")
    wine_tools.stop(prefix)
    assert "#arch=win64" in open(os.path.join(prefix, "system.reg"), encoding="utf-8").read()
    assert "Prepared the Wine prefix %s for Japanese text. It added font replacements for ＭＳ Ｐゴシック, MS PGothic" \
        % prefix in outcome.said
    # This machine's fontconfig shows Wine fitting fonts (Monapo, Ume P
    # Gothic): none is added.
    assert "the font Ume P Gothic" not in outcome.said and not os.path.exists(font_copy(prefix))


def test_a_new_32_bit_prefix_follows_winearch(release, probe, tmp_path, new_prefix):
    prefix = new_prefix("fresh32")
    start = Start(release, tmp_path / "home", prefix, WINEPREFIX=prefix, WINEARCH="win32")
    outcome = look(start, probe, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x86.exe")
    wine_tools.stop(prefix)
    assert "#arch=win32" in open(os.path.join(prefix, "system.reg"), encoding="utf-8").read()


def link(target, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    os.symlink(target, path)
    return path


def test_the_one_prefix_with_the_settings_is_used(release, probe, tmp_path, prefix_copy):
    prefix = prefix_copy("prepared64")
    home = tmp_path / "home"
    link(prefix, str(home / ".local" / "share" / "wineprefixes" / "marquell"))
    outcome = look(Start(release, home, prefix), probe, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x64.exe")
    assert "Using the Wine prefix %s, which holds Marquell's settings." % prefix in outcome.said
    assert "Prepared" not in outcome.said


def test_steams_proton_runs_its_prefix_on_a_machine_without_wine(release, probe, tmp_path, prefix_copy):
    prefix = prefix_copy("prepared64")
    home = tmp_path / "home"
    record = str(tmp_path / "proton-calls")
    steam = homes.SteamHome(str(home))
    # Its stamp is this machine's Wine's, which the stand-in runs: that Wine
    # then leaves the prefix as it is.
    proton = steam.add_proton("Proton 8.0", wine_tools.inf_stamp(), record)
    steam.add_game(480, "Spacewar", lambda pfx: link(prefix, pfx))
    # A Steam Deck: KDE's desktop, kdialog, and no wine.
    start = Start(release, home, prefix, desktop(str(tmp_path / "deck"), wine=False, name="KDE", tool="kdialog"))
    outcome = look(start, probe, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x64.exe")
    assert "Running it with Steam's Proton 8.0" in outcome.said
    call = stand_ins.wine_calls(record)[0]
    assert call["program"] == os.path.join(proton, "files", "bin", "wine64")
    assert os.path.realpath(call["WINEPREFIX"]) == prefix
    assert call["WINEDLLPATH"] == os.path.join(proton, "files", "lib64", "wine") + ":" + os.path.join(proton, "files",
                                                                                                      "lib", "wine")
    assert call["arguments"][-1].endswith("MarquellConfig-x64.exe")


def test_a_lutris_runner_runs_the_prefix_its_game_file_names(release, probe, tmp_path, prefix_copy):
    prefix = prefix_copy("prepared64")
    home = tmp_path / "home"
    record = str(tmp_path / "runner-calls")
    # The stamp of this machine's Wine, as in the case above; the game's
    # file names the runner among the builds that carry it.
    runner = homes.lutris_runner(str(home), "lutris-GE-Proton8-26-x86_64", wine_tools.inf_stamp(), record)
    named = link(prefix, str(home / "Games" / ("マーク エル " + "with a name long enough to be folded " * 2)))
    homes.lutris_game(str(home), "marquell", named, version="lutris-GE-Proton8-26-x86_64")
    outcome = look(Start(release, home, prefix), probe, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x64.exe")
    assert "Using the Wine prefix %s" % prefix in outcome.said
    assert stand_ins.wine_calls(record)[0]["program"] == os.path.join(runner, "bin", "wine64")


def test_the_default_prefix_of_an_older_wine_runs_with_the_wine_on_the_path(release, probe, tmp_path, prefix_copy):
    prefix = prefix_copy("prepared64", whole=True)  # Wine updates it
    home = tmp_path / "home"
    link(prefix, str(home / ".wine"))
    homes.stamp_prefix(prefix, "1234567890\n")  # the system's Wine was upgraded since
    outcome = look(Start(release, home, prefix), probe, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x64.exe", warnings=["updates it before"])
    assert "was set up by another Wine; wine (" in outcome.said and "updates it before" in outcome.said
    wine_tools.stop(prefix)
    assert open(os.path.join(prefix, ".update-timestamp")).read().strip() == wine_tools.inf_stamp()


def test_the_players_own_font_settings_stay(release, probe, tmp_path, prefix_copy):
    prefix = prefix_copy("prepared32")
    replacements = "HKCU\\Software\\Wine\\Fonts\\Replacements"
    wine_tools.reg_delete(prefix, replacements)
    wine_tools.reg_add(prefix, replacements, "ms pgothic", "REG_SZ", "My Gothic")
    wine_tools.reg_add(prefix, "HKCU\\Software\\Wine\\Fonts", "Path", "REG_EXPAND_SZ", "C:\\myfonts")
    wine_tools.stop(prefix)
    outcome = look(Start(release, tmp_path / "home", prefix, WINEPREFIX=prefix), probe, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x86.exe", fit=False)
    assert ("It added font replacements for ＭＳ Ｐゴシック, ＭＳ ＵＩ Ｇｏｔｈｉｃ, MS UI Gothic, ＭＳ ゴシック, MS Gothic. "
            "It added Wine's fonts folder") in outcome.said
    assert wine_tools.reg_query(prefix, replacements, "MS PGothic", **JAPANESE) == ("REG_SZ", "My Gothic")
    assert wine_tools.reg_query(prefix, "HKCU\\Software\\Wine\\Fonts", "Path", **JAPANESE) == \
        ("REG_SZ", "C:\\myfonts;Z:\\usr\\share\\wine\\fonts")

    before = export_replacements(prefix, tmp_path / "before.reg")
    outcome = look(Start(release, tmp_path / "again", prefix, WINEPREFIX=prefix), probe, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x86.exe", fit=False)
    assert "Prepared" not in outcome.said
    assert export_replacements(prefix, tmp_path / "after.reg") == before


def export_replacements(prefix, path):
    wine_tools.regedit_export(prefix, "HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements", str(path))
    return path.read_bytes()


def test_the_players_regional_settings_stay_where_the_locales_are_there(release, probe, tmp_path, prefix_copy):
    prefix = prefix_copy("prepared64")
    international = "HKCU\\Control Panel\\International"
    wine_tools.reg_add(prefix, international, "sShortDate", "REG_SZ", "dd.MM.yyyy")
    wine_tools.stop(prefix)
    start = Start(release, tmp_path / "home", prefix, WINEPREFIX=prefix, LANG="en_US.UTF-8", LC_ALL=None)
    outcome = look(start, probe, LANG="en_US.UTF-8", LC_CTYPE="ja_JP.UTF-8")
    assert_dialog(outcome, "MarquellConfig-x64.exe")
    assert "regional settings" not in outcome.said
    assert wine_tools.reg_query(prefix, international, "sShortDate", LANG="en_US.UTF-8") == ("REG_SZ", "dd.MM.yyyy")


@pytest.mark.parametrize("machine", ["noto", "ipa", "none"])
def test_a_machine_without_a_fitting_font_gets_the_releases(release, probe, tmp_path, new_prefix, machine):
    # Wine sees only the fonts that fontconfig shows it: Noto Sans CJK JP
    # or IPA's, which come close to the dialog's font but cut two captions
    # by a few pixels, or no Japanese font at all. A new prefix each, since
    # Wine keeps loading the fonts that a used one saw.
    config = machines.fontconfig(tmp_path, machine)
    prefix = new_prefix(machine)
    start = Start(release, tmp_path / "home", prefix, WINEPREFIX=prefix, FONTCONFIG_FILE=config)
    outcome = look(start, probe, FONTCONFIG_FILE=config, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x64.exe")
    assert outcome.seen.get("font") == "Ume P Gothic", outcome.seen
    assert "to the font path. %s" % FONT_ADDED in outcome.said and "No Japanese font" not in outcome.said, \
        outcome.said
    assert_release_font_copied(release, prefix)


def test_a_steam_games_prefix_without_a_fitting_font_gets_the_releases(release, probe, tmp_path, prefix_copy):
    # Prepared by a launcher that carried no font, on a machine (a Steam
    # Deck, say) whose only Japanese font is Noto Sans CJK JP.
    prefix = prefix_copy("noto-prepared64")
    config = machines.fontconfig(tmp_path, "noto")
    home = tmp_path / "home"
    record = str(tmp_path / "proton-calls")
    steam = homes.SteamHome(str(home))
    # This machine's Wine's stamp, which the stand-in runs: see above.
    steam.add_proton("Proton 8.0", wine_tools.inf_stamp(), record)
    steam.add_game(480, "Spacewar", lambda pfx: link(prefix, pfx))
    start = Start(release, home, prefix, desktop(str(tmp_path / "deck"), wine=False, name="KDE", tool="kdialog"),
                  FONTCONFIG_FILE=config)
    outcome = look(start, probe, FONTCONFIG_FILE=config, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x64.exe")
    assert outcome.seen.get("font") == "Ume P Gothic", outcome.seen
    assert "for Japanese text. %s" % FONT_ADDED in outcome.said, outcome.said
    assert_release_font_copied(release, prefix)
    # The font needs no Wine start: Proton ran only the program.
    calls = stand_ins.wine_calls(record)
    assert len(calls) == 1 and calls[0]["arguments"][-1].endswith("/MarquellConfig-x64.exe"), calls


def test_a_prefix_without_drive_z_runs_a_copy_of_the_program_from_its_drive_c(release, probe, tmp_path, prefix_copy):
    """winetricks' sandbox verb takes drive Z: (the whole file system) away,
    and Wine starts programs only from the prefix's own drives."""
    prefix = prefix_copy("prepared64")
    os.remove(os.path.join(prefix, "dosdevices", "z:"))
    outcome = look(Start(release, tmp_path / "home", prefix, WINEPREFIX=prefix), probe, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x64.exe")
    assert outcome.seen["program"] == "C:\\windows\\temp\\MarquellConfig\\MarquellConfig-x64.exe"
    assert "runs from a copy in its drive C:" in outcome.said
    assert not os.path.exists(os.path.join(prefix, "drive_c", "windows", "temp", "MarquellConfig"))


def test_a_release_in_a_folder_whose_name_windows_does_not_allow_opens_the_dialog(release, probe, tmp_path,
                                                                                  prefix_copy):
    """Wine starts no program whose path holds " \\ * ? < > |, characters
    that Windows allows in no file name; a player's folder may."""
    prefix = prefix_copy("prepared64")
    odd = str(tmp_path / 'Games "odd" <name> *?|')
    shutil.copytree(release, odd)
    start = Start(release, tmp_path / "home", prefix, command=[players.launcher(odd)], WINEPREFIX=prefix)
    outcome = look(start, probe, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x64.exe")
    assert outcome.seen["program"] == "C:\\windows\\temp\\MarquellConfig\\MarquellConfig-x64.exe"


def test_a_part_file_that_a_killed_start_left_is_no_font_and_is_removed(release, probe, tmp_path, prefix_copy):
    """A start killed while it copied the font left its part file, as a
    release before this one named it: its first 2 MB hold the font's names,
    but not its glyphs. The next start copies the font whole and removes
    the part file, and the dialog's texts are drawn."""
    prefix = prefix_copy("noto-prepared64")
    config = machines.fontconfig(tmp_path, "noto")
    fonts = os.path.dirname(font_copy(prefix))
    os.makedirs(fonts, exist_ok=True)
    with open(os.path.join(release, "fonts", "ume-pgo4.ttf"), "rb") as source, \
            open(os.path.join(fonts, ".ume-pgo4.ttf.12345.part"), "wb") as part:
        part.write(source.read(2 * 2**20))
    start = Start(release, tmp_path / "home", prefix, WINEPREFIX=prefix, FONTCONFIG_FILE=config)
    outcome = look(start, probe, FONTCONFIG_FILE=config, **JAPANESE)
    assert_dialog(outcome, "MarquellConfig-x64.exe")
    assert outcome.seen.get("font") == "Ume P Gothic", outcome.seen
    assert FONT_ADDED in outcome.said, outcome.said
    assert os.listdir(fonts) == ["ume-pgo4.ttf"]
    assert_release_font_copied(release, prefix)


@pytest.mark.parametrize("free", [0, 8 * 1024], ids=["0 bytes free", "8 KiB free"])
def test_on_a_full_disk_the_font_settings_are_not_said_to_be_added(release, probe, tmp_path, prefix_copy, free):
    """The prefix on a disk that has no room for a new user.reg: the
    wineserver's save of the grown file fails (its write refused, the old
    file kept), and the dialog is drawn with what its live registry holds.
    The launcher says that Wine could not save them, not that it added
    them. (The probe joins the start's mount namespace, where the disk is
    full.)"""
    prefix = prefix_copy("settings64")  # holding the settings, not prepared
    machine = desktop(str(tmp_path / "machine")).full_disk(prefix, free)
    start = Start(release, tmp_path / "home", prefix, machine, WINEPREFIX=prefix)
    outcome = look(start, probe, inside=start.process.pid, **JAPANESE)
    user_reg = os.path.join(prefix, "user.reg")
    assert_dialog(outcome, "MarquellConfig-x64.exe", warnings=["but Wine could not save them in the prefix's "
                                                                  "registry file %s" % user_reg])
    assert "It added font replacements" not in outcome.said, outcome.said
