"""The players' README shows the map by a relative path that works both in
docs/ and in the unpacked release zip (given by MARQUELL_RELEASE_ZIP)."""
import os
import posixpath
import re
import zipfile

import pytest

from conftest import DOCS

IMAGE = re.compile(r"!\[[^\]]*\]\(([^)\s]+)\)")


def images_of(markdown):
    return IMAGE.findall(markdown)


def test_the_players_readme_shows_the_map_from_docs():
    with open(os.path.join(DOCS, "players.md"), encoding="utf-8") as file:
        images = images_of(file.read())
    assert "dialog-map.png" in images
    for image in images:
        assert os.path.isfile(os.path.join(DOCS, image)), image


@pytest.mark.skipif("MARQUELL_RELEASE_ZIP" not in os.environ, reason="./test names the release zip")
def test_the_release_carries_the_map_beside_its_readme():
    with zipfile.ZipFile(os.environ["MARQUELL_RELEASE_ZIP"]) as release:
        names = release.namelist()
        readmes = [name for name in names if posixpath.basename(name) == "README.md"]
        assert len(readmes) == 1
        folder = posixpath.dirname(readmes[0])
        images = images_of(release.read(readmes[0]).decode("utf-8"))
        assert images
        for image in images:
            assert posixpath.join(folder, image) in names, image
        with open(os.path.join(DOCS, "dialog-map.png"), "rb") as committed:
            assert release.read(posixpath.join(folder, "dialog-map.png")) == committed.read()
