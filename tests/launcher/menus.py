"""How the desktop sees what --add-to-menu wrote: the entry read by GLib,
as GNOME's menus and launchers read it, and checked by Debian's
desktop-file-validate; the program's icon and dialog title as the release's
executables carry them; and the folders of a home, to compare."""

import io
import os
import struct
import subprocess

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402
from PIL import Image  # noqa: E402

GROUP = "Desktop Entry"


def validate(entry):
    """desktop-file-validate's complaints about entry: (its status, the
    lines that are errors or warnings; hints are advice)."""
    done = subprocess.run(["desktop-file-validate", entry], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          universal_newlines=True, timeout=60)
    return done.returncode, [line for line in done.stdout.splitlines() if ": hint: " not in line]


def keys(entry):
    """The entry's keys as GLib reads them, escapes undone: {key: value}."""
    file = GLib.KeyFile()
    file.load_from_file(entry, GLib.KeyFileFlags.KEEP_TRANSLATIONS)
    names, _ = file.get_keys(GROUP)
    return {name: file.get_value(GROUP, name) if name.startswith("X-") else file.get_string(GROUP, name)
            for name in names}


def command(entry):
    """The command of the entry's Exec line, taken apart as a desktop
    does it: the string's escapes undone (GLib's key file
    reader), then the quoting (GLib's, whose double quotes follow the same
    rules), then the field codes expanded; this entry may hold only %%."""
    ok, words = GLib.shell_parse_argv(keys(entry)["Exec"])
    assert ok
    expanded = []
    for word in words:
        parts = word.split("%%")
        assert not any("%" in part for part in parts), "a field code in %r" % word
        expanded.append("%".join(parts))
    return expanded


def program_icon(exe):
    """The icon group that exe carries as the program's icon (IDI_APP, 102),
    taken out with wrestool: {(width, height): RGBA pixels}."""
    data = subprocess.run(["wrestool", "-x", "-t", "14", "-n", "102", exe], stdout=subprocess.PIPE, check=True,
                          timeout=60).stdout
    icon = Image.open(io.BytesIO(data))
    images = {}
    for size in sorted(icon.info["sizes"]):
        icon.size = size
        images[size] = list(icon.convert("RGBA").getdata())
    return images


def png_pixels(path):
    """The PNG at path, checked whole (every chunk's CRC), as RGBA pixels:
    ((width, height), pixels)."""
    with Image.open(path) as image:
        assert image.format == "PNG"
        image.verify()
    with Image.open(path) as image:
        return image.size, list(image.convert("RGBA").getdata())


def _utf16_string(data, offset):
    """The zero-ended UTF-16 string at offset, and the offset after it."""
    end = offset
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[offset:end].decode("utf-16-le"), end + 2


def dialog_title(exe):
    """The caption of the settings dialog (template 101) in exe, read from
    its DLGTEMPLATE: after the header (style, extended style, item count,
    x, y, cx, cy: 18 bytes) come the menu and the class, each an ordinal
    (0xFFFF, then the number) or a string (empty for none), then the
    title."""
    data = subprocess.run(["wrestool", "-x", "-R", "-t", "5", "-n", "101", exe], stdout=subprocess.PIPE, check=True,
                          timeout=60).stdout
    assert struct.unpack_from("<HH", data) != (1, 0xFFFF), "a DLGTEMPLATEEX"
    offset = 18
    for _ in ("menu", "class"):
        if struct.unpack_from("<H", data, offset) == (0xFFFF,):
            offset += 4
        else:
            _, offset = _utf16_string(data, offset)
    return _utf16_string(data, offset)[0]


def tree(folder, leaving_out=None):
    """Every folder and file below folder, files with their content; not
    what lies in the folder leaving_out (a release unpacked there)."""
    found = set()
    for root, folders, names in os.walk(folder):
        folders[:] = [name for name in folders if os.path.join(root, name) != leaving_out]
        for name in folders:
            found.add((os.path.relpath(os.path.join(root, name), folder), "folder"))
        for name in names:
            with open(os.path.join(root, name), "rb") as file:
                found.add((os.path.relpath(os.path.join(root, name), folder), file.read()))
    return found
