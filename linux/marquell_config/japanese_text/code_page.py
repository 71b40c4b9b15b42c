"""The Japanese code page (932) that the dialog's texts need.

Wine takes the ANSI code page from the system locale, which it reads from
LC_CTYPE, and the user's locale (the prefix's regional settings: date and
number formats, the keyboard list) from LC_MESSAGES. Where the C library
lacks a locale named there, Wine falls back to the name in LC_ALL, for both.
Whenever the user's locale differs from the one that the prefix last saw,
Wine resets the prefix's regional settings to the new locale's defaults.

So where this system has a Japanese locale and the player's own, only
LC_CTYPE is made Japanese, and the prefix keeps the player's regional
settings; elsewhere LC_ALL must name Japanese, and Wine makes the prefix's
regional settings Japanese ones.
"""

from __future__ import annotations

# The C library's own setlocale, which the locale module wraps; locale
# itself brings re and enum with it, a noticeable part of a start.
try:
    from _locale import LC_CTYPE, Error as LocaleError, setlocale  # type: ignore[import]
except ImportError:
    from locale import LC_CTYPE, Error as LocaleError, setlocale

from ..player.language import _, names_no_language, ngettext, players_locale

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Callable, Dict, Optional, Tuple

    from ..formats.wine_registry import Registry


JAPANESE = "ja_JP.UTF-8"
JAPANESE_LOCALE = "ja-JP"  # as the prefix names it in its regional settings
INTERNATIONAL_KEY = "Control Panel\\International"


def c_library_has(name: str) -> bool:
    """Whether the C library here can switch to locale name."""
    previous = setlocale(LC_CTYPE)
    try:
        setlocale(LC_CTYPE, name)
        return True
    except LocaleError:
        return False
    finally:
        setlocale(LC_CTYPE, previous)


def japanese_environment(env: Dict[str, str], has_locale: Callable[[str], bool] = c_library_has
                         ) -> Tuple[Dict[str, str], Optional[str]]:
    """The environment that gives Wine code page 932, and None where it
    keeps the player's own locale, and so the prefix's regional settings;
    else why it cannot, in sentences for the player."""
    env = dict(env)
    own = players_locale(env)
    if names_no_language(own):
        why = _("Your locale (%(locale)s) names no language, so Wine takes Japanese for them too; with a locale of "
                "your own such as en_US.UTF-8 in LANG, and the locale ja_JP.UTF-8 on this system, they are kept.") % {
            "locale": own} if own else _("No locale is set, so Wine takes Japanese for them too; with a locale of "
                                         "your own such as en_US.UTF-8 in LANG, and the locale ja_JP.UTF-8 on this "
                                         "system, they are kept.")
    else:
        # (Once each: the player's own locale may be the Japanese one.)
        missing = [name for name in dict.fromkeys((JAPANESE, own)) if not has_locale(name)]
        if not missing:
            env.pop("LC_ALL", None)
            env["LC_CTYPE"] = JAPANESE
            env["LC_MESSAGES"] = own
            return env, None
        why = ngettext("This system lacks the locale %(locales)s; with it they are kept (on Debian and Ubuntu: sudo "
                       "dpkg-reconfigure locales).",
                       "This system lacks the locales %(locales)s; with them they are kept (on Debian and Ubuntu: "
                       "sudo dpkg-reconfigure locales).", len(missing)) % {"locales": _(", ").join(missing)}
    env["LC_ALL"] = JAPANESE
    return env, why


def regional_settings_locale(registry: Registry) -> Optional[str]:
    """The locale whose regional settings the prefix holds (such as
    "en-US"), which Wine compares with the player's locale at every start."""
    key = registry.key(INTERNATIONAL_KEY)
    value = key.value("LocaleName") if key else None
    return str(value.data) if value is not None else None
