"""The build choice as one decision: its tie-breaks among builds that carry
the prefix's stamp, each in a case where it alone decides; a game
launcher's path for a build taken through links on both sides; what a dry
run and a real start say of it; and the advice of every game launcher's
source for a prefix that no build here set up."""

import importlib
import os
import pkgutil
import shutil

import pytest

import homes
import players
from marquell_config import catalogue, sources
from marquell_config.catalogue import Catalogue
from marquell_config.host import Home
from marquell_config.wine.build_choice import TIE_BREAKS, choose_build
from marquell_config.wine.builds import SYSTEM, WineBuild, build_in
from marquell_config.wine.prefix import Prefix

STAMP = "1600000007"


def build(tmp_path, owner, name, command=False):
    """A build of that owner and name whose wine.inf carries STAMP; for the
    Wine on the PATH, with its command."""
    folder = homes.fake_build(str(tmp_path / "builds" / owner / name), STAMP, str(tmp_path / "calls"))
    if command:
        return WineBuild(folder, folder, SYSTEM, "wine", command=os.path.join(folder, "bin", "wine"))
    return build_in(folder, owner, name)


def by_owner(builds):
    """builds as the catalogue gives them: those of one owner, or all."""
    return lambda owner: [build for build in builds if owner is None or build.owner == owner]


# (the prefix's game launcher, its hints by name, the builds in the order
# found as (owner, name), the build chosen, the tie-break that decides, and
# what Proton recorded in the prefix: the name of the build that its
# config_info names, its version file's prefix version)
CASES = {
    "a build alone": ("Steam", [], [("Steam", "Proton 8.0")], "Proton 8.0", None, (None, None)),
    # Two copies of one GE-Proton, Steam's tool and Faugus Launcher's: the
    # one whose folder config_info names, before the game launcher's hint.
    "the Proton's own record": ("Steam", ["GE-Proton9-20"], [("Steam", "GE-Proton9-20"),
                                                             ("Steam", "Proton-GE Latest")],
                                "Proton-GE Latest", 0, ("Proton-GE Latest", "GE-Proton9-20")),
    # A prefix whose config_info is gone (copied without it, or by a Proton
    # before 5.13): its version file names GE-Proton's release.
    "the Proton's own record, its version alone": ("Steam", [], [("Steam", "Proton-GE Latest"),
                                                                 ("Steam", "GE-Proton9-20")],
                                                   "GE-Proton9-20", 0, (None, "GE-Proton9-20")),
    "the hints in their order": ("Steam", ["Proton 8.0 copy", "Proton 8.0"], [("Steam", "Proton 8.0"),
                                                                             ("Steam", "Proton 8.0 copy")],
                                 "Proton 8.0 copy", 1, (None, None)),
    # (Valve's prefix version names no build: one value is shared by
    # several releases.)
    "a hint before the game launcher's own": ("Heroic", ["GE-Proton8-26"], [("Heroic", "Wine-GE"),
                                                                           ("Steam", "GE-Proton8-26")],
                                              "GE-Proton8-26", 1, (None, "8.0-104")),
    # (A hint that names a build no longer here, so that every build is
    # weighed: with no hint at all, the game launcher's own are looked at
    # first, and alone.)
    "the game launcher's own": ("Lutris", ["lutris-GE-7-1"], [("Steam", "GE-Proton8-26"),
                                                              ("Lutris", "lutris-GE-8-26")], "lutris-GE-8-26", 2,
                                (None, None)),
    "the game launcher's own, looked at first": ("Lutris", [], [("Steam", "GE-Proton8-26"),
                                                                ("Lutris", "lutris-GE-8-26")], "lutris-GE-8-26", None,
                                                 (None, None)),
    "the Wine on the PATH": (None, [], [(SYSTEM, "wine-stable"), (SYSTEM, "wine on the PATH")], "wine", 3,
                             (None, None)),
    "the one found first": ("Lutris", [], [("Lutris", "copy-a"), ("Lutris", "copy-b")], "copy-a", 4, (None, None)),
}


def proton_files(folder, proton=None, version=None):
    """Proton's own files in a prefix's compatibility data folder, as its
    proton script writes them (Proton 1a73b04 CompatData.setup_prefix):
    config_info, its prefix version then the Proton's own folders, and
    version."""
    if proton:
        homes.write(os.path.join(folder, "config_info"), "\n".join(
            [version or "9.0-203", os.path.join(proton, "files", "share", "fonts") + "/",
             os.path.join(proton, "files", "lib") + "/", os.path.join(proton, "files", "lib64") + "/", ""]))
    if version:
        homes.write(os.path.join(folder, "version"), version + "\n")


