"""The players' guides' table of where the launcher looks for the prefix
that holds Marquell's settings, in the order it looks, made from the
launcher's own list of its sources (sources/places.py: SOURCES, each
with the places it reads, and PLAIN_WINE's) and of the steps around them (WINEPREFIX, plain
Wine's prefixes first; the search of the home, with its roots and bounds,
and Wine's default prefix last), each with what the guides say of it in
English and in Japanese. The table goes between two marker lines of each
guide; a source of the launcher that the guide does not describe, or the
other way round, is an error.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "linux"))

from marquell_config.search import home_search, home_walk  # noqa: E402
from marquell_config.sources import places as declared  # noqa: E402

BEGIN = "<!-- search-table: written by tools/make-search-table from the launcher's list of its sources -->"
END = "<!-- /search-table -->"

HEADER = {"en": ("", "Where", "What it finds there"), "ja": ("", "場所", "見つけるもの")}

# What each step finds, by the name that the code gives it: a source by
# its module in sources/; "WINEPREFIX", "plain Wine", "remembered", "home"
# and "fallback" the steps around them.
FINDS = {
    "WINEPREFIX": (
        "The prefix you name, and no other: nothing below is looked at.",
        "指定したプレフィックス。ほかは探しません。"),
    "plain Wine": (
        "Wine's default prefix and winetricks' prefixes.",
        "Wineの既定のプレフィックスと、winetricksのプレフィックス。"),
    "steam": (
        "Each game's prefix (`steamapps/compatdata/APPID/pfx`) in every library that its `libraryfolders.vdf` "
        "lists, named by its app manifest (a non-Steam game by `shortcuts.vdf`); its Protons.",
        "`libraryfolders.vdf` にあるすべてのライブラリの、各ゲームのプレフィックス"
        "（`steamapps/compatdata/APPID/pfx`）。名前はアプリのマニフェストから（Steam以外のゲームは "
        "`shortcuts.vdf` から）。SteamのProton。"),
    "lutris": (
        "Each Wine game's prefix, as its library (`pga.db`) and game files name it or Lutris finds it around the "
        "game's program, and the prefix it leaves to umu; the prefixes in `~/Games`; its runners.",
        "ライブラリ（`pga.db`）とゲームファイルが指す、またはゲームのプログラムの周りにある、Wineのゲームの"
        "プレフィックスと、umuに任せたプレフィックス。`~/Games` のプレフィックス。Lutrisのランナー。"),
    "heroic": (
        "Each game's `winePrefix` (`GamesConfig`), named by its store's title; its folder of new prefixes; its Wine "
        "and Proton builds.",
        "各ゲームの `winePrefix`（`GamesConfig`）。名前はストアのタイトルから。新しいプレフィックスの"
        "フォルダー。HeroicのWineとProton。"),
    "umu": (
        "`~/Games/umu/GAMEID`, such as `umu-default`; its Protons.",
        "`~/Games/umu/GAMEID`（`umu-default` など）。umuのProton。"),
    "bottles": (
        "Every bottle, its `Runner` as its build; its runners.",
        "すべてのボトル（`Runner` がそのバージョン）。Bottlesのランナー。"),
    "playonlinux": (
        "Every prefix in `~/.PlayOnLinux/wineprefix`; its Wine versions.",
        "`~/.PlayOnLinux/wineprefix` のすべてのプレフィックス。PlayOnLinuxのWine。"),
    "crossover": (
        "Every bottle; CrossOver's Wine.",
        "すべてのボトル。CrossOverのWine。"),
    "faugus": (
        "Each game's `prefix` in `games.json`, named by its title, with the Proton that its `runner` names; the "
        "prefixes in `~/Faugus` and in the folder that `default-prefix` names.",
        "`games.json` にある各ゲームの `prefix`。名前はそのタイトルから、バージョンは `runner` が指すProton。"
        "`~/Faugus` と `default-prefix` が指すフォルダーのプレフィックス。"),
    "legendary": (
        "The prefix that each game's settings in `config.ini` name (`wine_prefix`, `WINEPREFIX`, a Proton's "
        "`STEAM_COMPAT_DATA_PATH`), named by `installed.json`'s titles, with its `wine_executable`.",
        "`config.ini` の各ゲームの設定が指すプレフィックス（`wine_prefix`、`WINEPREFIX`、Protonの "
        "`STEAM_COMPAT_DATA_PATH`）。名前は `installed.json` のタイトルから、バージョンは `wine_executable`。"),
    "minigalaxy": (
        "Each Windows game's `prefix` folder in its install folder (`install_dir`), named by its "
        "`goggame-ID.info`, with its `custom_wine`.",
        "インストール先（`install_dir`）の各Windowsゲームの `prefix` フォルダー。名前は "
        "`goggame-ID.info` から、バージョンは `custom_wine`。"),
    "wine_menus": (
        "Anywhere else: the prefixes that Wine's own menu entries name (`env WINEPREFIX=... wine`), named by the "
        "entry's name.",
        "そのほかの場所: Wine自身のメニュー項目が指すプレフィックス（`env WINEPREFIX=... wine`）。"
        "名前はメニュー項目の名前から。"),
    "remembered": (
        "Where none of the above holds the settings: the prefixes that an earlier search of your home found, "
        "where one still holds them (then nothing is searched).",
        "ここまでのどれも設定を持っていなければ: 前回ホームを探して見つけたプレフィックス。まだ設定を"
        "持っていれば、ほかは探しません。"),
    "home": (
        "Where none of the above holds the settings: every Wine prefix in your home and the drives that your "
        "desktop mounts for you, at most {depth} folders deep and for {seconds} seconds, past folders where no "
        "prefix lives (caches, trash, version control, `node_modules`, `drive_c`, Steam's games' files) and those "
        "searched above; a network share or a FUSE file system is never entered.",
        "ここまでのどれも設定を持っていなければ: ホームと、デスクトップがマウントするドライブにある"
        "すべてのWineプレフィックス。深さ{depth}フォルダー、{seconds}秒まで。プレフィックスのない"
        "フォルダー（キャッシュ、ゴミ箱、バージョン管理、`node_modules`、`drive_c`、Steamのゲームのファイル）"
        "と上で探したフォルダーは飛ばし、ネットワーク共有やFUSEのファイルシステムには入りません。"),
    "fallback": (
        "Where nothing above holds the settings: Wine's default prefix, never without a word (see below).",
        "どこにも設定がなければ: Wineの既定のプレフィックス。黙って使うことはしません（下を参照）。"),
}


# The steps' names where the launcher gives none (the sources' are their
# NAME, the game launcher's name), in English and in Japanese.
NAMES = {
    "WINEPREFIX": ("`WINEPREFIX`", "`WINEPREFIX`"),
    "plain Wine": ("Wine", "Wine"),
    "wine_menus": ("Wine's menu entries", "Wineのメニュー項目"),
    "remembered": ("An earlier search of your home", "前回のホームの検索"),
    "home": ("The search of your home", "ホームの検索"),
    "fallback": ("Wine's default prefix", "Wineの既定のプレフィックス"),
}


def _place(place, language):
    """One place, as sources/places.py writes it, as the guides write it."""
    if place.startswith(("$DATA/", "$CONFIG/")):
        kind, rest = place[1:].split("/", 1)
        variable, default = ("XDG_DATA_HOME", "~/.local/share") if kind == "DATA" else ("XDG_CONFIG_HOME", "~/.config")
        return "`$%s/%s` (`%s/%s`)" % (variable, rest, default, rest) if language == "en" else \
            "`$%s/%s`（`%s/%s`）" % (variable, rest, default, rest)
    if place.startswith("$") and place.endswith(":"):
        return ("the folders that `%s` lists" if language == "en" else "`%s` に並ぶフォルダー") % place[:-1]
    if place.startswith("$") and "/" not in place:
        return ("the folder that `%s` names" if language == "en" else "`%s` が指すフォルダー") % place
    return "`%s`" % place


def _places(places):
    """Every place of one source's Places, in the order declared, once."""
    return tuple(dict.fromkeys(place for _name, place in places))


