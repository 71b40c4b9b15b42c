"""Wine builds: the system's Wine and the builds that game launchers keep
(Proton, Lutris' runners, ...), where each keeps its files, and how to run
a program with one of them.

A prefix remembers which build set it up: its .update-timestamp holds the
modification time of that build's wine.inf, in seconds. Any other build
would update the prefix before starting anything there.
"""

from __future__ import annotations

import os

from ..host import listdir, which
from ..player.language import _
from ..player.visible import escaped

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Sequence


SYSTEM = "system"

# The layouts that a build's folder may have, as (folder of bin/ and
# share/, whether it is a Proton's files/ folder).
_LAYOUTS = (("files", True), ("dist", True), ("", False))


class WineBuild:
    """One Wine build. root is the folder of its bin/, lib/ and share/;
    folder, the folder that its owner shows (a Proton's own folder, above
    files/); owner, the game launcher that keeps it, or SYSTEM. command is set for the Wine that is found on the PATH, which is
    run by that name, as plain "wine" would be."""

    def __init__(self, folder: str, root: str, owner: str, name: str, proton: bool = False,
                 command: Optional[str] = None, aliases: Sequence[str] = ()) -> None:
        self.folder = folder
        self.root = root
        self.owner = owner
        self.name = name
        self.aliases = list(aliases)  # other names its owner knows it by
        self.proton = proton
        self.command = command
        # Whether its wine (CrossOver's) starts programs in the CrossOver
        # bottle that its --bottle names: the prefix's folder.
        self.in_crossover_bottle = False

    def __repr__(self) -> str:
        return "WineBuild(%r, %r, %r)" % (self.owner, self.name, self.folder)

    @property
    def bin_dir(self) -> str:
        return os.path.join(self.root, "bin")

    @property
    def inf(self) -> str:
        return os.path.join(self.root, "share", "wine", "wine.inf")

    @property
    def fonts_dir(self) -> str:
        return os.path.join(self.root, "share", "wine", "fonts")

    def stamp(self) -> Optional[str]:
        """The time stamp that this build leaves in the prefixes it sets up."""
        try:
            # Whole seconds, as Wine takes them (st_mtime, a float, rounds
            # up a time just short of the next second).
            return str(os.stat(self.inf).st_mtime_ns // 1000000000)
        except OSError:
            return None

    def supports_64bit(self) -> bool:
        if os.path.isfile(os.path.join(self.bin_dir, "wine64")):
            return True
        if self.command is not None:
            if which("wine64"):
                return True
            for loader in ("/usr/lib/wine/wine64", "/usr/lib64/wine/wine64"):
                if os.path.isfile(loader):
                    return True
            return is_64bit_elf(os.path.realpath(self.command))
        return is_64bit_elf(os.path.join(self.bin_dir, "wine"))

    def command_line(self, win64: bool, prefix: str) -> List[str]:
        """The command that starts a Windows program in prefix."""
        if self.in_crossover_bottle:
            return [os.path.join(self.bin_dir, "wine"), "--bottle", os.path.basename(prefix.rstrip("/"))]
        return [self.loader(win64)]

    def loader(self, win64: bool) -> str:
        """The program that starts Windows programs: wine64 for 64-bit ones
        where the build has it, else wine (which in newer builds runs both)."""
        if self.command is not None:
            return self.command
        wine64 = os.path.join(self.bin_dir, "wine64")
        if win64 and os.path.isfile(wine64):
            return wine64
        wine = os.path.join(self.bin_dir, "wine")
        return wine if os.path.isfile(wine) else wine64

    def environment(self, base: Dict[str, str], prefix: str) -> Dict[str, str]:
        """The environment for running this build in prefix, as its launcher
        sets it: its own programs and libraries first, and the same
        synchronisation (esync, fsync) as a wineserver that already runs
        there, which one of another kind could not share."""
        env = dict(base)
        if self.command is not None:
            return env
        env["PATH"] = self.bin_dir + (os.pathsep + env["PATH"] if env.get("PATH") else "")
        env.pop("WINEDLLPATH", None)
        if self.proton:
            dll_paths = [path for path in ("lib64/wine", "lib/vkd3d", "lib/wine") if os.path.isdir(os.path.join(self.root, path))]
            env["WINEDLLPATH"] = os.pathsep.join(os.path.join(self.root, path) for path in dll_paths)
            libraries = [
                os.path.join(self.root, path)
                for path in ("lib64", "lib", "lib/x86_64-linux-gnu", "lib/i386-linux-gnu")
                if os.path.isdir(os.path.join(self.root, path))
            ]
            present = env.get("LD_LIBRARY_PATH")
            env["LD_LIBRARY_PATH"] = os.pathsep.join(libraries + ([present] if present else []))
            for variable, off in (("WINEESYNC", "PROTON_NO_ESYNC"), ("WINEFSYNC", "PROTON_NO_FSYNC")):
                if env.get(off, "0") in ("", "0"):
                    env.setdefault(variable, "1")
        from .wineserver import SYNC_VARIABLES, running_environment  # only for a game launcher's build

        running = running_environment(prefix, env.get("HOME", ""))
        if running is not None:
            for variable in SYNC_VARIABLES:
                if running.get(variable):
                    env[variable] = running[variable]
                else:
                    env.pop(variable, None)
        return env

    def describe(self) -> str:
        """The build as the player reads of it: "Steam's Proton 8.0 (its
        folder)"."""
        if self.owner == SYSTEM:
            return _("%(name)s (%(command)s)") % {"name": self.name, "command": self.command or self.loader(True)}
        return _("%(game_launcher)s's %(name)s (%(folder)s)") % {"game_launcher": self.owner, "name": escaped(self.name),
                                                                 "folder": escaped(self.folder)}


def is_64bit_elf(path: str) -> bool:
    try:
        with open(path, "rb") as file:
            head = file.read(5)
    except OSError:
        return False
    return head[:4] == b"\x7fELF" and head[4:5] == b"\x02"


def build_in(folder: str, owner: str, name: Optional[str] = None, aliases: Sequence[str] = ()) -> Optional[WineBuild]:
    """The Wine build in folder, in any of the layouts that builds have:
    a Proton's files/ (dist/ in old ones), or bin/ and share/ at the top."""
    for sub, proton in _LAYOUTS:
        root = os.path.join(folder, sub) if sub else folder
        if os.path.isfile(os.path.join(root, "share", "wine", "wine.inf")) and (
            os.path.isfile(os.path.join(root, "bin", "wine")) or os.path.isfile(os.path.join(root, "bin", "wine64"))
        ):
            is_proton = proton or os.path.isfile(os.path.join(folder, "proton"))
            return WineBuild(folder, root, owner, name or os.path.basename(folder.rstrip("/")), is_proton,
                             aliases=aliases)
    return None


def build_of_program(program: str, owner: str) -> Optional[WineBuild]:
    """The build whose program a game launcher's settings name: its
    bin/wine (or wine64), or a Proton's proton script."""
    folder = os.path.dirname(program)
    if os.path.basename(folder) == "bin":
        folder = os.path.dirname(folder)
    return build_in(folder, owner) if os.path.isabs(folder) and folder != "/" else None


def builds_below(parent: str, owner: str) -> List[WineBuild]:
    """The builds in the folders of parent, by name."""
    found = []
    for entry in listdir(parent):
        build = build_in(os.path.join(parent, entry), owner)
        if build is not None:
            found.append(build)
    return found


def system_wine(path: Optional[str] = None) -> Optional[WineBuild]:
    """The Wine that "wine" starts on the PATH, with its wine.inf."""
    command = which("wine", path=path)
    if command is None:
        return None
    real = os.path.realpath(command)
    bin_dir = os.path.dirname(real)
    for inf in (
        os.path.join(bin_dir, "..", "share", "wine", "wine.inf"),
        os.path.join(bin_dir, "..", "..", "share", "wine", "wine.inf"),
        "/usr/share/wine/wine.inf",
        "/usr/local/share/wine/wine.inf",
    ):
        if os.path.isfile(inf):
            root = os.path.normpath(os.path.join(os.path.dirname(inf), "..", ".."))
            return WineBuild(root, root, SYSTEM, "wine", command=command)
    return WineBuild(bin_dir, os.path.dirname(bin_dir), SYSTEM, "wine", command=command)


def other_system_builds() -> List[WineBuild]:
    """WineHQ's packages, which stand beside the distribution's Wine."""
    return [build for build in (build_in("/opt/" + name, SYSTEM) for name in ("wine-stable", "wine-devel", "wine-staging")) if build]
