"""The plan of a start: which prefix, which Wine build, which architecture
and program, and the command that starts it; or why there is none. Making
it changes nothing (--dry-run prints it); running it is run.py's."""

from __future__ import annotations

import os

from . import release
from .player.commands import quote, with_prefix
from .player.messages import Cancelled
from .wine.build_choice import choose_build
from .wine.drives import drive_folders, scratch_folder, startable_from
from .wine.prefix import Prefix, architecture, prefix_inside, unusable

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Tuple, Union

    from .catalogue import Catalogue
    from .player.messages import Messages
    from .wine.builds import WineBuild
    from .wine.registry_files import RegistryFiles


class Plan:
    """prefix: the prefix, with what is known of its game launcher.
    build: the Wine build that runs it; updates_prefix, whether that build
    updates the prefix first (the Wine on the PATH in a prefix that another
    Wine set up).
    win64: whether the 64-bit program runs; program, its path.
    copy_to: where the program is copied to first, in a prefix whose drives
    do not hold the release's folder (Wine starts programs only from them),
    or from a folder whose name Windows does not allow, or None; scratch,
    where the preparation's files go when the prefix's drives do not hold
    the temporary folders.
    wine: the command that starts Windows programs in the prefix; command,
    the whole command that opens the dialog. files: the prefix's registry
    files, as this start has read them."""

    def __init__(self, prefix: Prefix, build: WineBuild, updates_prefix: bool, win64: bool, program: str,
                 copy_to: Optional[str], scratch: Optional[str], wine: List[str], command: List[str],
                 files: RegistryFiles) -> None:
        self.prefix = prefix
        self.build = build
        self.updates_prefix = updates_prefix
        self.win64 = win64
        self.program = program
        self.copy_to = copy_to
        self.scratch = scratch
        self.wine = wine
        self.command = command
        self.files = files

    def __str__(self) -> str:
        lines = ["prefix: %s" % self.prefix.path, "program: %s" % self.program]
        if self.copy_to:
            lines.append("copied to: %s" % self.copy_to)
        lines.append("wine: %s" % " ".join(quote(word) for word in self.wine))
        return "\n".join(lines)


class Refusal:
    """Why there is no plan: what the player reads, and the exit status.
    A quiet one is an answer of the player's (a choice cancelled), said on
    the terminal alone."""

    def __init__(self, text: str, status: int = 1, quiet: bool = False) -> None:
        self.text = text
        self.status = status
        self.quiet = quiet


def named_prefix(value: str) -> Tuple[Optional[str], Optional[str], Optional[str]]:
    """The prefix that WINEPREFIX names: (path, note, refusal)."""
    if not os.path.isabs(value):
        return None, None, (
            "WINEPREFIX must name the prefix by its full path, beginning with /; it says %s." % quote(value)
        )
    path = value.rstrip("/") or "/"
    if os.path.exists(path) and not os.path.isdir(path):
        return None, None, "WINEPREFIX names %s, which is a file, not a Wine prefix's folder." % path
    if not os.path.exists(path):
        parent = os.path.dirname(path)
        if not os.path.isdir(parent):
            return None, None, (
                "WINEPREFIX names %s, but the folder %s does not exist; Wine makes a new prefix only in a folder "
                "that exists." % (path, parent)
            )
        return path, None, None
    inner = prefix_inside(path)
    if inner is not None and inner != path:
        return inner, "%s keeps its Wine prefix in its pfx folder (as Steam does); using %s." % (path, inner), None
    return path, None, None


def _found_prefix(catalogue: Catalogue, messages: Messages, launcher: str) -> Union[Prefix, Refusal]:
    """The prefix to use when WINEPREFIX names none."""
    found = catalogue.marquell_prefixes()
    problems = catalogue.problems()
    if not found:
        default = catalogue.plain.default_prefix()
        if problems:
            return Refusal(
                "No Wine prefix with Marquell's settings was found, but not everything could be searched:\n%s\n"
                "The prefix you want may be behind that, so %s was not used. Put it right, or name the prefix "
                "to edit in WINEPREFIX, for example:\n    %s" % (_listed(problems), default, with_prefix(default, launcher))
            )
        messages.info("No Wine prefix with Marquell's settings was found; using Wine's default prefix %s." % default)
        return Prefix(default)
    if problems:
        messages.warn("Not everything could be searched for prefixes with Marquell's settings:\n%s"
                      % _listed(problems))
    if len(found) == 1:
        messages.info("Using the Wine prefix %s, which holds Marquell's settings." % found[0].path)
        return found[0]
    options = [(prefix.path, _kept_by(prefix)) for prefix in found]
    try:
        picked = messages.choose("Several Wine prefixes hold Marquell's settings. Which one do you want to edit?",
                                 options)
    except Cancelled:
        return Refusal("No prefix was chosen; nothing was started.", status=0, quiet=True)
    for prefix in found:
        if prefix.path == picked:
            messages.info("Using the Wine prefix %s, which you picked." % prefix.path)
            return prefix
    listing = "\n".join("    %s (%s)" % option for option in options)
    return Refusal(
        "Several Wine prefixes hold Marquell's settings:\n%s\nName the one to edit in WINEPREFIX, for example:\n    %s"
        % (listing, with_prefix(found[0].path, launcher))
    )


