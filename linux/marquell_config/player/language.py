"""The player's language, for everything the launcher says.

Its texts are written in English and marked for translation with _() (and
ngettext() where a number decides the form; N_() or Text() where a text is
kept to be said later); the translations are gettext message catalogues,
locale/<language>/LC_MESSAGES/marquell-config.mo in the release's folder,
compiled from linux/po/<language>.po when the release is made. What a dry
run prints on standard output, its plan, is for scripts too: it stays as
written (a Text's str()), whatever the player's language.

The language is chosen as GNU gettext chooses it for a desktop's program:
the locale of messages is the first set of LC_ALL, LC_MESSAGES and LANG; in
the C or POSIX locale (or none) the texts stay English; otherwise LANGUAGE,
a list of languages by preference (ja:en), comes first where it is set, then
that locale's language. The locale that the launcher gives Wine (Japanese,
for the dialog's code page) is Wine's alone and never decides this.

English needs no catalogue, so an English start reads no file and imports
nothing for it; another language's catalogue is found and read by Python's
gettext.
"""

from __future__ import annotations

import os

from .. import release

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from gettext import NullTranslations
    from typing import Dict, List, Optional, Union


DOMAIN = "marquell-config"
FOLDER = os.path.join(release.FOLDER, "locale")

# The locales that name no language: their texts stay as written.
_NO_LANGUAGE = ("", "C", "POSIX")

_catalogue: Optional[NullTranslations] = None


def players_locale(env: Dict[str, str]) -> str:
    """The locale whose messages the player's programs use (Wine takes the
    prefix's regional settings from it too)."""
    return env.get("LC_ALL") or env.get("LC_MESSAGES") or env.get("LANG") or ""


def names_no_language(locale: str) -> bool:
    """Whether a locale (such as the player's) names no language: C, POSIX
    (with or without a code set: C.UTF-8), or none."""
    return _without_code_set(locale) in _NO_LANGUAGE


def languages(env: Dict[str, str]) -> List[str]:
    """The player's languages by preference, as GNU gettext takes them from
    env; none for English. (Python's gettext, which reads the catalogues,
    would take LANGUAGE in the C locale too, and a later language where
    English is wanted first.)"""
    locale = players_locale(env)
    if names_no_language(locale):
        return []  # LANGUAGE counts only with a locale of a language
    wanted = [name for name in env.get("LANGUAGE", "").split(":") if name] or [locale]
    found: List[str] = []
    for name in wanted:
        if _is_untranslated(name):
            break  # English is wanted before any later language
        found.append(name)
    return found


def use(env: Dict[str, str], folder: Optional[str] = None) -> None:
    """Speak the language of the player whose environment is env from now
    on, from the catalogues in folder (else the release's), found as
    gettext finds them: a message that the first catalogue lacks from the
    next, else as written. A catalogue that cannot be read counts as none."""
    global _catalogue
    wanted = languages(env)
    _catalogue = None
    if not wanted:
        return
    import gettext  # only for a language other than English
    import struct

    for path in gettext.find(DOMAIN, folder or FOLDER, languages=wanted, all=True):
        try:
            with open(path, "rb") as file:
                found = gettext.GNUTranslations(file)
        except (OSError, ValueError, LookupError, struct.error):
            continue  # cut short, of another format, in a code set that does not exist
        if _catalogue is None:
            _catalogue = found
        else:
            _catalogue.add_fallback(found)


def _(message: str) -> str:
    """message in the player's language."""
    return message if _catalogue is None else _catalogue.gettext(message)


def ngettext(singular: str, plural: str, n: int) -> str:
    """The form for n of a message that a number decides, in the player's
    language."""
    if _catalogue is None:
        return singular if n == 1 else plural
    return _catalogue.ngettext(singular, plural, n)


def N_(message: str) -> str:
    """Marks a text for translation where it is defined (a table) and
    translated later, where it is shown."""
    return message


def _is_untranslated(name: str) -> bool:
    """Whether a locale or language name asks for the texts as written:
    C, POSIX (with or without a code set: C.UTF-8) or English."""
    base = _without_code_set(name)
    return base in _NO_LANGUAGE or base == "en" or base.startswith("en_")


def _without_code_set(name: str) -> str:
    """A locale name without its code set and modifier: ja_JP of
    ja_JP.UTF-8, sr_RS of sr_RS@latin."""
    return name.split(".", 1)[0].split("@", 1)[0]


class Text:
    """A text kept to be said later: its message as written (marked for
    translation by this very call) and the values of its placeholders,
    strings or Texts themselves. str() gives it as written, for the dry
    run's plan; said() in the player's language. plural, where given, is
    the message's form for a count other than one, the value "count"
    choosing between them."""

    def __init__(self, message: str, plural: Optional[str] = None, **values: Union[str, int, Text]) -> None:
        self.message = message
        self.plural = plural
        self.values = values

    def __str__(self) -> str:
        count = self.values.get("count")
        message = self.message if self.plural is None or count == 1 else self.plural
        return message % {name: str(value) if isinstance(value, Text) else value for name, value in self.values.items()}

    def __repr__(self) -> str:
        return "Text(%r)" % str(self)

    def given(self, **values: Union[str, int, Text]) -> Text:
        """The same text with those values of its placeholders too."""
        return Text(self.message, self.plural, **dict(self.values, **values))

    def said(self) -> str:
        if self.plural is None:
            message = _(self.message)
        else:
            count = self.values.get("count")
            message = ngettext(self.message, self.plural, count if isinstance(count, int) else 0)
        return message % {name: value.said() if isinstance(value, Text) else value
                          for name, value in self.values.items()}


def PluralText(singular: str, plural: str, **values: Union[str, int, Text]) -> Text:  # noqa: N802 - read as a Text
    """A Text whose form the value "count" decides (singular for one)."""
    return Text(singular, plural, **values)


def sentences(*texts: Optional[str]) -> str:
    """Whole sentences said one after the other (those that are None or
    empty left out), as the player's language puts them: English with a
    space between them, Japanese with none."""
    said = [text for text in texts if text]
    if not said:
        return ""
    joined = said[0]
    for text in said[1:]:
        # Translators: how one sentence follows another; Japanese needs no space between them.
        joined = _("%(sentence)s %(next)s") % {"sentence": joined, "next": text}
    return joined
