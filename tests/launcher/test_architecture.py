"""Which of the two programs a start runs, from the unpacked release: the
64-bit one unless the prefix is a 32-bit one (an existing prefix's own
architecture holds over WINEARCH, as the wineserver reads it from the
prefix's system.reg; a new one follows WINEARCH), with the prefix's own
build."""

import os

import pytest

import homes
import players


def test_an_existing_prefix_decides_the_architecture_not_winearch(release, tmp_path, sketch, machine, wine):
    prefix = sketch(str(tmp_path / "prefix"))
    status, plan, output = players.dry_run(release, tmp_path / "home", machine, WINEPREFIX=prefix, WINEARCH="win32")
    assert status == 0 and plan["program"].endswith("MarquellConfig-x64.exe")
    assert "WINEARCH=win32 is left out" in output


def test_a_new_prefix_follows_winearch(release, tmp_path, machine, wine):
    status, plan, _ = players.dry_run(release, tmp_path / "home", machine, WINEPREFIX=str(tmp_path / "new"),
                                      WINEARCH="win32")
    assert status == 0 and plan["program"].endswith("MarquellConfig-x86.exe")
    assert not (tmp_path / "new").exists()


def test_a_32_bit_prefix_of_a_game_launchers_runner_runs_the_32_bit_program_with_its_wine(release, tmp_path, sketch,
                                                                                       templates):
    home = tmp_path / "home"
    runner = homes.lutris_runner(str(home), "wine-ge-8-26", 1600000003, str(tmp_path / "calls"))
    prefix = sketch(str(home / "Games" / "marquell32"), source=templates.path("settings32"))
    homes.stamp_prefix(prefix, "1600000003")
    homes.lutris_game(str(home), "marquell32", prefix, version="wine-ge-8-26")
    status, plan, output = players.dry_run(release, home)
    assert status == 0, output
    assert plan["program"].endswith("MarquellConfig-x86.exe") and plan["wine"] == os.path.join(runner, "bin", "wine")


@pytest.mark.parametrize("arch_line", ["#arch=win32", "none, as a Wine before that line wrote it"])
def test_a_32_bit_prefix_is_told_as_the_wineserver_reads_its_system_reg(release, tmp_path, sketch, templates, machine,
                                                                       wine, arch_line):
    """The wineserver takes a system.reg without an #arch line for a 32-bit
    prefix's (where a 64-bit program fails: "Bad EXE format")."""
    prefix = sketch(str(tmp_path / "home" / ".wine"), source=templates.path("settings32"))
    if arch_line.startswith("none"):
        for name in ("system.reg", "user.reg", "userdef.reg"):
            path = os.path.join(prefix, name)
            with open(path, encoding="utf-8") as file:
                kept = [text for text in file.read().split("\n") if not text.startswith("#arch=")]
            with open(path, "w", encoding="utf-8") as file:
                file.write("\n".join(kept))
    status, plan, output = players.dry_run(release, tmp_path / "home", machine)
    assert status == 0 and plan["prefix"] == prefix, output
    assert plan["program"] == os.path.join(release, "MarquellConfig-x86.exe")
