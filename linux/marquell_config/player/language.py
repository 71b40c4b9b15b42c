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
nothing for it. Another language's catalogue is found as gettext finds it
and read by formats.message_catalogue, without the import of gettext's
module (with re, locale and enum, a dozen modules: several milliseconds of
a start), which only a name that Python's locale aliases rename, and the
first plural said, still need.
"""

from __future__ import annotations

import os

from .. import release
from ..formats import message_catalogue

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Callable, Dict, List, Optional, Protocol, Union

    class Catalogue(Protocol):
        def gettext(self, message: str) -> str: ...

        def ngettext(self, singular: str, plural: str, n: int) -> str: ...


DOMAIN = "marquell-config"
FOLDER = os.path.join(release.FOLDER, "locale")

# Languages whose names Python's locale aliases (locale.normalize, which
# gettext applies to every name it is given) turn into another language's:
# jp_jp is ja_JP, iw is he, iso_8859_1 en_US. A player's locale in one of
# them, or not named as language[_TERRITORY][.codeset][@modifier], has its
# catalogue found by gettext itself; every other name finds its language's
# catalogue as gettext would, without gettext's import (which costs a start
# more than the rest of its texts together).
_RENAMED_BY_ALIASES = frozenset(["be", "cz", "eng", "fre", "ger", "in", "iso", "iw", "jp", "no", "sh", "sp"])

# The locales that name no language: their texts stay as written.
_NO_LANGUAGE = ("", "C", "POSIX")

_catalogue: Optional[Catalogue] = None


def players_locale(env: Dict[str, str]) -> str:
    """The locale whose messages the player's programs use (Wine takes the
    prefix's regional settings from it too)."""
    return env.get("LC_ALL") or env.get("LC_MESSAGES") or env.get("LANG") or ""


def languages(env: Dict[str, str]) -> List[str]:
    """The player's languages by preference, as gettext takes them from
    env; none for English."""
    locale = players_locale(env)
    if _without_code_set(locale) in _NO_LANGUAGE:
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
    on (catalogues from folder, else the release's)."""
    global _catalogue
    wanted = languages(env)
    _catalogue = None
    if not wanted:
        return
    folder = folder or FOLDER
    files = _catalogue_files(wanted, folder)
    if files is None:
        import gettext  # a name that only gettext's own search may read as it does

        _catalogue = gettext.translation(DOMAIN, folder, languages=wanted, fallback=True)
        return
    for path in files:
        try:
            with open(path, "rb") as file:
                read = message_catalogue.read(file.read())
        except (OSError, message_catalogue.FormatError):
            continue  # a catalogue that cannot be read: the next language, else English
        found = _Translations(read)
        if _catalogue is None:
            _catalogue = found
        else:
            _catalogue.add_fallback(found)


def _catalogue_files(wanted: List[str], folder: str) -> Optional[List[str]]:
    """The catalogues that gettext.translation(DOMAIN, folder, wanted)
    would take, most wanted first, where that is sure without gettext's
    own search: the release's catalogues each named after a language alone
    (ja, not ja_JP), and each wanted name one that Python's locale aliases
    leave in its language. None where only gettext's search can say."""
    try:
        names = set(os.listdir(folder))
    except OSError:
        names = set()
    if any("_" in name or "." in name or "@" in name for name in names):
        return None
    files: List[str] = []
    for name in wanted:
        language = _language_of(name)
        if language is None or language in _RENAMED_BY_ALIASES:
            return None
        path = os.path.join(folder, language, "LC_MESSAGES", DOMAIN + ".mo")
        if language in names and path not in files and os.path.exists(path):
            files.append(path)
    return files


def _language_of(name: str) -> Optional[str]:
    """The language of a locale name language[_TERRITORY][.codeset][@modifier]
    (two or three small letters); None for a name of another form."""
    language = _without_code_set(name).split("_", 1)[0]
    if not (2 <= len(language) <= 3 and language.isascii() and language.isalpha() and language.islower()):
        return None
    return language


class _Translations:
    """A catalogue's translations, as gettext's GNUTranslations gives them:
    a message it lacks from the next catalogue, else as written."""

    def __init__(self, catalogue: message_catalogue.MessageCatalogue) -> None:
        self.catalogue = catalogue
        self.fallback: Optional[_Translations] = None
        self._plural_index: Optional[Callable[[int], int]] = None

    def add_fallback(self, fallback: _Translations) -> None:
        if self.fallback is None:
            self.fallback = fallback
        else:
            self.fallback.add_fallback(fallback)

    def gettext(self, message: str) -> str:
        found = self.catalogue.messages.get(message)
        if found is not None:
            return found
        return message if self.fallback is None else self.fallback.gettext(message)

    def ngettext(self, singular: str, plural: str, n: int) -> str:
        forms = self.catalogue.plurals.get(singular)
        if forms is not None:
            index = self.plural_index(n)
            if 0 <= index < len(forms):
                return forms[index]
        if self.fallback is not None:
            return self.fallback.ngettext(singular, plural, n)
        return singular if n == 1 else plural

    def plural_index(self, n: int) -> int:
        if self._plural_index is None:
            rule = self.catalogue.plural_rule
            if rule is None:
                self._plural_index = lambda n: int(n != 1)
            else:
                # Compiled by gettext's own compiler of the C expression
                # (GNUTranslations' own, in every Python 3 though not in
                # its stubs), where a number is first said.
                from gettext import c2py  # type: ignore[attr-defined]

                self._plural_index = c2py(rule)
        return self._plural_index(n)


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
