"""The players' READMEs, English and Japanese, show the map by a relative
path that works both in docs/ and in the unpacked release zip (given by
MARQUELL_RELEASE_ZIP), and in the zip each links to the other."""
import os
import posixpath
import re
import zipfile

import pytest

from conftest import DOCS

IMAGE = re.compile(r"!\[[^\]]*\]\(([^)\s]+)\)")
LINK = re.compile(r"(?<!!)\[[^\]]*\]\(([^)\s#]+)\)")
# Each README in docs/, and its name in the release.
READMES = {"players.md": "README.md", "players.ja.md": "README.ja.md"}


def images_of(markdown):
    return IMAGE.findall(markdown)


@pytest.mark.parametrize("readme", sorted(READMES))
def test_each_players_readme_shows_the_map_from_docs(readme):
    with open(os.path.join(DOCS, readme), encoding="utf-8") as file:
        images = images_of(file.read())
    assert "dialog-map.png" in images
    for image in images:
        assert os.path.isfile(os.path.join(DOCS, image)), image


@pytest.mark.skipif("MARQUELL_RELEASE_ZIP" not in os.environ, reason="./test names the release zip")
def test_the_release_carries_both_readmes_the_map_beside_them_and_their_links_to_each_other():
    with zipfile.ZipFile(os.environ["MARQUELL_RELEASE_ZIP"]) as release:
        names = release.namelist()
        (folder,) = {posixpath.dirname(name) for name in names if posixpath.basename(name) == "README.md"}
        for readme, name in READMES.items():
            text = release.read(posixpath.join(folder, name)).decode("utf-8")
            with open(os.path.join(DOCS, readme), encoding="utf-8") as file:
                assert text == file.read()
            assert images_of(text)
            for target in images_of(text) + LINK.findall(text):
                if "://" not in target:
                    assert posixpath.join(folder, target) in names, (name, target)
            others = [other for other in READMES.values() if other != name]
            assert all(other in LINK.findall(text) for other in others), name
        with open(os.path.join(DOCS, "dialog-map.png"), "rb") as committed:
            assert release.read(posixpath.join(folder, "dialog-map.png")) == committed.read()
