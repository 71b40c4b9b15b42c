"""tools/check-translations, run on a small checkout of its own (a module
of the launcher's package, its entry point, the template and a Japanese
catalogue made by tools/update-translations and translated by msgen):
what it lets pass, and what it fails on, naming the text."""

import os
import shutil
import subprocess

import pytest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

MODULE = '''from .language import _


def said(name):
    return _("Hello, %(name)s.") % {"name": name} + _("Goodbye.")
'''

ENTRY_POINT = '''#!/bin/sh
said() { printf '%s' "$1"; }
printf '%s\\n' "$(said "No Python here.")"
'''


def run(folder, *command):
    return subprocess.run(list(command), cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          universal_newlines=True, timeout=120)


@pytest.fixture
def checkout(tmp_path):
    """The small checkout, its catalogue complete: its folder."""
    folder = str(tmp_path / "checkout")
    for tool in ("check-translations", "update-translations", "translations.sh"):
        os.makedirs(os.path.join(folder, "tools"), exist_ok=True)
        shutil.copy(os.path.join(REPO, "tools", tool), os.path.join(folder, "tools", tool))
    write(folder, "linux/marquell_config/greeting.py", MODULE)
    write(folder, "linux/marquell-config", ENTRY_POINT)
    os.makedirs(os.path.join(folder, "linux", "po"))
    assert run(folder, "git", "init", "-q").returncode == 0
    done = run(folder, "tools/update-translations")  # the template, and no catalogue yet
    assert done.returncode == 0, done.stdout
    done = run(os.path.join(folder, "linux", "po"), "msginit", "--no-translator", "--locale=ja_JP.UTF-8",
               "--input=marquell-config.pot", "--output-file=ja.po")
    assert done.returncode == 0, done.stdout
    done = run(os.path.join(folder, "linux", "po"), "msgen", "--output-file=ja.po", "ja.po")
    assert done.returncode == 0, done.stdout
    return folder


def write(folder, relative, text):
    path = os.path.join(folder, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    if relative.endswith("marquell-config") or relative.startswith("tools/"):
        os.chmod(path, 0o755)


def edit(folder, relative, old, new):
    path = os.path.join(folder, relative)
    with open(path, encoding="utf-8") as file:
        text = file.read()
    assert old in text
    write(folder, relative, text.replace(old, new, 1))


def test_a_complete_catalogue_passes(checkout):
    done = run(checkout, "tools/check-translations")
    assert done.returncode == 0 and "3 translated messages" in done.stdout, done.stdout


# A fault, and the words of the failure that name it.
FAULTS = {
    "a new text in the code": (("linux/marquell_config/greeting.py", '_("Goodbye.")', '_("Goodbye.") + _("See you.")'),
                               ["lacks texts of the code", "See you."]),
    "a new text in the entry point": (("linux/marquell-config", '"No Python here."', '"No Python, no launcher."'),
                                      ["lacks texts of the code", "No Python, no launcher."]),
    "a text the code no longer has": (("linux/marquell_config/greeting.py", ' + _("Goodbye.")', ""),
                                      ["holds texts that the code no longer has", "Goodbye."]),
    "an untranslated text": (("linux/po/ja.po", 'msgstr "Goodbye."', 'msgstr ""'),
                             ["lacks translations of these texts", 'msgid "Goodbye."']),
    "a fuzzy translation": (("linux/po/ja.po", 'msgid "Goodbye."', '#, fuzzy\nmsgid "Goodbye."'),
                            ["fuzzy translations", 'msgid "Goodbye."']),
    "a placeholder lost": (("linux/po/ja.po", 'msgstr "Hello, %(name)s."', 'msgstr "Hello."'),
                           ["does not compile", "Hello"]),
}


@pytest.mark.parametrize("fault", sorted(FAULTS))
def test_a_fault_fails_the_check_naming_the_text(checkout, fault):
    (relative, old, new), words = FAULTS[fault]
    edit(checkout, relative, old, new)
    done = run(checkout, "tools/check-translations")
    assert done.returncode == 1, done.stdout
    for word in words:
        assert word in done.stdout, done.stdout
