"""Preparing a prefix for Japanese text with the prefix's own Wine build.

A prefix that its registry file shows prepared costs no Wine start at all.
Otherwise the live registry is asked first (a running wineserver may hold
what the file does not show yet), what is missing is imported with regedit,
and the result is read back.

Then, where Wine would find no family that fits Japanese dialogs whole,
neither among the fonts that fontconfig shows it (which the registry lists,
once Wine has started in the prefix: in a new one, after the import) nor in
the prefix's own fonts folder, the release's font is copied there.
"""

from __future__ import annotations

import os

from .. import scratch_folders
from ..files import REGISTRY_LIMIT, read_file
from ..formats import wine_registry
from ..wine.builds import SYSTEM, WineBuild
from ..wine.drives import windows_path
from ..wine.process import WineError, run_quietly
from ..wine.registry_files import RegistryFiles
from ..player.language import _, sentences
from ..player.visible import escaped
from . import code_page, fonts

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Tuple

    from ..player.messages import Messages
    from ..wine.prefix import Prefix
    from .saved import Imported


class PreparationError(Exception):
    """What was imported did not reach the prefix."""


def fonts_folder(build: WineBuild) -> Optional[str]:
    """The build's own fonts folder, to add to the font path: only the
    system's Wine needs it (Debian's does not look there itself); the
    game launchers' builds find theirs."""
    if build.owner != SYSTEM:
        return None
    for folder in (build.fonts_dir, "/usr/share/wine/fonts", "/usr/local/share/wine/fonts"):
        if os.path.isfile(os.path.join(folder, "marlett.ttf")):
            return os.path.realpath(folder)
    return None


def prepare_prefix(prefix: Prefix, build: WineBuild, wine: List[str], env: Dict[str, str], messages: Messages,
                   locale_lost: Optional[str], scratch: Optional[str] = None, font: Optional[str] = None,
                   files: Optional[RegistryFiles] = None) -> Preparation:
    """Prepares the prefix: what it did (Preparation, whose report says
    it). What goes wrong is said at once.

    locale_lost: why the start cannot keep the player's locale (and so
    the prefix's regional settings), or None where it keeps it. scratch: a
    folder for the files that Wine's regedit reads and writes, where the
    temporary folders are on none of the prefix's drives. font: the fitting
    font to copy into a prefix that lacks one, by default the release's.
    files: the prefix's registry files, as the start has read them."""
    folder = fonts_folder(build)
    # A prefix whose drives do not hold the folder (winetricks' sandbox
    # takes drive Z: away) could not reach it: it gets no path there.
    seen_as = windows_path(prefix.path, folder) if folder else None
    if seen_as is None:
        folder = None
    registry = wine_registry.Registry()
    if prefix.exists:
        try:
            text = (files or RegistryFiles(prefix.path)).text("user.reg")
            if text is not None:
                registry = wine_registry.parse_saved(text, fonts.KEYS + (code_page.INTERNATIONAL_KEY,),
                                                     names_only=(fonts.EXTERNAL_FONTS_KEY,))
        except (OSError, wine_registry.FormatError):
            registry = wine_registry.Registry()
    if locale_lost and code_page.regional_settings_locale(registry) not in (None, code_page.JAPANESE_LOCALE):
        messages.info(sentences(_(
            "With the Japanese code page, Wine resets this prefix's regional settings (date and number formats, "
            "keyboard layouts) to Japanese ones, and the next program started under your own locale resets them "
            "to its defaults."), locale_lost))
    preparation = Preparation(prefix.path)
    plan = fonts.plan(registry, folder, seen_as)
    if not plan.empty:
        preparation.changed = True
        try:
            registry, imported = _apply(folder, seen_as, wine, env, scratch)
        except (WineError, PreparationError) as error:
            messages.warn(_("The prefix %(prefix)s could not be prepared for Japanese text (%(error)s); opening the "
                            "dialog anyway.") % {"prefix": escaped(prefix.path), "error": error})
            return preparation
        if imported is not None:
            from . import saved  # only where something was imported

            preparation.imported = saved.Imported(prefix.path, imported, folder, seen_as, env.get("HOME", ""))
    if not fonts.has_fitting_font(registry):
        preparation.copied, problem = _fitting_font_for(prefix, font)
        preparation.changed = preparation.changed or bool(preparation.copied)
        if problem:
            messages.warn(problem)
    return preparation


