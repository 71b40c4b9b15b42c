"""Which Wine build the launcher runs a prefix with: the one whose wine.inf
carries the prefix's time stamp, found where Steam and the launchers keep
their builds."""

import os

import pytest

import homes
from marquell_config.wine.build_choice import choose_build
from marquell_config.wine.prefix import Prefix, update_stamp


def choose(home, prefix, named=False, path=None):
    catalogue = homes.catalogue(home, path)
    return choose_build(prefix, named, catalogue.builds(), catalogue.system_wine())


def builds_home(tmp_path):
    """A home with a Proton of Steam's, a Proton in compatibilitytools.d,
    Lutris, Heroic, Bottles and PlayOnLinux builds, each with its own stamp."""
    home = str(tmp_path)
    record = str(tmp_path / "calls")
    steam = homes.SteamHome(home)
    steam.add_proton("Proton 8.0", 1600000001, record)
    steam.add_proton("GE-Proton8-25", 1600000002, record, tool=True)
    homes.lutris_runner(home, "lutris-GE-Proton8-26-x86_64", 1600000003, record)
    homes.fake_build(os.path.join(home, ".config", "heroic", "tools", "wine", "Wine-GE-Proton8-26"), 1600000004, record)
    homes.fake_build(os.path.join(home, ".local", "share", "bottles", "runners", "soda-7.0-9"), 1600000005, record)
    homes.fake_build(os.path.join(home, ".PlayOnLinux", "wine", "linux-amd64", "8.0"), 1600000006, record)
    return steam


@pytest.mark.parametrize("stamp, owner, name", [
    ("1600000001", "Steam", "Proton 8.0"),
    ("1600000002", "Steam", "GE-Proton8-25"),
    ("1600000003", "Lutris", "lutris-GE-Proton8-26-x86_64"),
    ("1600000004", "Heroic", "Wine-GE-Proton8-26"),
    ("1600000005", "Bottles", "soda-7.0-9"),
    ("1600000006", "PlayOnLinux", "8.0"),
])
def test_the_build_with_the_prefixs_stamp_runs_it(tmp_path, sketch, stamp, owner, name):
    builds_home(tmp_path)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, stamp)
    choice = wine_for_managed(tmp_path, prefix, "Lutris")
    assert (choice.build.owner, choice.build.name, choice.updates_prefix) == (owner, name, False)


def wine_for_managed(home, path, game_launcher, wanted=()):
    return choose(home, Prefix(path, game_launcher=game_launcher, wanted_builds=list(wanted)))


def test_a_proton_runs_with_its_own_files_libraries_and_synchronisation(tmp_path, sketch):
    builds_home(tmp_path)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "1600000001")
    build = wine_for_managed(tmp_path, prefix, "Steam").build
    files = os.path.join(str(tmp_path), ".local", "share", "Steam", "steamapps", "common", "Proton 8.0", "files")
    assert build.command_line(True, prefix) == [os.path.join(files, "bin", "wine64")]
    env = build.environment({"PATH": "/usr/bin", "LD_LIBRARY_PATH": "/host", "WINEDLLPATH": "/other"}, prefix)
    assert env["PATH"].split(":")[0] == os.path.join(files, "bin")
    assert env["LD_LIBRARY_PATH"] == ":".join([os.path.join(files, "lib64"), os.path.join(files, "lib"), "/host"])
    assert env["WINEDLLPATH"] == ":".join([os.path.join(files, "lib64", "wine"), os.path.join(files, "lib", "wine")])
    assert (env["WINEESYNC"], env["WINEFSYNC"]) == ("1", "1")


def test_among_copies_of_one_build_the_one_its_launcher_names_is_taken(tmp_path, sketch):
    builds_home(tmp_path)
    record = str(tmp_path / "calls")
    homes.lutris_runner(str(tmp_path), "copy-of-soda", 1600000005, record)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "1600000005")
    assert wine_for_managed(tmp_path, prefix, "Bottles").build.name == "soda-7.0-9"  # its launcher's own
    assert wine_for_managed(tmp_path, prefix, "Bottles", ["copy-of-soda"]).build.name == "copy-of-soda"


@pytest.mark.parametrize("game_launcher, named, runs", [
    (None, False, "system"),  # ~/.wine after the system's Wine was upgraded
    ("Steam", True, "system"),  # named in WINEPREFIX: as plain wine would
    ("Steam", False, None),  # a launcher's prefix that no build here set up
])
def test_a_prefix_that_no_build_here_set_up(tmp_path, sketch, game_launcher, named, runs):
    builds_home(tmp_path)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "1234567890\n")
    choice = choose(tmp_path, Prefix(prefix, game_launcher=game_launcher), named=named)
    assert (choice.build.owner if choice.build else None) == runs
    assert choice.updates_prefix is (runs is not None)


@pytest.mark.parametrize("content, stamp", [
    ("disable\n", "disable"),
    ("disabled", "disable"),
    (" disable", "0"),  # Wine reads "disable" only at the start
    ("1600000003", "1600000003"),  # as Proton writes it, without a line break
    ("  1600000003 trailing\n", "1600000003"),
    ("", "0"),
])
def test_the_stamp_is_read_as_wine_reads_it(tmp_path, content, stamp):
    homes.stamp_prefix(str(tmp_path), content)
    assert update_stamp(str(tmp_path)) == stamp


def test_a_prefix_that_wine_never_updates_runs_with_the_build_its_launcher_names(tmp_path, sketch):
    builds_home(tmp_path)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "disabled\n")
    assert wine_for_managed(tmp_path, prefix, "Lutris", ["lutris-GE-Proton8-26-x86_64"]).build.owner == "Lutris"
    assert wine_for_managed(tmp_path, prefix, None).build.owner == "system"


def test_without_wine_on_the_path_a_prefix_with_a_known_stamp_still_runs(tmp_path, sketch):
    builds_home(tmp_path)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "1600000001")
    choice = choose(tmp_path, Prefix(prefix, game_launcher="Steam"), path=str(tmp_path / "empty-bin"))
    assert choice.build.name == "Proton 8.0"


def test_the_systems_wine_runs_a_prefix_it_set_up(tmp_path, sketch):
    builds_home(tmp_path)
    prefix = sketch(str(tmp_path / ".wine"))  # made by this machine's Wine
    assert choose(tmp_path, Prefix(prefix)).build.owner == "system"
