"""The players' README's settings table, written from the guide, and its place
in the README between two marker lines."""
from . import guide

BEGIN = "<!-- settings-table: written by tools/make-dialog-map from tools/dialog_map/guide.py -->"
END = "<!-- /settings-table -->"

HEADER = ("Caption in the dialog", "On the map", "What it asks of Marquell", "Key", "Value", "Default",
          "A stored number counts as")


def caption_of(setting):
    captions = " / ".join(control.caption for control in setting.controls)
    return setting.group + ": " + captions if setting.group else captions


def _row(cells):
    return "| " + " | ".join(cell.replace("|", "\\|") for cell in cells) + " |"


def table():
    """The Markdown table, one row per setting of the guide, as lines."""
    lines = [_row(HEADER), "|" + "---|" * len(HEADER)]
    for setting in guide.SETTINGS:
        lines.append(_row((caption_of(setting), " / ".join(control.label for control in setting.controls),
                           setting.meaning, setting.key, "`" + setting.value + "`", setting.default,
                           setting.counts_as)))
    return lines


def with_table(readme):
    """The README's text with the table between the marker lines written anew."""
    lines = readme.split("\n")
    if lines.count(BEGIN) != 1 or lines.count(END) != 1 or lines.index(BEGIN) > lines.index(END):
        raise ValueError("the README needs the lines\n  %s\n  %s\nonce each, in that order" % (BEGIN, END))
    begin, end = lines.index(BEGIN), lines.index(END)
    return "\n".join(lines[:begin + 1] + table() + lines[end:])
