"""Text broken into lines for a window of fixed-width characters (X's
xmessage, which makes itself as wide as its longest line and breaks none
itself), where a reader would break it:

- at a space, never inside a word or a path (a word longer than a line
  stays whole on a line of its own);
- a command (a line that begins with spaces, the launcher's way of
  setting one apart) only between its shell words, each line but the last
  ending in the shell's backslash, so that it still runs as one when it is
  copied;
- in Japanese, which has no spaces, between two characters where Japanese
  line breaking allows it: not before a closing bracket, a comma or full
  stop, a small kana or the long-vowel mark, nor after an opening bracket,
  and inside a run of katakana (a word such as プレフィックス; ・ ends one)
  only where the line has no other place to break;
- a wide (East Asian) character counting two columns, as a fixed font
  draws it.
"""

from __future__ import annotations

import unicodedata

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import List, Optional

# What may stand between two pieces of a paragraph: a space (dropped where
# the line breaks there), a break that Japanese allows, one inside a
# katakana word, or none (the pieces are one word).
SPACE, BREAK, INSIDE_A_WORD, NONE = "space", "break", "inside a word", None

# No line begins with these (Japanese closing brackets and punctuation,
# small kana, the long-vowel and iteration marks, and their ASCII kin).
_NO_START = frozenset(
    "、。，．・：；？！゛゜ヽヾゝゞ々〻ー）］｝〕〉》」』】〙〗〟’”｠»"
    "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
    "ｧｨｩｪｫｬｭｮｯｰ､｡｣"
    ")]},.:;?!%\"'"
)
# No line ends with these (opening brackets; ASCII's quotes, which open and
# close alike, stay with what they quote).
_NO_END = frozenset("（［｛〔〈《「『【〘〖〝‘“｟«([{｢\"'")
# What ends a path in a word (Japanese text sets one off in brackets or
# punctuation where it has no space beside it).
_PATH_ENDS = frozenset("（）［］｛｝「」『』【】〔〕、。，．：；！？")


def width(text: str) -> int:
    """The columns that text takes in a fixed font."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def _katakana(c: str) -> bool:
    return "\u30a0" <= c <= "\u30ff" or "\u31f0" <= c <= "\u31ff" or "\uff66" <= c <= "\uff9f"


def _between(before: str, after: str) -> Optional[str]:
    """What may stand between two units of a word (characters, or a path),
    as their characters on either side allow."""
    last, first = before[-1], after[0]
    if first in _NO_START or last in _NO_END:
        return NONE
    if width(last) == 1 and width(first) == 1:
        return NONE  # a word of the scripts that spaces divide
    if _katakana(last) and _katakana(first) and last != "・":
        return INSIDE_A_WORD  # (・ sets katakana words apart)
    return BREAK


class _Piece:
    """A part of a paragraph that is never broken, and what stands before
    it (a kind of break, or NONE)."""

    def __init__(self, before: Optional[str], text: str) -> None:
        self.before = before
        self.text = text


def _units(word: str) -> List[str]:
    """A word's characters, a path in it (from its / or ~/ to the end of
    the word or the first punctuation that ends it) as one."""
    start = word.find("/")
    if start < 0:
        return list(word)
    if word[start - 1 : start] == "~":
        start -= 1
    end = next((index for index in range(start, len(word)) if word[index] in _PATH_ENDS), len(word))
    return list(word[:start]) + [word[start:end]] + list(word[end:])


def _pieces(word: str) -> List[_Piece]:
    """A word as the pieces between which it may break."""
    if "=" in word or not word:
        return [_Piece(NONE, word)]  # a variable's setting: whole
    units = _units(word)
    pieces = [_Piece(NONE, units[0])]
    for before, after in zip(units, units[1:]):
        kind = _between(before, after)
        if kind is NONE:
            pieces[-1].text += after
        else:
            pieces.append(_Piece(kind, after))
    return pieces


def lines(text: str, columns: int) -> List[str]:
    """text as lines of at most columns columns, each of its paragraphs
    (its lines) broken where a reader would break them."""
    found: List[str] = []
    for paragraph in text.split("\n"):
        if width(paragraph) <= columns:
            found.append(paragraph)
            continue
        if paragraph.startswith(" "):
            found += _command_lines(paragraph, columns)
            continue
        pieces: List[_Piece] = []
        for word in paragraph.split(" "):
            word_pieces = _pieces(word)
            word_pieces[0].before = SPACE if pieces else NONE
            pieces += word_pieces
        found += _filled(pieces, columns)
    return found


def _filled(pieces: List[_Piece], columns: int) -> List[str]:
    """The lines that the pieces fill, each broken at the last place that
    lets it fit, a place inside a katakana word only where there is no
    other; a piece longer than a line on a line of its own."""
    filled = []
    start = 0
    while start < len(pieces):
        used = width(pieces[start].text)
        end = start + 1
        best = poor = None
        while end < len(pieces):
            piece = pieces[end]
            if piece.before in (SPACE, BREAK):
                best = end
            elif piece.before == INSIDE_A_WORD:
                poor = end
            used += width(piece.text) + (1 if piece.before == SPACE else 0)
            if used > columns:
                break
            end += 1
        if end < len(pieces):
            cut = best or poor
            if cut is None:
                # Nothing fits beside the first piece: it takes its line,
                # up to the next place where one may break.
                cut = next((index for index in range(start + 1, len(pieces)) if pieces[index].before is not NONE),
                           len(pieces))
            end = cut
        line = pieces[start].text
        for piece in pieces[start + 1 : end]:
            line += (" " if piece.before == SPACE else "") + piece.text
        filled.append(line)
        start = end
    return filled


def _command_lines(line: str, columns: int) -> List[str]:
    """A command, line (indented), as lines of at most columns columns
    where its words allow, continued with a backslash, the continuations
    indented four more."""
    indent = line[: len(line) - len(line.lstrip(" "))]
    words = _shell_words(line.strip())
    if not words:
        return [line]
    filled = [indent + words[0]]
    for word in words[1:]:
        if width(filled[-1]) + 1 + width(word) + 2 <= columns:
            filled[-1] += " " + word
        else:
            filled[-1] += " \\"
            filled.append(indent + "    " + word)
    return filled


def _shell_words(command: str) -> List[str]:
    """The words of a command as a POSIX shell divides them: at blanks
    outside quotes (each word as written, quotes and all)."""
    words = [""]
    quote = None
    escaped = False
    for c in command:
        if escaped:
            escaped = False
        elif c == "\\" and quote != "'":
            escaped = True
        elif quote:
            quote = None if c == quote else quote
        elif c in "'\"":
            quote = c
        elif c == " ":
            if words[-1]:
                words.append("")
            continue
        words[-1] += c
    return [word for word in words if word]
