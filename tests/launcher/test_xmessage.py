"""X's xmessage, the dialog tool of last resort, as the launcher starts it:
in Xaw's international mode with a font set and a UTF-8 locale, which is
what makes it show UTF-8 text (Japanese where the X server has a font that
draws it: tried under Xvfb with this machine's xmessage, whose text without
one shows every Japanese character as the JIS code's ASCII signs), in
English where the X server has no such font, and with lines broken before
it, where a reader would break them, a wide character counting as two
columns, since it makes its window as wide as the longest line. A stand-in
records how it was started; the real one waits for a person. The X servers
are the cases' own (x_servers.py), with the fonts that each case says."""

import subprocess
import unicodedata

import pytest

import homes
import players
import stand_ins
import x_servers
from marquell_config.player import line_breaks


def xmessage(machine, status):
    """A stand-in xmessage, the machine's only dialog tool, that answers
    with status and records the locale it was given; its record."""
    return machine.stand_in("xmessage", status=status, variables=("LC_ALL", "LC_CTYPE", "LANG"))


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def assert_readable(call, locale):
    """How xmessage was started: (its text, what it shows). Return presses
    its default button, which is one of them."""
    given, arguments = call[1:4], call[4:]
    assert given[0] == locale
    assert "*international: true" in arguments and any(word.startswith("*fontSet: ") for word in arguments)
    text = arguments[-1]
    for line in text.splitlines():
        # Longer only where a path, which is never broken, has a line (or,
        # in a command, its word) of its own.
        word = line.strip().rstrip("\\").strip()
        path = word.partition("=")[2] or word  # (a variable's value too)
        assert columns(line) <= 80 or (" " not in word and path.lstrip("(（").startswith(("/", "~/"))), line
    shown = stand_ins.shown_by("xmessage", arguments)
    assert shown.default in shown.buttons, arguments
    return text, shown


def assert_wrapped(text, shown):
    """shown is text with its lines broken where a reader would break them:
    a paragraph at a space (which the break takes) where the next word, if
    it is one of narrow letters (a piece that is never broken), would not
    have fitted in 80 columns, or between two wide characters; a command
    (an indented paragraph longer than a line) only between its words,
    each line but its last continued with the shell's backslash; no
    character lost, a blank line kept."""
    lines = shown.split("\n")
    at = 0
    for paragraph in text.split("\n"):
        if paragraph.startswith(" ") and columns(paragraph) > 80:
            indent = paragraph[: len(paragraph) - len(paragraph.lstrip(" "))]
            words = []
            while True:
                line = lines[at]
                at += 1
                assert line.startswith(indent + ("    " if words else "")), line
                continued = line.endswith(" \\")
                words.append((line[:-2] if continued else line).strip())
                if not continued:
                    break
            assert " ".join(words) == paragraph.strip(), (words, paragraph)
            continue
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
                if columns(word) == len(word):
                    assert columns(line) + 1 + columns(word) > 80, "%r broken before %r, which fits" % (line, word)
                begun += 1
    assert at == len(lines)


@pytest.fixture(scope="module")
def x_server(tmp_path_factory):
    """x_server(fonts): the display of an X server with only its built-in
    fonts ("built-ins") or with a Japanese one too ("a Japanese font")."""
    servers = {}

    def display(fonts):
        if fonts not in servers:
            font_path = "built-ins"
            if fonts == "a Japanese font":
                font_path = x_servers.japanese_font(str(tmp_path_factory.mktemp("fonts"))) + ",built-ins"
            servers[fonts] = x_servers.XServer(font_path)
        return servers[fonts].display

    yield display
    for server in servers.values():
        server.stop()


def test_xmessage_asks_whether_to_open_wines_default_prefix(release, tmp_path, machine, wine):
    home = tmp_path / "home"
    home.mkdir()
    asked = xmessage(machine, 1)
    status, _ = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None, LC_ALL="C",
                              LANG="C")
    (call,) = stand_ins.calls(asked)
    text, shown = assert_readable(call, "C.UTF-8")
    assert status == 0 and shown.buttons == ["Make it and open", "Cancel"] and "does not exist either" in shown.text
    assert shown.default == "Cancel"  # Return makes no new prefix


