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
import stand_ins
import wine_tools

pytestmark = pytest.mark.skipif(not os.environ.get("DISPLAY"), reason="needs a display (DISPLAY)")

JAPANESE = {"LC_ALL": "ja_JP.UTF-8"}
FONT_ADDED = "the font Ume P Gothic, which fits Japanese dialogs whole, as C:\\windows\\Fonts\\ume-pgo4.ttf"


class Start:
    """The launcher running in the background, as a player started it."""

    def __init__(self, release, home, prefix, command=None, **extra):
        self.log = os.path.join(str(home) + ".log")
        os.makedirs(str(home), exist_ok=True)
        self.output = open(self.log, "wb")
        self.process = subprocess.Popen(command or [players.launcher(release)], env=players.environment(home, **extra),
                                        stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        self.prefix = prefix

    def wait_for_program(self, seconds=180):
        """Until the launcher has started the program (then the prefix is made
        and prepared), or ended. Other cases' starts run beside it: the
        program looked for is in this launcher's process group (Wine's
        start.exe starts it, and it outlives its parent)."""
        deadline = time.time() + seconds
        while time.time() < deadline and self.process.poll() is None:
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

    def end(self, seconds=180):
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = 124
        self.output.close()
        with open(self.log, encoding="utf-8", errors="replace") as file:
            return status, file.read()


def look(start, probe, **env):
    """The probe's report from inside the start's prefix, and the
    launcher's end."""
    start.wait_for_program()
    report = subprocess.run(["timeout", "180", "wine", probe, "150"], env=wine_tools.environment(start.prefix, **env),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=200)
    status, said = start.end()
    lines = report.stdout.decode("utf-8", "replace").replace("\r", "").splitlines()
    seen = dict(line.split(": ", 1) for line in lines if ": " in line)
    return seen, status, said


def assert_dialog(seen, status, said, program, fit=True):
    assert seen.get("program", "").endswith("\\" + program), (seen, said)
    assert (seen.get("title"), seen.get("captions")) == ("ok", "ok"), seen
    if fit:
        # Whole, and drawn: a font without the Japanese glyphs leaves them
        # room to spare.
        assert (seen.get("fit"), seen.get("glyphs")) == ("ok", "ok"), seen
    assert status == 0, said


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
    seen, status, said = look(start, probe, **JAPANESE)
    assert_dialog(seen, status, said, "MarquellConfig-x64.exe")
    wine_tools.stop(prefix)
    assert "#arch=win64" in open(os.path.join(prefix, "system.reg"), encoding="utf-8").read()
    assert "Prepared the Wine prefix %s for Japanese text: added font replacements for ＭＳ Ｐゴシック, MS PGothic" % prefix \
        in said
    # This machine's fontconfig shows Wine fitting fonts (Monapo, Ume P
    # Gothic): none is added.
    assert "the font Ume P Gothic" not in said and not os.path.exists(font_copy(prefix))


def test_a_new_32_bit_prefix_follows_winearch(release, probe, tmp_path, new_prefix):
    prefix = new_prefix("fresh32")
    start = Start(release, tmp_path / "home", prefix, WINEPREFIX=prefix, WINEARCH="win32")
    seen, status, said = look(start, probe, **JAPANESE)
    assert_dialog(seen, status, said, "MarquellConfig-x86.exe")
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
    seen, status, said = look(Start(release, home, prefix), probe, **JAPANESE)
    assert_dialog(seen, status, said, "MarquellConfig-x64.exe")
    assert "Using the Wine prefix %s, which holds Marquell's settings." % prefix in said
    assert "Prepared" not in said


def test_steams_proton_runs_its_prefix_on_a_machine_without_wine(release, probe, tmp_path, prefix_copy):
    prefix = prefix_copy("prepared64")
    home = tmp_path / "home"
    record = str(tmp_path / "proton-calls")
    steam = homes.SteamHome(str(home))
    proton = steam.add_proton("Proton 8.0", 1600000001, record)
    steam.add_game(480, "Spacewar", lambda pfx: link(prefix, pfx))
    homes.stamp_prefix(prefix, "1600000001\n")
    start = Start(release, home, prefix, PATH=players.bin_without(tmp_path, "wine"))
    seen, status, said = look(start, probe, **JAPANESE)
    assert_dialog(seen, status, said, "MarquellConfig-x64.exe")
    assert "Running it with Steam's Proton 8.0" in said
    program, wineprefix, dll_path, *arguments = stand_ins.calls(record)[0]
    assert program == os.path.join(proton, "files", "bin", "wine64")
    assert os.path.realpath(wineprefix) == prefix
    assert dll_path == os.path.join(proton, "files", "lib64", "wine") + ":" + os.path.join(proton, "files", "lib", "wine")
    assert arguments[-1].endswith("MarquellConfig-x64.exe")


def test_a_lutris_runner_runs_the_prefix_its_game_file_names(release, probe, tmp_path, prefix_copy):
    prefix = prefix_copy("prepared64")
    home = tmp_path / "home"
    record = str(tmp_path / "runner-calls")
    runner = homes.lutris_runner(str(home), "lutris-GE-Proton8-26-x86_64", 1600000003, record)
    named = link(prefix, str(home / "Games" / ("マーク エル " + "with a name long enough to be folded " * 2)))
    homes.lutris_game(str(home), "marquell", named, version="lutris-GE-Proton8-26-x86_64")
    homes.stamp_prefix(prefix, "1600000003\n")
    seen, status, said = look(Start(release, home, prefix), probe, **JAPANESE)
    assert_dialog(seen, status, said, "MarquellConfig-x64.exe")
    assert "Using the Wine prefix %s" % prefix in said
    assert stand_ins.calls(record)[0][0] == os.path.join(runner, "bin", "wine64")


def test_the_default_prefix_of_an_older_wine_runs_with_the_wine_on_the_path(release, probe, tmp_path, prefix_copy):
    prefix = prefix_copy("prepared64")
    home = tmp_path / "home"
    link(prefix, str(home / ".wine"))
    homes.stamp_prefix(prefix, "1234567890\n")  # the system's Wine was upgraded since
    seen, status, said = look(Start(release, home, prefix), probe, **JAPANESE)
    assert_dialog(seen, status, said, "MarquellConfig-x64.exe")
    assert "was set up by another Wine; wine (" in said and "updates it before" in said
    wine_tools.stop(prefix)
    assert open(os.path.join(prefix, ".update-timestamp")).read().strip() == wine_tools.inf_stamp()


def test_the_players_own_font_settings_stay(release, probe, tmp_path, prefix_copy):
    prefix = prefix_copy("prepared32")
    replacements = "HKCU\\Software\\Wine\\Fonts\\Replacements"
    wine_tools.reg_delete(prefix, replacements)
    wine_tools.reg_add(prefix, replacements, "ms pgothic", "REG_SZ", "My Gothic")
    wine_tools.reg_add(prefix, "HKCU\\Software\\Wine\\Fonts", "Path", "REG_EXPAND_SZ", "C:\\myfonts")
    wine_tools.stop(prefix)
    seen, status, said = look(Start(release, tmp_path / "home", prefix, WINEPREFIX=prefix), probe, **JAPANESE)
    assert_dialog(seen, status, said, "MarquellConfig-x86.exe", fit=False)
    assert ("added font replacements for ＭＳ Ｐゴシック, ＭＳ ＵＩ Ｇｏｔｈｉｃ, MS UI Gothic, ＭＳ ゴシック, MS Gothic "
            "and Wine's fonts folder") in said
    assert wine_tools.reg_query(prefix, replacements, "MS PGothic", **JAPANESE) == ("REG_SZ", "My Gothic")
    assert wine_tools.reg_query(prefix, "HKCU\\Software\\Wine\\Fonts", "Path", **JAPANESE) == \
        ("REG_SZ", "C:\\myfonts;Z:\\usr\\share\\wine\\fonts")

    before = export_replacements(prefix, tmp_path / "before.reg")
    seen, status, said = look(Start(release, tmp_path / "again", prefix, WINEPREFIX=prefix), probe, **JAPANESE)
    assert_dialog(seen, status, said, "MarquellConfig-x86.exe", fit=False)
    assert "Prepared" not in said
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
    seen, status, said = look(start, probe, LANG="en_US.UTF-8", LC_CTYPE="ja_JP.UTF-8")
    assert_dialog(seen, status, said, "MarquellConfig-x64.exe")
    assert "regional settings" not in said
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
    seen, status, said = look(start, probe, FONTCONFIG_FILE=config, **JAPANESE)
    assert_dialog(seen, status, said, "MarquellConfig-x64.exe")
    assert seen.get("font") == "Ume P Gothic", seen
    assert "to the font path, and %s." % FONT_ADDED in said and "No Japanese font" not in said, said
    assert_release_font_copied(release, prefix)


def test_a_steam_games_prefix_without_a_fitting_font_gets_the_releases(release, probe, tmp_path, prefix_copy):
    # Prepared by a launcher that carried no font, on a machine (a Steam
    # Deck, say) whose only Japanese font is Noto Sans CJK JP.
    prefix = prefix_copy("noto-prepared64")
    config = machines.fontconfig(tmp_path, "noto")
    home = tmp_path / "home"
    record = str(tmp_path / "proton-calls")
    steam = homes.SteamHome(str(home))
    steam.add_proton("Proton 8.0", 1600000001, record)
    steam.add_game(480, "Spacewar", lambda pfx: link(prefix, pfx))
    homes.stamp_prefix(prefix, "1600000001\n")
    start = Start(release, home, prefix, PATH=players.bin_without(tmp_path, "wine"), FONTCONFIG_FILE=config)
    seen, status, said = look(start, probe, FONTCONFIG_FILE=config, **JAPANESE)
    assert_dialog(seen, status, said, "MarquellConfig-x64.exe")
    assert seen.get("font") == "Ume P Gothic", seen
    assert "for Japanese text: added %s." % FONT_ADDED in said, said
    assert_release_font_copied(release, prefix)
    # The font needs no Wine start: Proton ran only the program.
    calls = stand_ins.calls(record)
    assert len(calls) == 1 and calls[0][-1].endswith("/MarquellConfig-x64.exe"), calls
