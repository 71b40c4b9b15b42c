"""The fuzzing of the launcher's readers (tools/fuzz-readers): the
launcher's package is the one in linux/ of this checkout."""

import os
import sys

LINUX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "linux")
sys.path.insert(0, LINUX)
