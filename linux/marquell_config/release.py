"""The release's own files, which lie in the folder of this package: the
two programs, the entry point, the Japanese font (fonts/) and the menu's
icons (icons/); and its version, which ./release checks against the
project's."""

import os

# ./release refuses to pack a package whose version is not the one that
# CMakeLists.txt's project() gives the release.
VERSION = "1.0"

FOLDER = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = os.path.join(FOLDER, "fonts", "ume-pgo4.ttf")
# The font as ./release packs it, which tools/release-font.sha256 pins (and
# ./release checks these against): a copy of it counts only where it is
# this, whole.
FONT_SIZE = 4211736
FONT_SHA256 = "32c5aa8a8947e2b39d8fc46585d45df6de66871690a2d167ca0891f222dea7ba"
