"""Usage: bench/launcher.py RELEASE_FOLDER RUNS SCRATCH [--against OLD_RELEASE_FOLDER]

Measures the Linux launcher of the unpacked release, each figure against
its floor, the two (or three) commands of a figure alternating run by run,
on the display in DISPLAY, and prints the rows of bench/results.md's
launcher table:

- The launcher's own work: a start with a stand-in wine that ends at once,
  in a home whose prepared ~/.wine holds the settings, against Python's own
  start (python3 -E -S -c pass) and a bare entry (sh, which execs
  python3 -E -S, which starts the same stand-in and waits for it), for a
  player whose LANG is English (the texts as written); the same under a
  Japanese LANG (the texts from its catalogue), with 1,128 fonts in the
  prefix's External Fonts, and from a release
  folder that the player cannot write (both then as a user who is not
  root, since root writes anywhere), against the bare entry.
- Its time until Wine starts: from its start until the stand-in wine runs
  (it writes to a FIFO that this script waits on), against the bare
  entry's.
- The search: --dry-run in a home of 2,000 Steam prefixes in 7 libraries
  (registry files of 104 KB, saved by this machine's wineserver), one of
  them holding the settings: the first search (the launcher's cache of the
  search removed before each run) and the second (the cache that the run
  before left), against a Python process that lists the prefixes, reads
  each user.reg once and looks for the key.
- The search of the home: --dry-run in a home of 30,000 folders where no
  game launcher's rule leads (a player's documents, pictures, music,
  projects and games, a few files in each, the prefix that holds the
  settings five folders down a Japanese-named tree), the first start (the
  prefixes that an earlier search found, remembered in the cache folder,
  removed before each run) and the next (what it found remembered),
  against find -type d of the same home.
- Start to dialog: from starting the launcher until the dialog's window is
  on the display, in a home of 300 Steam prefixes one of which holds the
  settings, against starting the program with plain wine in that prefix;
  the prefix's wineserver is stopped before each run, as when a player
  starts it. The window is heard from the X server, not polled.

With --against, the same figures of another release (the one before) are
measured in the same alternation and printed as a second table, for
comparing the two on one machine; bench/run does not ask for it.

It only measures: nothing here passes or fails on time.
"""

import os
import pwd
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "launcher"))

import homes  # noqa: E402
import wine_tools  # noqa: E402
from x11_windows import Watcher  # noqa: E402

TITLE = "Marquellﾚｼﾞｽﾄﾘ操作ﾂｰﾙ"
MARQUELL_KEY = "HKCU\\Software\\Tessaline\\Marquell"
PYTHON = "/usr/bin/python3"
FONTS = 1128
SEARCHED = 2000
LIBRARIES = 7
SEARCHED_USER_REG = 104 * 1024
WALKED_FOLDERS = 30000
DIALOG_HOME_PREFIXES = 300
DIALOG_USER_REG = 300 * 1024
# The player's locale of the launcher's own work (its texts as written), and
# of its row in the player's language.
ENGLISH = "en_US.UTF-8"
JAPANESE = "ja_JP.UTF-8"

# The bare entry: what any launcher written in Python must do at least.
BARE_ENTRY = "#!/bin/sh\nexec %s -E -S -c 'import os; os.waitpid(os.posix_spawnp(\"wine\", [\"wine\", \"MarquellConfig-x64.exe\"], os.environ), 0)'\n" % PYTHON
# The floor of a search: every candidate registry file read once.
SEARCH_FLOOR = """
import os, sys
key = b"\\n[Software\\\\\\\\Tessaline\\\\\\\\Marquell"
found = []
for library in sys.argv[1:]:
    compatdata = os.path.join(library, "steamapps", "compatdata")
    for app in os.listdir(compatdata):
        with open(os.path.join(compatdata, app, "pfx", "user.reg"), "rb") as file:
            if key in file.read():
                found.append(app)
print(found)
"""


# --- Running commands, alternated -------------------------------------------

