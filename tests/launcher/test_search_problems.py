"""What the search could not read, from the release as a player starts it
from the desktop: where a prefix with the settings was found all the same,
the player is warned in the desktop's dialog (a stand-in zenity, which
records what it shows), not only told on the terminal, in the form that
the number of files unread asks for, and the dialog opens."""

import os

import pytest

import homes
import players
import stand_ins


def steams_lists(home, broken):
    """Steam, in its linked layout, whose lists of libraries named in
    broken are cut short (a full disk) and whose others are not there: the
    lists, as the warning names them."""
    steam = homes.SteamHome(str(home))
    lists = {name: os.path.join(steam.root, name, "libraryfolders.vdf") for name in ("steamapps", "config")}
    for name, path in lists.items():
        if name in broken:
            homes.write(path, '"libraryfolders"\n{\n\t"0"\n\t{\n')
        else:
            os.remove(path)
    return [lists[name] for name in broken]


def lutris_library(home):
    return [homes.write(str(home / ".local" / "share" / "lutris" / "pga.db"), "not a database, cut short")]


# What the search cannot read, and the warning's words that name it ({0},
# {1}: the files, as steams_lists and lutris_library give them).
UNREAD = {
    "one of Steam's lists of its libraries": (lambda home: steams_lists(home, ["steamapps"]),
                                              "Steam's list of its libraries {0} (", "could not be read"),
    "both of Steam's lists": (lambda home: steams_lists(home, ["steamapps", "config"]),
                              "Steam's lists of its libraries {0} (", "{1} (", "could not be read"),
    "Lutris' library": (lutris_library, "{0} could not be read"),
}


@pytest.mark.parametrize("unread", sorted(UNREAD))
def test_what_the_search_could_not_read_is_a_warning_in_the_desktops_dialog(release, tmp_path, sketch,
                                                                            prepared_prefix, machine, wine, unread):
    home = tmp_path / "home"
    make, *words = UNREAD[unread]
    files = make(home)
    sketch(str(home / ".wine"), source=prepared_prefix)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity")
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 0, output
    (shown,) = zenity.shown()
    assert shown.kind == "warning" and shown.fits, shown
    assert "Not everything could be searched for prefixes with Marquell's settings" in shown.text
    for part in words:
        assert part.format(*files) in shown.text, shown.text
    assert len(stand_ins.wine_calls(wine)) == 1  # and the dialog opened in ~/.wine
