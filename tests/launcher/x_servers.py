"""X servers of a case's own, with the core fonts that the case says: the
fonts that xmessage draws in are the X server's, not the desktop's, and a
server of this machine's may have any (Debian's xfonts-base, or none).

A server with only its built-in fonts (Xvfb -fp built-ins) has none that
draws Japanese, as a desktop without xfonts-base; one with a Japanese font
gets one that the case writes (BDF, which every X server reads), named as
xfonts-base names its Unicode font for Japanese, 18x18ja.
"""

import os
import shutil
import subprocess

import pytest

# xfonts-base's 18x18ja.pcf.gz, by its name.
JAPANESE_FONT = "-misc-fixed-medium-r-normal-ja-18-120-100-100-c-180-iso10646-1"


def japanese_font(folder):
    """A font folder holding a font of JAPANESE_FONT's name with a glyph
    for あ (a box), and the fonts.dir that the server reads it by."""
    os.makedirs(folder, exist_ok=True)
    rows = ["FFFFC0"] + ["C000C0"] * 16 + ["FFFFC0"]
    bdf = ["STARTFONT 2.1", "FONT " + JAPANESE_FONT, "SIZE 18 100 100", "FONTBOUNDINGBOX 18 18 0 -4",
           "STARTPROPERTIES 2", "FONT_ASCENT 14", "FONT_DESCENT 4", "ENDPROPERTIES", "CHARS 1",
           "STARTCHAR U+3042", "ENCODING 12354", "SWIDTH 1000 0", "DWIDTH 18 0", "BBX 18 18 0 -4", "BITMAP"]
    with open(os.path.join(folder, "ja.bdf"), "w") as file:
        file.write("\n".join(bdf + rows + ["ENDCHAR", "ENDFONT"]) + "\n")
    with open(os.path.join(folder, "fonts.dir"), "w") as file:
        file.write("1\nja.bdf %s\n" % JAPANESE_FONT)
    return folder


class XServer:
    """An Xvfb on a display number that it chose itself (so that none is
    taken from another program), with the font path font_path."""

    def __init__(self, font_path):
        xvfb = shutil.which("Xvfb")
        if not xvfb:
            pytest.skip("needs Xvfb")
        read, write = os.pipe()
        self.process = subprocess.Popen([xvfb, "-displayfd", str(write), "-nolisten", "tcp", "-fp", font_path,
                                         "-screen", "0", "1024x768x24"], pass_fds=(write,),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number.isdigit():
            self.stop()
            pytest.fail("Xvfb did not start with the font path %s" % font_path)
        self.display = ":" + number

    def stop(self):
        self.process.terminate()
        self.process.wait(30)
