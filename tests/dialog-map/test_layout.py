"""Where the map puts its labels and lines, on the committed controls file,
and what the layout check finds when something is out of place."""
import pytest

from dialog_map import cli, guide, layout
from dialog_map.typeface import Typeface

STYLE = layout.Style()


@pytest.fixture(scope="module")
def typeface():
    return Typeface(cli.FONT_SIZE)


@pytest.fixture
def placed(committed_dialog, typeface):
    return layout.lay_out(committed_dialog, guide.labelled_controls(), typeface, STYLE)


def test_the_committed_map_has_nothing_out_of_place(placed, committed_dialog, typeface):
    assert layout.problems(placed, committed_dialog, typeface, STYLE) == []


def test_every_line_ends_beside_its_own_control_at_its_middle(placed, committed_dialog):
    dx, dy = placed.offset
    assert sorted(label.name for label in placed.labels) == sorted(c.name for c in guide.labelled_controls())
    for label in placed.labels:
        rect = committed_dialog.named(label.name).rect.moved(dx, dy)
        x, y = label.leader[-1]
        assert y == rect.middle_y
        edge = rect.left - x if label.on_left else x - rect.right
        assert edge == STYLE.anchor_gap + STYLE.dot_radius
        assert label.on_left == (label.box.right <= placed.dialog.left)


def test_labels_on_each_side_keep_the_order_of_their_controls(placed, committed_dialog):
    for side in (True, False):
        labels = [label for label in placed.labels if label.on_left == side]
        assert len(labels) >= 2
        by_label = sorted(labels, key=lambda label: label.box.top)
        by_control = sorted(labels, key=lambda label: committed_dialog.named(label.name).rect.top)
        assert [label.name for label in by_label] == [label.name for label in by_control]


def test_the_text_is_big_enough_at_the_readme_width(placed, typeface):
    scale = layout.readme_scale(placed)
    assert scale < 1  # the map is wider than the README, so the check has something to scale
    for label in placed.labels:
        for line in label.lines:
            assert typeface.ink_height(line) * scale >= layout.SMALLEST_TEXT


def _replace_label(placed, name, change):
    return placed._replace(labels=tuple(change(label) if label.name == name else label for label in placed.labels))


def test_a_label_over_the_dialog_is_found(placed, committed_dialog, typeface):
    inside = _replace_label(placed, "IDC_MMX", lambda label: label._replace(
        box=label.box.moved(placed.dialog.right - label.box.left - 20, 0)))
    assert "IDC_MMX's label covers the dialog" in layout.problems(inside, committed_dialog, typeface, STYLE)


def test_labels_over_each_other_are_found(placed, committed_dialog, typeface):
    sse = next(label for label in placed.labels if label.name == "IDC_SSE")
    stacked = _replace_label(placed, "IDC_MMX", lambda label: label._replace(box=sse.box))
    found = layout.problems(stacked, committed_dialog, typeface, STYLE)
    assert any("IDC_MMX and IDC_SSE overlap" in sentence or "IDC_SSE and IDC_MMX overlap" in sentence
               for sentence in found)


def test_a_label_off_the_page_is_found(placed, committed_dialog, typeface):
    off = _replace_label(placed, "IDC_CANCEL_BUTTON", lambda label: label._replace(
        box=label.box.moved(0, placed.height - label.box.top - 5)))
    assert "IDC_CANCEL_BUTTON's label is cut off" in layout.problems(off, committed_dialog, typeface, STYLE)


def test_small_text_is_found(committed_dialog):
    small = Typeface(14)
    placed = layout.lay_out(committed_dialog, guide.labelled_controls(), small, STYLE)
    found = layout.problems(placed, committed_dialog, small, STYLE)
    assert any("'Use MMX' is" in sentence for sentence in found)


def test_a_line_over_another_control_is_found(placed, committed_dialog, typeface):
    # The hint text under the MMX check box moved up into its row, where its line runs.
    mmx = committed_dialog.named("IDC_MMX").rect
    hint = min((c for c in committed_dialog.controls
                if c.window_class == "Static" and c.rect.left > mmx.left and c.rect.top > mmx.bottom),
               key=lambda c: c.rect.top)
    moved = committed_dialog._replace(controls=tuple(
        c._replace(rect=c.rect.moved(0, mmx.top - c.rect.top)) if c is hint else c
        for c in committed_dialog.controls))
    found = layout.problems(placed, moved, typeface, STYLE)
    assert any(sentence.startswith("IDC_MMX's line passes over control") for sentence in found)


def test_crossing_lines_are_found(placed, committed_dialog, typeface):
    mmx = next(label for label in placed.labels if label.name == "IDC_MMX")
    sse = next(label for label in placed.labels if label.name == "IDC_SSE")
    swapped = _replace_label(_replace_label(
        placed, "IDC_MMX", lambda label: label._replace(leader=(sse.leader[0],) + label.leader[1:])),
        "IDC_SSE", lambda label: label._replace(leader=(mmx.leader[0],) + label.leader[1:]))
    found = layout.problems(swapped, committed_dialog, typeface, STYLE)
    assert any("lines of IDC_MMX and IDC_SSE cross" in sentence for sentence in found)


def test_controls_close_together_get_labels_spread_apart():
    tops = layout.spread([100, 102, 104], [30, 30, 30], 10, 0, 1000)
    assert tops == sorted(tops)
    assert all(b - a >= 40 for a, b in zip(tops, tops[1:]))
    assert abs(sum(tops) / 3 - 102) < 1e-9  # spread about where they wanted to be


def test_labels_with_room_stay_where_they_want_to_be():
    assert layout.spread([10, 100, 300], [30, 30, 30], 10, 0, 1000) == [10, 100, 300]


def test_labels_stay_within_their_bounds():
    tops = layout.spread([-50, 0, 950], [30, 30, 30], 10, 5, 1000)
    assert tops[0] == 5 and tops[1] >= 45 and tops[2] + 30 <= 1000


def test_too_many_labels_for_the_room_are_refused():
    with pytest.raises(ValueError):
        layout.spread([0, 0, 0], [30, 30, 30], 10, 0, 100)


def test_wrapping_keeps_every_word_within_the_width(typeface):
    text = "Always create 16-bit DIBs as 24-bit DIBs when the screen's colours go wrong"
    lines = layout.wrap(text, typeface, 200)
    assert len(lines) > 1
    assert " ".join(lines) == text
    assert all(typeface.width(line) <= 200 for line in lines)
    assert layout.wrap("Incomprehensibilities", typeface, 50) == ("Incomprehensibilities",)