@pytest.mark.parametrize("case", sorted(CASES))
def test_each_tie_break_decides_where_all_before_it_are_equal(tmp_path, sketch, case):
    game_launcher, hints, found, chosen, decides, (recorded, version) = CASES[case]
    builds = [build(tmp_path, owner, name, command=name == "wine on the PATH") for owner, name in found]
    # A Proton's layout: the prefix is the pfx folder of its data folder.
    prefix = sketch(str(tmp_path / "compatdata" / "pfx"))
    homes.stamp_prefix(prefix, STAMP)
    proton_files(str(tmp_path / "compatdata"), next((b.folder for b in builds if b.name == recorded), None), version)
    choice = choose_build(Prefix(prefix, game_launcher=game_launcher, wanted_builds=hints), False, by_owner(builds),
                          None)
    assert choice.build.name == chosen and not choice.updates_prefix
    why = str(choice.why)
    assert why.startswith("It set the prefix up: ") and "wine.inf carries the prefix's stamp" in why
    if decides is None:
        assert "the only " in why
    else:
        assert TIE_BREAKS[decides][0] in why
        assert all(rule not in why for rule, _ in TIE_BREAKS if rule != TIE_BREAKS[decides][0])


def test_a_path_that_heroic_wrote_through_a_linked_config_folder_names_its_build(tmp_path, sketch):
    """~/.config a link to another disk: Heroic's settings name the build by
    the path through the link, the launcher finds it by the link's too,
    and one of two copies of equal stamp is named by its path alone."""
    home = tmp_path / "home"
    home.mkdir()
    elsewhere = tmp_path / "disk" / "config"
    elsewhere.mkdir(parents=True)
    os.symlink(str(elsewhere), str(home / ".config"))
    tools = home / ".config" / "heroic" / "tools" / "wine"
    for name in ("Wine-GE-copy-a", "Wine-GE-copy-b"):
        homes.fake_build(str(tools / name), STAMP, str(tmp_path / "calls"))
    prefix = sketch(str(home / "Games" / "Heroic" / "Prefixes" / "default" / "Marquell"))
    homes.stamp_prefix(prefix, STAMP)
    homes.heroic_game(str(home), "Marquell", prefix, bin_path=str(elsewhere / "heroic" / "tools" / "wine" /
                                                                  "Wine-GE-copy-b" / "bin" / "wine"),
                      name="Wine-GE-Proton8-26")
    catalogue = homes.catalogue(home)
    (found,) = catalogue.marquell_prefixes()
    choice = choose_build(found, False, catalogue.builds, catalogue.system_wine())
    assert os.path.basename(choice.build.folder) == "Wine-GE-copy-b"
    assert TIE_BREAKS[1][0] in str(choice.why)


def plan_lines(output):
    return dict(line.split(": ", 1) for line in output.splitlines() if ": " in line and not line.startswith("marquell"))


def test_a_dry_run_says_which_build_runs_the_prefix_and_why(release, tmp_path, sketch):
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    record = str(tmp_path / "calls")
    first = steam.add_proton("Proton 8.0", 1600000001, record, app=2348590)
    copy = steam.add_proton("Proton 8.0 copy", 1600000001, record)
    pfx = steam.add_game(480, "Spacewar", sketch, proton=copy)
    homes.stamp_prefix(pfx, "1600000001")
    steam.map_tools({480: "proton_8"})
    status, _, output = players.dry_run(release, home)
    assert status == 0, output
    lines = plan_lines(output)
    assert lines["prefix"] == pfx and lines["prefix found as"] == "the one prefix that holds Marquell's settings"
    assert (lines["build owner"], lines["build name"], lines["build folder"]) == ("Steam", "Proton 8.0 copy", copy)
    assert lines["prefix stamp"] == "1600000001" and lines["new prefix"] == "no"
    assert lines["build hints"] == '"%s"' % first
    assert lines["proton record"] == '"%s", "Proton 8.0 copy", "8.0-103"' % copy
    assert lines["build chosen as"] == ("It set the prefix up: of the 2 builds here whose wine.inf carries the "
                                        "prefix's stamp, %s." % TIE_BREAKS[0][0])
    assert lines["updates the prefix"] == "no"


