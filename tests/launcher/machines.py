"""The fonts of the tests' machines: a fontconfig file that shows Wine only
some of the fonts installed here. Every machine has DejaVu for Latin text;
the Japanese fonts are the machine's own: by default those that
tools/install-deps installs ("installed"), whatever else this machine has,
or fewer of them.

Wine keeps the fonts that a prefix has seen loaded (from the full paths it
wrote into the registry), so a machine is played in a prefix made on it:
a new one, or a template that was made with the same fonts.
"""

import os

DEJAVU = "/usr/share/fonts/truetype/dejavu"
JAPANESE_FONTS = {
    "noto": ["/usr/share/fonts/opentype/noto"],  # Noto Sans CJK JP and its kin
    "ipa": ["/usr/share/fonts/opentype/ipafont-gothic"],  # IPAGothic, IPAPGothic
    "none": [],
    # Every Japanese font that tools/install-deps installs: Monapo and Ume P
    # Gothic fit the dialog whole.
    "installed": ["/usr/share/fonts/opentype/ipafont-gothic", "/usr/share/fonts/truetype/monapo",
                  "/usr/share/fonts/truetype/horai-umefont", "/usr/share/fonts/opentype/noto"],
}


def fontconfig(folder, machine=None, font_folders=None):
    """Writes folder/fonts-MACHINE.conf, showing DejaVu and the machine's
    Japanese fonts (or the font folders given), with a cache of its own:
    the path for FONTCONFIG_FILE."""
    folders = [DEJAVU] + (JAPANESE_FONTS[machine] if font_folders is None else list(font_folders))
    name = machine or "custom"
    os.makedirs(str(folder), exist_ok=True)
    path = os.path.join(str(folder), "fonts-%s.conf" % name)
    text = ('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
            + "".join("<dir>%s</dir>\n" % entry for entry in folders)
            + "<cachedir>%s</cachedir>\n</fontconfig>\n" % os.path.join(str(folder), "fontconfig-cache-" + name))
    partial = path + ".%d" % os.getpid()
    with open(partial, "w") as file:
        file.write(text)
    os.replace(partial, path)  # whole for a Wine that reads it meanwhile
    return path
