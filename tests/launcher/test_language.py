"""The launcher speaks the player's language, from the release as a player
starts it: what reaches the desktop's dialog tool (a refusal, a warning,
the chooser's question and its column heads) and the lines on standard
error, in Japanese or English as gettext chooses by the player's locale
variables; never by the Japanese locale that the launcher gives Wine. The
dialog tool is a stand-in for zenity, which would wait for a person."""

import os
import subprocess

import pytest

import homes
import players
import stand_ins
import wine_tools

# The player's locale variables (a value None leaves the variable out), and
# the language they ask for.
LOCALES = [
    ({"LANG": "ja_JP.UTF-8"}, "ja"),
    ({"LANG": "en_US.UTF-8"}, "en"),
    ({"LANG": "C"}, "en"),
    ({"LANG": "C.UTF-8"}, "en"),
    ({"LANG": None}, "en"),
    ({"LANG": "en_US.UTF-8", "LANGUAGE": "en"}, "en"),
    ({"LANG": "ja_JP.UTF-8", "LANGUAGE": "en"}, "en"),
    ({"LANG": "ja_JP.UTF-8", "LANGUAGE": "en:ja"}, "en"),  # English first: as written, though Japanese follows
    ({"LANG": "en_US.UTF-8", "LANGUAGE": "ja"}, "ja"),
    ({"LANG": "en_US.UTF-8", "LANGUAGE": "fr:ja"}, "ja"),  # no French: the next one
    ({"LANG": "C", "LANGUAGE": "ja"}, "en"),  # as GNU gettext: C is C, whatever LANGUAGE says
    ({"LANG": "en_US.UTF-8", "LC_MESSAGES": "ja_JP.UTF-8"}, "ja"),
    ({"LANG": "ja_JP.UTF-8", "LC_ALL": "en_US.UTF-8"}, "en"),
    ({"LANG": "ja_JP.UTF-8", "LC_ALL": "C"}, "en"),
]

# What each situation shows in the dialog tool, as it reads in each
# language: (its kind, words of its text).
SHOWN = {
    "a refusal": ("error", {"ja": "ゲーム「Spacewar」", "en": 'belongs to Steam (the game "Spacewar")'}),
    "a warning": ("warning", {"ja": "は別のWineでセットアップされています", "en": "was set up by another Wine"}),
    "the chooser": ("list", {"ja": "Marquellの設定を持つWineプレフィックスが複数あります。どのプレフィックスの設定を変更しますか？",
                             "en": "Several Wine prefixes hold Marquell's settings. Which one do you want to edit?"}),
}
# A line that the situation says on standard error, in each language.
SAID = {
    "a refusal": {"ja": "何も変更していません。", "en": "Nothing was changed."},
    "a warning": {"ja": "を使います。", "en": "which holds Marquell's settings."},
    "the chooser": {"ja": "選んだWineプレフィックス", "en": "which you picked."},
}


def lay_out(situation, home, sketch, prepared_prefix):
    """The home of the situation; the chooser's answer."""
    if situation == "a refusal":
        steam = homes.SteamHome(str(home))
        homes.stamp_prefix(steam.add_game(480, "Spacewar", sketch), "1234567890")  # no build here set it up
        return ""
    if situation == "a warning":
        homes.stamp_prefix(sketch(str(home / ".wine"), source=prepared_prefix), "1234567890")  # an older Wine's
        return ""
    chosen, _ = players.two_prefixes(home, sketch, prepared_prefix)
    return chosen + "\n"


@pytest.mark.parametrize("situation", sorted(SHOWN))
@pytest.mark.parametrize("locale, language", LOCALES,
                         ids=[" ".join("%s=%s" % item for item in row[0].items()) for row in LOCALES])
