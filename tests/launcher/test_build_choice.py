"""Which Wine build runs a prefix, and why: the build whose wine.inf carries
the prefix's stamp (read as Wine reads it), the hints of its game launcher
among copies of one build, the Wine on the PATH where no build here set the
prefix up (a plain prefix, or one named in WINEPREFIX) and for a prefix
that Wine never updates, each tie-break in a case where it alone decides;
a game launcher's path for a build taken through links on both sides;
what a dry run and a real start say of it; and Steam's advice where the
Proton that set a prefix up cannot be had again as it was."""

import os
import shutil

import pytest

import homes
import players
from marquell_config.wine.build_choice import TIE_BREAKS, choose_build
from marquell_config.wine.builds import SYSTEM, WineBuild, build_in
from marquell_config.wine.prefix import Prefix, update_stamp


def wine_for_managed(home, path, game_launcher, wanted=()):
    return homes.chosen_build(home, Prefix(path, game_launcher=game_launcher, wanted_builds=list(wanted)))


@pytest.mark.parametrize("stamp, owner, name", [
    ("1600000001", "Steam", "Proton 8.0"),
    ("1600000002", "Steam", "GE-Proton8-25"),
    ("1600000003", "Lutris", "lutris-GE-Proton8-26-x86_64"),
    ("1600000004", "Heroic", "Wine-GE-Proton8-26"),
    ("1600000005", "Bottles", "soda-7.0-9"),
    ("1600000006", "PlayOnLinux", "8.0"),
])
def test_the_build_with_the_prefixs_stamp_runs_it(tmp_path, sketch, stamp, owner, name):
    homes.with_builds_of_every_kind(tmp_path)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, stamp)
    choice = wine_for_managed(tmp_path, prefix, "Lutris")
    assert (choice.build.owner, choice.build.name, choice.updates_prefix) == (owner, name, False)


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


def test_a_stamp_is_the_whole_seconds_of_a_wine_inf_dated_to_a_fraction(tmp_path, sketch):
    homes.with_builds_of_every_kind(tmp_path)
    inf = os.path.join(str(tmp_path), ".local", "share", "lutris", "runners", "wine", "lutris-GE-Proton8-26-x86_64",
                       "share", "wine", "wine.inf")
    os.utime(inf, ns=(1600000003_999999999, 1600000003_999999999))  # as a copy that keeps nanoseconds leaves it
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "1600000003")
    assert wine_for_managed(tmp_path, prefix, "Lutris").build.name == "lutris-GE-Proton8-26-x86_64"


def test_among_copies_of_one_build_the_one_its_launcher_names_is_taken(tmp_path, sketch):
    homes.with_builds_of_every_kind(tmp_path)
    record = str(tmp_path / "calls")
    homes.lutris_runner(str(tmp_path), "copy-of-soda", 1600000005, record)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "1600000005")
    assert wine_for_managed(tmp_path, prefix, "Bottles").build.name == "soda-7.0-9"  # its launcher's own
    assert wine_for_managed(tmp_path, prefix, "Bottles", ["copy-of-soda"]).build.name == "copy-of-soda"


@pytest.mark.parametrize("mapping, config_info, runs", [
    ({480: "GE-Proton9-20-copy"}, None, "copy"),  # the game's own mapping, by the tool's internal name
    ({0: "GE-Proton9-20-copy"}, None, "copy"),  # the default for every game
    ({480: "proton_9", 0: "GE-Proton9-20-copy"}, None, "valve"),  # a Valve Proton, by its app
    ({480: "GE-Proton9-20-copy"}, "valve", "valve"),  # the one that set the prefix up comes first
    # Nothing names one that is here: Steam's own Proton, installed as its
    # app, before the tools of others.
    ({}, None, "valve"),
    ({480: "GE-Proton7-1"}, None, "valve"),
])
def test_among_copies_of_a_proton_the_one_steam_runs_the_game_with_is_taken(tmp_path, sketch, mapping, config_info,
                                                                          runs):
    steam = homes.SteamHome(str(tmp_path))
    record = str(tmp_path / "calls")
    tools = os.path.join(steam.root, "compatibilitytools.d")
    folders = {"first": homes.add_tool(tools, "GE-Proton9-20", 1700000001, record),
               "copy": homes.add_tool(tools, "GE-Proton9-20 (2)", 1700000001, record, internal="GE-Proton9-20-copy"),
               "valve": steam.add_proton("Proton 9.0", 1700000001, record, app=2805730)}
    pfx = steam.add_game(480, "Spacewar", sketch, proton=folders[config_info] if config_info else None)
    homes.stamp_prefix(pfx, "1700000001")
    steam.map_tools(mapping)
    build = homes.found_and_chosen(tmp_path)[1].build
    assert build.folder == folders[runs]


