"""Stand-ins for programs that a case cannot run for real (a game
launcher's Wine build, the desktop's dialog tool, which waits for a person),
all written here: each records how it was called, then either runs a real
program with the same arguments or answers as it was told to, as the real
one would: with its exit status, with nothing for ever (hangs), with a
failure of its own.

What a person would see of a dialog tool's call is read from its record by
the tool's own rules (DialogTool.shown): zenity shows the text of a message
without --no-markup as Pango markup, and so shows nothing at all for a text
that is no valid markup (a bare & or <), as GNOME's zenity does.
"""

import os
import shlex
import shutil

SEPARATOR = "\037"  # between the fields of a recorded call
END = "\036\n"  # after each call (its fields may hold line breaks)
# How long a stand-in that hangs waits: far longer than any case lasts.
HANG_SECONDS = 3600


def program(path, record=None, run=None, answer="", status=0, variables=(), first=None, hangs=False):
    """Writes the stand-in at path. A call records (where record names a
    file) its own path, the environment variables named in variables and
    its arguments; then runs the shell line first, if any (which may answer
    some calls itself); then hangs (waits HANG_SECONDS, as a tool that never
    ends), runs the program run, or prints answer and exits with status."""
    fields = ['"$0"'] + ['"${%s:-}"' % name for name in variables]
    lines = ["#!/bin/sh"]
    if record:
        lines.append("{ for field in %s \"$@\"; do printf '%%s\\037' \"$field\"; done; printf '\\036\\n'; } >>%s"
                     % (" ".join(fields), shlex.quote(record)))
    if first:
        lines.append(first)
    if hangs:
        lines.append(hang())
    elif run:
        lines.append('exec %s "$@"' % shlex.quote(run))
    else:
        lines += ["printf '%%s' %s" % shlex.quote(answer), "exit %d" % status]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write("\n".join(lines) + "\n")
    os.chmod(path, 0o755)
    return path


def hang():
    """The shell line that waits for ever in the stand-in's own process, so
    that what ends it (a time-out's kill) ends the wait too."""
    return "exec %s %d" % (shlex.quote(shutil.which("sleep") or "/bin/sleep"), HANG_SECONDS)


def calls(record):
    """Each recorded call as the list of its fields: the program's path,
    the variables asked for, then its arguments."""
    if not os.path.exists(record):
        return []
    with open(record, encoding="utf-8") as file:
        return [call.split(SEPARATOR)[:-1] for call in file.read().split(END)[:-1]]


# --- Wine ----------------------------------------------------------------

# What a stand-in Wine records of each call besides its arguments: the
# environment that the launcher gave it.
WINE_VARIABLES = ("WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLPATH", "WINEESYNC", "WINEFSYNC",
                  "LD_LIBRARY_PATH", "PATH", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "DISPLAY")

# What a stand-in Wine's regedit may do instead of what the real one does.
REGEDIT = {
    None: None,
    # Wine's regedit failing, as it says it.
    "fails": "printf '%s\\n' 'err:regedit: the registry could not be opened' >&2; exit 1",
    # A regedit that never ends (a wineserver that hangs), its process id
    # left beside the record of calls (RECORD.hung).
    "hangs": "echo $$ >>{hung}; " + hang(),
    # An export that is not what Wine writes (the real one cannot be made to).
    "writes a broken export": '[ "$2" = /E ] && printf "\\377\\376W\\0h\\0a\\0t\\0?\\0" >"$3"; exit 0',
}


def wine(path, record, run=None, status=0, regedit=None, hangs=False):
    """A stand-in Wine at path that records its calls (with WINE_VARIABLES)
    and runs the program run (this machine's Wine) or, without it, ends at
    once with status, as if the dialog had been closed (or hangs). Its
    regedit does what REGEDIT[regedit] says, where that is not None."""
    first = None
    if REGEDIT[regedit] is not None:
        first = 'if [ "${1:-}" = regedit ]; then %s; fi' % REGEDIT[regedit].format(hung=shlex.quote(record + ".hung"))
    return program(path, record, run=run, status=status, variables=WINE_VARIABLES, first=first, hangs=hangs)