def test_what_the_player_reads_is_in_their_language(release, tmp_path, sketch, prepared_prefix, machine, situation,
                                                    locale, language):
    home = tmp_path / "home"
    answer = lay_out(situation, home, sketch, prepared_prefix)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity", answer=answer)
    wine = machine.system_wine(wine_tools.inf_stamp())
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None, **locale)
    assert status == (1 if situation == "a refusal" else 0), output
    kind, words = SHOWN[situation]
    shown = [call for call in zenity.shown() if call.kind == kind]
    assert len(shown) == 1 and words[language] in shown[0].text and shown[0].fits, zenity.shown()
    other = "en" if language == "ja" else "ja"
    assert words[other] not in shown[0].text
    assert SAID[situation][language] in output and SAID[situation][other] not in output, output
    if situation == "the chooser":
        (question,) = zenity.calls()
        heads = [question[index + 1] for index, word in enumerate(question) if word == "--column"]
        # (The second, hidden, holds each row's prefix whole.)
        assert heads == (["", "", "ランチャー", "プレフィックス"] if language == "ja" else ["", "", "Kept by", "Prefix"])
    # Wine gets the Japanese code page in every language.
    for call in stand_ins.wine_calls(wine):
        assert "ja_JP.UTF-8" in (call["LC_ALL"], call["LC_CTYPE"])


@pytest.mark.parametrize("locale, language", [({"LANG": "ja_JP.UTF-8"}, "ja"), ({"LANG": "en_US.UTF-8"}, "en"),
                                              ({"LANG": "C"}, "en"), ({"LANGUAGE": "ja", "LANG": "en_US.UTF-8"}, "ja")])
def test_help_is_in_the_players_language_and_the_dry_runs_plan_explains_itself_in_it(release, tmp_path, sketch,
                                                                                      machine, wine, locale, language):
    status, output = players.start([players.launcher(release), "--help"], tmp_path / "home", **locale)
    assert status == 0 and output.startswith("使い方: " if language == "ja" else "Usage: "), output
    sketch(str(tmp_path / "home" / ".wine"))
    status, plan, output = players.dry_run(release, tmp_path / "home", machine, **locale)
    assert status == 0 and plan["prefix"] == str(tmp_path / "home" / ".wine"), output
    # For scripts: its keys, and values that are data (paths, names, yes or
    # no), as written, whatever the language; for the player whom the guide
    # sends there, its explanations in the player's language.
    lines = dict(line.split(": ", 1) for line in output.splitlines() if not line.startswith("marquell-config: "))
    assert list(lines) == ["prefix", "program", "wine", "prefix found as", "game", "new prefix", "build owner",
                           "build name", "build folder", "prefix stamp", "build hints", "proton record",
                           "build chosen as", "updates the prefix"]
    assert (lines["new prefix"], lines["build owner"], lines["build hints"], lines["proton record"],
            lines["updates the prefix"]) == ("no", "system", "none", "none", "no")
    assert lines["game"] == {"ja": "none (普通のWineのプレフィックス)", "en": "none (plain Wine's prefix)"}[language]
    assert lines["prefix found as"] == {"ja": "Marquellの設定を持つ唯一のプレフィックス",
                                        "en": "the one prefix that holds Marquell's settings"}[language]
    assert lines["build chosen as"].startswith({"ja": "このプレフィックスをセットアップしたバージョンです。",
                                                "en": "It set the prefix up: "}[language])
    said = [line for line in output.splitlines() if line.startswith("marquell-config: ")]
    assert said and all(("を使います" in line) is (language == "ja") for line in said), said
    status, plan, output = players.dry_run(release, tmp_path / "home", machine, WINEPREFIX=str(tmp_path / "new"),
                                           **locale)
    lines = dict(line.split(": ", 1) for line in output.splitlines() if not line.startswith("marquell-config: "))
    assert status == 0 and lines["new prefix"] == {"ja": "yes, Wineが新しく作成します", "en": "yes, Wine makes it"}[language]
    assert lines["prefix found as"] == {"ja": "WINEPREFIXで指定されたもの", "en": "named in WINEPREFIX"}[language]


