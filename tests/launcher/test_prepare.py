"""The preparation of a prefix for Japanese text: only what is missing is
added, the player's own settings stay, and a prepared prefix costs no Wine
start."""

import io
import os
import subprocess

import pytest

import machines
import stand_ins
import wine_tools
from marquell_config.formats import wine_registry
from marquell_config.formats.wine_registry import REG_EXPAND_SZ, REG_MULTI_SZ, REG_SZ, Value
from marquell_config.japanese_text import fonts as japanese_fonts
from marquell_config.japanese_text.preparation import prepare_prefix
from marquell_config.player.messages import Messages
from marquell_config.wine.builds import system_wine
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


def run_preparation(prefix, wine=None, font=None, **extra):
    """What the preparation says; font, the fitting font it copies (by
    default the one beside this checkout's package: none)."""
    build = system_wine()
    stream = io.StringIO()
    env = wine_tools.environment(prefix, LC_ALL="ja_JP.UTF-8", **extra)
    prepare_prefix(Prefix(prefix), build, wine or build.command_line(True, prefix), env, Messages(stream), True, font)
    return stream.getvalue()


def test_a_prefix_is_prepared_once_keeping_the_players_settings(players_prefix, tmp_path):
    said = run_preparation(players_prefix)
    assert "added font replacements for ＭＳ Ｐゴシック, ＭＳ ＵＩ Ｇｏｔｈｉｃ, MS UI Gothic," in said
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
    assert said == ("marquell-config: Prepared the Wine prefix %s for Japanese text: added the font Ume P Gothic, "
                    "which fits Japanese dialogs whole, as C:\\windows\\Fonts\\ume-pgo4.ttf.\n" % prefix)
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
    listed = wine_registry.read_saved(os.path.join(prefix, "user.reg"), [japanese_fonts.EXTERNAL_FONTS_KEY])
    assert listed.key(japanese_fonts.EXTERNAL_FONTS_KEY).value("梅Pゴシック (TrueType)") is not None
    assert run_preparation(prefix, [wine], font=font, FONTCONFIG_FILE=both) == ""
    assert os.listdir(fonts_folder) == []
