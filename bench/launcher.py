"""Usage: bench/launcher.py RELEASE_FOLDER RUNS SCRATCH

Measures the Linux launcher of the unpacked release, on the display in
DISPLAY, and prints the rows of bench/results.md's launcher table:

- Start to dialog: from starting the launcher until the dialog's window is
  on the display, against starting the program with plain wine, in the same
  prefix, which the launcher has prepared before; the two alternate, and the
  prefix's wineserver is stopped before each run, as when a player starts
  it. The window is heard from the X server, not polled.
- The launcher's own work: the same start with a stand-in wine on the PATH
  that ends at once, against that stand-in started alone; Wine's start,
  which varies by tens of milliseconds from run to run, is left out.
- The search: the launcher's --dry-run in a home with 300 Steam prefixes of
  300 KB registry files each, in Steam's real layout (~/.steam/steam and
  ~/.steam/root linked to ~/.local/share/Steam, both libraryfolders.vdf
  files listing it); one of them holds Marquell's settings.

It only measures: nothing here passes or fails on time.
"""

import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "launcher"))

import homes  # noqa: E402
import wine_tools  # noqa: E402
from x11_windows import Watcher  # noqa: E402

TITLE = "Marquellﾚｼﾞｽﾄﾘ操作ﾂｰﾙ"
PREFIXES = 300
USER_REG_BYTES = 300 * 1024


def environment(home, prefix):
    env = dict(os.environ, HOME=home, WINEPREFIX=prefix, WINEDEBUG="-all", MARQUELL_MESSAGES="terminal",
               LC_ALL="ja_JP.UTF-8")
    env.pop("WINEARCH", None)
    return env


def time_to_dialog(command, env, prefix):
    """Seconds from starting command until the dialog is on the display;
    then everything in the prefix is ended."""
    wine_tools.stop(prefix)
    watcher = Watcher()
    try:
        started = time.monotonic()
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        shown = watcher.wait(TITLE, 120)
    finally:
        watcher.close()
    wine_tools.stop(prefix)
    process.wait(60)
    if shown is None:
        raise RuntimeError("the dialog did not appear: %s" % " ".join(command))
    return shown - started


def start_to_dialog(release, runs, scratch):
    home = os.path.join(scratch, "home")
    prefix = os.path.join(scratch, "prefix")
    os.makedirs(home, exist_ok=True)
    env = environment(home, prefix)
    launcher = [os.path.join(release, "marquell-config")]
    direct = ["wine", os.path.join(release, "MarquellConfig-x64.exe")]
    time_to_dialog(launcher, env, prefix)  # makes and prepares the prefix
    times = {"launcher": [], "wine": []}
    for run in range(runs):
        order = [("launcher", launcher), ("wine", direct)]
        for name, command in order if run % 2 == 0 else reversed(order):
            times[name].append(time_to_dialog(command, env, prefix))
    wine_tools.stop(prefix)
    return statistics.median(times["launcher"]), statistics.median(times["wine"])


def own_work(release, runs, scratch):
    """Milliseconds from starting the launcher until its stand-in wine has
    run and ended, and the stand-in's own."""
    stand_in = homes.write(os.path.join(scratch, "stand-in", "wine"), "#!/bin/sh\nexit 0\n")
    os.chmod(stand_in, 0o755)
    env = environment(os.path.join(scratch, "home"), os.path.join(scratch, "prefix"))
    env["PATH"] = os.path.dirname(stand_in) + os.pathsep + env["PATH"]
    times = {"launcher": [], "wine": []}
    commands = {"launcher": [os.path.join(release, "marquell-config")], "wine": [stand_in]}
    for run in range(runs + 1):
        for name in ("launcher", "wine") if run % 2 == 0 else ("wine", "launcher"):
            started = time.monotonic()
            subprocess.run(commands[name], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            if run:
                times[name].append(time.monotonic() - started)
    return statistics.median(times["launcher"]), statistics.median(times["wine"])


def large_user_reg(scratch):
    """A user.reg of at least USER_REG_BYTES, saved by this machine's
    wineserver: a game's settings imported, key after key, until it is."""
    prefix = os.path.join(scratch, "large")
    wine_tools.make_prefix(prefix)
    index = 0
    while os.path.getsize(os.path.join(prefix, "user.reg")) < USER_REG_BYTES:
        lines = ["Windows Registry Editor Version 5.00", ""]
        for index in range(index, index + 1000):
            lines += ["[HKEY_CURRENT_USER\\Software\\Game Studio\\Settings %d]" % index,
                      '"Option %d"="%s"' % (index, "value of a game's own setting " * 3), ""]
        index += 1
        with open(os.path.join(scratch, "large.reg"), "w", encoding="utf-16") as file:
            file.write("\r\n".join(lines))
        subprocess.run(["wine", "regedit", "/S", "large.reg"], cwd=scratch, env=wine_tools.environment(prefix),
                       check=True)
        wine_tools.stop(prefix)
    return prefix


def search(release, runs, scratch):
    source = large_user_reg(scratch)
    home = os.path.join(scratch, "steam-home")
    steam = homes.SteamHome(home)

    def copy(pfx):
        os.makedirs(pfx)
        shutil.copy2(os.path.join(source, "user.reg"), os.path.join(pfx, "user.reg"))
        shutil.copy2(os.path.join(source, ".update-timestamp"), os.path.join(pfx, ".update-timestamp"))
        # Only its header is read; one file, linked, spares 900 MB.
        os.link(os.path.join(source, "system.reg"), os.path.join(pfx, "system.reg"))
        return pfx

    for app in range(PREFIXES):
        steam.add_game(100000 + app, "Game %d" % app, copy)
    holder = steam.add_game(2000000, "Marquell", lambda pfx: shutil.copytree(source, pfx, symlinks=True) and pfx)
    wine_tools.reg_add(holder, "HKCU\\Software\\Tessaline\\Marquell", "FullScreen", "REG_DWORD", "0")
    wine_tools.stop(holder)
    size = os.path.getsize(os.path.join(steam.compatdata(100000), "pfx", "user.reg"))
    env = dict(os.environ, HOME=home, MARQUELL_MESSAGES="terminal")
    env.pop("WINEPREFIX", None)
    command = [os.path.join(release, "marquell-config"), "--dry-run"]
    times = []
    for _ in range(runs + 1):
        started = time.monotonic()
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=True)
        times.append(time.monotonic() - started)
        if ("prefix: %s" % os.path.realpath(holder)).encode() not in done.stdout:
            raise RuntimeError("the search did not find the prefix: %s" % done.stdout.decode())
    return statistics.median(times[1:]), size


def main():
    release, runs, scratch = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    launcher, direct = start_to_dialog(release, runs, scratch)
    own, stand_in = own_work(release, runs, scratch)
    found, size = search(release, runs, scratch)
    print("| start to dialog (ms) | %.1f | %.1f | %.3f |" % (launcher * 1000, direct * 1000, launcher / direct))
    print("| the launcher's own work, with a stand-in wine that ends at once (ms) | %.1f | %.1f | |"
          % (own * 1000, stand_in * 1000))
    print("| --dry-run in a home with %d Steam prefixes (user.reg %d KB each) and the one with the settings, "
          "Steam's linked layout (ms) | %.1f | | |" % (PREFIXES, size // 1024, found * 1000))


if __name__ == "__main__":
    main()
