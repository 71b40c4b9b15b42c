"""The launcher's entry point: "python3 .../marquell_config/__main__.py"
(or the folder, or "python3 -m marquell_config")."""

import os
import sys

if sys.version_info < (3, 8):
    sys.stderr.write("marquell-config: the launcher needs Python 3.8 or newer; this is %d.%d.\n" % sys.version_info[:2])
    sys.exit(1)

if not __package__:
    # Run as a file or a folder, sys.path begins with the package's own
    # folder: import the package from the folder above it.
    sys.path[0] = os.path.dirname(os.path.abspath(sys.path[0]))

from marquell_config.cli import main  # noqa: E402

sys.exit(main())
