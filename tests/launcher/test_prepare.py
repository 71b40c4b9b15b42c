"""The preparation of a prefix for Japanese text: only what is missing is
added, the player's own settings stay, and a prepared prefix costs no Wine
start."""

import io
import os
import subprocess

import pytest

import homes
import machines
import stand_ins
import wine_tools
from marquell_config.formats import wine_registry
from marquell_config.formats.wine_registry import REG_BINARY, REG_DWORD, REG_EXPAND_SZ, REG_MULTI_SZ, REG_SZ, Value
from marquell_config.japanese_text import code_page
from marquell_config.japanese_text import fonts as japanese_fonts
from marquell_config.japanese_text.preparation import prepare_prefix
from marquell_config.player.messages import Messages
from marquell_config.wine.builds import build_in, system_wine
from marquell_config.wine.drives import scratch_folder
from marquell_config.wine.prefix import Prefix

FOLDER = "Z:\\usr\\share\\wine\\fonts"


def registry(replacements=(), path=None):
    result = wine_registry.Registry()
    key = result.add_key(japanese_fonts.REPLACEMENTS_KEY)
    for name in replacements:
        key.add(Value(name, REG_SZ, "My Gothic"))
    if path is not None:
        result.add_key(japanese_fonts.FONTS_KEY).add(path)
    return result


def test_a_replacement_under_another_case_of_its_name_is_kept():
    plan = japanese_fonts.plan(registry(["ms pgothic", "ｍｓ ｐゴシック"]), None)
    assert plan.faces == ["ＭＳ ＵＩ Ｇｏｔｈｉｃ", "MS UI Gothic", "ＭＳ ゴシック", "MS Gothic"]


@pytest.mark.parametrize("present, written", [
    (None, Value("Path", REG_SZ, FOLDER)),
    (Value("Path", REG_SZ, "C:\\myfonts"), Value("Path", REG_SZ, "C:\\myfonts;" + FOLDER)),
    (Value("path", REG_SZ, "C:\\myfonts;z:\\USR\\share\\wine\\fonts"), None),
    # Wine reads the font path only from a REG_SZ value: the player's
    # folders are kept, in a value that Wine reads.
    (Value("Path", REG_EXPAND_SZ, "%WINDIR%\\myfonts"), Value("Path", REG_SZ, "%WINDIR%\\myfonts;" + FOLDER)),
    (Value("Path", REG_EXPAND_SZ, FOLDER), Value("Path", REG_SZ, FOLDER)),
    (Value("Path", REG_MULTI_SZ, ["C:\\a", "C:\\b"]), Value("Path", REG_SZ, "C:\\a;C:\\b;" + FOLDER)),
])
def test_the_font_path_is_extended_never_replaced(present, written):
    assert japanese_fonts.plan(registry(path=present), "/usr/share/wine/fonts").path == written


@pytest.fixture
def players_prefix(prefix_copy):
    """A prefix with font settings of the player's own: a replacement for
    one name in another case, and a font path of type REG_EXPAND_SZ."""
    return prefix_copy("players-fonts64")


def run_preparation(prefix, wine=None, scratch=None, font=None, build=None, game_launcher=None, **extra):
    """What the preparation says; font, the fitting font it copies (by
    default the one beside this checkout's package: none). build: a game
    launcher's build, in the environment that it sets, instead of the
    system's Wine."""
    env = wine_tools.environment(prefix, LC_ALL="ja_JP.UTF-8", **extra)
    if build is None:
        build = system_wine()
    else:
        env = build.environment(env, prefix)
    stream = io.StringIO()
    messages = Messages(stream)
    prepare_prefix(Prefix(prefix, game_launcher=game_launcher), build, wine or build.command_line(True, prefix), env,
                   messages, None, scratch, font).report(messages)
    return stream.getvalue()


def test_a_prefix_is_prepared_once_keeping_the_players_settings(players_prefix, tmp_path):
    said = run_preparation(players_prefix)
    assert "It added font replacements for ＭＳ Ｐゴシック, ＭＳ ＵＩ Ｇｏｔｈｉｃ, MS UI Gothic," in said
    assert wine_tools.reg_query(players_prefix, "HKCU\\Software\\Wine\\Fonts\\Replacements", "MS PGothic") == \
        ("REG_SZ", "My Gothic")
    assert wine_tools.reg_query(players_prefix, "HKCU\\Software\\Wine\\Fonts", "Path") == \
        ("REG_SZ", "C:\\myfonts;" + FOLDER)
    wine_tools.stop(players_prefix)

    # Prepared, as its registry file shows: no Wine starts at all.
    record = str(tmp_path / "calls")
    wine = stand_ins.program(str(tmp_path / "wine"), record, status=1)
    assert run_preparation(players_prefix, [wine]) == ""
    assert stand_ins.calls(record) == []


