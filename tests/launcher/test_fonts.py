"""The fonts that fit Japanese dialogs whole, known by their names: the
reader of a font file's names against fontconfig's reading of the same
files, the names that the launcher knows the fitting families by, and the
prefix's own fonts folder, which Wine lists nowhere."""

import os
import shutil
import struct
import subprocess

import pytest

from marquell_config.formats import font_names
from marquell_config.japanese_text import fonts, windows_fonts

UME = "/usr/share/fonts/truetype/horai-umefont/ume-pgo4.ttf"
MONAPO = "/usr/share/fonts/truetype/monapo/monapo.ttf"
IPA_P = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"
NOTO = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"  # ten fonts in one collection


def names_of(faces, name_id):
    return [{text for found_id, _, text in names if found_id == name_id} for names in faces]



def read_names(path):
    """The names in the font file at path, as the launcher reads them."""
    with open(path, "rb") as file:
        return font_names.names_in(file, os.fstat(file.fileno()).st_size)


@pytest.mark.parametrize("path", [UME, MONAPO, IPA_P, NOTO])
def test_the_names_are_those_that_fontconfig_reads(path):
    done = subprocess.run(["fc-scan", "--format", "%{family}\t%{fullname}\n", path], stdout=subprocess.PIPE,
                          universal_newlines=True, check=True)
    fontconfig = [line.split("\t") for line in done.stdout.splitlines()]
    faces = read_names(path)
    assert names_of(faces, font_names.FAMILY) == [set(family.split(",")) for family, _ in fontconfig]
    assert names_of(faces, font_names.FULL_NAME) == [set(full.split(",")) for _, full in fontconfig]


def test_what_is_no_font_is_refused(tmp_path):
    with open(UME, "rb") as file:
        head = file.read(4096)  # the table directory, but not the name table it points to
    cases = {
        "empty": b"",
        "text": b"Not a font, though it lies among them.\n",
        "cut-short.ttf": head,
        "collection.ttc": b"ttcf" + struct.pack(">HHI", 1, 0, 0x7FFFFFFF),  # of more fonts than it has bytes
    }
    for name, data in cases.items():
        (tmp_path / name).write_bytes(data)
        with pytest.raises(font_names.FormatError):
            read_names(str(tmp_path / name))


@pytest.mark.parametrize("path, fits", [(UME, True), (MONAPO, True), (IPA_P, False), (NOTO, False)])
def test_every_name_of_a_fitting_family_is_known_and_no_other(path, fits):
    """Every family and full name, in each language of the name table:
    Wine lists a font by the one of the system's locale (Ume P Gothic as
    梅Pゴシック under the Japanese one), else by the English one."""
    names = {text for face in read_names(path) for name_id, _, text in face
             if name_id in (font_names.FAMILY, font_names.FULL_NAME)}
    if fits:
        assert names <= fonts.FITTING_NAMES
    else:
        assert not names & fonts.FITTING_NAMES


def test_the_releases_font_is_ume_p_gothic(release):
    faces = read_names(os.path.join(release, "fonts", "ume-pgo4.ttf"))
    assert names_of(faces, font_names.FAMILY) == [{"Ume P Gothic", "梅Pゴシック"}]
    # The family that the launcher names to the player is the file's own.
    assert windows_fonts.RELEASE_FAMILY in names_of(faces, font_names.FAMILY)[0]


def name_table(names):
    """A name table of Windows names (name ID, language, text), UTF-16."""
    records, strings = b"", b""
    for name_id, language, text in names:
        raw = text.encode("utf-16-be")
        records += struct.pack(">6H", 3, 1, language, name_id, len(raw), len(strings))
        strings += raw
    return struct.pack(">3H", 0, len(names), 6 + len(records)) + records + strings


def collection(faces):
    """A .ttc whose fonts hold a name table each, and nothing else: what
    the launcher reads of a font, not what Wine could draw with."""
    header = 12 + 4 * len(faces)
    directory = 12 + 16
    tables = [name_table(names) for names in faces]
    data = b"ttcf" + struct.pack(">HHI", 1, 0, len(faces))
    data += struct.pack(">%dI" % len(faces), *(header + directory * face for face in range(len(faces))))
    at = header + directory * len(faces)
    for table in tables:
        data += struct.pack(">IHHHH", 0x00010000, 1, 16, 0, 0) + struct.pack(">4sIII", b"name", 0, at, len(table))
        at += len(table)
    return data + b"".join(tables)


# Proton's msgothic.ttc: Ume's three Gothic families under Microsoft's
# names. Proton is not installed here, so a collection of the same names
# stands in for it.
PROTONS_MS_GOTHIC = [
    [(1, 0x409, "MS Gothic"), (1, 0x411, "ＭＳ ゴシック"), (4, 0x409, "MS Gothic"), (4, 0x411, "ＭＳ ゴシック")],
    [(1, 0x409, "MS PGothic"), (1, 0x411, "ＭＳ Ｐゴシック"), (4, 0x409, "MS PGothic"), (4, 0x411, "ＭＳ Ｐゴシック")],
    [(1, 0x409, "MS UI Gothic"), (1, 0x411, "ＭＳ ＵＩ Ｇｏｔｈｉｃ")],
]


def fill_fonts_folder(folder, contents):
    """Puts the named things into folder: the near fits and what is not a
    font at all, the release's font under a name of the player's own, or
    collections of names as Proton links its fonts."""
    os.makedirs(folder)
    for item in contents:
        if item == "others":
            os.symlink(IPA_P, os.path.join(folder, "ipagp.ttf"))
            os.symlink(os.path.join(folder, "gone.ttf"), os.path.join(folder, "link-to-nothing.ttf"))
            os.mkdir(os.path.join(folder, "a folder"))
            with open(os.path.join(folder, "readme.txt"), "w") as file:
                file.write("fonts\n")
        elif item == "ume":
            shutil.copy(UME, os.path.join(folder, "My Gothic.TTF"))
        else:  # a collection of names, linked from elsewhere
            source = os.path.join(os.path.dirname(folder), item)
            with open(source, "wb") as file:
                file.write(collection(PROTONS_MS_GOTHIC if item == "msgothic.ttc" else PROTONS_MS_GOTHIC[:1]))
            os.symlink(source, os.path.join(folder, item))


@pytest.mark.parametrize("contents, found", [
    ([], None),
    (["others"], None),
    (["others", "ume"], "My Gothic.TTF"),
    (["others", "msgothic.ttc"], "msgothic.ttc"),
    # The fixed-pitch family alone is not the proportional one the dialog asks for.
    (["others", "msgothic-fixed-only.ttc"], None),
])
def test_a_fitting_font_in_the_prefixs_fonts_folder_is_found_by_its_names(tmp_path, contents, found):
    folder = str(tmp_path / "Fonts")
    fill_fonts_folder(folder, contents)
    result = windows_fonts.fitting_file(folder)
    assert (os.path.basename(result) if result else None) == found


@pytest.mark.parametrize("name", ["Fonts", "fonts"])
def test_the_fonts_folder_is_the_one_there_in_either_case(tmp_path, name):
    """Wine makes "Fonts"; a player may have renamed it, as winetricks
    allows for."""
    windows = tmp_path / "drive_c" / "windows"
    (windows / name).mkdir(parents=True)
    (windows / "system32").mkdir()
    assert windows_fonts.folder(str(tmp_path)) == str(windows / name)
