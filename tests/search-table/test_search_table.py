"""tools/make-search-table, run on a copy of the checkout's launcher, guides
and tool: the guides' table of where the launcher looks follows the
launcher's own list of its sources; its check catches a hand edit, a place
changed in the code, and a source that the guide does not describe."""

import os
import shutil
import subprocess

import pytest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


@pytest.fixture
def checkout(tmp_path):
    folder = str(tmp_path / "checkout")
    for part in ("linux", "docs"):
        shutil.copytree(os.path.join(REPO, part), os.path.join(folder, part),
                        ignore=shutil.ignore_patterns("__pycache__", "*.png"))
    os.makedirs(os.path.join(folder, "tools"))
    for tool in ("make-search-table", "search_guide.py"):
        shutil.copy(os.path.join(REPO, "tools", tool), os.path.join(folder, "tools", tool))
    return folder


def run(folder, *arguments):
    return subprocess.run([os.path.join(folder, "tools", "make-search-table")] + list(arguments),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True, timeout=60)


def edit(folder, relative, old, new):
    path = os.path.join(folder, relative)
    with open(path, encoding="utf-8") as file:
        text = file.read()
    assert old in text
    with open(path, "w", encoding="utf-8") as file:
        file.write(text.replace(old, new, 1))


def read(folder, relative):
    with open(os.path.join(folder, relative), encoding="utf-8") as file:
        return file.read()


def test_the_committed_guides_are_what_the_launchers_list_makes(checkout):
    done = run(checkout, "--check")
    assert done.returncode == 0, done.stdout


@pytest.mark.parametrize("guide, row", [("players.md", "| 16 | **Wine's default prefix**"),
                                        ("players.ja.md", "| 16 | **Wineの既定のプレフィックス**")])
def test_a_hand_edit_of_a_guides_table_fails_the_check(checkout, guide, row):
    edit(checkout, "docs/" + guide, row, row.replace("16", "17"))
    done = run(checkout, "--check")
    assert done.returncode == 1 and "docs/%s" % guide in done.stdout, done.stdout
    assert run(checkout).returncode == 0 and row in read(checkout, "docs/" + guide)


def test_a_place_changed_in_the_code_reaches_both_guides(checkout):
    edit(checkout, "linux/marquell_config/sources/places.py", '("~/GOG Games",)', '("~/GOG Games", "~/Games/GOG")')
    assert run(checkout, "--check").returncode == 1
    assert run(checkout).returncode == 0
    for guide in ("players.md", "players.ja.md"):
        (row,) = [line for line in read(checkout, "docs/" + guide).split("\n") if "**Minigalaxy**" in line]
        assert "`~/GOG Games`, `~/Games/GOG`" in row or "`~/GOG Games`、`~/Games/GOG`" in row, row


def test_a_source_that_the_guide_does_not_describe_fails(checkout):
    shutil.copy(os.path.join(checkout, "linux", "marquell_config", "sources", "umu.py"),
                os.path.join(checkout, "linux", "marquell_config", "sources", "another.py"))
    edit(checkout, "linux/marquell_config/sources/places.py", "\nSOURCES = (",
         '\nANOTHER = Places("another", "Umu", prefixes=("~/Another",))\nSOURCES = (ANOTHER, ')
    done = run(checkout, "--check")
    assert done.returncode == 1 and "Traceback" not in done.stdout, done.stdout
    assert "docs/players.md: the guide's table describes nothing more, the launcher has ['another']" in done.stdout
