"""A machine without Wine of its own, as a Steam Deck is, from the unpacked
release: a Steam game's prefix runs with the Proton that set it up (found
by the search or named in WINEPREFIX); where that Proton is gone, the
player is told what to do in Steam; where nothing can run, what to
install."""

import os

import homes
import players


def test_a_steam_deck_without_wine_runs_steams_proton(release, tmp_path, sketch):
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    steam.add_proton("Proton 8.0", 1600000001, str(tmp_path / "calls"))
    pfx = steam.add_game(480, "Spacewar", sketch)
    homes.stamp_prefix(pfx, "1600000001")
    status, plan, output = players.dry_run(release, home)  # a machine without wine
    assert status == 0, output
    assert plan["wine"] == "'%s'" % os.path.join(steam.root, "steamapps", "common", "Proton 8.0", "files", "bin",
                                                 "wine64")


def test_a_prefix_named_in_wineprefix_runs_with_the_proton_that_set_it_up(release, tmp_path, sketch):
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    proton = steam.add_proton("Proton 8.0", 1600000001, str(tmp_path / "calls"))
    pfx = steam.add_game(480, "Spacewar", sketch)
    homes.stamp_prefix(pfx, "1600000001")
    status, plan, output = players.dry_run(release, home, WINEPREFIX=pfx)
    assert status == 0, output
    assert plan["wine"] == "'%s'" % os.path.join(proton, "files", "bin", "wine64")


def test_a_steam_deck_whose_prefix_lost_its_proton_is_told_what_to_do_in_steam(release, tmp_path, sketch, machine):
    """No wine on the machine and the Proton that set the game's prefix up
    gone: the refusal is about Steam's Proton, not about installing Wine."""
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    pfx = steam.add_game(480, "Spacewar", sketch)
    homes.stamp_prefix(pfx, "1600000001")
    steam.map_tools({480: "proton_8"})
    machine.desktop = "KDE"
    kdialog = machine.dialog_tool("kdialog")
    before = players.fingerprint(str(home))
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 1, output
    (shown,) = kdialog.shown()
    assert shown.kind == "error"
    assert 'belongs to Steam (the game "Spacewar")' in shown.text and "(1600000001) matches none" in shown.text
    # The Proton as Steam shows it, not by its internal name "proton_8".
    assert 'Steam names "Proton 8.0" for it.' in shown.text and "Start the game once from Steam" in shown.text
    assert "Wine is not installed" not in shown.text and "Wine on your PATH" not in shown.text
    assert players.fingerprint(players.without_its_cache(home)) == before


def test_without_wine_and_without_a_fitting_build_it_says_what_to_install(release, tmp_path):
    home = tmp_path / "home"
    home.mkdir()
    status, output = players.start([players.launcher(release)], home)  # a machine without wine
    assert status == 1 and "Wine is not installed here" in output
    assert os.listdir(players.without_its_cache(home)) == []
