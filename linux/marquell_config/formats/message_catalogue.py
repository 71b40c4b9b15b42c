"""GNU gettext's compiled message catalogues (.mo files, as msgfmt writes
them): the translation of each message, the forms of each message that a
number decides, and the catalogue's header.

Read as Python's gettext.GNUTranslations reads them (either byte order,
major revision 0 or 1, the texts in the header's charset), without the
regular expressions that gettext's module imports: a start that speaks the
player's language reads one small file, and the rule that picks a plural
form (the header's Plural-Forms) is left as written, for the caller to
compile where a number is said.
"""

from __future__ import annotations

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional

_MAGIC = 0x950412DE
_REVISIONS = (0, 1)  # the major revisions that gettext reads


class FormatError(ValueError):
    """A file that is not a message catalogue, or whose texts lie past its
    end."""


class MessageCatalogue:
    """messages: each message's translation; plurals: each message's
    forms, by the message's singular; plural_rule: the C expression of n
    that gives a form's index (None: English's, n != 1)."""

    def __init__(self, messages: Dict[str, str], plurals: Dict[str, List[str]], plural_rule: Optional[str]) -> None:
        self.messages = messages
        self.plurals = plurals
        self.plural_rule = plural_rule


def read(data: bytes) -> MessageCatalogue:
    """The catalogue that data, a .mo file's bytes, holds."""
    order: str
    if len(data) >= 20 and int.from_bytes(data[:4], "little") == _MAGIC:
        order = "little"
    elif len(data) >= 20 and int.from_bytes(data[:4], "big") == _MAGIC:
        order = "big"
    else:
        raise FormatError("not a message catalogue")

    def word(offset: int) -> int:
        return int.from_bytes(data[offset: offset + 4], order)  # type: ignore[arg-type]

    if word(4) >> 16 not in _REVISIONS:
        raise FormatError("a message catalogue of revision %d" % (word(4) >> 16))
    count, originals, translations = word(8), word(12), word(16)
    if originals + 8 * count > len(data) or translations + 8 * count > len(data):
        raise FormatError("a message catalogue cut short")

    def text(table: int, index: int) -> bytes:
        length, offset = word(table + 8 * index), word(table + 8 * index + 4)
        if offset + length >= len(data):  # each text ends in a NUL of its own
            raise FormatError("a message catalogue cut short")
        return data[offset: offset + length]

    charset = "ascii"
    plural_rule = None
    messages: Dict[str, str] = {}
    plurals: Dict[str, List[str]] = {}
    for index in range(count):
        original, translation = text(originals, index), text(translations, index)
        if not original:
            # The header: "Name: value" lines (gettext takes the charset
            # and the plural rule from them, as here).
            for line in translation.decode("ascii", "replace").split("\n"):
                name, colon, value = line.partition(":")
                name = name.strip().lower()
                if not colon:
                    continue
                if name == "content-type" and "charset=" in value:
                    charset = value.split("charset=", 1)[1].strip()
                elif name == "plural-forms" and "plural=" in value:
                    plural_rule = value.split("plural=", 1)[1].split(";", 1)[0].strip()
        try:
            if b"\x00" in original:
                singular = original.split(b"\x00", 1)[0].decode(charset)
                plurals[singular] = [form.decode(charset) for form in translation.split(b"\x00")]
            else:
                messages[original.decode(charset)] = translation.decode(charset)
        except (LookupError, UnicodeDecodeError) as error:
            raise FormatError("a text not in the catalogue's charset %s: %s" % (charset, error)) from None
    return MessageCatalogue(messages, plurals, plural_rule)
