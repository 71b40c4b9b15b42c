"""When the search finds no prefix with Marquell's settings (neither the
rules nor the search of the home): Wine's default prefix, ~/.wine, is the
fallback, which is never taken without a word.
Settings kept there reach only programs that run in that prefix, and where
it does not exist, Wine would make a new prefix of over a gigabyte for
them, which no game reads. Nor is the one prefix whose Marquell keys hold
no setting (the dialog makes them when it opens, and a cancelled dialog
leaves them; a game may make them too): it may be a game's, or a ~/.wine
that a mistaken yes made.

- Started from the desktop: the dialog tool asks, saying what was not
  searched (a library on a drive that is not mounted) and whether a new
  prefix would be made; a no ends the start quietly, nothing started.
- From a terminal: an existing ~/.wine is used, with a warning; a missing
  one is not made, and the command that makes it on purpose is printed.
- Without a terminal and without a dialog tool to ask: nothing is started.
- A dry run says that its plan is the fallback, and whether a start would
  make the prefix.
The prefix with keys alone is asked of, warned of or refused alike, but it
exists: nothing is made there but what the dialog writes.
"""

from __future__ import annotations

from ..player.commands import with_prefix
from ..player.language import Text, _, sentences
from ..wine.prefix import Prefix
from .refusals import Refusal

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import List, Tuple, Union

    from ..player.messages import Messages

# What a new prefix of this machine's Wine 8 takes on disk, in gigabytes.
NEW_PREFIX_GB = 1.3


def fallback(default: str, missing: List[str], messages: Messages, launcher: str,
             dry_run: bool) -> Union[Tuple[Prefix, Text], Refusal]:
    """Wine's default prefix at default, with how it was found, or why it
    is not used. missing: what the search of the home found and what the
    search could not look in because it is not there, in sentences for the
    player."""
    prefix = Prefix(default)
    if dry_run:
        if missing:
            messages.info(sentences(*missing))
        return prefix, Text("the fallback: no prefix with Marquell's settings was found, by the rules or by "
                            "searching the home, so Wine's default prefix (a start asks first in a dialog; from a "
                            "terminal it warns, and makes no new one)")
    values = {"prefix": default, "size": NEW_PREFIX_GB, "command": with_prefix(default, launcher)}
    elsewhere = _("To edit another prefix, name it in WINEPREFIX.")
    nothing_found = sentences(_("No Wine prefix with Marquell's settings was found."), *missing)
    if messages.tool:
        if prefix.exists:
            question = sentences(nothing_found, _(
                "Open the dialog in Wine's default prefix %(prefix)s? Only programs that run in that prefix read the "
                "settings kept there; a game that Steam or a game launcher runs has a prefix of its own.") % values)
            yes = _("Open it")
        else:
            question = sentences(nothing_found, _(
                "Wine's default prefix %(prefix)s does not exist either: opening the dialog there makes a new Wine "
                "prefix (about %(size).1f GB), whose settings no game reads unless Marquell is installed in it. Make "
                "it and open the dialog?") % values) + "\n\n" + elsewhere
            yes = _("Make it and open")
        # A new prefix is no small thing to make on a key press: no is the default.
        answer = messages.ask(question, yes=yes, no=_("Cancel"), default_no=not prefix.exists)
        if answer:
            return prefix, Text("the fallback: no prefix with Marquell's settings was found, so Wine's default "
                                "prefix, which you agreed to")
        if answer is not None:
            return Refusal(_("Wine's default prefix %(prefix)s was not opened; nothing was started.") % values,
                           status=0, quiet=True)
    elif messages.terminal:
        if prefix.exists:
            messages.warn(sentences(_(
                "No Wine prefix with Marquell's settings was found, so the dialog opens in Wine's default prefix "
                "%(prefix)s, whose settings reach only programs that run in it.") % values, *missing + [
                elsewhere]))
            return prefix, Text("the fallback: no prefix with Marquell's settings was found, so Wine's default "
                                "prefix")
        return Refusal(sentences(_(
            "No Wine prefix with Marquell's settings was found, and Wine's default prefix %(prefix)s does not exist; "
            "a new one (about %(size).1f GB) was not made, as no game would read its settings.") % values, *missing + [
            elsewhere, _("To make it and open the dialog there on purpose:\n    %(command)s") % values]))
    return Refusal(sentences(nothing_found, _(
        "Wine's default prefix %(prefix)s was not opened without your word, and no dialog tool (zenity, kdialog or "
        "xmessage) is here to ask you. To open the dialog there on purpose, start this from a terminal as:\n"
        "    %(command)s") % values) + "\n\n" + elsewhere)


def keys_without_settings(prefix: Prefix, kept_by: str, messages: Messages, launcher: str,
                          dry_run: bool) -> Union[Tuple[Prefix, Text], Refusal]:
    """The one prefix whose Marquell keys hold no setting (kept_by: what
    keeps it, as the chooser says), with how it was found, or why it is not
    used: asked of from the desktop, used with a warning from a terminal,
    refused without either."""
    values = {"prefix": prefix.path, "kept_by": kept_by, "command": with_prefix(prefix.path, launcher)}
    found = _("The only Wine prefix with Marquell's keys, %(prefix)s (%(kept_by)s), holds no settings in them: the "
              "game may have made them, or a dialog that was cancelled.") % values
    if dry_run:
        return prefix, Text("the one prefix that holds Marquell's keys, without settings in them (a start asks first "
                            "in a dialog; from a terminal it warns)")
    if messages.tool:
        answer = messages.ask(sentences(found, _("Open the dialog there?")), yes=_("Open it"), no=_("Cancel"))
        if answer:
            return prefix, Text("the one prefix that holds Marquell's keys, without settings in them, which you "
                                "agreed to")
        if answer is not None:
            return Refusal(_("The Wine prefix %(prefix)s was not opened; nothing was started.") % values, status=0,
                           quiet=True)
    elif messages.terminal:
        messages.warn(sentences(found, _("The dialog opens there; to edit another prefix, name it in WINEPREFIX.")))
        return prefix, Text("the one prefix that holds Marquell's keys, without settings in them")
    return Refusal(sentences(found, _(
        "It was not opened without your word, and no dialog tool (zenity, kdialog or xmessage) is here to ask you. "
        "To open the dialog there on purpose, start this from a terminal as:\n    %(command)s") % values))