def test_a_dry_run_says_that_the_start_would_update_the_prefix(release, tmp_path, sketch, machine, wine):
    home = tmp_path / "home"
    prefix = sketch(str(home / ".wine"))
    homes.stamp_prefix(prefix, "1234567890\n")  # set up by a Wine before an upgrade
    status, _, output = players.dry_run(release, home, machine)
    lines = plan_lines(output)
    assert status == 0 and lines["updates the prefix"] == "yes, before it starts anything there", output
    assert lines["build owner"] == SYSTEM and lines["prefix stamp"] == "1234567890"
    assert lines["build chosen as"].startswith("No build here set the prefix up, and the prefix is plain Wine's")


def test_a_real_start_says_the_build_and_why_in_one_line(release, tmp_path, sketch, prepared_prefix, machine, wine):
    home = tmp_path / "home"
    prefix = sketch(str(home / ".local" / "share" / "wineprefixes" / "marquell"), source=prepared_prefix)
    status, output = players.start([players.launcher(release)], home, machine)
    assert status == 0, output
    said = [line for line in output.splitlines() if line.startswith("marquell-config: Running it with ")]
    wine_program = os.path.join(machine.path, "wine")
    assert said == ["marquell-config: Running it with wine (%s). It set the prefix up: it is the only one of the "
                    "system's Wine builds whose wine.inf carries the prefix's stamp, and those come first for a prefix "
                    "of plain Wine, so no other was looked at. (The prefix's stamp: %s.)" % (
                        wine_program, open(os.path.join(prefix, ".update-timestamp")).read().strip())]


def every_source():
    """Every Source of the package's sources/, imported."""
    for module in pkgutil.iter_modules(sources.__path__):
        importlib.import_module("marquell_config.sources." + module.name)
    found, todo = [], [sources.Source]
    while todo:
        for subclass in todo.pop().__subclasses__():
            found.append(subclass)
            todo.append(subclass)
    return found


def test_every_game_launchers_source_says_what_a_player_can_do_and_is_searched(tmp_path):
    """Each source is in the catalogue's table of sources (or is plain
    Wine's, always searched)."""
    catalogued = {type(Catalogue(Home(str(tmp_path), {}), None).plain)}
    for module, name, places in catalogue.SOURCES:
        assert places, "%s is searched nowhere" % name
        catalogued.add(getattr(importlib.import_module("marquell_config.sources." + module), name))
    for source in every_source():
        assert source in catalogued, "%s is not in the catalogue's sources" % source.__name__
        if source.NAME is not None:
            assert source.ADVICE and source.ADVICE.endswith("."), "%s gives no advice" % source.__name__


def test_a_refusal_of_a_game_launchers_prefix_gives_that_sources_advice(release, tmp_path, sketch):
    home = tmp_path / "home"
    folder = homes.bottle(str(home), "Marquell", "soda-7.0-9", sketch)
    homes.stamp_prefix(folder, "1234567890")
    status, output = players.start([players.launcher(release)], home)
    from marquell_config.sources.bottles import Bottles

    assert status == 1 and Bottles.ADVICE in output, output


@pytest.mark.parametrize("proton", ["Valve's, updated by Steam", "Valve's, uninstalled", "a GE-Proton, removed"])
def test_steams_advice_never_asks_for_a_proton_that_steam_cannot_give_back(release, tmp_path, sketch, proton):
    """A prefix that a Proton set up whose build here now carries another
    stamp (Steam updated it in place), or that is gone: only a Proton that
    is not Valve's (a GE-Proton) can be installed again as it was."""
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    record = str(tmp_path / "calls")
    if proton.startswith("Valve's"):
        folder = steam.add_proton("Proton 9.0", 1700000100, record, app=2805730)  # its newer release's stamp
    else:
        folder = homes.add_tool(os.path.join(steam.root, "compatibilitytools.d"), "GE-Proton9-1", 1600000001, record)
    pfx = steam.add_game(480, "Spacewar", sketch, proton=folder, version="9.0-203")
    homes.stamp_prefix(pfx, "1600000001")  # the release that set it up
    if proton != "Valve's, updated by Steam":
        shutil.rmtree(folder)
    status, output = players.start([players.launcher(release)], home)
    said = " ".join(output.split())
    assert status == 1 and "belongs to Steam" in said, output
    if proton.startswith("Valve's"):
        assert "install that Proton again" not in said
        assert ("Steam has updated Proton 9.0 since it set the prefix up" in said) is (proton.endswith("Steam"))
        assert ("Proton 9.0, which set the prefix up, is no longer installed" in said) is (proton.endswith("uninstalled"))
    else:
        from marquell_config.sources.steam import Steam

        assert " ".join(Steam.ADVICE.split()) in said
