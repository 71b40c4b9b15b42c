"""Nothing written where it should not be, from the release as a player
starts it: not through a link planted at the name of a part file (the
search's cache, the menu entry), nor into a prefix's fonts folder that
leads out of the prefix."""

import os
import shutil
import time

import pytest

import players

# The name that a writer's part file gets is this process's id and four
# random bytes: a case can plant a link at it only where it knows both, so
# the start's os.getpid and os.urandom stand in fixed here (no player's
# start can be made to choose a name).
FIXED = ("import os, sys; os.getpid = lambda: 4242; os.urandom = lambda n: b'\\x01' * n\n"
         "sys.path.insert(0, %r)\n"
         "from marquell_config.cli import main\n"
         "sys.exit(main(%r))")
PART = ".%s.4242.01010101.part"


def fixed_start(release, arguments):
    return ["python3", "-E", "-S", "-c", FIXED % (release, arguments)]


def _search_cache(home):
    return os.path.join(players.cache(home), "search")


def _menu_entry(home):
    return os.path.join(str(home), ".local", "share", "applications", "marquell-config.desktop")


# What writes, the file it writes, and how that start ends then.
WRITERS = {
    "the search's cache, in a dry run": (["--dry-run"], _search_cache, 0, "prefix: "),
    "the menu entry": (["--add-to-menu"], _menu_entry, 1, "Could not write the menu entry"),
}


@pytest.mark.parametrize("writer", sorted(WRITERS))
def test_a_link_at_a_part_files_name_is_never_written_through(release, tmp_path, lasting, sketch, prepared_prefix,
                                                               machine, wine, writer):
    arguments, written, status, says = WRITERS[writer]
    release = players.unpacked(release, lasting)  # (not a temporary folder, for the menu)
    home = tmp_path / "home"
    prefix = sketch(str(home / ".wine"), source=prepared_prefix)
    # Changed long enough ago for the search to keep what it learns of it
    # (its cache records no file that may change again unseen).
    hour_ago = time.time() - 3600
    os.utime(os.path.join(prefix, "user.reg"), (hour_ago, hour_ago))
    target = written(home)
    victim = str(tmp_path / "victim")
    with open(victim, "w") as file:
        file.write("the player's own\n")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    os.symlink(victim, os.path.join(os.path.dirname(target), PART % os.path.basename(target)))
    code, output = players.start(fixed_start(release, arguments), home, machine)
    assert code == status and says in output, output
    with open(victim) as file:
        assert file.read() == "the player's own\n"
    assert not os.path.exists(target)


def _fonts_a_link(prefix, outside):
    fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
    os.makedirs(outside)
    shutil.rmtree(fonts)
    os.symlink(outside, fonts)
    return fonts


def _windows_a_link(prefix, outside):
    windows = os.path.join(prefix, "drive_c", "windows")
    shutil.move(windows, outside)
    os.symlink(outside, windows)
    shutil.rmtree(os.path.join(outside, "Fonts"))
    return os.path.join(windows, "Fonts")


@pytest.mark.parametrize("lay_out", [_fonts_a_link, _windows_a_link],
                         ids=["its Fonts a link out of the prefix", "its windows a link out of the prefix"])
def test_the_font_is_copied_only_into_a_fonts_folder_inside_the_prefix(release, tmp_path, prefix_copy, machine, wine,
                                                                       lay_out):
    prefix = prefix_copy("noto-prepared64")  # prepared, without a fitting font
    outside = str(tmp_path / "elsewhere")
    fonts = lay_out(prefix, outside)
    before = sorted(os.listdir(outside))
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=prefix)
    assert status == 0, output
    assert ("could not be copied into %s (it leads outside %s, to " % (fonts, prefix)) in output, output
    assert "It copied the font" not in output
    assert sorted(os.listdir(outside)) == before