def test_what_a_running_wineserver_holds_is_not_added_again(players_prefix):
    """The registry file may be older than the live registry; before it
    adds anything, the preparation asks Wine."""
    assert "Prepared" in run_preparation(players_prefix)
    wine_tools.reg_delete(players_prefix, "HKCU\\Software\\Wine\\Fonts\\Replacements", "MS Gothic")
    wine_tools.stop(players_prefix)
    env = wine_tools.environment(players_prefix)
    subprocess.run(["wineserver", "-p"], env=env, check=True)  # kept up: what follows stays in memory
    try:
        wine_tools.reg_add(players_prefix, "HKCU\\Software\\Wine\\Fonts\\Replacements", "MS Gothic", "REG_SZ", "Mine")
        assert "MS Gothic" not in open(os.path.join(players_prefix, "user.reg"), encoding="utf-8").read().split(
            "Replacements]")[1].split("[")[0]
        said = run_preparation(players_prefix)
        assert "Prepared" not in said
        assert wine_tools.reg_query(players_prefix, "HKCU\\Software\\Wine\\Fonts\\Replacements", "MS Gothic") == \
            ("REG_SZ", "Mine")
    finally:
        wine_tools.stop(players_prefix)


def test_the_preparation_command_changes_nothing_for_help(tmp_path):
    prefix = tmp_path / "not-made"
    env = dict(os.environ, WINEPREFIX=str(prefix), PYTHONPATH=os.path.join(os.path.dirname(__file__), "..", "..",
                                                                              "linux"))
    done = subprocess.run(["python3", "-m", "marquell_config.japanese_text", "--help"], env=env, stdout=subprocess.PIPE,
                          universal_newlines=True, check=True)
    assert "Usage:" in done.stdout
    assert not prefix.exists()


def test_an_import_that_does_not_reach_the_prefix_is_said_not_claimed(prefix_copy, tmp_path):
    """A Wine whose regedit leaves the registry as it was (a stand-in: the
    real one cannot be made to) must not be taken at its word."""
    prefix = prefix_copy("settings64")
    wine = stand_ins.program(str(tmp_path / "wine"), run="wine", first='[ "$1 $2" = "regedit /S" ] && exit 0')
    said = run_preparation(prefix, [wine])
    assert "could not be prepared for Japanese text (the replacement for" in said and "did not reach" in said
    assert "Prepared" not in said


def test_a_protons_prefix_gets_no_path_to_the_systems_fonts(prefix_copy, tmp_path):
    """A Proton finds its own fonts; a path into the system's Wine's
    folder would mix them."""
    prefix = prefix_copy("settings64")
    proton = homes.proton_build(str(tmp_path / "Proton 8.0"), 1600000001, str(tmp_path / "calls"))
    said = run_preparation(prefix, build=build_in(proton, "Steam"), game_launcher="Steam")
    assert "Prepared the Wine prefix %s for Japanese text. It added font replacements" % prefix in said
    assert "font path" not in said
    assert wine_tools.reg_query(prefix, "HKCU\\Software\\Wine\\Fonts", "Path") is None


@pytest.mark.parametrize("key, value", [
    (japanese_fonts.REPLACEMENTS_KEY, Value("MS PGothic", REG_DWORD, 1)),
    (japanese_fonts.FONTS_KEY, Value("Path", REG_DWORD, 7)),
    (japanese_fonts.FONTS_KEY, Value("Path", REG_BINARY, b"\x00\xff")),
    (code_page.INTERNATIONAL_KEY, Value("LocaleName", REG_DWORD, 1041)),
])
def test_a_value_of_an_unexpected_type_is_neither_read_as_text_nor_a_crash(key, value):
    registry = wine_registry.Registry()
    registry.add_key(key).add(value)
    plan = japanese_fonts.plan(registry, "/usr/share/wine/fonts")
    if key == japanese_fonts.REPLACEMENTS_KEY:
        assert "MS PGothic" not in plan.faces  # there, of the player's own: kept
    if value.name == "Path":
        assert plan.path == Value("Path", REG_SZ, FOLDER)  # a Path Wine cannot read is one it lacks
    if key == code_page.INTERNATIONAL_KEY:
        # Wine compares the value's bytes, whatever its type, with its
        # locale's name (kernelbase's locale.c): no name matches, and Wine
        # resets the regional settings as for another locale.
        assert code_page.regional_settings_locale(registry) not in (None, code_page.JAPANESE_LOCALE)
    else:
        assert code_page.regional_settings_locale(registry) is None


