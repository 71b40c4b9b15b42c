"""The readers of the formats that the launcher reads, against what the real
writers write: PyYAML (Lutris, Bottles), ValvePython's vdf in Steam's
layout, and this machine's Wine (its wineserver's user.reg, regedit's
exports)."""

import os
import random
import subprocess

import pytest
import vdf
import yaml

import players
import wine_tools
from marquell_config.formats import dumped_yaml, steam_vdf, wine_registry
from marquell_config.wine.prefix import architecture
from marquell_config.wine.registry_files import RegistryFiles

# --- YAML --------------------------------------------------------------------

LUTRIS_PATHS = [
    "/home/プレイヤー/Games/マーク エル",  # double-quoted, \uXXXX escapes
    "/home/user/Games/Jeux vidéo/Un très long nom de dossier avec des espaces/et encore plus de mots/pour dépasser.exe",
    "/home/user/Games/the-witcher-3/drive_c/Program Files (x86)/GOG Galaxy/Games/The Witcher 3 Wild Hunt/bin/x64",
    "/home/user/Games/Marquell's Quest: the 'long' edition/with many words in it to pass eighty columns",
    "/home/user/Games/ab  cd/two  spaces   three    four/" + "é" * 40,
    "/home/user/Games/yes",
    "/home/user/Games/#hash, [brackets] & {braces}: * ! | > % @ `",
    " leading and trailing space ",
    "2024-01-01",
    "0755",
    "~/Games/marquell",
]


def dumps(document, writer, **options):
    """The document as the writer's dumper writes it, with options
    added."""
    if writer == "lutris":  # PyYAML's pure emitter, as Lutris calls it
        return yaml.safe_dump(document, default_flow_style=False, **options)
    dumper = getattr(yaml, "CSafeDumper", yaml.SafeDumper)  # libyaml's, as Bottles calls it
    return yaml.dump(document, Dumper=dumper, **dict({"indent": 4}, **options))


@pytest.mark.parametrize("writer", ["lutris", "bottles"])
@pytest.mark.parametrize("path", LUTRIS_PATHS)
def test_yaml_reads_each_path_as_the_launchers_write_it(path, writer):
    document = {"game": {"exe": path + "/game.exe", "prefix": path, "args": ""}, "wine": {"version": "lutris-7.2-2"},
                "system": {"env": {}, "list": ["a", path]}}
    assert dumped_yaml.loads(dumps(document, writer)) == document


def random_text(rng):
    alphabet = list("abc XYZ/_-.:#'\"\\\t\n,[]{}&*!|>%@`?~0123456789") + ["プ", "é", "\u00a0", "\x85", "\u2028", "  "]
    return "".join(rng.choice(alphabet) for _ in range(rng.choice([0, 1, 3, 20, 70, 90, 200])))


def random_value(rng, depth=0):
    roll = rng.random()
    if depth < 3 and roll < 0.15:
        return {random_text(rng)[:12] or "k": random_value(rng, depth + 1) for _ in range(rng.randint(0, 4))}
    if depth < 3 and roll < 0.25:
        return [random_value(rng, depth + 1) for _ in range(rng.randint(0, 4))]
    if roll < 0.3:
        return rng.choice([None, True, False, 0, 12, -3, 1.5, "", "yes", "null", "012", "1:20", "._"])
    return random_text(rng)


@pytest.mark.parametrize("writer, options", [
    ("lutris", {}), ("lutris", {"allow_unicode": True}), ("lutris", {"width": 40}), ("lutris", {"indent": 4}),
    ("lutris", {"width": 20, "allow_unicode": True}),
    ("bottles", {"indent": 4}), ("bottles", {"indent": 4, "allow_unicode": True, "width": 30}),
])
def test_yaml_reads_what_the_dumpers_write_as_safe_load_does(writer, options):
    """Random documents with every character that needs quoting, escaping or
    folding; a shared object is written once with an anchor, and sequences
    stand in sequences."""
    rng = random.Random(repr((writer, options)))
    for _ in range(300):
        shared = random_value(rng)
        document = {"game": {"prefix": random_text(rng), "x": random_value(rng)}, "a": [shared, [[shared]]],
                    "b": [shared]}
        text = dumps(document, writer, **options)
        assert dumped_yaml.loads(text) == yaml.safe_load(text), text


@pytest.mark.parametrize("text", [
    "game:  # a comment\n  prefix: /a/b # another\n# a line of its own\n  exe: 'x' # after quotes\n",
    "---\ngame:\n  anchor: &x\n    k: v\n  alias: *x\n  list: []\n...\n",
])
def test_yaml_reads_hand_edits_as_safe_load_does(text):
    assert dumped_yaml.loads(text) == yaml.safe_load(text)


