"""X's xmessage, the dialog tool of last resort, as the launcher starts it:
in Xaw's international mode with a font set and a UTF-8 locale, which is
what makes it show UTF-8 text (Japanese where the X server has the Unicode
fixed fonts: tried under Xvfb with this machine's xmessage, whose text
without them shows each byte as a character), and with lines wrapped
before it, a wide character counting as two columns, since it makes its
window as wide as the longest line. A stand-in records how it was started;
the real one waits for a person."""

import unicodedata

import pytest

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
    """How xmessage was started: (its text, its -buttons). Return presses
    its default button, which is one of them."""
    given, arguments = call[1:4], call[4:]
    assert given[0] == locale
    assert "*international: true" in arguments and any(word.startswith("*fontSet: ") for word in arguments)
    text = arguments[-1]
    assert max(columns(line) for line in text.splitlines()) <= 80
    buttons = arguments[arguments.index("-buttons") + 1]
    assert "-default" in arguments
    assert arguments[arguments.index("-default") + 1] in [button.rsplit(":", 1)[0] for button in buttons.split(",")]
    return text, buttons


def assert_wrapped(text, shown):
    """shown is text with lines broken, each within 80 columns: at a space
    (which the break takes) where the next word would not have fitted, or
    inside a word longer than the rest of the line; no character lost, a
    blank line kept."""
    lines = shown.split("\n")
    at = 0
    for paragraph in text.split("\n"):
        begun = 0
        while True:
            line = lines[at]
            at += 1
            assert paragraph.startswith(line, begun), (line, paragraph[begun:])
            begun += len(line)
            if begun == len(paragraph):
                break
            if paragraph[begun] == " ":
                word = paragraph[begun + 1 :].split(" ", 1)[0]
                assert columns(line) + 1 + columns(word) > 80, "%r broken before %r, which fits" % (line, word)
                begun += 1
    assert at == len(lines)


def test_xmessage_asks_whether_to_open_wines_default_prefix(release, tmp_path, machine, wine):
    home = tmp_path / "home"
    home.mkdir()
    asked = xmessage(machine, 1)
    status, _ = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None, LC_ALL="C",
                              LANG="C")
    (call,) = stand_ins.calls(asked)
    text, buttons = assert_readable(call, "C.UTF-8")
    assert status == 0 and buttons == "Make it and open:0,Cancel:1" and "does not exist either" in " ".join(text.split())


# A refusal that names a game by a name longer than a line, without a
# space: in the player's language (the player's own UTF-8 locale kept), its
# sentence that nothing was changed, then what to do after a blank line.
REFUSALS = {
    "English": ("en_US.UTF-8", "マークエル" + "・とても長い日本語の名前のゲーム" * 3, "Nothing was changed."),
    "Japanese, the name in full-width letters": ("ja_JP.UTF-8", "Ｍａｒｑｕｅｌｌ　ＦＵＬＬ・ＷＩＤＴＨ" * 3,
                                                  "何も変更していません。"),
}


@pytest.mark.parametrize("language", sorted(REFUSALS))
def test_xmessage_shows_a_refusal_in_lines_it_can_show(release, tmp_path, sketch, machine, wine, language):
    locale, game, unchanged = REFUSALS[language]
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    homes.stamp_prefix(steam.add_game(480, game, sketch), "1234567890")
    shown = xmessage(machine, 0)
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None, LANG=locale,
                                   LC_ALL=None)
    (call,) = stand_ins.calls(shown)
    text, buttons = assert_readable(call, "")
    assert status == 1 and buttons == "OK:0"
    said = output[output.rindex("marquell-config: ") + len("marquell-config: ") :].rstrip("\n")
    assert game in said and unchanged + "\n\n" in said  # what happened, then what to do
    assert_wrapped(said, text)
