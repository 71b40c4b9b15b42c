"""Where the map puts the dialog, each label and the line from a label to its
control. Pure geometry: the text is measured by the typeface passed in (see
typeface.py), so that any face can be laid out and checked."""
import math
from typing import NamedTuple, Sequence, Tuple

from .controls import Rect

README_WIDTH = 830     # the widest that GitHub shows an image in a README
SMALLEST_TEXT = 11     # no line of a label less high than this at README_WIDTH


class Style(NamedTuple):
    label_width: int = 245   # a label's lines wrap at this width
    padding: int = 12        # around everything
    gutter: int = 40         # between the labels and the dialog, where the lines bend
    label_gap: int = 12      # between two labels one above the other
    line_spacing: int = 1    # between two lines of one label
    anchor_gap: int = 5      # between a line's dot and its control
    dot_radius: int = 3
    line_width: int = 2


class Label(NamedTuple):
    name: str                # the control's identifier
    lines: Tuple[str, ...]
    box: Rect
    on_left: bool            # left of the dialog, its lines flush right
    leader: Tuple[Tuple[float, float], ...]  # from the label to the dot beside the control


class MapLayout(NamedTuple):
    width: int
    height: int
    dialog: Rect             # the dialog's window, where the screenshot's crop goes
    offset: Tuple[int, int]  # added to a screenshot position gives its map position
    labels: Tuple[Label, ...]
    line_height: int


def wrap(text, typeface, width):
    """The words of text in lines no wider than width; a word wider than
    width stands alone on its line."""
    lines = []
    for word in text.split():
        if lines and typeface.width(lines[-1] + " " + word) <= width:
            lines[-1] += " " + word
        else:
            lines.append(word)
    return tuple(lines)


def spread(ideal_tops: Sequence[float], heights: Sequence[float], gap, low, high):
    """Tops for boxes stacked in the given order, each at least gap below the
    one before, all within low..high, as near their ideal tops as can be (least
    squares). Raises ValueError when they do not fit."""
    offsets, total = [], 0.0
    for height in heights:
        offsets.append(total)
        total += height + gap
    if not heights:
        return []
    # With z = top - offset the boxes only need z not to decrease: the
    # least-squares fit of that is pooling adjacent violators.
    blocks = []  # [sum, count]
    for ideal, offset in zip(ideal_tops, offsets):
        blocks.append([ideal - offset, 1])
        while len(blocks) > 1 and blocks[-2][0] / blocks[-2][1] > blocks[-1][0] / blocks[-1][1]:
            sum_, count = blocks.pop()
            blocks[-1][0] += sum_
            blocks[-1][1] += count
    highest_z = high - (offsets[-1] + heights[-1])
    if highest_z < low:
        raise ValueError("%d labels need %.0f px but have %.0f" % (len(heights), total - gap, high - low))
    tops = []
    for sum_, count in blocks:
        z = min(max(sum_ / count, low), highest_z)
        tops.extend([z] * count)
    return [z + offset for z, offset in zip(tops, offsets)]


def lay_out(dialog, entries, typeface, style=Style()):
    """The map of dialog (from the controls file) with a label for each of
    entries (guide controls, each with a name and a label)."""
    window = dialog.window
    centre_x = (window.left + window.right) / 2
    line_height = typeface.line_height + style.line_spacing
    sides = {True: [], False: []}
    for entry in entries:
        rect = dialog.named(entry.name).rect
        lines = wrap(entry.label, typeface, style.label_width)
        width = max(typeface.width(line) for line in lines)
        on_left = (rect.left + rect.right) / 2 < centre_x
        sides[on_left].append((rect, entry.name, lines, width))

    margin = {side: style.padding + math.ceil(max([item[3] for item in items] + [0])) + style.gutter
              for side, items in sides.items()}
    offset_x = margin[True] - window.left
    offset_y = style.padding - window.top

    def label_height(item):
        return len(item[2]) * line_height - style.line_spacing

    needed = max(sum(label_height(item) + style.label_gap for item in items) - style.label_gap
                 for items in sides.values())
    height = max(window.height, needed) + 2 * style.padding
    width = margin[True] + window.width + margin[False]
    map_window = window.moved(offset_x, offset_y)

    labels = []
    for on_left, items in sides.items():
        items.sort(key=lambda item: item[0].middle_y)
        anchors_y = [item[0].middle_y + offset_y for item in items]
        heights = [label_height(item) for item in items]
        tops = spread([y - h / 2 for y, h in zip(anchors_y, heights)], heights, style.label_gap,
                      style.padding, height - style.padding)
        for (rect, name, lines, text_width), anchor_y, top, box_height in zip(items, anchors_y, tops, heights):
            rect = rect.moved(offset_x, offset_y)
            top = round(top)
            middle = top + box_height / 2
            if on_left:
                right = margin[True] - style.gutter
                box = Rect(right - math.ceil(text_width), top, right, top + box_height)
                leader = ((box.right + 6, middle), (map_window.left - 10, anchor_y),
                          (rect.left - style.anchor_gap - style.dot_radius, anchor_y))
            else:
                left = map_window.right + style.gutter
                box = Rect(left, top, left + math.ceil(text_width), top + box_height)
                leader = ((box.left - 6, middle), (map_window.right + 10, anchor_y),
                          (rect.right + style.anchor_gap + style.dot_radius, anchor_y))
            labels.append(Label(name, lines, box, on_left, leader))
    return MapLayout(width, height, map_window, (offset_x, offset_y), tuple(labels), line_height)