@pytest.mark.parametrize("text", [
    "game:\n  prefix: |\n    line one\n     more\n",  # block scalars
    "game:\n  prefix: >-\n    folded\n",
    "game:\n  list: [a, 'b', \"c d\"]\n",  # flow collections with content
    "game:\n  map: {a: 1}\n",
    "game:\n  prefix: !!str 123\n",  # tags
    "game:\n  prefix: a\n---\ngame:\n  prefix: b\n",  # several documents
])
def test_yaml_that_pyyamls_block_dumpers_never_write_is_refused_not_misread(text):
    """The launcher then counts such a file as empty."""
    with pytest.raises(dumped_yaml.FormatError):
        dumped_yaml.loads(text)


# --- VDF -----------------------------------------------------------------------


def test_vdf_reads_steams_library_folders_with_escapes():
    folders = {
        "libraryfolders": {
            "contentstatsid": "-4462474358881806585",
            "0": {"path": "/home/u/.local/share/Steam", "label": "", "apps": {"228980": "123"}},
            "1": {"path": '/mnt/games/"quoted" \\back\\slash\\', "label": "Games\ttab"},
        }
    }
    document = steam_vdf.loads(vdf.dumps(folders, pretty=True))
    library = document.find("libraryfolders", "1")
    assert library.string("path") == '/mnt/games/"quoted" \\back\\slash\\'
    assert library.string("label") == "Games\ttab"
    assert document.find("LibraryFolders", "0", "apps", "228980") == "123"  # keys ignore case, as in Steam


def test_vdf_reads_the_old_layout_comments_and_conditions():
    text = (
        '"LibraryFolders"\n{\n\t// Steam wrote this before 2021\n\t"TimeNextStatsReport"\t\t"1513211018"\n'
        '\t"1"\t\t"/mnt/storage/Games/Steam"\n\t"2"\t\t"G:\\\\SteamLibrary" [$WIN32]\n}\n'
    )
    document = steam_vdf.loads(text)
    assert document.find("libraryfolders", "1") == "/mnt/storage/Games/Steam"
    assert document.find("libraryfolders", "2") == "G:\\SteamLibrary"


@pytest.mark.parametrize("text", ['"a" { "b" "c"', '"a" "b" }', '"a" "unterminated'])
def test_vdf_refuses_a_broken_file(text):
    with pytest.raises(steam_vdf.FormatError):
        steam_vdf.loads(text)


# --- Wine's registry files -------------------------------------------------

AWKWARD = [
    ("REG_SZ", 'tab\there "quoted" \\back\\ ü 日本 [brackets]'),
    ("REG_SZ", "0123 after \\x digits: ÿ1a"),
    ("REG_EXPAND_SZ", "%WINDIR%\\Fonts;C:\\my fonts"),
    ("REG_MULTI_SZ", "first\\0second item\\0日本"),
    ("REG_DWORD", "0x2a"),
    ("REG_BINARY", "00ff10" * 40),
]


@pytest.fixture(scope="module")
def awkward_prefix(templates, tmp_path_factory):
    """A real prefix with values of every kind under awkward names, saved
    by the wineserver and exported by regedit."""
    prefix = templates.copy("plain64", str(tmp_path_factory.mktemp("awkward") / "prefix"))
    key = "HKCU\\Software\\Tessaline\\Awk[ward]\\日本"
    for index, (kind, data) in enumerate(AWKWARD):
        wine_tools.reg_add(prefix, key, 'Value %d "名前"\\x' % index, kind, data)
    export = os.path.join(os.path.dirname(prefix), "awkward.reg")
    wine_tools.regedit_export(prefix, "HKEY_CURRENT_USER\\Software\\Tessaline", export)
    wine_tools.stop(prefix)
    yield prefix, export
    wine_tools.stop(prefix)


EXPECTED = [
    (wine_registry.REG_SZ, 'tab\there "quoted" \\back\\ ü 日本 [brackets]'),
    (wine_registry.REG_SZ, "0123 after \\x digits: ÿ1a"),
    (wine_registry.REG_EXPAND_SZ, "%WINDIR%\\Fonts;C:\\my fonts"),
    (wine_registry.REG_MULTI_SZ, ["first", "second item", "日本"]),
    (wine_registry.REG_DWORD, 42),
    (wine_registry.REG_BINARY, bytes.fromhex("00ff10" * 40)),
]


