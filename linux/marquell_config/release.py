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
