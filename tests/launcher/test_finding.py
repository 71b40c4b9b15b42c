"""Where the launcher finds the prefixes that hold Marquell's settings, on
homes as Steam and the launchers leave them."""

import os

import pytest

import homes
from marquell_config import catalogue, plan
from marquell_config.wine import prefix as prefixes
from marquell_config.wine.prefix import Prefix


def found(home):
    return sorted(prefix.path for prefix in catalogue.Catalogue(str(home), None).marquell_prefixes())


def owners(home):
    return {prefix.path: (prefix.game_launcher, prefix.title, prefix.wanted_builds)
            for prefix in catalogue.Catalogue(str(home), None).marquell_prefixes()}


@pytest.mark.parametrize("place", [
    ".wine",
    ".local/share/wineprefixes/marquell",
    "Games/marquell",
    "Games/Heroic/Prefixes/default/Marquell",
    ".local/share/bottles/bottles/Marquell/",
    ".PlayOnLinux/wineprefix/Marquell",
    ".cxoffice/Marquell",
    "Games/umu-made/pfx",  # a prefix in the pfx folder of a launcher's folder
])
def test_a_prefix_in_a_usual_place_is_found(tmp_path, sketch, place):
    prefix = sketch(str(tmp_path / place))
    assert found(tmp_path) == [prefix.rstrip("/")]


def test_steams_linked_layout_finds_each_prefix_once_with_its_game(tmp_path, sketch):
    steam = homes.SteamHome(str(tmp_path))
    library = steam.add_library(str(tmp_path / "mnt" / "Games" / 'Steam "Library"'))
    first = steam.add_game(480, "Spacewar", sketch)
    second = steam.add_game(2000, "Marquell", sketch, library=library, version="GE-Proton8-25")
    assert owners(tmp_path) == {first: ("Steam", "Spacewar", ["8.0-105"]),
                                second: ("Steam", "Marquell", ["GE-Proton8-25"])}


@pytest.mark.parametrize("path", [
    "Games/マーク エル/prefix",
    "Games/" + "A very long folder name that PyYAML folds onto a second line " * 2 + "/prefix",
    "Games/Marquell's 'quoted' name/prefix",
])
def test_lutris_game_files_name_prefixes_that_a_line_reader_misses(tmp_path, sketch, path):
    prefix = sketch(str(tmp_path / path))
    homes.lutris_game(str(tmp_path), "marquell", prefix, version="lutris-GE-Proton8-26-x86_64")
    assert owners(tmp_path) == {prefix: ("Lutris", "marquell", ["lutris-GE-Proton8-26-x86_64"])}


def test_lutris_game_files_of_both_config_folders_are_read(tmp_path, sketch):
    old = sketch(str(tmp_path / "old-prefix"))
    new = sketch(str(tmp_path / "new-prefix"))
    homes.lutris_game(str(tmp_path), "old", old, config=str(tmp_path / ".config" / "lutris"))
    homes.lutris_game(str(tmp_path), "new", new, config=str(tmp_path / ".local" / "share" / "lutris"))
    assert found(tmp_path) == sorted([old, new])


@pytest.mark.parametrize("indent, final_newline", [(2, True), (None, False)])
def test_heroic_game_files_are_read_as_json(tmp_path, sketch, indent, final_newline):
    """Two games: one written on one line without a final newline must not
    swallow or be glued to the other."""
    first = sketch(str(tmp_path / 'Prefixes' / 'with "quotes" \\ and more'))
    second = sketch(str(tmp_path / "Prefixes" / "second"))
    homes.heroic_game(str(tmp_path), "Marquell", first, indent=indent, final_newline=final_newline,
                      bin_path="/x/tools/wine/Wine-GE/bin/wine")
    homes.heroic_game(str(tmp_path), "Other", second, indent=indent, final_newline=final_newline)
    assert owners(tmp_path)[first] == ("Heroic", "Marquell", ["/x/tools/wine/Wine-GE/bin/wine", "Wine-GE-Proton8-26"])
    assert found(tmp_path) == sorted([first, second])


def test_heroics_proton_prefix_is_the_pfx_inside_its_folder(tmp_path, sketch):
    folder = tmp_path / "Games" / "Heroic" / "Prefixes" / "default" / "Marquell"
    prefix = sketch(str(folder / "pfx"))
    homes.heroic_game(str(tmp_path), "Marquell", str(folder))
    assert found(tmp_path) == [prefix]


def test_a_bottle_is_its_own_prefix_and_names_its_runner(tmp_path, sketch):
    folder = homes.bottle(str(tmp_path), "Marquell", "soda-7.0-9", sketch)
    assert owners(tmp_path) == {folder: ("Bottles", "Marquell", ["soda-7.0-9"])}


def test_a_key_that_only_begins_like_marquells_is_not_its_settings(tmp_path, sketch, decoy_prefix):
    sketch(str(tmp_path / ".local" / "share" / "wineprefixes" / "trial"), source=decoy_prefix)
    with open(os.path.join(decoy_prefix, "user.reg"), encoding="utf-8") as file:
        saved = file.read()
    assert "[Software\\\\Tessaline\\\\MarquellTrial]" in saved and "Marquell]" in saved.split("[Software\\\\Notes]")[1]
    assert found(tmp_path) == []


def test_a_wineprefix_naming_steams_compatdata_folder_means_its_pfx(tmp_path, sketch):
    steam = homes.SteamHome(str(tmp_path))
    pfx = steam.add_game(480, "Spacewar", sketch)
    path, note, refusal = plan.named_prefix(steam.compatdata(480) + "/")
    assert (path, refusal) == (pfx, None)
    assert "pfx" in note
    assert catalogue.Catalogue(str(tmp_path), None).about(path).game_launcher == "Steam"


@pytest.mark.parametrize("value, says", [
    ("relative/prefix", "full path"),
    ("/file", "is a file"),
    ("/missing/parent/prefix", "does not exist"),
])
def test_a_wineprefix_that_cannot_be_a_prefix_is_refused(tmp_path, value, says):
    (tmp_path / "file").write_text("not a folder")
    value = value if not value.startswith("/") else str(tmp_path) + value
    path, _, refusal = plan.named_prefix(value)
    assert path is None and says in refusal


def test_the_search_reads_each_prefix_once_on_steams_linked_layout(tmp_path, sketch, plain_prefix, monkeypatch):
    """~/.steam/steam and ~/.steam/root lead to ~/.local/share/Steam, which
    both its libraryfolders.vdf files list again; most prefixes there do
    not hold the settings, and each of them is still read once."""
    steam = homes.SteamHome(str(tmp_path))
    for app in range(10):
        steam.add_game(1000 + app, "Game %d" % app, lambda pfx: sketch(pfx, source=plain_prefix))
    holder = steam.add_game(2000, "Marquell", sketch)
    read = []
    original = prefixes.holds_marquell
    monkeypatch.setattr(prefixes, "holds_marquell", lambda path: read.append(path) or original(path))
    assert found(tmp_path) == [holder]
    assert len(read) == len(set(read)) == 11


def test_a_prefix_of_its_own_in_wineprefix_is_plain_wines(tmp_path, sketch):
    prefix = sketch(str(tmp_path / "mine"))
    assert catalogue.Catalogue(str(tmp_path), None).about(prefix) == Prefix(prefix)
