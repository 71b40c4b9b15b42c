"""Preparing a prefix for Japanese text with the prefix's own Wine build,
and running programs there.

A prefix that its registry file shows prepared costs no Wine start at all.
Otherwise the live registry is asked first (a running wineserver may hold
what the file does not show yet), what is missing is imported with regedit,
and the result is read back.
"""

from __future__ import annotations

import os

from . import japanese_fonts, wine_registry
from .code_page import JAPANESE_LOCALE
from .messages import Messages
from .prefixes import Prefix
from .wine_builds import SYSTEM, WineBuild

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Tuple


WINE_TIMEOUT = 300


class PrepareError(Exception):
    pass


def run(command: List[str], env: Dict[str, str]) -> int:
    """Runs the program and waits for it: its exit status, or minus the
    signal that ended it. (Spawned directly: the subprocess module costs a
    start more than it gives here.)"""
    try:
        pid = os.posix_spawn(command[0], command, env)
    except OSError as error:
        raise PrepareError("%s could not be started: %s" % (command[0], error.strerror)) from None
    while True:
        try:
            _, status = os.waitpid(pid, 0)
            break
        except KeyboardInterrupt:
            continue  # Ctrl-C reaches Wine too; its end is still waited for
    if os.WIFSIGNALED(status):
        return -os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


def _quiet(command: List[str], env: Dict[str, str], cwd: str) -> None:
    """Runs a Wine tool whose output only matters when it fails."""
    import subprocess  # only for the first start in a prefix

    log = os.path.join(cwd, "wine.log")
    try:
        with open(log, "wb") as output:
            status = subprocess.call(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=output,
                                     stderr=subprocess.STDOUT, timeout=WINE_TIMEOUT)
    except (OSError, subprocess.TimeoutExpired) as error:
        raise PrepareError("%s did not run: %s" % (" ".join(command), error)) from None
    if status != 0:
        with open(log, encoding="utf-8", errors="replace") as output:
            said = "".join("\n    " + line.rstrip("\r\n") for line in output if line.strip())
        raise PrepareError("%s failed (status %d)%s" % (" ".join(command), status, said))


def _export(wine: List[str], env: Dict[str, str], scratch: str) -> wine_registry.Registry:
    target = os.path.join(scratch, "fonts.reg")
    if os.path.exists(target):
        os.remove(target)
    _quiet(wine + ["regedit", "/E", "fonts.reg", "HKEY_CURRENT_USER\\" + japanese_fonts.FONTS_KEY], env, scratch)
    if not os.path.exists(target):
        return wine_registry.Registry()  # a prefix without the key yet
    return wine_registry.read_export(target, "HKEY_CURRENT_USER")


def fonts_folder(build: WineBuild) -> Optional[str]:
    """The build's own fonts folder, to add to the font path: only the
    system's Wine needs it (Debian's does not look there itself); the
    launchers' builds find theirs."""
    if build.manager != SYSTEM:
        return None
    for folder in (build.fonts_dir, "/usr/share/wine/fonts", "/usr/local/share/wine/fonts"):
        if os.path.isfile(os.path.join(folder, "marlett.ttf")):
            return os.path.realpath(folder)
    return None


def prepare_prefix(prefix: Prefix, build: WineBuild, wine: List[str], env: Dict[str, str], messages: Messages,
                   keeps_locale: bool) -> None:
    folder = fonts_folder(build)
    registry = wine_registry.Registry()
    if prefix.exists:
        try:
            registry = wine_registry.read_saved(os.path.join(prefix.path, "user.reg"), japanese_fonts.KEYS)
        except (OSError, wine_registry.FormatError):
            registry = wine_registry.Registry()
    if not keeps_locale and japanese_fonts.users_locale(registry) not in (None, JAPANESE_LOCALE):
        messages.info(
            "With the Japanese code page, Wine resets this prefix's regional settings (date and number formats, "
            "keyboard layouts) to Japanese ones, and the next program started under your own locale resets them "
            "to its defaults. Where this system has the locales ja_JP.UTF-8 and your own, they are kept."
        )
    plan = japanese_fonts.plan(registry, folder)
    if not plan.empty:
        try:
            registry, added = _apply(folder, wine, env)
        except PrepareError as error:
            messages.warn("The prefix %s could not be prepared for Japanese text (%s); opening the dialog anyway."
                          % (prefix.path, error))
            return
        if added:
            messages.info("Prepared the Wine prefix %s for Japanese text: added %s." % (prefix.path, added))
    if not japanese_fonts.has_fitting_font(registry):
        messages.warn(
            "No Japanese font that fits Japanese dialogs whole is installed; some captions may be cut off. "
            "Install Monapo, Ume P Gothic or Mona: on Debian and Ubuntu the package %s." % japanese_fonts.FITTING_PACKAGES
        )


def _apply(folder: Optional[str], wine: List[str], env: Dict[str, str]) -> Tuple[wine_registry.Registry, str]:
    """Imports what the live registry lacks; the registry read back, and
    what was added ("" when nothing was lacking after all)."""
    import tempfile  # only for the first start in a prefix

    with tempfile.TemporaryDirectory(prefix="marquell-config.") as scratch:
        live = _export(wine, env, scratch)
        fresh = japanese_fonts.plan(live, folder)
        if fresh.empty:
            return live, ""
        with open(os.path.join(scratch, "prepare.reg"), "wb") as file:
            file.write(wine_registry.import_file(fresh.values()))
        _quiet(wine + ["regedit", "/S", "prepare.reg"], env, scratch)
        after = _export(wine, env, scratch)
        lost = japanese_fonts.missing_faces(after, fresh.faces)
        if lost:
            raise PrepareError("the replacement for %s did not reach the prefix" % ", ".join(lost))
        if fresh.path is not None and japanese_fonts.plan(after, folder).path is not None:
            raise PrepareError("the font path did not reach the prefix")
        return after, fresh.summary()


USAGE = """\
Usage: python3 -m marquell_config.prepare

Prepares the Wine prefix $WINEPREFIX (else ~/.wine) for Japanese text with
the Wine on the PATH, as the launcher prepares a prefix before it opens the
dialog: font replacements for the Japanese Windows font names that have
none, and Wine's fonts folder in the font path. Prints what it added."""


def main(argv: Optional[List[str]] = None) -> int:
    import sys

    from . import code_page
    from .wine_builds import system_wine

    args = sys.argv[1:] if argv is None else argv
    if args in (["-h"], ["--help"]):
        print(USAGE)
        return 0
    if args:
        sys.stderr.write("unknown arguments: %s (see --help)\n" % " ".join(args))
        return 2
    build = system_wine()
    if build is None:
        sys.stderr.write("wine is not on the PATH\n")
        return 1
    env = dict(os.environ)
    prefix = Prefix(env.get("WINEPREFIX") or os.path.join(os.path.expanduser("~"), ".wine"))
    env["WINEPREFIX"] = prefix.path
    env.setdefault("WINEDEBUG", "-all")
    env, keeps_locale = code_page.japanese_environment(env)
    messages = Messages(sys.stderr)
    prepare_prefix(prefix, build, build.command_line(True, prefix.path), env, messages, keeps_locale)
    return 1 if messages.failed else 0


if __name__ == "__main__":
    raise SystemExit(main())
