"""Where the running dialog's controls were: the JSON file that the run
command's dialog helper writes beside its screenshot."""
import json
from typing import NamedTuple, Optional, Tuple

BS_TYPEMASK = 0x0F
BS_GROUPBOX = 0x07


class Rect(NamedTuple):
    """Pixels, right and bottom exclusive."""
    left: int
    top: int
    right: int
    bottom: int

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top

    @property
    def middle_y(self):
        return (self.top + self.bottom) / 2

    def moved(self, dx, dy):
        return Rect(self.left + dx, self.top + dy, self.right + dx, self.bottom + dy)

    def overlaps(self, other):
        return (self.left < other.right and other.left < self.right and
                self.top < other.bottom and other.top < self.bottom)

    def contains(self, other):
        return (self.left <= other.left and other.right <= self.right and
                self.top <= other.top and other.bottom <= self.bottom)


class Control(NamedTuple):
    id: int
    name: Optional[str]  # its identifier's name in res/resource.h; None for group boxes and hints
    window_class: str
    style: int
    text: str
    rect: Rect

    @property
    def is_group_box(self):
        return self.window_class.lower() == "button" and self.style & BS_TYPEMASK == BS_GROUPBOX


class Dialog(NamedTuple):
    window: Rect
    client: Rect
    controls: Tuple[Control, ...]

    def named(self, name):
        found = [control for control in self.controls if control.name == name]
        if len(found) != 1:
            raise ValueError("the dialog has %d controls named %s" % (len(found), name))
        return found[0]


def _rect(value, what):
    if (not isinstance(value, list) or len(value) != 4 or not all(isinstance(v, int) for v in value)
            or value[0] > value[2] or value[1] > value[3]):
        raise ValueError("%s is not a rectangle [left, top, right, bottom]: %r" % (what, value))
    return Rect(*value)


def parse(text):
    """The dialog described by the helper's JSON text."""
    data = json.loads(text)
    try:
        dialog = data["dialog"]
        controls = tuple(
            Control(item["id"], item["name"], item["class"], item["style"], item["text"],
                    _rect(item["window"], "control %s's window" % item["id"]))
            for item in data["controls"])
        return Dialog(_rect(dialog["window"], "the dialog's window"),
                      _rect(dialog["client"], "the dialog's client area"), controls)
    except (KeyError, TypeError) as error:
        raise ValueError("not a description of the dialog's controls: %s" % error) from None


def load(path):
    with open(path, encoding="utf-8") as file:
        return parse(file.read())