def test_a_prefix_found_by_two_routes_keeps_the_build_that_one_names(tmp_path, sketch):
    """A winetricks prefix linked to a Lutris game's: Lutris names its runner."""
    record = str(tmp_path / "calls")
    homes.lutris_runner(str(tmp_path), "wine-ge-8-26", 1600000003, record)
    homes.lutris_runner(str(tmp_path), "wine-ge-8-26-copy", 1600000003, record)
    prefix = sketch(str(tmp_path / "Games" / "marquell-prefix"))
    homes.stamp_prefix(prefix, "1600000003")
    os.makedirs(str(tmp_path / ".local" / "share" / "wineprefixes"))
    os.symlink(prefix, str(tmp_path / ".local" / "share" / "wineprefixes" / "marquell"))
    homes.lutris_game(str(tmp_path), "marquell", prefix, version="wine-ge-8-26-copy")
    found, choice = homes.found_and_chosen(tmp_path)
    assert (found.game_launcher, found.wanted_builds) == ("Lutris", ["wine-ge-8-26-copy"])
    assert choice.build.name == "wine-ge-8-26-copy"


@pytest.mark.parametrize("game_launcher, named, runs", [
    (None, False, "system"),  # ~/.wine after the system's Wine was upgraded
    ("Steam", True, "system"),  # named in WINEPREFIX: as plain wine would
    ("Steam", False, None),  # a launcher's prefix that no build here set up
])
def test_a_prefix_that_no_build_here_set_up(tmp_path, sketch, game_launcher, named, runs):
    homes.with_builds_of_every_kind(tmp_path)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "1234567890\n")
    choice = homes.chosen_build(tmp_path, Prefix(prefix, game_launcher=game_launcher), named=named)
    assert (choice.build.owner if choice.build else None) == runs
    assert choice.updates_prefix is (runs is not None)


def test_a_prefix_that_wine_never_updates_runs_with_the_build_its_launcher_names(tmp_path, sketch):
    homes.with_builds_of_every_kind(tmp_path)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "disabled\n")
    assert wine_for_managed(tmp_path, prefix, "Lutris", ["lutris-GE-Proton8-26-x86_64"]).build.owner == "Lutris"
    assert wine_for_managed(tmp_path, prefix, None).build.owner == "system"


def test_without_wine_on_the_path_a_prefix_with_a_known_stamp_still_runs(tmp_path, sketch):
    homes.with_builds_of_every_kind(tmp_path)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "1600000001")
    choice = homes.chosen_build(tmp_path, Prefix(prefix, game_launcher="Steam"), path=str(tmp_path / "empty-bin"))
    assert choice.build.name == "Proton 8.0"


def test_the_systems_wine_runs_a_prefix_it_set_up(tmp_path, sketch):
    homes.with_builds_of_every_kind(tmp_path)
    prefix = sketch(str(tmp_path / ".wine"))  # made by this machine's Wine
    assert homes.chosen_build(tmp_path, Prefix(prefix)).build.owner == "system"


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


@pytest.mark.parametrize("written", ["through the link", "by its real folder"])
def test_a_path_that_heroic_wrote_through_a_linked_config_folder_names_its_build(release, tmp_path, sketch, written):
    """~/.config a link to another drive: Heroic names a game's build by a
    path under it, through the link or by the real folder (as Heroic saw
    it when the player picked it), and the launcher finds Heroic's builds
    through the link; the path names one of two copies of equal stamp."""
    home = tmp_path / "home"
    home.mkdir()
    elsewhere = tmp_path / "drive" / "config"
    elsewhere.mkdir(parents=True)
    os.symlink(str(elsewhere), str(home / ".config"))
    tools = home / ".config" / "heroic" / "tools" / "wine"
    for name in ("Wine-GE-copy-a", "Wine-GE-copy-b"):
        homes.fake_build(str(tools / name), STAMP, str(tmp_path / "calls"))
    prefix = sketch(str(home / "Games" / "Heroic" / "Prefixes" / "default" / "Marquell"))
    homes.stamp_prefix(prefix, STAMP)
    config = home / ".config" if written == "through the link" else elsewhere
    homes.heroic_game(str(home), "Marquell", prefix, name="Wine-GE-Proton8-26",
                      bin_path=str(config / "heroic" / "tools" / "wine" / "Wine-GE-copy-b" / "bin" / "wine"))
    status, _, output = players.dry_run(release, home)
    lines = plan_lines(output)
    assert status == 0 and lines["prefix"] == prefix, output
    assert os.path.basename(lines["build folder"]) == "Wine-GE-copy-b", output
    assert lines["build chosen as"] == ("It set the prefix up: of the 2 builds here whose wine.inf carries the "
                                        "prefix's stamp, %s." % TIE_BREAKS[1][0])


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