def steps():
    """(name, key of FINDS, places) of every step, in the order the launcher
    takes them."""
    rows = [(None, "WINEPREFIX", ()), (None, "plain Wine", _places(declared.PLAIN_WINE))]
    for places in declared.SOURCES:
        source = getattr(__import__("marquell_config.sources." + places.module, fromlist=[places.source]),
                         places.source)
        rows.append((source.NAME, places.module, _places(places)))
    rows.append((None, "remembered", ("~/.cache/marquell-config/" + home_search.NAME,)))
    rows.append((None, "home", home_search.ROOTS))
    rows.append((None, "fallback", declared.PLAIN_WINE.places["default"]))
    return rows


def table(language="en"):
    """The table's lines in language ("en" or "ja")."""
    known = {key for _name, key, _places in steps()}
    if known != set(FINDS) or any(name is None and key not in NAMES for name, key, _places in steps()):
        raise ValueError("the guide's table describes %s, the launcher has %s" % (
            sorted(set(FINDS) - known) or "nothing more", sorted(known - set(FINDS)) or "nothing more"))
    lines = ["| %s |" % " | ".join(HEADER[language]), "|---:|---|---|"]
    for number, (name, key, places) in enumerate(steps(), 1):
        where = ", ".join(_place(place, language) for place in places) if language == "en" else \
            "、".join(_place(place, language) for place in places)
        finds = FINDS[key][0 if language == "en" else 1].format(depth=home_walk.MAX_DEPTH,
                                                                 seconds=round(home_walk.TIME_LIMIT))
        name = name or NAMES[key][0 if language == "en" else 1]
        label = "**%s**" % name + ((": " if language == "en" else "：") + where if where else "")
        lines.append("| %d | %s | %s |" % (number, label.replace("|", "\\|"), finds.replace("|", "\\|")))
    return lines


def with_table(guide, language):
    lines = guide.split("\n")
    if lines.count(BEGIN) != 1 or lines.count(END) != 1 or lines.index(BEGIN) > lines.index(END):
        raise ValueError("the guide needs the lines\n  %s\n  %s\nonce each, in that order" % (BEGIN, END))
    begin, end = lines.index(BEGIN), lines.index(END)
    return "\n".join(lines[:begin + 1] + table(language) + lines[end:])


def main(argv):
    check = argv == ["--check"]
    if argv and not check:
        print("Usage: tools/make-search-table [--check]", file=sys.stderr)
        return 2
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    failed = False
    for name, language in (("players.md", "en"), ("players.ja.md", "ja")):
        path = os.path.join(top, "docs", name)
        with open(path, encoding="utf-8") as file:
            guide = file.read()
        try:
            written = with_table(guide, language)
        except ValueError as error:
            print("docs/%s: %s" % (name, error), file=sys.stderr)
            return 1
        if written == guide:
            continue
        if check:
            print("docs/%s: its table of where the launcher looks is not what the launcher's list of its sources "
                  "makes; run tools/make-search-table" % name, file=sys.stderr)
            failed = True
        else:
            with open(path, "w", encoding="utf-8") as file:
                file.write(written)
    return 1 if failed else 0