def wine_inf(path, stamp):
    """A build's share/wine/wine.inf at path, dated stamp (its seconds), as
    the prefixes it sets up remember it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write("[Version]\nSignature=\"$CHICAGO$\"\n")
    os.utime(path, (int(stamp), int(stamp)))
    return path


def wine_calls(record):
    """Each call of a stand-in Wine: a dict of its variables, its program
    under "program" and its arguments under "arguments"."""
    found = []
    for call in calls(record):
        variables = dict(zip(WINE_VARIABLES, call[1 : 1 + len(WINE_VARIABLES)]))
        variables["program"] = call[0]
        variables["arguments"] = call[1 + len(WINE_VARIABLES) :]
        found.append(variables)
    return found


# --- The desktop's dialog tools ------------------------------------------

class Shown:
    """What a person sees of one call of a dialog tool: its kind ("info",
    "warning", "error", "list", "question"; None for xmessage, which has no
    kinds), its title and its text."""

    def __init__(self, kind, title, text, fits=True, buttons=(), default=None):
        self.kind, self.title, self.text = kind, title, text
        # Whether the window is sized for reading, not stretched to the
        # text's longest paragraph.
        self.fits = fits
        # The labels of its buttons, and the one that Return presses.
        self.buttons, self.default = list(buttons), default

    def __repr__(self):
        return "Shown(%r, %r, %r)" % (self.kind, self.title, self.text)

    def says(self, words):
        """Whether the text holds words, however its lines were broken (the
        launcher breaks xmessage's lines itself, inside a long path too)."""
        return "".join(words.split()) in "".join(self.text.split())


class DialogTool:
    """A stand-in dialog tool's record: how it was called, and what it
    showed."""

    def __init__(self, name, record):
        self.name = name
        self.record = record

    def calls(self):
        """Each call's arguments."""
        return [call[1:] for call in calls(self.record)]

    def shown(self):
        """What each call showed, by the real tool's rules."""
        return [_SHOWN_BY[self.name](arguments) for arguments in self.calls()]


def _option(arguments, name):
    """The value given to the option name, as --name VALUE or --name=VALUE."""
    for index, argument in enumerate(arguments):
        if argument == name and index + 1 < len(arguments):
            return arguments[index + 1]
        if argument.startswith(name + "="):
            return argument[len(name) + 1 :]
    return None


# Pango's markup tags (pango_parse_markup): any other tag makes the markup
# invalid.
_PANGO_TAGS = {"markup", "span", "b", "big", "i", "s", "sub", "sup", "small", "tt", "u"}


def pango_text(markup):
    """The text that Pango markup stands for, or None where it is no valid
    markup (GMarkup's rules: & begins an entity, < a tag)."""
    import xml.etree.ElementTree as ElementTree

    try:
        root = ElementTree.fromstring("<markup>%s</markup>" % markup)
    except ElementTree.ParseError:
        return None
    if any(element.tag not in _PANGO_TAGS for element in root.iter()):
        return None
    return "".join(root.itertext())


def g_strcompress(text):
    """GLib's g_strcompress, which zenity applies to a text it shows as
    markup: C escapes undone, a backslash before any other character
    dropped."""
    import gi

    gi.require_version("GLib", "2.0")
    from gi.repository import GLib

    return GLib.strcompress(text)


def _zenity_shows(arguments):
    # zenity 3.44 (src/msg.c): --no-markup sets the label's text as it is;
    # otherwise g_strcompress(text) is set as markup, and GTK shows nothing
    # where the markup is not valid. The list's text is always markup
    # (src/tree.c).
    kind = next((name[2:] for name in ("--info", "--warning", "--error", "--list", "--question") if name in arguments),
                None)
    text = _option(arguments, "--text") or ""
    if "--no-markup" not in arguments or kind == "list":
        text = pango_text(g_strcompress(text)) or ""
    # A message (not the list, which is given its size) is wrapped at 60
    # characters only without --width; with it, zenity asks only for that
    # width at least, and the label's natural width, its longest paragraph
    # on one line, wins: a refusal seen here filled a 1280-pixel screen,
    # and took 516 pixels without --width.
    fits = kind == "list" or _option(arguments, "--width") is None
    buttons, default = [], None
    if kind == "question":
        # Return presses the OK label's button, the Cancel label's with
        # --default-cancel (zenity 3.44's src/msg.c).
        buttons = [_option(arguments, "--ok-label") or "Yes", _option(arguments, "--cancel-label") or "No"]
        default = buttons[1 if "--default-cancel" in arguments else 0]
    return Shown(kind, _option(arguments, "--title"), text, fits, buttons, default)


def kdialog_text(text):
    """kdialog's reading of a text (Utils::parseString): \\\\ and \\n are a
    backslash and a line break, any other backslash stays."""
    result, escaped = "", False
    for character in text:
        if escaped:
            result += {"\\": "\\", "n": "\n"}.get(character, "\\" + character)
            escaped = False
        elif character == "\\":
            escaped = True
        else:
            result += character
    return result


def _kdialog_shows(arguments):
    kinds = {"--msgbox": "info", "--sorry": "warning", "--error": "error", "--radiolist": "list",
             "--yesno": "question"}
    for option, kind in kinds.items():
        text = _option(arguments, option)
        if text is not None:
            buttons, default = [], None
            if kind == "question":
                # Its yes is always the default button (kdialog.cpp gives
                # the question no other).
                buttons = [_option(arguments, "--yes-label") or "Yes", _option(arguments, "--no-label") or "No"]
                default = buttons[0]
            return Shown(kind, _option(arguments, "--title"), kdialog_text(text), buttons=buttons, default=default)
    return Shown(None, _option(arguments, "--title"), "")


def _xmessage_shows(arguments):
    # xmessage's own options take a value each, but -center and -nearmouse;
    # the rest of the line is the message, its words joined by spaces.
    words, index = [], 0
    while index < len(arguments):
        if arguments[index] in ("-center", "-nearmouse", "-print"):
            index += 1
        elif arguments[index].startswith("-"):
            index += 2
        else:
            words.append(arguments[index])
            index += 1
    # -buttons LABEL:STATUS,...; Return presses the button that -default
    # names (none without it).
    buttons = [button.rsplit(":", 1)[0] for button in (_option(arguments, "-buttons") or "").split(",") if button]
    return Shown(None, _option(arguments, "-title"), " ".join(words), buttons=buttons,
                 default=_option(arguments, "-default"))


_SHOWN_BY = {"zenity": _zenity_shows, "kdialog": _kdialog_shows, "xmessage": _xmessage_shows}


def shown_by(name, arguments):
    """What the dialog tool name shows when called with arguments."""
    return _SHOWN_BY[name](arguments)
