import os
import shutil
import sys

import pytest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "tools"))

DOCS = os.path.join(REPO, "docs")


class Copy:
    """The map's inputs and outputs, copied from docs/ into a folder of the test's own."""

    def __init__(self, folder):
        for name in ("screenshot.png", "dialog-controls.json", "dialog-map.png", "players.md", "players.ja.md"):
            shutil.copy(os.path.join(DOCS, name), os.path.join(folder, name))
        self.folder = folder
        self.screenshot = os.path.join(folder, "screenshot.png")
        self.controls = os.path.join(folder, "dialog-controls.json")
        self.map = os.path.join(folder, "dialog-map.png")
        self.readme = os.path.join(folder, "players.md")
        self.readme_ja = os.path.join(folder, "players.ja.md")

    def command(self, *options):
        from dialog_map import cli
        return cli.main(list(options) + [self.screenshot, "--readme", self.readme, "--readme", self.readme_ja])

    def read_readme(self, language="en"):
        with open(self.readme_ja if language == "ja" else self.readme, encoding="utf-8") as file:
            return file.read()

    def write_readme(self, text, language="en"):
        with open(self.readme_ja if language == "ja" else self.readme, "w", encoding="utf-8") as file:
            file.write(text)


@pytest.fixture
def docs_copy(tmp_path):
    return Copy(str(tmp_path))


@pytest.fixture
def committed_dialog():
    from dialog_map import controls
    return controls.load(os.path.join(DOCS, "dialog-controls.json"))