def _listed(lines: List[str]) -> str:
    return "\n".join("- " + line for line in lines)


def _kept_by(prefix: Prefix) -> str:
    owner = prefix.game_launcher or "Wine"
    return "%s: %s" % (owner, prefix.title) if prefix.title else owner


def _the_prefix(env: Dict[str, str], catalogue: Catalogue, messages: Messages,
                launcher: str) -> Union[Tuple[Prefix, bool], Refusal]:
    """The prefix of this start, and whether the player named it in
    WINEPREFIX."""
    if not env.get("WINEPREFIX"):
        found = _found_prefix(catalogue, messages, launcher)
        return found if isinstance(found, Refusal) else (found, False)
    path, note, refusal = named_prefix(env["WINEPREFIX"])
    if refusal is not None or path is None:
        return Refusal(str(refusal))
    if note:
        messages.info(note)
    return catalogue.about(path), True


def _win64(prefix: Prefix, files: RegistryFiles, build: WineBuild, env: Dict[str, str], messages: Messages) -> bool:
    """Whether the 64-bit program runs: in a prefix that is not a 32-bit one
    (a new one follows WINEARCH), with a build that has a 64-bit half."""
    if prefix.exists:
        arch = architecture(files) or "win64"
        wanted = env.get("WINEARCH")
        if wanted and wanted != arch:
            messages.info("WINEARCH=%s is left out: the prefix %s is a %s one." % (wanted, prefix.path, arch[3:] + "-bit"))
    else:
        arch = env.get("WINEARCH") or "win64"
    return arch != "win32" and build.supports_64bit()


def make_plan(env: Dict[str, str], catalogue: Catalogue, messages: Messages, launcher: str) -> Union[Plan, Refusal]:
    chosen = _the_prefix(env, catalogue, messages, launcher)
    if isinstance(chosen, Refusal):
        return chosen
    prefix, named = chosen
    files = catalogue.registry_files(prefix.path)
    why = unusable(files)
    if why is not None:
        return Refusal(
            "The Wine prefix %s cannot be used: %s. Wine would start there with an empty registry and write it "
            "over the prefix's own, and every setting in it would be lost, so nothing was started. Give your user "
            "the right to read and write the prefix (for example: sudo chown -R \"$USER\" %s), then run this "
            "again." % (prefix.path, why, quote(prefix.path))
            if "registry file" in why else
            "The Wine prefix %s cannot be used: %s. Nothing was started." % (prefix.path, why)
        )

    choice = choose_build(prefix, named, catalogue.builds, catalogue.system_wine())
    if choice.build is None:
        from .player.refusals import no_wine

        return Refusal(no_wine(prefix, choice.stamp, catalogue.system_wine(), launcher))
    build = choice.build

    win64 = _win64(prefix, files, build, env, messages)
    name = "MarquellConfig-x64.exe" if win64 else "MarquellConfig-x86.exe"
    program = os.path.join(release.FOLDER, name)
    copy_to = scratch = None
    drives = drive_folders(prefix.path)
    if not startable_from(prefix.path, program, drives):
        copy_to = os.path.join(scratch_folder(prefix.path), "MarquellConfig", name)
    if not startable_from(prefix.path, env.get("TMPDIR") or "/tmp", drives):
        scratch = scratch_folder(prefix.path)
    wine = build.command_line(win64, prefix.path)
    command = list(wine)
    desktop = env.get("MARQUELL_VIRTUAL_DESKTOP")
    if desktop:
        command += ["explorer", "/desktop=MarquellConfig,%s" % desktop]
    command.append(copy_to or program)
    return Plan(prefix, build, choice.updates_prefix, win64, program, copy_to, scratch, wine, command, files)
