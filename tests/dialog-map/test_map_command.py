"""tools/make-dialog-map, run on copies of docs/: what --check catches, and
what a change of the guide does to the README's table and the map."""
import os

import pytest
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


@pytest.mark.parametrize("language, text, edit", [
    ("en", "| Use MMX; speeds up some screen effects. |", "| Use MMX; makes everything faster. |"),
    ("ja", "| MMXを使います。一部の画面効果が速くなります。 |", "| MMXを使います。すべてが速くなります。 |"),
])
def test_check_fails_on_a_hand_edit_of_a_readme_table(docs_copy, capsys, language, text, edit):
    before = docs_copy.read_readme(language)
    edited = before.replace(text, edit)
    assert edited != before
    docs_copy.write_readme(edited, language)

    assert docs_copy.command("--check") == 1
    assert "%s's settings table" % (docs_copy.readme_ja if language == "ja" else docs_copy.readme) in \
        capsys.readouterr().err
    assert docs_copy.read_readme(language) == edited  # --check writes nothing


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
    japanese_before = docs_copy.read_readme("ja")
    relabelled(monkeypatch, "IDC_SSE", "Use SSE instructions")

    assert docs_copy.command() == 0

    after = docs_copy.read_readme()
    assert "| SSEを利用する | Use SSE instructions |" in after
    assert "| SSEを利用する | Use SSE |" in before
    assert after.replace("Use SSE instructions", "Use SSE") == before  # nothing else changed
    assert docs_copy.read_readme("ja") == japanese_before  # the Japanese table shows no map labels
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


def test_a_new_japanese_meaning_reaches_the_japanese_table_alone(docs_copy, monkeypatch):
    before = docs_copy.read_readme()
    settings = tuple(setting._replace(ja=setting.ja._replace(meaning="SSE命令を使います。"))
                     if setting.value == "SSE" else setting for setting in guide.SETTINGS)
    monkeypatch.setattr(guide, "SETTINGS", settings)

    assert docs_copy.command() == 0

    assert "| SSEを利用する | SSE命令を使います。 | Startup | `SSE` |" in docs_copy.read_readme("ja")
    assert docs_copy.read_readme() == before
    assert pixels_equal(docs_copy.map, os.path.join(DOCS, "dialog-map.png"))


def test_the_japanese_readme_table_is_the_guide_row_for_row():
    lines = readme.table("ja")
    assert len(lines) == 2 + len(guide.SETTINGS)
    for line, setting in zip(lines[2:], guide.SETTINGS):
        cells = [cell.strip() for cell in line.strip("|").split(" | ")]
        assert cells == [readme.caption_of(setting), setting.ja.meaning, setting.key, "`%s`" % setting.value,
                         setting.ja.default, setting.ja.counts_as]


def test_a_readme_without_its_markers_is_refused(docs_copy):
    docs_copy.write_readme(docs_copy.read_readme().replace(readme.END + "\n", ""))
    assert docs_copy.command("--check") == 1


def _label_boxes(copy):
    from dialog_map import cli, controls, layout
    from dialog_map.typeface import Typeface
    placed = layout.lay_out(controls.load(copy.controls), guide.labelled_controls(), Typeface(cli.FONT_SIZE))
    return [label.box for label in placed.labels]