class Preparation:
    """What the preparation of a prefix did: whether it may have changed
    the prefix (Wine ran in it, which makes a new prefix, or the font was
    copied); what it imported into the prefix's live registry (which
    reaches the prefix's registry file only when Wine saves it, at its end
    or half a minute on), and the font it copied, in sentences."""

    def __init__(self, prefix: str) -> None:
        self.prefix = prefix
        self.changed = False
        self.imported: Optional[Imported] = None
        self.copied: Optional[str] = None

    def report(self, messages: Messages) -> None:
        """Says what the preparation added: once Wine has saved what it
        imported in the prefix's registry file (waiting for that), or what
        became of it."""
        values = {"prefix": escaped(self.prefix)}
        prepared = _("Prepared the Wine prefix %(prefix)s for Japanese text.") % values
        copied = [self.copied] if self.copied else []
        if self.imported is None:
            if copied:
                messages.info(sentences(prepared, *copied))
            return
        from . import saved

        added = self.imported.plan.summary()
        reached = self.imported.reached()
        if reached is saved.REACHED:
            messages.info(sentences(prepared, *added + copied))
        elif reached is saved.STILL_RUNNING:
            messages.info(sentences(prepared, *added + copied + [_(
                "Wine, which still runs in the prefix, keeps the font settings in its registry file once it "
                "saves it (when its programs end, at the latest).")]))
        else:
            if copied:
                messages.info(sentences(prepared, *copied))
            values["file"] = escaped(self.imported.file)
            messages.warn(sentences(_(
                "The font settings added to the Wine prefix %(prefix)s for Japanese text held while the dialog ran, "
                "but Wine could not save them in the prefix's registry file %(file)s (is its disk full?).") % values,
                _("The next start adds them again.")))


def _fitting_font_for(prefix: Prefix, font: Optional[str]) -> Tuple[Optional[str], Optional[str]]:
    """Unless the prefix's fonts folder holds a fitting font, copies font
    there: what was added, and what the player should know when nothing
    was, in sentences. (Its modules only for a prefix whose Wine lists no
    fitting font.)"""
    from .. import release
    from . import windows_fonts

    target_folder = windows_fonts.folder(prefix.path)
    if windows_fonts.fitting_file(target_folder) is not None:
        return None, None
    font = font or release.FONT
    if not os.path.isfile(font):
        return None, _("No Japanese font that fits Japanese dialogs whole is installed; some captions may be cut off. "
                       "Install Monapo, Ume P Gothic or Mona: on Debian and Ubuntu the package %(packages)s.") % {
            "packages": fonts.FITTING_PACKAGES}
    try:
        copy = windows_fonts.copy_release_font(prefix.path, target_folder, font)
    except OSError as error:
        return None, _("The font %(font)s could not be copied into %(folder)s (%(error)s); some captions may be cut "
                       "off.") % {"font": font, "folder": target_folder, "error": error.strerror or error}
    return _("It copied the font %(family)s, which fits Japanese dialogs whole, into the prefix as %(file)s.") % {
        "family": windows_fonts.RELEASE_FAMILY, "file": "C:\\windows\\Fonts\\" + os.path.basename(copy)}, None


def _export(wine: List[str], env: Dict[str, str], scratch: str) -> wine_registry.Registry:
    target = os.path.join(scratch, "fonts.reg")
    if os.path.exists(target):
        os.remove(target)
    run_quietly(wine + ["regedit", "/E", "fonts.reg", "HKEY_CURRENT_USER\\" + fonts.FONTS_KEY], env, scratch)
    if not os.path.exists(target):
        return wine_registry.Registry()  # a prefix without the key yet
    try:
        return wine_registry.read_export(read_file(target, REGISTRY_LIMIT), "HKEY_CURRENT_USER")
    except (wine_registry.FormatError, UnicodeDecodeError) as error:
        raise PreparationError(_("what Wine's regedit exported of the font settings could not be read: %(error)s") % {
            "error": error})


def _apply(folder: Optional[str], seen_as: Optional[str], wine: List[str], env: Dict[str, str],
           scratch_parent: Optional[str]) -> Tuple[wine_registry.Registry, Optional[fonts.Plan]]:
    """Imports what the live registry lacks; the registry read back, and
    what was imported (None when nothing was lacking after all)."""
    if scratch_parent:
        os.makedirs(scratch_parent, exist_ok=True)
    with scratch_folders.Folder(scratch_parent) as scratch:
        live = _export(wine, env, scratch)
        fresh = fonts.plan(live, folder, seen_as)
        if fresh.empty:
            return live, None
        with open(os.path.join(scratch, "prepare.reg"), "wb") as file:
            file.write(wine_registry.import_file(fresh.values()))
        run_quietly(wine + ["regedit", "/S", "prepare.reg"], env, scratch)
        after = _export(wine, env, scratch)
        lost = fonts.missing_faces(after, fresh.faces)
        if lost:
            raise PreparationError(_("the replacement for %(faces)s did not reach the prefix") % {
                "faces": _(", ").join(lost)})
        if fresh.path is not None and fonts.plan(after, folder, seen_as).path is not None:
            raise PreparationError(_("the font path did not reach the prefix"))
        return after, fresh
