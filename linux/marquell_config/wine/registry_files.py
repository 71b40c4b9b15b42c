"""A prefix's registry files (system.reg, user.reg, userdef.reg), each read
at most once a start: the search for Marquell's settings, the check that
Wine can read them, the prefix's architecture and the preparation's look
at its fonts and regional settings all take what one read gave."""

from __future__ import annotations

import os

from ..files import REGISTRY_LIMIT, read_file, read_head

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Optional, Union

# Enough of a registry file for its header (the architecture stands on its
# fourth line), without the megabytes of a system.reg.
HEAD = 4096


class RegistryFiles:
    """The registry files of the prefix at path, read when first asked."""

    def __init__(self, path: str) -> None:
        self.path = path
        self._whole: Dict[str, Union[bytes, OSError, None]] = {}
        self._heads: Dict[str, Union[bytes, OSError, None]] = {}

    def file(self, name: str) -> str:
        return os.path.join(self.path, name)

    def data(self, name: str) -> Optional[bytes]:
        """The whole file; None where it is not there, an OSError where
        it cannot be read."""
        if name not in self._whole:
            self._whole[name] = _read(self.file(name), -1)
        return _given(self._whole[name])

    def head(self, name: str) -> Optional[bytes]:
        """The file's first HEAD bytes (of its whole, where it was read)."""
        if name in self._whole:
            whole = _given(self._whole[name])
            return whole[:HEAD] if whole is not None else None
        if name not in self._heads:
            self._heads[name] = _read(self.file(name), HEAD)
        return _given(self._heads[name])

    def text(self, name: str) -> Optional[str]:
        """The whole file as text (a registry file is UTF-8, its other
        characters escaped)."""
        data = self.data(name)
        return data.decode("utf-8", "replace") if data is not None else None


def _read(path: str, size: int) -> Union[bytes, OSError, None]:
    try:
        return read_head(path, size) if size >= 0 else read_file(path, REGISTRY_LIMIT)
    except FileNotFoundError:
        return None
    except OSError as error:
        return error


def _given(found: Union[bytes, OSError, None]) -> Optional[bytes]:
    if isinstance(found, OSError):
        raise found
    return found