def readme_scale(layout):
    return min(1.0, README_WIDTH / layout.width)


def _segments(leader):
    return list(zip(leader, leader[1:]))


def _cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def _segments_meet(p, q):
    (a, b), (c, d) = p, q
    if max(a[0], b[0]) < min(c[0], d[0]) or max(c[0], d[0]) < min(a[0], b[0]):
        return False
    if max(a[1], b[1]) < min(c[1], d[1]) or max(c[1], d[1]) < min(a[1], b[1]):
        return False
    d1, d2 = _cross(c, d, a), _cross(c, d, b)
    d3, d4 = _cross(a, b, c), _cross(a, b, d)
    if (d1 > 0) != (d2 > 0) and (d3 > 0) != (d4 > 0) and 0 not in (d1, d2, d3, d4):
        return True
    return 0 in (d1, d2, d3, d4)  # touching counts


def _segment_meets_rect(segment, rect, margin):
    """Whether segment comes within margin of rect (a few samples a pixel)."""
    (x0, y0), (x1, y1) = segment
    steps = max(1, int(4 * max(abs(x1 - x0), abs(y1 - y0))))
    for i in range(steps + 1):
        x, y = x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps
        if rect.left - margin <= x < rect.right + margin and rect.top - margin <= y < rect.bottom + margin:
            return True
    return False


def problems(layout, dialog, typeface, style=Style()):
    """What is wrong with layout, as sentences: labels cut off, covering the
    dialog or each other, lines that cross, pass over a control or touch
    another label, text too small at the README's width. Empty when right."""
    found = []
    canvas = Rect(0, 0, layout.width, layout.height)
    dx, dy = layout.offset
    controls = [control._replace(rect=control.rect.moved(dx, dy)) for control in dialog.controls]
    scale = readme_scale(layout)
    for i, label in enumerate(layout.labels):
        if not canvas.contains(label.box):
            found.append("%s's label is cut off" % label.name)
        if label.box.overlaps(layout.dialog):
            found.append("%s's label covers the dialog" % label.name)
        for other in layout.labels[i + 1:]:
            if label.box.overlaps(other.box):
                found.append("the labels of %s and %s overlap" % (label.name, other.name))
        for line in label.lines:
            if typeface.ink_height(line) * scale < SMALLEST_TEXT:
                found.append("%s's line %r is %.1f px high at %d px wide" % (
                    label.name, line, typeface.ink_height(line) * scale, README_WIDTH))

        own = next(control for control in controls if control.name == label.name)
        bend, end = label.leader[-2], label.leader[-1]
        if bend[1] != end[1]:
            found.append("%s's line does not enter the dialog straight" % label.name)
        reach = style.dot_radius + style.line_width
        for control in controls:
            if control is own or control.is_group_box:
                continue
            if _segment_meets_rect((bend, end), control.rect, reach):
                found.append("%s's line passes over control %s %r" % (
                    label.name, control.name or control.id, control.text))
        if _segment_meets_rect((end, end), own.rect, style.dot_radius):
            found.append("%s's dot touches its control" % label.name)
        for other in layout.labels:
            if other is not label and any(_segment_meets_rect(s, other.box, style.line_width)
                                          for s in _segments(label.leader)):
                found.append("%s's line touches the label of %s" % (label.name, other.name))
        for other in layout.labels[i + 1:]:
            if any(_segments_meet(p, q) for p in _segments(label.leader) for q in _segments(other.leader)):
                found.append("the lines of %s and %s cross" % (label.name, other.name))
    return found
