"""The plan of a start: which prefix, which Wine build, which architecture
and program, and the command that starts it; or why there is none. Making
it changes nothing (--dry-run prints it); running it is run.py's."""

from __future__ import annotations

import os

from .. import release
from ..player.commands import quote, with_prefix
from ..player.language import Text, _, sentences
from ..player.messages import Cancelled
from ..player.visible import cut, escaped
from ..wine.build_choice import BuildChoice, choose_build
from ..wine.drives import drive_folders, scratch_folder, startable_from
from ..wine.prefix import HOME_SEARCH, Prefix, architecture, prefix_inside, unusable
from .refusals import Refusal, no_wine

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Tuple, Union

    from ..player.messages import Messages
    from ..search.catalogue import Catalogue
    from ..wine.builds import WineBuild
    from ..wine.registry_files import RegistryFiles


class Program:
    """The program that opens the dialog: win64, whether it is the 64-bit
    one; path, where the release holds it; copy_to, where it is copied to
    first, in a prefix whose drives do not hold the release's folder (Wine
    starts programs only from them), or from a folder whose name Windows
    does not allow, or None; desktop, the size of the Wine virtual desktop
    that it is shown in (MARQUELL_VIRTUAL_DESKTOP), or None."""

    def __init__(self, win64: bool, path: str, copy_to: Optional[str], desktop: Optional[str]) -> None:
        self.win64 = win64
        self.path = path
        self.copy_to = copy_to
        self.desktop = desktop

    def arguments(self) -> List[str]:
        """What follows the command that starts Windows programs in the
        prefix."""
        shown_in = ["explorer", "/desktop=MarquellConfig,%s" % self.desktop] if self.desktop else []
        return shown_in + [self.copy_to or self.path]


class Plan:
    """prefix: the prefix, with what is known of its game launcher;
    found_as, how it was found (for the player); files, its registry
    files, as this start has read them.
    choice: the Wine build that runs it and why (its build, the prefix's
    stamp, whether the build updates the prefix first: the Wine on the PATH
    in a prefix that another Wine set up).
    program: the program that opens the dialog (Program).
    scratch: where the preparation's files go when the prefix's drives do
    not hold the temporary folders, or None.
    wine: the command that starts Windows programs in the prefix; command,
    the whole command that opens the dialog.

    Printed, it is the lines of a dry run, "key: value" each, for scripts
    too: prefix, program, copied to, wine (these first, as they always
    were), then how the prefix was found, its game and the game launcher
    that keeps it, whether it is a new one, and the build: its owner, name
    and folder, the prefix's stamp, the hints of its game launcher in
    order, what Proton recorded of itself in the prefix, why it was chosen,
    and whether it updates the prefix. The keys, paths, names and the
    answers yes, no and none stay as written, whatever the player's
    language; the explanations (how the prefix was found, why the build)
    are in the player's language, for the player whom the guide sends
    there."""

    def __init__(self, prefix: Prefix, found_as: Text, files: RegistryFiles, choice: BuildChoice, program: Program,
                 scratch: Optional[str]) -> None:
        assert choice.build is not None
        self.prefix = prefix
        self.found_as = found_as
        self.files = files
        self.choice = choice
        self.build: WineBuild = choice.build
        self.updates_prefix = choice.updates_prefix
        self.program = program
        self.scratch = scratch
        self.wine = self.build.command_line(program.win64, prefix.path)
        self.command = self.wine + program.arguments()

    def __str__(self) -> str:
        lines = ["prefix: %s" % self.prefix.path, "program: %s" % self.program.path]
        if self.program.copy_to:
            lines.append("copied to: %s" % self.program.copy_to)
        lines.append("wine: %s" % " ".join(quote(word) for word in self.wine))
        hints = self.prefix.wanted_builds
        lines += [
            "prefix found as: %s" % self.found_as.said(),
            "game: %s" % _game(self.prefix),
            # Translators: after "yes, " in the dry run's line "new prefix: yes, ...".
            "new prefix: %s" % ("no" if self.prefix.exists else "yes, " + _("Wine makes it")),
            "build owner: %s" % self.build.owner,
            "build name: %s" % self.build.name,
            "build folder: %s" % self.build.folder,
            "prefix stamp: %s" % (self.choice.stamp or "none"),
            "build hints: %s" % _listed_names(hints),
            "proton record: %s" % _listed_names(self.choice.recorded),
            "build chosen as: %s" % self.choice.why.said(),
            # Translators: after "yes, " in the dry run's line "updates the prefix: yes, ...".
            "updates the prefix: %s" % ("yes, " + _("before it starts anything there") if self.updates_prefix
                                        else "no"),
        ]
        # Each value on its line, whatever the names in it hold.
        return "\n".join("%s: %s" % (key, escaped(value)) for key, value in (line.split(": ", 1) for line in lines))


def _listed_names(names: List[str]) -> str:
    return ", ".join('"%s"' % name for name in names) if names else "none"


