"""The controls file that the run command's dialog helper writes, and how the
map command holds the guide against it."""
import json
import os

import pytest

from conftest import DOCS
from dialog_map import cli, controls, guide


def committed_json():
    with open(os.path.join(DOCS, "dialog-controls.json"), encoding="utf-8") as file:
        return json.load(file)


def test_the_committed_file_holds_all_26_controls_inside_the_dialog(committed_dialog):
    assert len(committed_dialog.controls) == 26
    assert committed_dialog.window.contains(committed_dialog.client)
    for control in committed_dialog.controls:
        assert committed_dialog.client.contains(control.rect), control
    assert sum(control.is_group_box for control in committed_dialog.controls) == 4


def test_the_guide_agrees_with_the_running_dialog(committed_dialog):
    assert cli.caption_problems(committed_dialog) == []


def test_a_label_on_a_control_with_another_caption_is_found():
    data = committed_json()
    mmx = next(item for item in data["controls"] if item["name"] == "IDC_MMX")
    sse = next(item for item in data["controls"] if item["name"] == "IDC_SSE")
    mmx["name"], sse["name"] = "IDC_SSE", "IDC_MMX"  # the two identifiers the other way round
    found = cli.caption_problems(controls.parse(json.dumps(data)))
    assert "IDC_MMX shows 'SSEを利用する' where the guide says 'MMXを利用する'" in found
    assert "IDC_SSE shows 'MMXを利用する' where the guide says 'SSEを利用する'" in found


def test_question_marks_for_captions_are_found():
    data = committed_json()
    for item in data["controls"]:
        item["text"] = "?" * len(item["text"])
    found = cli.caption_problems(controls.parse(json.dumps(data)))
    assert len(found) == len(guide.labelled_controls()) + 1  # and the radio pair's group box


def test_a_control_without_a_label_and_a_label_without_a_control_are_found():
    data = committed_json()
    cancel = next(item for item in data["controls"] if item["name"] == "IDC_CANCEL_BUTTON")
    cancel["name"] = "IDC_HELP_BUTTON"
    found = cli.caption_problems(controls.parse(json.dumps(data)))
    assert "the dialog has 0 controls named IDC_CANCEL_BUTTON" in found
    assert "IDC_HELP_BUTTON has no label in the guide" in found


def test_the_radio_pair_must_lie_in_its_group_box():
    data = committed_json()
    api = next(item for item in data["controls"] if item["name"] == "IDC_MODE_API")
    api["window"] = [api["window"][0], api["window"][1] + 200, api["window"][2], api["window"][3] + 200]
    found = cli.caption_problems(controls.parse(json.dumps(data)))
    assert any(sentence.startswith("no group box '画面切り替え方式' frames") for sentence in found)


@pytest.mark.parametrize("broken", [
    lambda data: data.pop("dialog"),
    lambda data: data["controls"][0].pop("window"),
    lambda data: data["controls"][0].update(window=[10, 10, 5, 20]),
    lambda data: data["dialog"].update(client=[1, 2, 3]),
])
def test_a_broken_file_is_refused(broken):
    data = committed_json()
    broken(data)
    with pytest.raises(ValueError):
        controls.parse(json.dumps(data))


def test_a_screenshot_that_does_not_hold_the_dialog_is_refused(docs_copy, capsys):
    data = committed_json()
    data["dialog"]["window"] = [700, 500, 1299, 978]
    with open(docs_copy.controls, "w", encoding="utf-8") as file:
        json.dump(data, file)
    assert docs_copy.command("--check") == 1
    assert "lies outside the 800 x 600 screenshot" in capsys.readouterr().err
