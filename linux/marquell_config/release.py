"""The release's own files, which lie in the folder of this package: the
two programs, the entry point, the Japanese font (fonts/) and the menu's
icons (icons/)."""

import os

FOLDER = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = os.path.join(FOLDER, "fonts", "ume-pgo4.ttf")
