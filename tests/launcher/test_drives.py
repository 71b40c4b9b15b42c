"""A folder as a prefix's Windows programs see it, through the prefix's
drives, and the font path that a prefix without drive Z: (winetricks'
sandbox) gets: none into a folder it cannot reach."""

import io
import os

import pytest

import wine_tools
from marquell_config.japanese_text.preparation import prepare_prefix
from marquell_config.player.messages import Messages
from marquell_config.wine.builds import system_wine
from marquell_config.wine.drives import scratch_folder, windows_path
from marquell_config.wine.prefix import Prefix


@pytest.mark.parametrize("drives, path, seen", [
    ({"c:": "drive_c", "z:": "/"}, "/usr/share/wine/fonts", "Z:\\usr\\share\\wine\\fonts"),
    ({"c:": "drive_c", "z:": "/", "d:": "media"}, "media/fonts", "Z:{media}\\fonts"),  # Z: where it has it
    ({"c:": "drive_c", "d:": "media"}, "media/fonts", "D:\\fonts"),
    ({"c:": "drive_c", "d:": "media", "e:": "media/fonts"}, "media/fonts/more", "E:\\more"),  # the closest
    ({"c:": "drive_c", "d:": "media"}, "media", "D:\\"),
    ({"c:": "drive_c"}, "/usr/share/wine/fonts", None),
    (None, "/usr/share/wine/fonts", "Z:\\usr\\share\\wine\\fonts"),  # a new prefix, which Wine gives Z:
])
def test_a_folder_is_seen_through_the_prefixs_drives(tmp_path, drives, path, seen):
    prefix = tmp_path / "prefix"
    prefix.mkdir()
    if drives is not None:
        (prefix / "dosdevices").mkdir()
        for letter, target in drives.items():
            target = target if target.startswith("/") else str(tmp_path / target)
            os.makedirs(target, exist_ok=True)
            os.symlink(target, str(prefix / "dosdevices" / letter))
    path = path if path.startswith("/") else str(tmp_path / path)
    os.makedirs(path, exist_ok=True)
    if seen is not None:
        seen = seen.replace("{media}", str(tmp_path / "media").replace("/", "\\"))
    assert windows_path(str(prefix), path) == seen


def test_a_prefix_without_drive_z_gets_no_font_path_that_it_cannot_reach(prefix_copy):
    prefix = prefix_copy("settings64")
    os.remove(os.path.join(prefix, "dosdevices", "z:"))
    build = system_wine()
    stream = io.StringIO()
    messages = Messages(stream)
    prepare_prefix(Prefix(prefix), build, build.command_line(True, prefix),
                   wine_tools.environment(prefix, LC_ALL="ja_JP.UTF-8"), messages, None,
                   scratch_folder(prefix)).report(messages)
    said = stream.getvalue()
    assert "It added font replacements" in said and "font path" not in said, said
    assert wine_tools.reg_query(prefix, "HKCU\\Software\\Wine\\Fonts", "Path") is None
    assert wine_tools.reg_query(prefix, "HKCU\\Software\\Wine\\Fonts\\Replacements", "MS PGothic")[0] == "REG_MULTI_SZ"
