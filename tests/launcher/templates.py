"""Wine prefixes of each kind that the cases need, made once a run by this
machine's Wine, and copied for every case that changes one. Making a prefix
costs Wine twenty seconds; copying it, one.

Each kind is made the first time a case asks for it, under a lock, so that
the cases that run side by side (pytest-xdist's workers) share one of each.
"""

import fcntl
import os
import shutil
import subprocess
import sys

import machines
import wine_tools

LINUX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "linux")
MARQUELL_STARTUP = "HKCU\\Software\\Tessaline\\Marquell\\Startup"
MADE = ".made-for-the-tests"


def _plain(templates, path, arch=None):
    wine_tools.make_prefix(path, arch=arch)


def _holding_settings(parent):
    def make(templates, path):
        templates.copy(parent, path)
        wine_tools.reg_add(path, MARQUELL_STARTUP, "SSE", "REG_DWORD", "1")
    return make


def _prepare(path, **extra):
    """Prepared for Japanese text as the launcher prepares a player's (from
    this checkout, which carries no font of its own)."""
    done = subprocess.run([sys.executable, "-m", "marquell_config.japanese_text"],
                          env=wine_tools.environment(path, PYTHONPATH=LINUX, LC_ALL="ja_JP.UTF-8", **extra),
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, universal_newlines=True,
                          timeout=wine_tools.TIMEOUT)
    # Where no font fits, its warning makes its status 1 too.
    if done.returncode != 0 and not (done.returncode == 1 and "No Japanese font that fits" in done.stderr):
        raise RuntimeError("the preparation of %s failed (status %d): %s" % (path, done.returncode, done.stderr))


def _prepared(parent):
    def make(templates, path):
        templates.copy(parent, path)
        _prepare(path)
    return make


def _prepared_on(machine):
    """Made on a machine of fewer fonts (machines.py), holding Marquell's
    settings and prepared by a launcher that carried no font: it has no
    font that fits the dialog whole."""
    def make(templates, path):
        fonts = {"FONTCONFIG_FILE": machines.fontconfig(templates.root, machine)}
        wine_tools.make_prefix(path, **fonts)
        wine_tools.reg_add(path, MARQUELL_STARTUP, "SSE", "REG_DWORD", "1", **fonts)
        _prepare(path, **fonts)
    return make


def _started_under(parent, locale):
    """A copy of parent in which a program of Wine's then started under the
    player's locale: the prefix's regional settings are that locale's."""
    def make(templates, path):
        templates.copy(parent, path)
        wine_tools.reg_query(path, "HKCU\\Control Panel\\International", "LocaleName", LANG=locale)
    return make


def _keys_without_settings(templates, path):
    """Prepared, with Marquell's two keys and no value in them, as the
    dialog leaves a prefix when it is cancelled (it makes its keys on
    opening)."""
    templates.copy("prepared64", path)
    wine_tools.reg_delete(path, MARQUELL_STARTUP, "SSE")


def _decoy(templates, path):
    """Without Marquell's settings, but with a key whose name begins like
    theirs and a value that holds their key's text."""
    templates.copy("plain64", path)
    wine_tools.reg_add(path, "HKCU\\Software\\Tessaline\\MarquellTrial", "x", "REG_DWORD", "1")
    wine_tools.reg_add(path, "HKCU\\Software\\Notes", "n", "REG_SZ", "\n[Software\\Tessaline\\Marquell]")


def _players_fonts(templates, path):
    """Font settings of the player's own: a replacement for one name in
    another case, and a font path of type REG_EXPAND_SZ."""
    templates.copy("plain64", path)
    wine_tools.reg_add(path, "HKCU\\Software\\Wine\\Fonts\\Replacements", "ms pgothic", "REG_SZ", "My Gothic")
    wine_tools.reg_add(path, "HKCU\\Software\\Wine\\Fonts", "Path", "REG_EXPAND_SZ", "C:\\myfonts")


KINDS = {
    "plain64": _plain,  # a 64-bit prefix without Marquell's settings
    "plain32": lambda templates, path: _plain(templates, path, arch="win32"),
    "settings64": _holding_settings("plain64"),  # holding Marquell's settings
    "settings32": _holding_settings("plain32"),
    "prepared64": _prepared("settings64"),  # holding them, prepared
    "prepared32": _prepared("settings32"),
    "prepared64-en_US": _started_under("prepared64", "en_US.UTF-8"),  # prepared, of a player's regional settings
    "noto-prepared64": _prepared_on("noto"),  # holding them, prepared, on a machine with only Noto Sans CJK
    "keys64": _keys_without_settings,  # prepared, Marquell's keys without a value in them
    "decoy64": _decoy,
    "players-fonts64": _players_fonts,
}


class Templates:
    def __init__(self, root):
        self.root = root
        os.makedirs(root, exist_ok=True)

    def path(self, kind):
        """The prefix of that kind, made if it is not there yet. Read it;
        copy it to change it."""
        path = os.path.join(self.root, kind)
        with open(path + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.exists(os.path.join(path, MADE)):
                shutil.rmtree(path, ignore_errors=True)
                try:
                    KINDS[kind](self, path)
                finally:
                    # Its registry files on disk, nothing running, even
                    # where Wine failed or hung while making it.
                    wine_tools.stop(path)
                open(os.path.join(path, MADE), "w").close()
        return path

    def stop(self):
        """Ends whatever Wine runs in the templates (each under its lock:
        another worker may be making it)."""
        for kind in KINDS:
            path = os.path.join(self.root, kind)
            if os.path.isdir(path):
                with open(path + ".lock", "w") as lock:
                    fcntl.flock(lock, fcntl.LOCK_EX)
                    wine_tools.stop(path)

    def copy(self, kind, target, whole=False):
        """A copy of the prefix of that kind at target. Wine's programs and
        libraries in it (the large files) are links to the template's, which
        no program that runs in a prefix writes; only Wine's update of a
        prefix rewrites them, in place: a case that lets Wine update the
        prefix asks for a whole copy."""
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copytree(self.path(kind), target, symlinks=True, ignore=shutil.ignore_patterns(MADE),
                        copy_function=shutil.copy2 if whole else _link_or_copy)
        return target


    def changed_since_made(self):
        """The files of the templates made that a case changed through its
        links (Wine's update of a prefix writes them in place)."""
        changed = []
        for kind in KINDS:
            made = os.path.join(self.root, kind, MADE)
            if not os.path.exists(made):
                continue
            since = os.stat(made).st_mtime_ns
            for folder, _, names in os.walk(os.path.join(self.root, kind)):
                for name in names:
                    path = os.path.join(folder, name)
                    if not os.path.islink(path) and os.stat(path).st_mtime_ns > since:
                        changed.append(path)
        return changed


def _link_or_copy(source, target):
    if os.path.getsize(source) >= LINKED_SIZE and source.lower().endswith((".dll", ".exe", ".drv", ".sys")):
        os.link(source, target)
    else:
        shutil.copy2(source, target)


LINKED_SIZE = 64 * 1024