def test_without_python_the_entry_point_speaks_japanese_through_gettexts_own_command(release, tmp_path, machine):
    machine.lacks("python3").has("gettext")
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, LANG="ja_JP.UTF-8")
    assert status == 1 and "このランチャーにはPython 3.8以降（python3）が必要です" in output, output
    machine.lacks("gettext")  # without it, as written
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, LANG="ja_JP.UTF-8")
    assert status == 1 and "The launcher needs Python 3.8 or newer" in output, output


# --- The catalogues, found and read by Python's gettext --------------------

def compiled_catalogue(folder, language, translations, *options, plural_forms="nplurals=2; plural=(n != 1);"):
    """A catalogue of language in folder, as msgfmt compiles it from a .po
    file of translations ({message: translation}, or {(singular, plural):
    [forms]})."""
    lines = ['msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"',
             '"Plural-Forms: %s\\n"' % plural_forms, ""]
    for message, translation in translations.items():
        if isinstance(message, tuple):
            lines += ['msgid "%s"' % message[0], 'msgid_plural "%s"' % message[1]]
            lines += ['msgstr[%d] "%s"' % (index, form) for index, form in enumerate(translation)]
        else:
            lines += ['msgid "%s"' % message, 'msgstr "%s"' % translation]
        lines.append("")
    po = os.path.join(str(folder), language + ".po")
    with open(po, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))
    mo = os.path.join(str(folder), language, "LC_MESSAGES", language_module().DOMAIN + ".mo")
    os.makedirs(os.path.dirname(mo), exist_ok=True)
    subprocess.run(["msgfmt", *options, "-o", mo, po], check=True)
    os.remove(po)
    return mo


def language_module():
    from marquell_config.player import language

    return language


@pytest.fixture
def language():
    """The launcher's language module, English again after the case."""
    module = language_module()
    try:
        yield module
    finally:
        module.use({"LANG": "C"})


PLURALS = ("%(count)d prefix", "%(count)d prefixes")
# A catalogue's rule of plural forms, and the form (its index) that each
# count takes by it.
PLURAL_RULES = {
    "two": ("nplurals=2; plural=(n != 1);", {0: 1, 1: 0, 2: 1, 5: 1, 21: 1}),
    "one": ("nplurals=1; plural=0;", {0: 0, 1: 0, 2: 0, 5: 0, 21: 0}),
    "three": ("nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
              {0: 2, 1: 0, 2: 1, 5: 2, 11: 2, 21: 0, 22: 1, 25: 2, 111: 2}),
}


@pytest.mark.parametrize("options", [(), ("--endianness=big",)], ids=["little-endian", "big-endian"])
@pytest.mark.parametrize("rule", sorted(PLURAL_RULES))
def test_a_catalogues_messages_and_plural_forms_are_said(tmp_path, language, options, rule):
    plural_forms, forms_by_count = PLURAL_RULES[rule]
    forms = ["%(count)d 個目", "%(count)d 個", "%(count)d 個ほど"][: int(plural_forms.split("=")[1].split(";")[0])]
    compiled_catalogue(tmp_path, "ja", {"Nothing was changed.": "何も変更していません。", "Quotes \\\" and \\\\": "「」と＼",
                                        PLURALS: forms}, *options, plural_forms=plural_forms)
    language.use({"LANG": "ja_JP.UTF-8"}, str(tmp_path))
    assert language._("Nothing was changed.") == "何も変更していません。"
    assert language._('Quotes " and \\') == "「」と＼"
    assert language._("Not in the catalogue") == "Not in the catalogue"
    for count, form in forms_by_count.items():
        assert language.ngettext(*PLURALS, count) == forms[form], count
    assert language.ngettext("%(count)d file", "%(count)d files", 2) == "%(count)d files"


