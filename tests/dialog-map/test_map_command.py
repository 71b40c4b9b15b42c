"""tools/make-dialog-map, run on copies of docs/: what --check catches, and
what a change of the guide does to the README's table and the map."""
import os

from conftest import DOCS
from PIL import Image, ImageChops, ImageDraw

from dialog_map import guide, readme


def pixels_equal(a, b):
    with Image.open(a) as first, Image.open(b) as second:
        return ImageChops.difference(first.convert("RGB"), second.convert("RGB")).getbbox() is None


def relabelled(monkeypatch, name, label):
    settings = tuple(setting._replace(controls=tuple(
        control._replace(label=label) if control.name == name else control for control in setting.controls))
        for setting in guide.SETTINGS)
    assert settings != guide.SETTINGS
    monkeypatch.setattr(guide, "SETTINGS", settings)


def test_check_passes_on_the_committed_docs(docs_copy):
    assert docs_copy.command("--check") == 0


def test_check_fails_on_a_hand_edit_of_the_readme_table(docs_copy, capsys):
    text = docs_copy.read_readme()
    edited = text.replace("| Use MMX; speeds up some screen effects. |", "| Use MMX; makes everything faster. |")
    assert edited != text
    docs_copy.write_readme(edited)

    assert docs_copy.command("--check") == 1
    assert "settings table" in capsys.readouterr().err
    assert docs_copy.read_readme() == edited  # --check writes nothing


def test_check_fails_on_a_hand_edit_of_the_map(docs_copy, capsys):
    with Image.open(docs_copy.map) as image:
        image = image.convert("RGB")
    label = next(box for box in _label_boxes(docs_copy))
    ImageDraw.Draw(image).rectangle(tuple(label), fill=(255, 255, 255))  # one label rubbed out
    image.save(docs_copy.map)

    assert docs_copy.command("--check") == 1
    assert "dialog-map.png is not the map" in capsys.readouterr().err


def test_check_fails_when_the_guide_changes_without_the_readme_and_map(docs_copy, monkeypatch, capsys):
    relabelled(monkeypatch, "IDC_MMX", "Use MMX instructions")

    assert docs_copy.command("--check") == 1
    err = capsys.readouterr().err
    assert "dialog-map.png is not the map" in err
    assert "settings table" in err


def test_a_new_label_reaches_both_the_readme_table_and_the_map(docs_copy, monkeypatch):
    before = docs_copy.read_readme()
    relabelled(monkeypatch, "IDC_SSE", "Use SSE instructions")

    assert docs_copy.command() == 0

    after = docs_copy.read_readme()
    assert "| SSEを利用する | Use SSE instructions |" in after
    assert "| SSEを利用する | Use SSE |" in before
    assert after.replace("Use SSE instructions", "Use SSE") == before  # nothing else changed
    assert not pixels_equal(docs_copy.map, os.path.join(DOCS, "dialog-map.png"))
    assert docs_copy.command("--check") == 0


def test_the_readme_table_is_the_guide_row_for_row():
    lines = readme.table()
    assert len(lines) == 2 + len(guide.SETTINGS)
    for line, setting in zip(lines[2:], guide.SETTINGS):
        cells = [cell.strip() for cell in line.strip("|").split(" | ")]
        assert cells[0] == readme.caption_of(setting)
        assert cells[1] == " / ".join(control.label for control in setting.controls)
        assert cells[2:] == [setting.meaning, setting.key, "`%s`" % setting.value, setting.default,
                             setting.counts_as]


def test_a_readme_without_its_markers_is_refused(docs_copy):
    docs_copy.write_readme(docs_copy.read_readme().replace(readme.END + "\n", ""))
    assert docs_copy.command("--check") == 1


def _label_boxes(copy):
    from dialog_map import cli, controls, layout
    from dialog_map.typeface import Typeface
    placed = layout.lay_out(controls.load(copy.controls), guide.labelled_controls(), Typeface(cli.FONT_SIZE))
    return [label.box for label in placed.labels]