# A refusal that names a game by a name longer than a line, without a
# space: in the player's language (the player's own UTF-8 locale kept), on
# an X server that draws it, its sentence that nothing was changed, then
# what to do after a blank line, and the command to copy.
REFUSALS = {
    "English": ("en_US.UTF-8", "built-ins", "マークエル" + "・とても長い日本語の名前のゲーム" * 3,
                "Nothing was changed."),
    "Japanese, the name in full-width letters": ("ja_JP.UTF-8", "a Japanese font",
                                                  "Ｍａｒｑｕｅｌｌ　ＦＵＬＬ・ＷＩＤＴＨ" * 3, "何も変更していません。"),
}


@pytest.mark.parametrize("language", sorted(REFUSALS))
def test_xmessage_shows_a_refusal_in_lines_it_can_show(release, tmp_path, sketch, machine, wine, x_server, language):
    locale, fonts, game, unchanged = REFUSALS[language]
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    homes.stamp_prefix(steam.add_game(480, game, sketch), "1234567890")
    shown = xmessage(machine, 0)
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None, LANG=locale,
                                   LC_ALL=None, DISPLAY=x_server(fonts))
    (call,) = stand_ins.calls(shown)
    text, shown = assert_readable(call, "")
    assert status == 1 and shown.buttons == ["OK"] and shown.default == "OK"
    said = output[output.rindex("marquell-config: ") + len("marquell-config: ") :].rstrip("\n")
    assert game in said and unchanged + "\n\n" in said  # what happened, then what to do
    # The command to copy, longer than a line: broken and continued.
    assert any(line.startswith("    WINEPREFIX=") and columns(line) > 80 for line in said.splitlines()), said
    assert_wrapped(said, text)


# What the question for a ~/.wine that does not exist shows, in each
# language.
QUESTION = {
    "ja": {"title": "MarquellConfig: 確認", "buttons": ["作成して開く", "キャンセル"], "words": "Wineの既定のプレフィックス"},
    "en": {"title": "MarquellConfig: question", "buttons": ["Make it and open", "Cancel"],
           "words": "Wine's default prefix"},
}
NO_JAPANESE_FONT = "This is in English: the X server has no font that draws Japanese"


@pytest.mark.parametrize("fonts, locale, language, note", [
    ("built-ins", {"LANG": "ja_JP.UTF-8"}, "en", True),
    ("a Japanese font", {"LANG": "ja_JP.UTF-8"}, "ja", False),
    ("built-ins", {"LANG": "en_US.UTF-8", "LANGUAGE": "ja"}, "en", True),
    ("built-ins", {"LANG": "en_US.UTF-8"}, "en", False),
    ("a Japanese font", {"LANG": "en_US.UTF-8"}, "en", False),
])
def test_xmessage_speaks_japanese_only_where_the_x_server_can_draw_it(release, tmp_path, machine, wine, x_server,
                                                                      fonts, locale, language, note):
    home = tmp_path / "home"
    home.mkdir()
    asked = xmessage(machine, 1)
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None,
                                   DISPLAY=x_server(fonts), **locale)
    assert status == 0, output
    (call,) = stand_ins.calls(asked)
    text, shown = assert_readable(call, "")
    expected = QUESTION[language]
    assert shown.title == expected["title"] and shown.buttons == expected["buttons"]
    assert shown.says(expected["words"]) and shown.default == expected["buttons"][1]
    assert shown.says(NO_JAPANESE_FONT) is note
    if language == "en":
        assert not any(columns(character) == 2 for character in text), text
    # The terminal's lines (which nobody reads here) in the same language.
    assert ("nothing was started" in output) is (language == "en"), output