class Runner:
    """Runs commands in an environment, as the user whose ids it has (the
    invoking one, or nobody for a case that root would pass through)."""

    def __init__(self, env, user=None):
        self.env = env
        self.user = user

    def run(self, command, env=None, check=True):
        """Milliseconds from start to end; the command's output."""
        ids = {} if self.user is None else {"user": self.user.pw_uid, "group": self.user.pw_gid, "extra_groups": []}
        started = time.monotonic()
        done = subprocess.run(command, env=env or self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, **ids)
        elapsed = (time.monotonic() - started) * 1000
        if check and done.returncode != 0:
            raise RuntimeError("%s ended with %d: %s" % (" ".join(command), done.returncode, done.stdout.decode()))
        return elapsed, done.stdout.decode("utf-8", "replace")


def alternated(runs, cases):
    """Runs each case (a function that measures one run) once a round, in
    an order that turns every round, after a round that warms them up: the
    median of each, in milliseconds."""
    times = {name: [] for name, _ in cases}
    for round_ in range(runs + 1):
        shift = round_ % len(cases)
        order = cases[shift:] + cases[:shift]
        if round_ % 2:
            order.reverse()
        for name, measure in order:
            elapsed = measure()
            if round_:
                times[name].append(elapsed)
    return {name: statistics.median(values) for name, values in times.items()}


# --- Homes and releases -------------------------------------------------------

def nobody():
    """The user to run as where root would write into any folder."""
    return pwd.getpwnam("nobody") if os.getuid() == 0 else None


def give_to(user, *paths):
    if user is None:
        return
    for path in paths:
        for folder, names, files in os.walk(path):
            os.lchown(folder, user.pw_uid, user.pw_gid)
            for name in names + files:
                os.lchown(os.path.join(folder, name), user.pw_uid, user.pw_gid)


def sketch(prefix, target):
    """What the launcher reads of a prefix when Wine itself does not run:
    its registry files, its time stamp and its drives."""
    os.makedirs(os.path.join(target, "drive_c", "windows", "Fonts"), exist_ok=True)
    for name in ("user.reg", "system.reg", "userdef.reg", ".update-timestamp"):
        shutil.copy2(os.path.join(prefix, name), os.path.join(target, name))
    shutil.copytree(os.path.join(prefix, "dosdevices"), os.path.join(target, "dosdevices"), symlinks=True)
    return target


