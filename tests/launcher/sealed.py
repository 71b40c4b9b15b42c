"""The machine that a case starts the launcher on, sealed off from this one.

What the launcher sees of a Machine is only what the case says it has:

- Its PATH: one folder of the machine's own (Machine.bin), holding links to
  the few programs of this machine that the entry point needs (sh, python3,
  readlink: BASE_PROGRAMS), those that the case names (machine.has("wine"):
  this machine's Wine, for the cases that open the dialog) and the
  stand-ins that the case puts there (machine.stand_in, machine.dialog_tool,
  machine.system_wine). Nothing else of this machine's PATH: a zenity,
  kdialog or xmessage installed here is never started by a case.
- Its desktop: XDG_CURRENT_DESKTOP, as the case says it (Machine(...,
  desktop="GNOME"), "KDE", or NO_DESKTOP, which leaves the variable out).
- Its locales: LOCPATH names a folder of the locales that LOCALES lists,
  made once a run; the C library sees no other, whatever this machine has
  generated. The player's locale is DEFAULT_LOCALE unless the case says
  otherwise (LANG=..., LC_ALL=..., LC_MESSAGES=...).
- Its fonts: FONTCONFIG_FILE shows Wine the fonts that tools/install-deps
  installs (machines.py), whatever else this machine has, unless the case
  gives a machine of fewer (FONTCONFIG_FILE=machines.fontconfig(...)).
- Its system folders: where a case needs a folder outside the home
  (/usr/share/steam/compatibilitytools.d, /opt/cxoffice, a drive mounted
  noexec), machine.system_folder(path, source) shows source there to the
  launcher alone, in a mount namespace of its start's own (an overlay over
  the real folder above it, which stays as it is).
- Its folder for temporary files: TMPDIR, the run's own (that anyone may
  write, as /tmp), where the launcher makes its scratch folders, so that
  no other program on this machine that clears /tmp (another release's
  launcher clearing what it takes for dead starts' scratch folders, say)
  takes them away mid-start. Wine keeps its servers' sockets there too
  (Debian's, in TMPDIR/wine-XXXXXX): the tests' own Wine tools
  (wine_tools.py) are given the same, and so reach the server that a start
  left, and the other way round.
- Its environment: HOME, the player's USER (PLAYER, whose folders of
  drives, /run/media/player and /media/player, no machine has unless the
  case shows them) and the display (DISPLAY, XAUTHORITY: the run's virtual
  display), and nothing else of this machine's.

Every case that starts the launcher gets its own machine (the machine
fixture), or the bare one (bare()) where it needs nothing but the entry
point. seal() makes the run's locales and the bare machine, and puts
tripwires named zenity, kdialog and xmessage first on this process's PATH:
a start that reached this machine's PATH would call them, and the run
fails (tripped()).
"""

import fcntl
import os
import shlex
import shutil
import subprocess
import sys

import pytest

import machines
import stand_ins

# What the entry point needs to start the launcher: the shell, Python, and
# readlink for a launcher started through a link.
BASE_PROGRAMS = ("sh", "python3", "readlink")
NO_DESKTOP = None
# The locales of every machine: the player's default, a player's own
# language, and the Japanese one that the dialog needs. Any other locale
# (fr_FR.UTF-8, ...) is one that the machine lacks.
LOCALES = {"C.utf8": ("C", "UTF-8"), "en_US.utf8": ("en_US", "UTF-8"), "ja_JP.utf8": ("ja_JP", "UTF-8")}
DEFAULT_LOCALE = {"LANG": "C.UTF-8"}
# Locale variables of this machine's that never reach a case.
_LOCALE_VARIABLES = ("LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_COLLATE", "LC_NUMERIC",
                     "LC_TIME", "LC_MONETARY", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
                     "LC_MEASUREMENT", "LC_IDENTIFICATION")
_KEPT = ("DISPLAY", "XAUTHORITY")
# The player's user name, which names the folders that desktops mount their
# drives in (/run/media/USER): none of this machine's.
PLAYER = "player"
_TRIPWIRES = ("zenity", "kdialog", "xmessage")

_state = {}


def seal(shared, own):
    """Makes the run's locales in shared (once for every worker of the run)
    and this worker's bare machine in own, and lays the tripwires."""
    _state["locales"] = _made_locales(os.path.join(shared, "locales"))
    _state["temporary"] = os.path.join(shared, "tmp")
    os.makedirs(_state["temporary"], exist_ok=True)
    os.chmod(_state["temporary"], 0o1777)  # for a start as another user too
    _state["fonts"] = machines.fontconfig(shared, "installed")
    _state["this_path"] = os.environ.get("PATH", os.defpath)
    _state["bare"] = Machine(os.path.join(own, "bare-machine"))
    tripwires = os.path.join(own, "tripwires")
    _state["tripwire_record"] = os.path.join(own, "tripwires.calls")
    for name in _TRIPWIRES:
        stand_ins.program(os.path.join(tripwires, name), _state["tripwire_record"], status=1,
                          answer="a case's start reached this machine's PATH\n")
    os.environ["PATH"] = tripwires + os.pathsep + _state["this_path"]