def test_xmessage_breaks_japanese_lines_where_a_reader_would(release, tmp_path, machine, wine, x_server):
    home = tmp_path / "ホーム" / "とても長いフォルダーの名前" / "player"
    home.mkdir(parents=True)
    asked = xmessage(machine, 1)
    status, _ = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None,
                              DISPLAY=x_server("a Japanese font"), LANG="ja_JP.UTF-8")
    assert status == 0
    (call,) = stand_ins.calls(asked)
    text, shown = assert_readable(call, "")
    whole = text.replace("\n", "")
    assert whole.count("プレフィックス") == text.count("プレフィックス") >= 2  # never broken inside the word
    assert str(home / ".wine") in text.splitlines()  # the path whole, on a line of its own here
    assert all(columns(line) <= 80 for line in text.splitlines() if str(home) not in line)
    lines = text.splitlines()
    assert not any(line.startswith(("。", "、", "）", "」")) or line.endswith(("（", "「")) for line in lines), lines
    assert max(columns(line) for line in lines if "/" not in line) > 70  # the lines filled, not cut short


# Paragraphs broken for a window of so many columns, as a reader would.
LINES = [
    ("words at spaces", "one two three", 7, ["one two", "three"]),
    ("a path longer than a line whole", "see /a/long/path/to/a/prefix now", 10, ["see", "/a/long/path/to/a/prefix",
                                                                                "now"]),
    ("a command between its words, continued", "    WINEPREFIX=/x sh /y/marquell-config", 10,
     ["    WINEPREFIX=/x \\", "        sh \\", "        /y/marquell-config"]),
    ("a wide character two columns", "日本語の文", 6, ["日本語", "の文"]),
    ("a katakana word whole where another place fits", "ああああプレフィックス", 16, ["ああああ", "プレフィックス"]),
    ("after a Latin word", "Wineのプレフィックス", 14, ["Wineの", "プレフィックス"]),
    ("a katakana word longer than a line inside", "プレフィックス", 8, ["プレ", "フィック", "ス"]),
    ("no line begins with a full stop", "あいうえおかきくけこ。", 20, ["あいうえおかきくけ", "こ。"]),
    ("no line ends with an opening bracket", "あいうえおかきく「けこ」", 18, ["あいうえおかきく", "「けこ」"]),
    ("paragraphs apart", "あいう\n\nえお", 4, ["あい", "う", "", "えお"]),
    ("a path in Japanese text whole, with its brackets", "PATHにあるWine（/usr/bin/wine）でプレフィックスを更新します", 30,
     ["PATHにあるWine", "（/usr/bin/wine）で", "プレフィックスを更新します"]),
    ("a path of Japanese folders whole", "/home/ゲーム用/プレイヤー/.wine もありません", 20,
     ["/home/ゲーム用/プレイヤー/.wine", "もありません"]),
    ("a name of katakana words at its ・, its quotes kept", 'Steam (the game "マークエル・ゲーム")', 20,
     ["Steam (the game", '"マークエル・', 'ゲーム")']),
]


@pytest.mark.parametrize("text, width, expected", [row[1:] for row in LINES], ids=[row[0] for row in LINES])
def test_lines_break_where_a_reader_breaks_them(text, width, expected):
    assert line_breaks.lines(text, width) == expected


def test_a_command_broken_into_lines_runs_as_the_whole_one():
    """Its lines, copied into a shell, give the same words."""
    command = "    printf '[%s]' 'a folder/with spaces and \"quotes\"' /a/long/path/to/a/prefix \"$HOME\" it\\'s x=1"
    broken = line_breaks.lines(command, 24)
    assert len(broken) > 3 and all(line.endswith(" \\") for line in broken[:-1])

    def words(text):
        return subprocess.run(["sh", "-c", text], env={"HOME": "/home/player"}, stdout=subprocess.PIPE,
                              universal_newlines=True, check=True).stdout

    assert words("\n".join(broken)) == words(command) == (
        '[a folder/with spaces and "quotes"][/a/long/path/to/a/prefix][/home/player][it\'s][x=1]')


