"""X's xmessage, the dialog tool of last resort, as the launcher starts it:
in Xaw's international mode with a font set and a UTF-8 locale, which is
what makes it show UTF-8 text (Japanese where the X server has the Unicode
fixed fonts: tried under Xvfb with this machine's xmessage, whose text
without them shows each byte as a character), and with lines wrapped
before it, a wide character counting as two columns, since it makes its
window as wide as the longest line. A stand-in records how it was started;
the real one waits for a person."""

import unicodedata

import homes
import players
import stand_ins


def xmessage(machine, status):
    """A stand-in xmessage, the machine's only dialog tool, that answers
    with status and records the locale it was given; its record."""
    return machine.stand_in("xmessage", status=status, variables=("LC_ALL", "LC_CTYPE", "LANG"))


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def assert_readable(call, locale):
    """How xmessage was started: (its text, its -buttons)."""
    given, arguments = call[1:4], call[4:]
    assert given[0] == locale
    assert "*international: true" in arguments and any(word.startswith("*fontSet: ") for word in arguments)
    text = arguments[-1]
    assert max(columns(line) for line in text.splitlines()) <= 80
    return text, arguments[arguments.index("-buttons") + 1]


def test_xmessage_asks_whether_to_open_wines_default_prefix(release, tmp_path, machine, wine):
    home = tmp_path / "home"
    home.mkdir()
    asked = xmessage(machine, 1)
    status, _ = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None, LC_ALL="C",
                              LANG="C")
    (call,) = stand_ins.calls(asked)
    text, buttons = assert_readable(call, "C.UTF-8")
    assert status == 0 and buttons == "Make it and open:0,Cancel:1" and "does not exist either" in " ".join(text.split())


def test_xmessage_shows_a_refusal_that_names_a_japanese_game_in_lines_it_can_show(release, tmp_path, sketch, machine):
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    game = "マークエル" + "・とても長い日本語の名前のゲーム" * 3  # longer than a line, without a space
    pfx = steam.add_game(480, game, sketch)
    homes.stamp_prefix(pfx, "1234567890")
    shown = xmessage(machine, 0)
    status, _ = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None, LANG="en_US.UTF-8",
                              LC_ALL=None)
    (call,) = stand_ins.calls(shown)
    text, buttons = assert_readable(call, "")  # the player's own locale, a UTF-8 one, kept
    assert status == 1 and buttons == "OK:0"
    assert game in text.replace("\n", "")
