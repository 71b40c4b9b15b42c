"""The players' READMEs' settings tables, written from the guide, and their
place in each README between two marker lines. A README's language is in its
name: players.md is English, players.ja.md Japanese."""
from . import guide

BEGIN = "<!-- settings-table: written by tools/make-dialog-map from tools/dialog_map/guide.py -->"
END = "<!-- /settings-table -->"

HEADER = ("Caption in the dialog", "On the map", "What it asks of Marquell", "Key", "Value", "Default",
          "A stored number counts as")
# The Japanese reader reads the dialog itself: no map's labels.
HEADER_JA = ("ダイアログの表示", "意味", "キー", "値", "既定値", "保存済みの数値の扱い")


def caption_of(setting):
    captions = " / ".join(control.caption for control in setting.controls)
    return setting.group + ": " + captions if setting.group else captions


def _row(cells):
    return "| " + " | ".join(cell.replace("|", "\\|") for cell in cells) + " |"


def language_of(path):
    """"ja" for a README named NAME.ja.md, else "en"."""
    return "ja" if path.endswith(".ja.md") else "en"


def table(language="en"):
    """The Markdown table in language, one row per setting of the guide, as lines."""
    header = HEADER_JA if language == "ja" else HEADER
    lines = [_row(header), "|" + "---|" * len(header)]
    for setting in guide.SETTINGS:
        value = "`" + setting.value + "`"
        if language == "ja":
            cells = (caption_of(setting), setting.ja.meaning, setting.key, value, setting.ja.default,
                     setting.ja.counts_as)
        else:
            cells = (caption_of(setting), " / ".join(control.label for control in setting.controls),
                     setting.meaning, setting.key, value, setting.default, setting.counts_as)
        lines.append(_row(cells))
    return lines


def with_table(readme, language="en"):
    """The README's text with the table in its language between the marker
    lines written anew."""
    lines = readme.split("\n")
    if lines.count(BEGIN) != 1 or lines.count(END) != 1 or lines.index(BEGIN) > lines.index(END):
        raise ValueError("the README needs the lines\n  %s\n  %s\nonce each, in that order" % (BEGIN, END))
    begin, end = lines.index(BEGIN), lines.index(END)
    return "\n".join(lines[:begin + 1] + table(language) + lines[end:])