def _game(prefix: Prefix) -> str:
    """The prefix's game and the game launcher that keeps it, as the plan
    says it: "Spacewar (Steam)"."""
    if prefix.game_launcher is None:
        return "none (%s)" % (_("found by searching the home") if prefix.keeper == HOME_SEARCH else
                              _("plain Wine's prefix"))
    return "%s (%s)" % (prefix.title or "not named", prefix.game_launcher)


def named_prefix(value: str) -> Tuple[Optional[str], Optional[str], Optional[str]]:
    """The prefix that WINEPREFIX names: (path, note, refusal)."""
    if not os.path.isabs(value):
        return None, None, _("WINEPREFIX must name the prefix by its full path, beginning with /; it says "
                             "%(value)s.") % {"value": quote(value)}
    path = value.rstrip("/") or "/"
    if os.path.exists(path) and not os.path.isdir(path):
        return None, None, _("WINEPREFIX names %(path)s, which is a file, not a Wine prefix's folder.") % {
            "path": path}
    if not os.path.exists(path):
        parent = os.path.dirname(path)
        if not os.path.isdir(parent):
            return None, None, _("WINEPREFIX names %(path)s, but the folder %(parent)s does not exist; Wine makes a "
                                 "new prefix only in a folder that exists.") % {"path": path, "parent": parent}
        return path, None, None
    inner = prefix_inside(path)
    if inner is not None and inner != path:
        return inner, _("%(folder)s keeps its Wine prefix in its pfx folder (as Steam does); using %(prefix)s.") % {
            "folder": path, "prefix": inner}, None
    return path, None, None


def _found_prefix(catalogue: Catalogue, messages: Messages, launcher: str,
                  dry_run: bool) -> Union[Tuple[Prefix, Text], Refusal]:
    """The prefix to use when WINEPREFIX names none, and how it was found:
    by the rules of the game launchers, else (or where theirs hold no
    setting) by searching the home."""
    search = catalogue.search()
    if all(prefix.path in search.without_settings for prefix in search.prefixes):
        from ..search.home_search import search_home  # only where the rules found no settings

        search = search_home(catalogue, messages, search)
    if not search.prefixes:
        default = catalogue.plain.default_prefix()
        if search.problems:
            values = {"problems": _listed(search.problems), "prefix": default,
                      "command": with_prefix(default, launcher)}
            # Another prefix to name in the example only where there is one.
            other = Prefix(default).exists and os.path.realpath(default) not in search.unreadable
            return Refusal(sentences(
                _("No Wine prefix with Marquell's settings was found, but not everything could be searched:\n"
                  "%(problems)s\nThe prefix you want may be behind that, so %(prefix)s was not used.") % values,
                *search.home + search.missing + [_("Put it right, or name the prefix to edit in WINEPREFIX, for "
                                                   "example:\n    %(command)s") % values if other else
                                                 _("Put it right, then start this again.")]))
        if catalogue.system_wine() is None and not Prefix(default).exists:
            return Refusal(no_wine(Prefix(default), None, None, launcher))  # which is the first thing to mend
        from .fallback import fallback  # only where nothing was found

        return fallback(default, search.home + search.missing, messages, launcher, dry_run)
    if search.problems:
        messages.warn(_("Not everything could be searched for prefixes with Marquell's settings:\n%(problems)s")
                      % {"problems": _listed(search.problems)})
    if search.missing:
        # Said, but not in a dialog: a library that was removed long ago
        # would show it at every start.
        messages.info(" ".join(search.missing))
    found = search.prefixes
    if search.home:
        # The search of the home found none, beside the rules' prefixes
        # whose keys hold no setting.
        messages.info(sentences(*search.home))
    if len(found) == 1 and found[0].path not in search.without_settings:
        messages.info(_using(found[0]))
        if found[0].keeper == HOME_SEARCH:
            return found[0], (Text("found by searching the home at an earlier start (remembered in the cache "
                                   "folder), still holding Marquell's settings") if search.remembered else
                              Text("found by searching the home: the one prefix there that holds Marquell's "
                                   "settings"))
        return found[0], Text("the one prefix that holds Marquell's settings")
    from .chooser import kept_by, ordered  # only where the player chooses, or is asked

    if len(found) == 1:
        from .fallback import keys_without_settings

        return keys_without_settings(found[0], kept_by(found[0]), messages, launcher, dry_run)
    found = ordered(found, search.without_settings)
    options = [(prefix.path, kept_by(prefix, prefix.path not in search.without_settings)) for prefix in found]
    try:
        picked = messages.choose(_("Several Wine prefixes hold Marquell's settings. Which one do you want to "
                                   "edit?"), options)
    except Cancelled:
        return Refusal(_("No prefix was chosen; nothing was started."), status=0, quiet=True)
    for prefix in found:
        if prefix.path == picked:
            messages.info(_("Using the Wine prefix %(prefix)s, which you picked.") % {"prefix": escaped(prefix.path)})
            return prefix, (Text("picked among the prefixes that hold Marquell's settings, found by searching the "
                                 "home") if prefix.keeper == HOME_SEARCH else
                            Text("picked among the prefixes that hold Marquell's settings"))
    # (A game's name of thousands of characters cut: the window of a
    # message that holds the list is not taller than the screen.)
    listing = "\n".join("    %s (%s)" % (escaped(path), cut(kept, 60)) for path, kept in options)
    return Refusal(
        _("Several Wine prefixes hold Marquell's settings:\n%(listing)s\nName the one to edit in WINEPREFIX, for "
          "example:\n    %(command)s") % {"listing": listing, "command": with_prefix(found[0].path, launcher)}
    )


