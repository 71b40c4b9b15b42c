"""The package's compiled modules, kept in one file of the player's cache
folder for the entry point's starts.

Python's own import of a module from its compiled file costs a start about
as much in finding, checking and opening that file as in running the
module; with the thirty modules that a start imports, that was a fifth of
the launcher's own work. So the entry point puts this loader before
Python's own for the package's modules: one file holds them all, read once
a start, and each module's source is only looked at (one stat) to see that
it is the one that was compiled. The package keeps its layout of small
modules; only where their compiled code lies changes.

The file lies where Python would put the compiled modules (the launcher's
bytecode folder: __main__), beside them, named after the interpreter
(modules.cpython-311.marshal): a marshal of the interpreter's magic number
and, for each module, the times (in nanoseconds) of the last change to the
source's text and to its file, its size and inode, with the marshalled
code. The file's change time (ctime), which no unpacking tool can set, is
what tells a release unpacked anew where the last one lay: every file of
a release zip carries the same fixed time and may well keep its size
(release.py's version, say), so time and size alone, Python's own test of
a compiled module, would run the old code. A module whose source differs,
or that the file lacks, is compiled from its source, and the file is
written anew at the end of the start, whole (write_whole); a file that is
missing, cut short, of another Python or not as written here is ignored
and written anew; a folder that cannot be written only means modules
compiled at each start.
"""

from __future__ import annotations

import marshal
import os
import sys

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from importlib.machinery import ModuleSpec as ImportRecord
    from types import ModuleType
    from typing import Dict, Optional, Sequence, Tuple

    # A module's source as it was compiled (b"mtime_ns size ctime_ns
    # inode"), and its code.
    Entry = Tuple[bytes, bytes]
else:
    # The import system's own class of a module's record, always loaded
    # (importlib.machinery, which also names it, is not, and costs more
    # than this file saves).
    ImportRecord = type(sys.__spec__)

# The interpreter's magic number of compiled code, as in its .pyc files.
MAGIC = sys.modules["_frozen_importlib_external"].MAGIC_NUMBER


class PackageModules:
    """The finder and loader of one package's modules (not the package
    itself, which is imported before it), with their compiled code from
    the file at path."""

    def __init__(self, package: str, folder: str, path: str) -> None:
        self.package = package
        self.folder = folder
        self.path = path
        self.entries = _read(path)
        self.changed = False

    def find_spec(self, name: str, path: Optional[Sequence[str]] = None,
                  target: Optional[ModuleType] = None) -> Optional[ImportRecord]:
        if not name.startswith(self.package + "."):
            return None
        base = os.path.join(self.folder, *name.split(".")[1:])
        # A module of that name, else a package (the package's layout has
        # no name that is both).
        for source, package in ((base + ".py", False), (os.path.join(base, "__init__.py"), True)):
            try:
                info = os.stat(source)
            except OSError:
                continue
            # (A loader by the import system's protocol, not a subclass of
            # importlib.abc.Loader, whose module a start does not import.)
            record = ImportRecord(name, self, origin=source, is_package=package)  # type: ignore[arg-type]
            if package:
                record.submodule_search_locations = [base]
            record.has_location = True  # __file__ is the source's
            record.cached = self.path
            record.loader_state = b"%d %d %d %d" % (info.st_mtime_ns, info.st_size, info.st_ctime_ns, info.st_ino)
            return record
        return None  # Python's own finders say that there is no such module

    def create_module(self, record: ImportRecord) -> None:
        return None  # a module as Python makes it

    def exec_module(self, module: ModuleType) -> None:
        record = module.__spec__
        assert record is not None and record.origin is not None
        entry = self.entries.get(record.name)
        code = None
        if entry is not None and entry[0] == record.loader_state:
            try:
                code = marshal.loads(entry[1])
            except (EOFError, ValueError, TypeError):
                code = None
        if code is None:
            with open(record.origin, "rb") as file:
                code = compile(file.read(), record.origin, "exec", dont_inherit=True)
            self.entries[record.name] = (record.loader_state, marshal.dumps(code))
            self.changed = True
        exec(code, module.__dict__)

    def save(self) -> None:
        """Writes the file anew where a module was compiled."""
        if not self.changed:
            return
        from .files import write_whole

        try:
            os.makedirs(os.path.dirname(self.path), exist_ok=True)
            write_whole(self.path, marshal.dumps((MAGIC, self.entries)))
        except OSError:
            pass  # a cache folder that cannot be written: compiled again next time
        self.changed = False


def _read(path: str) -> Dict[str, Entry]:
    try:
        with open(path, "rb") as file:
            kept = marshal.loads(file.read())
    except (OSError, EOFError, ValueError, TypeError):
        return {}
    if not (isinstance(kept, tuple) and len(kept) == 2 and kept[0] == MAGIC and isinstance(kept[1], dict)):
        return {}
    entries: Dict[str, Entry] = kept[1]
    if not all(isinstance(entry, tuple) and len(entry) == 2 and isinstance(entry[0], bytes)
               and isinstance(entry[1], bytes) for entry in entries.values()):
        return {}
    return entries


_installed: Optional[PackageModules] = None


def install(bytecode_folder: str) -> None:
    """Puts the loader of this package's modules, with the file of their
    compiled code in bytecode_folder (where Python keeps the package's
    compiled modules), before Python's own finders."""
    global _installed
    tag = sys.implementation.cache_tag
    if _installed is not None or not tag:
        return
    package = __name__.rpartition(".")[0]
    folder = os.path.dirname(os.path.abspath(__file__))
    # As Python names a compiled module there: the folder's full path
    # below it.
    path = os.path.join(bytecode_folder + folder, "modules.%s.marshal" % tag)
    _installed = PackageModules(package, folder, path)
    sys.meta_path.insert(0, _installed)


def save() -> None:
    """Writes the installed loader's file anew, where a module was
    compiled."""
    if _installed is not None:
        _installed.save()