@pytest.mark.parametrize("source", ["saved", "exported"])
def test_registry_files_give_back_what_wine_stored(awkward_prefix, source):
    prefix, export = awkward_prefix
    if source == "saved":
        registry = wine_tools.saved_registry(prefix)
    else:
        registry = wine_registry.read_export(export, "HKEY_CURRENT_USER")
    key = registry.key("software\\tessaline\\AWK[WARD]\\日本")
    assert key is not None
    for index, (kind, data) in enumerate(EXPECTED):
        value = key.value('value %d "名前"\\X' % index)
        assert (value.type, value.data) == (kind, data)


def test_registry_file_reads_only_the_wanted_keys_and_the_architecture(awkward_prefix):
    prefix, _ = awkward_prefix
    registry = wine_tools.saved_registry(prefix, ["Software\\Tessaline\\Awk[ward]\\日本"])
    assert list(registry.keys) == ["software\\tessaline\\awk[ward]\\日本"]
    assert registry.arch == "win64" == architecture(RegistryFiles(prefix))


def holds_key(path, key):
    """Whether the saved registry file at path holds the key, as the search
    reads it."""
    with open(path, "rb") as file:
        return wine_registry.has_key(file.read(), key)


@pytest.mark.parametrize("key, held", [
    ("Software\\Tessaline\\Marquell", True),
    ("software\\TESSALINE\\marquell", True),
    ("Software\\TESSALINE\\MARQUELL", True),  # the top key as the file writes it, the rest not
    ("Software\\tessaline\\Marquell", True),
    ("Software\\Tessaline\\Marquell\\Startup", True),
    ("Software\\Tessaline\\Marq", False),  # only a beginning of the name
    ("Software\\Tessaline\\MarquellTrial", False),
    ("Tessaline\\Marquell", False),
])
def test_a_key_counts_only_by_its_whole_name(real_prefix, key, held):
    assert holds_key(os.path.join(real_prefix, "user.reg"), key) is held


# Marquell's key as a program created it: Wine keeps a key's name as it was
# first written, and saves it so, while the registry, like Windows', ignores
# case. Its top key is Wine's own "Software", which a new prefix has.
SPELLINGS = {
    "in small letters": "Software\\tessaline\\marquell",
    "in capitals": "Software\\TESSALINE\\MARQUELL",
    "its last part in small letters": "Software\\Tessaline\\marquell",
}


@pytest.mark.parametrize("spelling", sorted(SPELLINGS))
def test_a_key_written_in_another_case_is_marquells(release, tmp_path, prefix_copy, machine, wine, spelling):
    prefix = prefix_copy("plain64")
    wine_tools.reg_add(prefix, "HKCU\\" + SPELLINGS[spelling] + "\\Startup", "SSE", "REG_DWORD", "1")
    wine_tools.stop(prefix)
    with open(os.path.join(prefix, "user.reg"), encoding="utf-8") as file:
        assert "\n[%s\\\\Startup]" % SPELLINGS[spelling].replace("\\", "\\\\") in file.read()
    home = tmp_path / "home"
    os.makedirs(str(home / ".local" / "share" / "wineprefixes"))
    os.symlink(prefix, str(home / ".local" / "share" / "wineprefixes" / "marquell"))
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and plan["prefix"] == prefix, output
    assert "prefix found as: the one prefix that holds Marquell's settings" in output


def test_a_key_name_in_a_value_or_in_a_longer_key_is_no_key(decoy_prefix):
    path = os.path.join(decoy_prefix, "user.reg")
    with open(path, encoding="utf-8") as file:
        saved = file.read()
    assert "[Software\\\\Tessaline\\\\MarquellTrial]" in saved  # as the wineserver saved them
    assert "Marquell]" in saved.split("[Software\\\\Notes]")[1]  # the text is there, in a value
    assert not holds_key(path, "Software\\Tessaline\\Marquell")


def test_an_import_file_carries_every_kind_of_value_into_wine(prefix_copy, tmp_path):
    prefix = prefix_copy("plain64")
    values = [wine_registry.Value("Path", wine_registry.REG_SZ, 'C:\\a "b";Z:\\日本'),
              wine_registry.Value("List", wine_registry.REG_MULTI_SZ, ["Monapo", "Ume P Gothic"]),
              wine_registry.Value("Expand", wine_registry.REG_EXPAND_SZ, "%WINDIR%\\x"),
              wine_registry.Value("Number", wine_registry.REG_DWORD, 7)]
    with open(tmp_path / "import.reg", "wb") as file:
        file.write(wine_registry.import_file([("HKEY_CURRENT_USER\\Software\\Imported", values)]))
    subprocess.run(["wine", "regedit", "/S", "import.reg"], cwd=str(tmp_path), env=wine_tools.environment(prefix),
                   check=True, timeout=wine_tools.TIMEOUT)
    wine_tools.stop(prefix)
    key = wine_tools.saved_registry(prefix).key("Software\\Imported")
    assert [key.value(value.name) for value in values] == values