def tripped():
    """The calls of this machine's dialog tools that a case's start made
    (none, where every case is sealed)."""
    return stand_ins.calls(_state["tripwire_record"])


def locales():
    """The folder of the run's locales, for LOCPATH."""
    return _state["locales"]


def fonts():
    """The fontconfig file of the machines' fonts, for FONTCONFIG_FILE."""
    return _state["fonts"]


def temporary():
    """The machines' folder for temporary files, for TMPDIR."""
    return _state["temporary"]


def bare():
    """The machine of the cases that need nothing but the entry point: no
    Wine, no dialog tool, no desktop."""
    return _state["bare"]


def this_machines(name):
    """The program name on this machine's own PATH (not the tripwires), by
    its full path; an error where it has none."""
    if name == "python3":
        return sys.executable  # the Python of the tests, Debian's (a pyenv shim needs its own set-up)
    found = shutil.which(name, path=_state["this_path"])
    if not found:
        raise RuntimeError("this machine has no %s, which the case needs" % name)
    return found


def _made_locales(folder):
    """The locales of LOCALES, compiled from the C library's sources into
    folder, under a lock that the run's workers share."""
    os.makedirs(os.path.dirname(folder), exist_ok=True)
    with open(folder + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for name, (source, charmap) in LOCALES.items():
            target = os.path.join(folder, name)
            if not os.path.isfile(os.path.join(target, "LC_CTYPE")):
                os.makedirs(folder, exist_ok=True)
                subprocess.run(["localedef", "-i", source, "-f", charmap, target], check=True, timeout=120,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return folder


class Machine:
    """A player's machine, in a folder of its own: see the module's notes."""

    def __init__(self, folder, desktop=NO_DESKTOP):
        """A machine in folder (made), of the desktop named so, whose PATH
        holds BASE_PROGRAMS alone."""
        self.folder = str(folder)
        self.bin = os.path.join(self.folder, "bin")
        os.makedirs(self.bin, exist_ok=True)
        self.desktop = desktop
        self._mounts = []  # the shell lines that make its starts' mount namespace
        self.dialog_tools = {}  # name: the stand-in DialogTool
        self.has(*BASE_PROGRAMS)

    @property
    def path(self):
        return self.bin

    def has(self, *names):
        """Links this machine's programs named so onto the machine's PATH;
        the machine."""
        for name in names:
            link = os.path.join(self.bin, name)
            if not os.path.lexists(link):
                os.symlink(this_machines(name), link)
        return self

    def lacks(self, *names):
        """Takes the programs named so off the machine's PATH; the machine."""
        for name in names:
            if os.path.lexists(os.path.join(self.bin, name)):
                os.remove(os.path.join(self.bin, name))
        return self

    def stand_in(self, name, record=None, **how):
        """A stand-in program on the machine's PATH (stand_ins.program's
        how); its record of calls (None without one)."""
        record = record or os.path.join(self.folder, name + ".calls")
        stand_ins.program(os.path.join(self.bin, name), record, **how)
        return record

    def dialog_tool(self, name, answer="", status=0, hangs=False):
        """A stand-in for the desktop's dialog tool zenity, kdialog or
        xmessage on the machine's PATH, which answers as a player would (the
        real one waits for a person): a stand_ins.DialogTool."""
        record = os.path.join(self.folder, name + ".calls")
        stand_ins.program(os.path.join(self.bin, name), record, answer=answer, status=status, hangs=hangs)
        self.dialog_tools[name] = stand_ins.DialogTool(name, record)
        return self.dialog_tools[name]

    def system_wine(self, stamp, **how):
        """A stand-in for the system's Wine on the machine's PATH: wine, with
        share/wine/wine.inf dated stamp beside it (stand_ins.wine's how);
        its record of calls (stand_ins.wine_calls reads it)."""
        folder = os.path.join(self.folder, "wine")
        record = os.path.join(folder, "wine.calls")
        wine = stand_ins.wine(os.path.join(folder, "bin", "wine"), record, **how)
        stand_ins.wine_inf(os.path.join(folder, "share", "wine", "wine.inf"), stamp)
        link = os.path.join(self.bin, "wine")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(wine, link)
        return record

    def system_folder(self, path, source, options=()):
        """Shows the folder source at path to the launcher's starts on this
        machine, mounted with options (such as "noexec"), in a mount
        namespace of each start's own. Where path is missing, the nearest
        folder above it gets an overlay whose changes go to this machine's
        folder, so that the real one stays as it is."""
        _need_mount_namespaces()
        mount, mkdir = (shlex.quote(this_machines(name)) for name in ("mount", "mkdir"))
        if not os.path.isdir(path):
            above = path
            while not os.path.isdir(above):
                above = os.path.dirname(above)
            layer = os.path.join(self.folder, "system-folder-%d" % len(self._mounts))
            for name in ("changes", "work"):
                os.makedirs(os.path.join(layer, name), exist_ok=True)
            self._mounts += [
                "%s -t overlay overlay -o %s %s" % (mount, shlex.quote("lowerdir=%s,upperdir=%s,workdir=%s" % (
                    above, os.path.join(layer, "changes"), os.path.join(layer, "work"))), shlex.quote(above)),
                "%s -p %s" % (mkdir, shlex.quote(path)),
            ]
        self._mounts.append("%s --bind %s %s" % (mount, shlex.quote(str(source)), shlex.quote(path)))
        if options:
            self._mounts.append("%s -o %s %s" % (mount, shlex.quote(",".join(("remount", "bind") + tuple(options))),
                                                 shlex.quote(path)))
        return self

    def full_disk(self, path, free):
        """Shows the folder at path to the launcher's starts on this machine
        on a disk that has only free bytes left: an overlay over it whose
        changes go to a small memory file system (tmpfs), filled but for
        free bytes, in a mount namespace of each start's own. (Join a start's
        namespace with nsenter to see the same.)"""
        _need_mount_namespaces()
        run = {name: shlex.quote(this_machines(name)) for name in ("mount", "mkdir", "dd", "rm")}
        layer = os.path.join(self.folder, "full-disk-%d" % len(self._mounts))
        os.makedirs(layer)
        quoted = shlex.quote(layer)
        self._mounts += [
            "%s -t tmpfs -o size=1m tmpfs %s" % (run["mount"], quoted),
            "%s %s/upper %s/work" % (run["mkdir"], quoted, quoted),
            "%s -t overlay overlay -o %s %s" % (run["mount"], shlex.quote(
                "lowerdir=%s,upperdir=%s/upper,workdir=%s/work" % (path, layer, layer)), shlex.quote(path)),
            "%s if=/dev/zero of=%s/spare bs=1024 count=%d 2>/dev/null" % (run["dd"], quoted, free // 1024),
            "%s if=/dev/zero of=%s/filler bs=4096 2>/dev/null || true" % (run["dd"], quoted),
            "%s -f %s/spare" % (run["rm"], quoted),
        ]
        return self

    def foreign_folder(self, path, source):
        """Shows the folder source at path (made here, empty) to the
        launcher's starts on this machine as a folder of another user's,
        read-only: in the user namespace of each start, the folder at path
        is an empty folder of root's, which the namespace shows as the
        overflow user nobody's, laid over source. (Another user's file can
        be made only as root; this machine's folders of root's are there
        already. For a case run as a user other than root: root's own
        folders are root's.)"""
        _need_mount_namespaces()
        empty = next((folder for folder in ("/srv", "/media", "/mnt") if os.path.isdir(folder)
                      and os.stat(folder).st_uid == 0 and not os.listdir(folder)), None)
        if empty is None:
            pytest.skip("no empty folder of root's here to lay over the prefix")
        os.makedirs(path, exist_ok=True)
        self._mounts.append("%s -t overlay overlay -o %s %s" % (
            shlex.quote(this_machines("mount")), shlex.quote("lowerdir=%s:%s" % (empty, source)), shlex.quote(path)))
        return self

    def command(self, command):
        """The command as a start on this machine runs it: in a mount
        namespace of its own where the machine has system folders."""
        if not self._mounts:
            return list(command)
        # As root of a user namespace, the player's own files are the
        # launcher's own, as they are outside it.
        return [this_machines("unshare"), "--map-root-user", "--mount", this_machines("sh"), "-c",
                "\n".join(["set -eu"] + self._mounts + ['exec "$@"']), "sh"] + list(command)

    def environment(self, home, **extra):
        """The environment of a start on this machine in home, with extra
        (a value None leaves the variable out)."""
        env = {name: os.environ[name] for name in _KEPT if name in os.environ}
        env.update(DEFAULT_LOCALE)
        env.update(HOME=str(home), USER=PLAYER, PATH=self.path, LOCPATH=locales(), FONTCONFIG_FILE=fonts(),
                   MARQUELL_MESSAGES="terminal", WINEDEBUG="-all", TMPDIR=temporary())
        if self.desktop is not NO_DESKTOP:
            env["XDG_CURRENT_DESKTOP"] = self.desktop
        for name, value in extra.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env


def _need_mount_namespaces():
    """Skips the case where a start cannot have a mount namespace of its
    own here (user namespaces switched off)."""
    if "namespaces" not in _state:
        try:
            done = subprocess.run([this_machines("unshare"), "--map-root-user", "--mount", "true"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, universal_newlines=True,
                                  timeout=30)
            _state["namespaces"] = None if done.returncode == 0 else done.stderr.strip()
        except (OSError, RuntimeError) as error:
            _state["namespaces"] = str(error)
    if _state["namespaces"] is not None:
        pytest.skip("a start cannot have a mount namespace of its own here: %s" % _state["namespaces"])


def of_the_machines(env):
    """env with the machines' locale, fonts and folder for temporary files
    instead of this machine's (for Wine's own tools that make and read the
    tests' prefixes, whose regional settings and fonts follow them, and
    which reach the wineservers that the machines' starts leave)."""
    env = {name: value for name, value in env.items() if name not in _LOCALE_VARIABLES}
    env.update(DEFAULT_LOCALE)
    if "locales" in _state:
        env.update(LOCPATH=locales(), FONTCONFIG_FILE=fonts(), TMPDIR=temporary())
    return env