def _listed(lines: List[str]) -> str:
    return "\n".join("- " + line for line in lines)


def _using(prefix: Prefix) -> str:
    """The line that says which prefix is used, naming its game and the
    game launcher that keeps it, or how it was found."""
    values = {"prefix": escaped(prefix.path), "game_launcher": prefix.game_launcher, "game": cut(prefix.title or "", 60)}
    if prefix.keeper == HOME_SEARCH:
        return _("Using the Wine prefix %(prefix)s, found by searching your home, which holds Marquell's settings.") \
            % values
    if prefix.game_launcher and prefix.title:
        return _("Using the Wine prefix %(prefix)s of the game \"%(game)s\" (%(game_launcher)s), which holds "
                 "Marquell's settings.") % values
    if prefix.game_launcher:
        return _("Using the Wine prefix %(prefix)s of %(game_launcher)s, which holds Marquell's settings.") % values
    return _("Using the Wine prefix %(prefix)s, which holds Marquell's settings.") % values


def _the_prefix(env: Dict[str, str], catalogue: Catalogue, messages: Messages, launcher: str,
                dry_run: bool) -> Union[Tuple[Prefix, Text, bool], Refusal]:
    """The prefix of this start, how it was found, and whether the player
    named it in WINEPREFIX."""
    if not env.get("WINEPREFIX"):
        found = _found_prefix(catalogue, messages, launcher, dry_run)
        return found if isinstance(found, Refusal) else (found[0], found[1], False)
    path, note, refusal = named_prefix(env["WINEPREFIX"])
    if refusal is not None or path is None:
        return Refusal(str(refusal))
    if note:
        messages.info(note)
    return catalogue.about(path), Text("named in WINEPREFIX"), True


def _win64(prefix: Prefix, files: RegistryFiles, build: WineBuild, env: Dict[str, str], messages: Messages) -> bool:
    """Whether the 64-bit program runs: in a prefix that is not a 32-bit one
    (a new one follows WINEARCH), with a build that has a 64-bit half."""
    if prefix.exists:
        arch = architecture(files) or "win64"
        wanted = env.get("WINEARCH")
        if wanted and wanted != arch:
            messages.info((_("WINEARCH=%(wanted)s is left out: the prefix %(prefix)s is a 32-bit one.") if arch == "win32"
                           else _("WINEARCH=%(wanted)s is left out: the prefix %(prefix)s is a 64-bit one."))
                          % {"wanted": wanted, "prefix": prefix.path})
    else:
        arch = env.get("WINEARCH") or "win64"
    return arch != "win32" and build.supports_64bit()


def make_plan(env: Dict[str, str], catalogue: Catalogue, messages: Messages, launcher: str,
              dry_run: bool = False) -> Union[Plan, Refusal]:
    """The plan of a start, or why there is none; a dry run asks nothing
    (its plan says what a start would ask)."""
    chosen = _the_prefix(env, catalogue, messages, launcher, dry_run)
    if isinstance(chosen, Refusal):
        return chosen
    prefix, found_as, named = chosen
    files = catalogue.registry_files(prefix.path)
    why = unusable(files)
    if why is not None:
        return Refusal(why)

    choice = choose_build(prefix, named, catalogue.builds, catalogue.system_wine())
    if choice.build is None:
        return Refusal(no_wine(prefix, choice.stamp, catalogue.system_wine(), launcher,
                               catalogue.advice(prefix)))
    win64 = _win64(prefix, files, choice.build, env, messages)
    path = os.path.join(release.FOLDER, "MarquellConfig-x64.exe" if win64 else "MarquellConfig-x86.exe")
    copy_to = scratch = None
    drives = drive_folders(prefix.path)
    if not startable_from(prefix.path, path, drives):
        copy_to = os.path.join(scratch_folder(prefix.path), "MarquellConfig", os.path.basename(path))
    if not startable_from(prefix.path, env.get("TMPDIR") or "/tmp", drives):
        scratch = scratch_folder(prefix.path)
    program = Program(win64, path, copy_to, env.get("MARQUELL_VIRTUAL_DESKTOP") or None)
    return Plan(prefix, found_as, files, choice, program, scratch)