def prepared_prefix(release, scratch, name, extra=None):
    """A 64-bit prefix of this machine's Wine holding the settings,
    prepared by the release's own preparation; extra(prefix) adds to it
    afterwards, with Wine."""
    prefix = os.path.join(scratch, name)
    wine_tools.make_prefix(prefix)
    wine_tools.reg_add(prefix, MARQUELL_KEY, "FullScreen", "REG_DWORD", "0")
    wine_tools.stop(prefix)
    env = wine_tools.environment(prefix, LC_ALL="ja_JP.UTF-8", PYTHONPATH=release)
    subprocess.run([PYTHON, "-m", "marquell_config.japanese_text"], env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    wine_tools.stop(prefix)
    if extra:
        extra(prefix)
        wine_tools.stop(prefix)
    return prefix


def many_fonts(prefix):
    """FONTS more fonts in the prefix's External Fonts, as Wine lists them
    under the Japanese locale (a quarter by Japanese names), imported with
    regedit after the preparation (Wine lists anew only what it finds)."""
    lines = ["Windows Registry Editor Version 5.00", "", "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\External Fonts]"]
    for index in range(FONTS):
        family = "游ゴシック体 %d" % index if index % 4 == 0 else "Font Family %d" % index
        path = "Z:\\\\usr\\\\share\\\\fonts\\\\truetype\\\\family-%d\\\\Family%d-Regular.ttf" % (index, index)
        lines.append('"%s (TrueType)"="%s"' % (family, path))
    reg = os.path.join(os.path.dirname(prefix), "fonts.reg")
    with open(reg, "w", encoding="utf-16") as file:
        file.write("\r\n".join(lines) + "\r\n")
    subprocess.run(["wine", "regedit", "/S", os.path.basename(reg)], cwd=os.path.dirname(reg),
                   env=wine_tools.environment(prefix, LC_ALL="ja_JP.UTF-8"), check=True)


def large_user_reg(scratch, name, size):
    """A prefix whose user.reg is at least size bytes, saved by this
    machine's wineserver: a game's settings imported, key after key."""
    prefix = os.path.join(scratch, name)
    wine_tools.make_prefix(prefix)
    index = 0
    while os.path.getsize(os.path.join(prefix, "user.reg")) < size:
        # A key takes about 180 bytes: a batch of what is still missing.
        keys = max(5, (size - os.path.getsize(os.path.join(prefix, "user.reg"))) // 180)
        lines = ["Windows Registry Editor Version 5.00", ""]
        for index in range(index, index + keys):
            lines += ["[HKEY_CURRENT_USER\\Software\\Game Studio\\Settings %d]" % index,
                      '"Option %d"="%s"' % (index, "value of a game's own setting " * 3), ""]
        index += 1
        with open(os.path.join(scratch, name + ".reg"), "w", encoding="utf-16") as file:
            file.write("\r\n".join(lines))
        subprocess.run(["wine", "regedit", "/S", name + ".reg"], cwd=scratch, env=wine_tools.environment(prefix),
                       check=True)
        wine_tools.stop(prefix)
    return prefix


def steam_home(home, games, source, libraries, holder):
    """Steam's real layout (~/.steam links, both libraryfolders.vdf) with
    games spread over libraries, each with its prefix (its own copy of
    source's user.reg, the system.reg shared by a link: only its head is
    read) and its folder in steamapps/common, and holder(pfx) making the
    prefix of one more game that holds the settings; the libraries and the
    holder's pfx."""
    steam = homes.SteamHome(home)
    folders = [steam.root] + [steam.add_library(os.path.join(home, "Library %d" % index)) for index in
                              range(1, libraries)]

    def copy(pfx):
        os.makedirs(pfx)
        shutil.copyfile(os.path.join(source, "user.reg"), os.path.join(pfx, "user.reg"))
        shutil.copy2(os.path.join(source, ".update-timestamp"), os.path.join(pfx, ".update-timestamp"))
        os.link(os.path.join(source, "system.reg"), os.path.join(pfx, "system.reg"))
        return pfx

    for game in range(games):
        library = folders[game % len(folders)]
        steam.add_game(100000 + game, "Game %d" % game, copy, library=library)
        os.makedirs(os.path.join(library, "steamapps", "common", "Game %d" % game))
    pfx = steam.add_game(2000000, "Marquell", holder)
    return folders, pfx


def walked_home(home, folders, holder):
    """A home of folders folders where no game launcher's rule leads, laid
    out as a player's (a few trees of the desktop's folders, each of nested
    folders at most seven deep, three small files in each), with the prefix
    that holder(path) makes five folders down ~/ゲーム: its path."""
    tops = ["Documents", "Pictures", "Music", "Videos", "Downloads", "Projects", ".local", ".config"]
    made = 0
    for top in tops:
        frontier = [os.path.join(home, top)]
        os.makedirs(frontier[0])
        while frontier and made < folders * (tops.index(top) + 1) // len(tops):
            parent = frontier.pop(0)
            for index in range(4):
                child = os.path.join(parent, "folder %d" % index)
                os.mkdir(child)
                for name in ("notes.txt", "picture.jpg", "data.bin"):
                    open(os.path.join(child, name), "w").close()
                made += 1
                if child.count(os.sep) - home.count(os.sep) < 7:
                    frontier.append(child)
    return holder(os.path.join(home, "ゲーム", "同人", "サークル", "マーク・エル", "prefix"))


def release_copy(release, target, writable_by=None):
    """The release as the player unpacked it (without the compiled modules
    that an older release's starts left beside its own)."""
    shutil.copytree(release, target, symlinks=True, ignore=shutil.ignore_patterns("__pycache__"))
    give_to(writable_by, target)
    return target


# --- The figures --------------------------------------------------------------

def own_work(releases, runs, scratch):
    """The launcher's own work and its time until Wine starts: the rows of
    each release (name: medians), and the floors'."""
    stand_ins = os.path.join(scratch, "stand-in")
    fifo = os.path.join(scratch, "wine-started")
    os.mkfifo(fifo)
    os.chmod(scratch, 0o755)  # for nobody, where the cases run as nobody
    # The stand-in tells of its start through the FIFO, when asked to.
    homes.write(os.path.join(stand_ins, "wine"), '#!/bin/sh\n[ -z "${BENCH_FIFO:-}" ] || printf x >"$BENCH_FIFO"\n')
    os.chmod(os.path.join(stand_ins, "wine"), 0o755)
    bare = homes.write(os.path.join(scratch, "bare-entry"), BARE_ENTRY)
    os.chmod(bare, 0o755)

    first = releases[0][1]
    plain = prepared_prefix(first, scratch, "plain-prefix")
    fonts = prepared_prefix(first, scratch, "fonts-prefix", many_fonts)
    user = nobody()
    places = {}
    for kind, prefix in (("plain", plain), ("fonts", fonts), ("player", plain), ("japanese", plain)):
        places[kind] = os.path.join(scratch, kind + "-home")
        sketch(prefix, os.path.join(places[kind], ".wine"))
    give_to(user, places["player"])  # the home of the cases that run as nobody

    def runner(home, user=None, lang=ENGLISH):
        env = dict(os.environ, HOME=home, MARQUELL_MESSAGES="terminal", LANG=lang, WINEDEBUG="-all",
                   PATH=stand_ins + os.pathsep + "/usr/bin:/bin")
        for name in ("WINEPREFIX", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "LANGUAGE", "LC_ALL",
                     "LC_MESSAGES"):
            env.pop(name, None)
        return Runner(env, user)

    def until_wine(runner, command):
        """Milliseconds until the stand-in wine tells of its start."""
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            env = dict(runner.env, BENCH_FIFO=fifo)
            started = time.monotonic()
            process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            ready, _, _ = select.select([reader], [], [], 60)
            told = time.monotonic()
            os.read(reader, 16)
        finally:
            os.close(reader)
        if process.wait(60) != 0 or not ready:
            raise RuntimeError("%s did not start wine" % " ".join(command))
        return (told - started) * 1000

    cases = [("python", lambda: runner(places["plain"]).run([PYTHON, "-E", "-S", "-c", "pass"])[0]),
             ("bare", lambda: runner(places["plain"]).run([bare])[0])]
    waits = [("bare", lambda: until_wine(runner(places["plain"]), [bare]))]
    read_only_cases = []
    for name, release in releases:
        launcher = [os.path.join(release, "marquell-config")]
        cases.append((name, lambda launcher=launcher: runner(places["plain"]).run(launcher)[0]))
        cases.append((name + " fonts", lambda launcher=launcher: runner(places["fonts"]).run(launcher)[0]))
        cases.append((name + " japanese", lambda launcher=launcher: runner(places["japanese"], lang=JAPANESE).run(
            launcher)[0]))
        waits.append((name, lambda launcher=launcher: until_wine(runner(places["plain"]), launcher)))
        # As a player: a copy they may write into, and one they may not.
        writable = release_copy(release, os.path.join(scratch, name + "-writable"), writable_by=user)
        read_only = release_copy(release, os.path.join(scratch, name + "-read-only"))
        if user is None:
            for folder, _, files in os.walk(read_only):
                os.chmod(folder, 0o555)
        for kind, copy in (("writable", writable), ("read-only", read_only)):
            command = [os.path.join(copy, "marquell-config")]
            read_only_cases.append((name + " " + kind, lambda command=command: runner(places["player"], user).run(
                command)[0]))
    medians = alternated(runs, cases)
    medians.update({"until " + name: value for name, value in alternated(runs, waits).items()})
    medians.update({"as a player " + name: value for name, value in alternated(runs, read_only_cases).items()})
    return medians


def search(releases, runs, scratch):
    """The first and the second --dry-run search of a large Steam home,
    and the floor: medians."""
    source = large_user_reg(scratch, "searched-source", SEARCHED_USER_REG)
    home = os.path.join(scratch, "search-home")

    def holder(pfx):
        shutil.copytree(source, pfx, symlinks=True)
        wine_tools.reg_add(pfx, MARQUELL_KEY, "FullScreen", "REG_DWORD", "0")
        wine_tools.stop(pfx)
        return pfx

    libraries, pfx = steam_home(home, SEARCHED - 1, source, LIBRARIES, holder)
    env = dict(os.environ, HOME=home, MARQUELL_MESSAGES="terminal")
    for name in ("WINEPREFIX", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
        env.pop(name, None)
    runner = Runner(env)
    cache = os.path.join(home, ".cache", "marquell-config", "search")
    expected = "prefix: %s" % os.path.realpath(pfx)

    def dry_run(release, first):
        if first and os.path.exists(cache):
            os.remove(cache)
        elapsed, output = runner.run([os.path.join(release, "marquell-config"), "--dry-run"])
        if expected not in output.splitlines():
            raise RuntimeError("the search did not find the prefix: %s" % output)
        return elapsed

    def floor():
        elapsed, output = runner.run([PYTHON, "-E", "-S", "-c", SEARCH_FLOOR] + libraries)
        if "2000000" not in output:
            raise RuntimeError("the floor's search did not find the prefix: %s" % output)
        return elapsed

    cases = [("floor", floor)]
    for name, release in releases:
        cases.append((name + " first", lambda release=release: dry_run(release, True)))
        cases.append((name + " second", lambda release=release: dry_run(release, False)))
    return alternated(runs, cases), os.path.getsize(os.path.join(source, "user.reg"))


def home_search(releases, runs, scratch):
    """The first and the next --dry-run in a home that only the search of
    the home leads through, and find -type d of the same home: medians."""
    source = large_user_reg(scratch, "walked-source", 64 * 1024)
    home = os.path.join(scratch, "walked-home")

    def holder(prefix):
        shutil.copytree(source, prefix, symlinks=True)
        wine_tools.reg_add(prefix, MARQUELL_KEY, "FullScreen", "REG_DWORD", "0")
        wine_tools.stop(prefix)
        return prefix

    prefix = walked_home(home, WALKED_FOLDERS, holder)
    env = dict(os.environ, HOME=home, MARQUELL_MESSAGES="terminal", USER="bench-player")
    for name in ("WINEPREFIX", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
        env.pop(name, None)
    runner = Runner(env)
    remembered = os.path.join(home, ".cache", "marquell-config", "found")
    expected = "prefix: %s" % os.path.realpath(prefix)

    def dry_run(release, first):
        if first and os.path.exists(remembered):
            os.remove(remembered)
        elapsed, output = runner.run([os.path.join(release, "marquell-config"), "--dry-run"])
        if expected not in output.splitlines() or ("are searched for one" in output) is not first:
            raise RuntimeError("the search of the home did not go as it should: %s" % output)
        return elapsed

    def floor():
        elapsed, output = runner.run(["find", home, "-type", "d"])
        if output.count("\n") < WALKED_FOLDERS:
            raise RuntimeError("find found %d folders" % output.count("\n"))
        return elapsed

    cases = [("find", floor)]
    for name, release in releases:
        cases.append((name + " first", lambda release=release: dry_run(release, True)))
        cases.append((name + " next", lambda release=release: dry_run(release, False)))
    return alternated(runs, cases)


def start_to_dialog(releases, runs, scratch):
    """Seconds from a start until the dialog is on the display, in a home
    of Steam prefixes, against plain wine in the prefix that holds the
    settings: medians in milliseconds."""
    source = large_user_reg(scratch, "dialog-source", DIALOG_USER_REG)
    prepared = prepared_prefix(releases[0][1], scratch, "dialog-prefix")
    home = os.path.join(scratch, "dialog-home")

    def holder(pfx):
        shutil.copytree(prepared, pfx, symlinks=True)
        return pfx

    _, pfx = steam_home(home, DIALOG_HOME_PREFIXES, source, 2, holder)
    env = dict(os.environ, HOME=home, WINEDEBUG="-all", MARQUELL_MESSAGES="terminal", LC_ALL="ja_JP.UTF-8")
    for name in ("WINEPREFIX", "WINEARCH", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
        env.pop(name, None)

    def time_to_dialog(command, extra):
        # Wine itself now and then shows nothing (under load it may die as
        # a program starts): such a run is made again, and said.
        for _ in range(3):
            wine_tools.stop(pfx)
            watcher = Watcher()
            try:
                started = time.monotonic()
                process = subprocess.Popen(command, env=dict(env, **extra), stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                shown = watcher.wait(TITLE, 60)
            finally:
                watcher.close()
            wine_tools.stop(pfx)
            process.wait(60)
            if shown is not None:
                return (shown - started) * 1000
            print("no dialog appeared, run again: %s" % " ".join(command), file=sys.stderr)
        raise RuntimeError("the dialog did not appear, three times: %s" % " ".join(command))

    first = releases[0][1]
    direct = ["wine", os.path.join(first, "MarquellConfig-x64.exe")]
    cases = [("wine", lambda: time_to_dialog(direct, {"WINEPREFIX": pfx}))]
    for name, release in releases:
        launcher = [os.path.join(release, "marquell-config")]
        cases.append((name, lambda launcher=launcher: time_to_dialog(launcher, {})))
    medians = alternated(runs, cases)
    wine_tools.stop(pfx)
    return medians, os.path.getsize(os.path.join(source, "user.reg"))


# --- The table ------------------------------------------------------------------

def rows(name, own, searched, walked, dialog, searched_size, dialog_size):
    """The table's rows for one release: figure, launcher, floor, ratio."""
    def row(figure, value, floor):
        return "| %s | %.1f | %.1f | %.3f |" % (figure, value, floor, value / floor)

    home = "a prepared ~/.wine that holds the settings, a stand-in wine that ends at once, LANG=%s" % ENGLISH
    return [
        row("the launcher's own work (ms), %s; floor: python3 -E -S -c pass" % home, own[name], own["python"]),
        row("the same; floor: a bare entry (sh execs python3 -E -S, which starts wine)", own[name], own["bare"]),
        row("the same under LANG=%s (its texts in Japanese, from its catalogue); floor: the bare entry" % JAPANESE,
            own[name + " japanese"], own["bare"]),
        row("the same with %d more fonts in the prefix's External Fonts; floor: the bare entry" % FONTS,
            own[name + " fonts"], own["bare"]),
        row("the same from a release folder that the player cannot write%s; floor: from one they can"
            % (", as nobody" if nobody() else ""), own["as a player " + name + " read-only"],
            own["as a player " + name + " writable"]),
        row("its time until Wine starts (ms); floor: the bare entry's", own["until " + name], own["until bare"]),
        row("--dry-run in a home of %d Steam prefixes in %d libraries (user.reg %d KB each), the first search "
            "(ms); floor: one Python process that reads each user.reg once" % (SEARCHED, LIBRARIES,
                                                                              searched_size // 1024),
            searched[name + " first"], searched["floor"]),
        row("the same, the second search (ms); floor: the same", searched[name + " second"], searched["floor"]),
        row("--dry-run where no game launcher's rule leads, in a home of %d folders (the prefix with the settings 5 "
            "deep), the first start: the search of the home (ms); floor: find HOME -type d" % WALKED_FOLDERS,
            walked[name + " first"], walked["find"]),
        row("the same, the next start: the prefix found remembered (ms); floor: the same", walked[name + " next"],
            walked["find"]),
        row("start to dialog in a home of %d Steam prefixes (user.reg %d KB each), the prefix's wineserver stopped "
            "(ms); floor: plain wine in the prefix" % (DIALOG_HOME_PREFIXES + 1, dialog_size // 1024),
            dialog[name], dialog["wine"]),
    ]


def main():
    args = sys.argv[1:]
    against = None
    if "--against" in args:
        at = args.index("--against")
        against = args[at + 1]
        del args[at : at + 2]
    release, runs, scratch = args[0], int(args[1]), args[2]
    releases = [("release", release)] + ([("against", against)] if against else [])
    os.makedirs(scratch, exist_ok=True)
    # A folder that another user may reach, for the cases that run as one.
    own_scratch = tempfile.mkdtemp(prefix="marquell-bench.")
    try:
        own = own_work(releases, runs, own_scratch)
        searched, searched_size = search(releases, runs, scratch)
        walked = home_search(releases, runs, scratch)
        dialog, dialog_size = start_to_dialog(releases, runs, scratch)
    finally:
        for folder, _, _ in os.walk(own_scratch):
            os.chmod(folder, 0o755)  # the read-only release's, to remove it
        shutil.rmtree(own_scratch, ignore_errors=True)
    print("\n".join(rows("release", own, searched, walked, dialog, searched_size, dialog_size)))
    if against:
        print("\nThe release measured against, in the same runs:\n", file=sys.stderr)
        print("\n".join(rows("against", own, searched, walked, dialog, searched_size, dialog_size)), file=sys.stderr)


if __name__ == "__main__":
    main()