@pytest.mark.parametrize("players_env, says", [
    ({"LANG": "C"}, "Your locale (C) names no language"),
    ({"LANG": "", "LC_ALL": ""}, "No locale is set"),
    ({"LANG": "fr_FR.UTF-8"}, "This system lacks the locale fr_FR.UTF-8"),
])
def test_why_the_regional_settings_cannot_be_kept_is_said_as_it_is(players_env, says):
    env, why = code_page.japanese_environment(dict(players_env), has_locale=lambda name: name != "fr_FR.UTF-8")
    assert env["LC_ALL"] == "ja_JP.UTF-8" and says in why
    assert "Where this system has" not in why


def test_a_prefix_without_drive_z_is_prepared_from_its_drive_c(prefix_copy):
    """Wine's regedit reads and writes its files only on the prefix's own
    drives; winetricks' sandbox verb takes drive Z: away."""
    prefix = prefix_copy("settings64")
    os.remove(os.path.join(prefix, "dosdevices", "z:"))
    said = run_preparation(prefix, scratch=scratch_folder(prefix))
    assert "Prepared the Wine prefix %s for Japanese text. It added font replacements" % prefix in said
    assert wine_tools.reg_query(prefix, "HKCU\\Software\\Wine\\Fonts\\Replacements", "MS PGothic")[0] == "REG_MULTI_SZ"
    assert os.listdir(scratch_folder(prefix)) == []  # nothing of its own left there


def test_the_releases_font_goes_only_where_no_fitting_font_is_known_by_any_name(release, prefix_copy, tmp_path):
    """A prefix prepared on a machine whose only Japanese font was Noto Sans
    CJK JP, by a launcher that carried no font: the release's font goes in
    once, with no Wine start, and nothing goes in where a fitting font is
    there by another file name, or where Wine lists one by its Japanese
    name."""
    prefix = prefix_copy("noto-prepared64")
    font = os.path.join(release, "fonts", "ume-pgo4.ttf")
    noto = machines.fontconfig(tmp_path, "noto")
    fonts_folder = os.path.join(prefix, "drive_c", "windows", "Fonts")
    record = str(tmp_path / "calls")
    wine = stand_ins.program(str(tmp_path / "wine"), record, status=1)

    # A launcher without a font of its own names the packages that have one.
    said = run_preparation(prefix, [wine], font=str(tmp_path / "no-font.ttf"), FONTCONFIG_FILE=noto)
    assert "No Japanese font that fits Japanese dialogs whole is installed" in said and "fonts-horai-umefont" in said
    assert os.listdir(fonts_folder) == []

    said = run_preparation(prefix, [wine], font=font, FONTCONFIG_FILE=noto)
    assert said == ("marquell-config: Prepared the Wine prefix %s for Japanese text. It copied the font Ume P Gothic, "
                    "which fits Japanese dialogs whole, into the prefix as C:\\windows\\Fonts\\ume-pgo4.ttf.\n" % prefix)
    assert os.listdir(fonts_folder) == ["ume-pgo4.ttf"]

    # The font known by the names in its file, not by the file's name.
    os.rename(os.path.join(fonts_folder, "ume-pgo4.ttf"), os.path.join(fonts_folder, "My Gothic.TTF"))
    assert run_preparation(prefix, [wine], font=font, FONTCONFIG_FILE=noto) == ""
    assert os.listdir(fonts_folder) == ["My Gothic.TTF"]
    assert stand_ins.calls(record) == []

    # Ume P Gothic installed on the machine instead, and Wine started once
    # since, under the Japanese locale: Wine lists it as 梅Pゴシック.
    os.remove(os.path.join(fonts_folder, "My Gothic.TTF"))
    both = machines.fontconfig(tmp_path, font_folders=machines.JAPANESE_FONTS["noto"] + [os.path.dirname(font)])
    wine_tools.reg_query(prefix, "HKCU\\Software\\Wine\\Fonts", "Path", FONTCONFIG_FILE=both, LC_ALL="ja_JP.UTF-8")
    wine_tools.stop(prefix)
    listed = wine_tools.saved_registry(prefix, [japanese_fonts.EXTERNAL_FONTS_KEY])
    assert listed.key(japanese_fonts.EXTERNAL_FONTS_KEY).value("梅Pゴシック (TrueType)") is not None
    assert run_preparation(prefix, [wine], font=font, FONTCONFIG_FILE=both) == ""
    assert os.listdir(fonts_folder) == []
