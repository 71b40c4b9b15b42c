"""tools/make-dialog-map: draws the English map of the dialog from a
screenshot and its controls file, and writes the players' READMEs' settings
tables (English and Japanese), all from the guide; with --check it writes
nothing and fails when any differs from what it would write."""
import argparse
import os
import sys

from PIL import Image, ImageChops

from . import controls, guide, layout, readme, render
from .typeface import Typeface

FONT_SIZE = 22
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTROLS_FILE = "dialog-controls.json"
MAP_FILE = "dialog-map.png"
READMES = (os.path.join(REPO, "docs", "players.md"), os.path.join(REPO, "docs", "players.ja.md"))


def caption_problems(dialog):
    """Where the guide and the running dialog disagree: a labelled control
    that is missing or has another caption, a control left without a label."""
    found = []
    labelled = guide.labelled_controls()
    for entry in labelled:
        try:
            text = dialog.named(entry.name).text
        except ValueError as error:
            found.append(str(error))
            continue
        if text != entry.caption:
            found.append("%s shows %r where the guide says %r" % (entry.name, text, entry.caption))
    for setting in guide.SETTINGS:
        if setting.group:
            names = {entry.name for entry in setting.controls}
            rects = [c.rect for c in dialog.controls if c.name in names]
            if not any(c.is_group_box and c.text == setting.group and all(c.rect.contains(r) for r in rects)
                       for c in dialog.controls):
                found.append("no group box %r frames %s" % (
                    setting.group, " and ".join(entry.name for entry in setting.controls)))
    named = {control.name for control in dialog.controls if control.name}
    for name in sorted(named - {entry.name for entry in labelled}):
        found.append("%s has no label in the guide" % name)
    return found


def make_map(screenshot_path, controls_path):
    """The map image and its layout; raises ValueError with every problem found."""
    dialog = controls.load(controls_path)
    found = caption_problems(dialog)
    screenshot = Image.open(screenshot_path)
    if not controls.Rect(0, 0, *screenshot.size).contains(dialog.window):
        found.append("the dialog %s lies outside the %d x %d screenshot"
                     % ((tuple(dialog.window),) + screenshot.size))
    if found:
        raise ValueError("\n".join(found))
    typeface = Typeface(FONT_SIZE)
    style = layout.Style()
    placed = layout.lay_out(dialog, guide.labelled_controls(), typeface, style)
    found = layout.problems(placed, dialog, typeface, style)
    if found:
        raise ValueError("\n".join(found))
    return render.draw(screenshot, placed, typeface, style), placed, typeface


def same_pixels(image, path):
    if not os.path.exists(path):
        return False
    with Image.open(path) as stored:
        stored = stored.convert("RGB")
        return stored.size == image.size and ImageChops.difference(stored, image).getbbox() is None


def describe(placed, typeface):
    scale = layout.readme_scale(placed)
    lines = [line for label in placed.labels for line in label.lines]
    smallest = min(typeface.ink_height(line) for line in lines)
    return "%d x %d px; at %d px wide (x%.3f) its labels are %.1f px type, the smallest line %.1f px high" % (
        placed.width, placed.height, layout.README_WIDTH, scale, FONT_SIZE * scale, smallest * scale)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="tools/make-dialog-map", description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when the map or the README's table differs")
    parser.add_argument("screenshot", nargs="?", default=os.path.join(REPO, "docs", "screenshot.png"),
                        help="the run command's screenshot; %s beside it says where the controls were, "
                             "and the map is written beside it as %s (default: docs/screenshot.png)"
                             % (CONTROLS_FILE, MAP_FILE))
    parser.add_argument("--readme", action="append", help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    folder = os.path.dirname(os.path.abspath(args.screenshot))
    map_path = os.path.join(folder, MAP_FILE)
    try:
        image, placed, typeface = make_map(args.screenshot, os.path.join(folder, CONTROLS_FILE))
        readmes = {}
        for path in args.readme or READMES:
            with open(path, encoding="utf-8") as file:
                old = file.read()
            readmes[path] = (old, readme.with_table(old, readme.language_of(path)))
    except (OSError, ValueError) as error:
        print("make-dialog-map: %s" % error, file=sys.stderr)
        return 1

    if args.check:
        stale = []
        if not same_pixels(image, map_path):
            stale.append("%s is not the map of the guide's labels" % map_path)
        for path, (old, new) in readmes.items():
            if new != old:
                stale.append("%s's settings table is not the guide's" % path)
        for sentence in stale:
            print("make-dialog-map: %s; run tools/make-dialog-map" % sentence, file=sys.stderr)
        return 1 if stale else 0

    image.save(map_path, optimize=True)
    for path, (old, new) in readmes.items():
        if new != old:
            with open(path, "w", encoding="utf-8") as file:
                file.write(new)
    print(map_path, flush=True)
    print("make-dialog-map: %s" % describe(placed, typeface), file=sys.stderr)
    return 0