@pytest.mark.parametrize("spoil", [lambda data: data[:len(data) // 2], lambda data: b"\x00" * 4 + data[4:],
                                   lambda data: data[:4] + b"\x00\x00\x07\x00" + data[8:], lambda data: data[:10]],
                         ids=["cut short", "not a catalogue", "a revision gettext does not read", "its header cut short"])
def test_a_catalogue_that_cannot_be_read_counts_as_none(tmp_path, language, spoil):
    """The next language's is taken, else the texts stay as written."""
    mo = compiled_catalogue(tmp_path, "ja", {"Nothing was changed.": "何も変更していません。"})
    compiled_catalogue(tmp_path, "pt", {"Nothing was changed.": "Nada foi alterado."})
    with open(mo, "rb") as file:
        data = file.read()
    with open(mo, "wb") as file:
        file.write(spoil(data))
    language.use({"LANG": "ja_JP.UTF-8"}, str(tmp_path))
    assert language._("Nothing was changed.") == "Nothing was changed."
    language.use({"LANG": "en_US.UTF-8", "LANGUAGE": "ja:pt"}, str(tmp_path))
    assert language._("Nothing was changed.") == "Nada foi alterado."


# The release's catalogues in this table each translate "Which?" into their
# own folder's name, and "Only in ja?" only in ja's.
CATALOGUES = ("ja", "ja_JP", "pt", "zh", "he")
# The player's locale variables, and the catalogue whose "Which?" they read
# (None: English), and whose "Only in ja?": as gettext finds a catalogue for
# each language, by Python's locale aliases too, a message that the first
# lacks taken from the next, and LANGUAGE as GNU gettext reads it.
CATALOGUES_FOUND = [
    ({"LANG": "ja_JP.UTF-8"}, "ja_JP", "ja"),  # the territory's first, then the language's
    ({"LC_ALL": "ja_JP.eucJP"}, "ja_JP", "ja"),
    ({"LANG": "ja"}, "ja_JP", "ja"),  # as Python's aliases read ja: ja_JP.eucJP
    ({"LANG": "jp_JP.UTF-8"}, "ja_JP", "ja"),  # jp is an alias of ja
    ({"LANG": "japanese"}, "ja_JP", "ja"),
    ({"LANG": "JA_JP.UTF-8"}, "ja_JP", "ja"),
    ({"LANG": "iw_IL"}, "he", None),  # iw_IL is an alias of he_IL
    ({"LANG": "en_US.UTF-8", "LANGUAGE": "fr:ja"}, "ja_JP", "ja"),  # no French: the next one
    ({"LANG": "en_US.UTF-8", "LANGUAGE": "pt_BR:zh"}, "pt", None),  # pt_BR's language, then zh, neither has it
    ({"LANG": "en_US.UTF-8", "LANGUAGE": "zh:pt"}, "zh", None),
    ({"LANG": "ja_JP.UTF-8", "LC_MESSAGES": "pt_PT.UTF-8"}, "pt", None),
    ({"LANG": "fr_FR.UTF-8"}, None, None),
    ({"LANG": "sr@latin"}, None, None),
    ({"LANG": "ja_JP.UTF-8", "LANGUAGE": "en:ja"}, None, None),  # English before Japanese
    ({"LANG": "C", "LANGUAGE": "ja"}, None, None),  # as GNU gettext: C is C, whatever LANGUAGE says
    ({"LANGUAGE": "ja"}, None, None),
]


@pytest.mark.parametrize("env, which, only_in_ja", CATALOGUES_FOUND,
                         ids=[" ".join("%s=%s" % item for item in row[0].items()) for row in CATALOGUES_FOUND])
def test_the_catalogue_is_found_as_gettext_finds_it(tmp_path, language, env, which, only_in_ja):
    for folder in CATALOGUES:
        compiled_catalogue(tmp_path, folder, dict({"Which?": folder}, **({"Only in ja?": "ja's"} if folder == "ja" else {})))
    language.use(env, str(tmp_path))
    assert language._("Which?") == (which or "Which?")
    assert language._("Only in ja?") == ("ja's" if only_in_ja else "Only in ja?")
