"""Started as "python3 .../marquell_config": the launcher's entry point."""

import os
import sys

if not __package__:
    # Run as a folder: import the package from the folder above it.
    sys.path[0] = os.path.dirname(os.path.abspath(sys.path[0]))

from marquell_config.cli import main  # noqa: E402

sys.exit(main())
