"""The core X fonts that xmessage draws in, and whether the X server has
one that draws Japanese.

xmessage (Xaw's) draws its text in the core fonts of its font set, which
the X server keeps, not in the desktop's own (fontconfig's) fonts. Its
base fonts (Debian's xfonts-base) have Japanese in Unicode fonts of the
fixed family (18x18ja, 12x13ja) and in JIS X 0208 ones (k14, jiskan16);
a server without them (a bare one has only its built-in fonts) draws
Japanese text as the JIS codes' ASCII signs, every word of it. So the
launcher asks the server, as xlsfonts does, whether it has such a font
before it shows Japanese in xmessage.
"""

from __future__ import annotations

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional

# xmessage's font set: the fixed fonts at one size (the Unicode ones draw
# Latin and much else), the fixed family's Japanese ones, and any font as
# the last resort, so that a server without them still shows what it can.
FONT_SET = ("-misc-fixed-medium-r-normal--18-*-*-*-*-*-*-*", "-misc-fixed-medium-r-normal-ja-18-*-*-*-*-*-*-*", "*")

# The fonts that draw Japanese, as the server names them: the Unicode ones
# made for Japanese (whose "add style" field says ja) and those of the
# JIS character sets, which the last resort of FONT_SET takes.
JAPANESE = (
    "-*-*-*-*-*-ja-*-*-*-*-*-*-iso10646-1",
    "-*-*-*-*-*-*-*-*-*-*-*-*-jisx0208.1983-0",
    "-*-*-*-*-*-*-*-*-*-*-*-*-jisx0208.1990-0",
    "-*-*-*-*-*-*-*-*-*-*-*-*-jisx0213.2000-1",
)

# How long the server may take to answer (one that takes no answer would
# leave xmessage waiting too).
ANSWER_SECONDS = 5


def has_any(display: str, patterns: List[str]) -> Optional[bool]:
    """Whether the X server at display has a font that one of patterns
    names; None where the server could not be asked (no Xlib here, no
    answer in time)."""
    import threading  # only where xmessage would show another script

    answer: Dict[str, Optional[bool]] = {"found": None}

    def ask() -> None:
        answer["found"] = _listed(display, patterns)

    asking = threading.Thread(target=ask, daemon=True)
    asking.start()
    asking.join(ANSWER_SECONDS)
    return answer["found"]


def _listed(display: str, patterns: List[str]) -> Optional[bool]:
    """XListFonts for each pattern, through Xlib (which every X program,
    xmessage and Wine among them, links): whether any font is listed."""
    import ctypes

    try:
        xlib = ctypes.CDLL("libX11.so.6")
    except OSError:
        return None
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XListFonts.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    xlib.XListFonts.restype = ctypes.c_void_p
    xlib.XFreeFontNames.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        return None
    try:
        for pattern in patterns:
            count = ctypes.c_int(0)
            names = xlib.XListFonts(connection, pattern.encode("ascii"), 1, ctypes.byref(count))
            if names:
                xlib.XFreeFontNames(names)
            if count.value > 0:
                return True
        return False
    finally:
        xlib.XCloseDisplay(connection)


def draws_japanese(env: Dict[str, str]) -> bool:
    """Whether xmessage can draw Japanese on the player's display (not
    where the server could not be asked: xmessage would not show it
    either)."""
    return bool(has_any(env.get("DISPLAY", ""), list(JAPANESE)))
