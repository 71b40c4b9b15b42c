"""The guide to the settings dialog: the one table from which the players'
READMEs' settings tables (English and Japanese) and the dialog map are
written.

Each control is named by its identifier in res/resource.h, as the run
command's dialog helper reports it, and carries its caption exactly as the
dialog shows it (the map command checks it against the running dialog), the
short label drawn beside it on the map, and, for a setting, what the READMEs'
tables say about it, in English and in Japanese.
"""
from typing import NamedTuple, Tuple


class Control(NamedTuple):
    name: str     # identifier in res/resource.h
    caption: str  # the caption in the dialog, exactly
    label: str    # the short English label on the map


class Japanese(NamedTuple):
    """What the Japanese README's table says of a setting."""
    meaning: str
    default: str
    counts_as: str


class Setting(NamedTuple):
    controls: Tuple[Control, ...]  # one check box, or the choices of a radio pair
    meaning: str                   # what it asks of Marquell
    key: str                       # "Main" or "Startup"
    value: str                     # the registry value's name
    default: str
    counts_as: str                 # how a number already stored shows
    ja: Japanese
    group: str = ""                # caption of the group box around a radio pair


NONZERO = "on when it is not 0"
EXACTLY_ONE = "on only when it is 1"
NONZERO_JA = "0以外ならオン"
EXACTLY_ONE_JA = "1のときだけオン"
OFF_JA = "オフ (0)"
ON_JA = "オン (1)"

# In the order of the README's table.
SETTINGS = (
    Setting((Control("IDC_FULLSCREEN", "起動時にﾌﾙｽｸﾘｰﾝ化する", "Full screen at start-up"),),
            "Switch to full screen at start-up.",
            "Main", "FullScreen", "off (0)", NONZERO,
            Japanese("起動時にフルスクリーンに切り替えます。", OFF_JA, NONZERO_JA)),
    Setting((Control("IDC_MODE_DIRECTDRAW", "DirectDraw(ﾃﾞﾌｫﾙﾄ)", "Screen switching: DirectDraw (default)"),
             Control("IDC_MODE_API", "API", "Screen switching: API")),
            "The screen-switching method: DirectDraw, marked as the default, or API.",
            "Main", "FullScreenType", "DirectDraw (0)",
            "the number as stored: 0 selects DirectDraw, any other API; OK stores 0 or 1",
            Japanese("画面の切り替え方式です。DirectDraw（既定）かAPIを選びます。", "DirectDraw (0)",
                     "保存された数値のまま。0ならDirectDraw、それ以外はAPI。OKでは0か1を保存します"),
            group="画面切り替え方式"),
    Setting((Control("IDC_MOVECURSOR", "自動ﾏｳｽｶｰｿﾙ移動", "Move the mouse cursor automatically"),),
            "Move the mouse cursor automatically.",
            "Main", "MoveCursor", "on (1)", NONZERO,
            Japanese("マウスカーソルを自動で移動します。", ON_JA, NONZERO_JA)),
    Setting((Control("IDC_RUN24", "16bitsDIBを強制的に24bitsDIBで生成する", "Make 16-bit DIBs as 24-bit DIBs"),),
            "Always create 16-bit DIBs as 24-bit DIBs. Turn it on if the screen's colours go wrong"
            " or garbage appears.",
            "Startup", "RUN24", "off (0)", EXACTLY_ONE,
            Japanese("16bitのDIBを常に24bitのDIBとして作ります。画面の色がおかしいときや、ゴミが出るときはオンにします。", OFF_JA,
                     EXACTLY_ONE_JA)),
    Setting((Control("IDC_DSSOFTWARE", "DirectSoundを常にｿﾌﾄｳｪｱｴﾐｭﾚｰｼｮﾝする",
                     "DirectSound in software emulation"),),
            "Always run DirectSound in software emulation. When off, DirectSound plays through the hardware.",
            "Startup", "DSSoftware", "on (1)", EXACTLY_ONE,
            Japanese("DirectSoundを常にソフトウェアエミュレーションで動かします。オフならハードウェアで鳴らします。", ON_JA,
                     EXACTLY_ONE_JA)),
    Setting((Control("IDC_DS61", "DirectSoundをDirectX6.1方式で初期化する", "DirectSound set up the DirectX 6.1 way"),),
            "Initialise DirectSound the DirectX 6.1 way. Turn it on if MIDI makes no sound or processing is slow.",
            "Startup", "DS61", "on (1)", EXACTLY_ONE,
            Japanese("DirectSoundをDirectX 6.1の方式で初期化します。MIDIの音が出ないときや、処理が重いときはオンにします。", ON_JA,
                     EXACTLY_ONE_JA)),
    Setting((Control("IDC_THREAD", "ｽﾚｯﾄﾞの優先順位を変更しない", "Keep the thread priority unchanged"),),
            "Do not change the thread priority. Turn it off if the sound breaks up during MIDI playback.",
            "Startup", "Thread", "on (1)", EXACTLY_ONE,
            Japanese("スレッドの優先順位を変えません。MIDIの再生中に音が途切れるときはオフにします。", ON_JA, EXACTLY_ONE_JA)),
    Setting((Control("IDC_MULTITIMER", "ﾏﾙﾁﾒﾃﾞｨｱﾀｲﾏｰを使用する", "Use the multimedia timer"),),
            "Use the multimedia timer. Try changing it if timer-related errors are shown.",
            "Startup", "MultiTimer", "on (1)", EXACTLY_ONE,
            Japanese("マルチメディアタイマーを使います。タイマー関係のエラーが出るときは切り替えてみてください。", ON_JA,
                     EXACTLY_ONE_JA)),
    Setting((Control("IDC_TIMERPERIOD", "ﾀｲﾏｰ精度を切り替えない", "Keep the timer precision unchanged"),),
            "Do not switch the timer precision. Turn it off if screen effects are slow.",
            "Startup", "TimerPeriod", "on (1)", EXACTLY_ONE,
            Japanese("タイマーの精度を切り替えません。画面効果が遅いときはオフにします。", ON_JA, EXACTLY_ONE_JA)),
    Setting((Control("IDC_MMX", "MMXを利用する", "Use MMX"),),
            "Use MMX; speeds up some screen effects.",
            "Startup", "MMX", "on (1)", EXACTLY_ONE,
            Japanese("MMXを使います。一部の画面効果が速くなります。", ON_JA, EXACTLY_ONE_JA)),
    Setting((Control("IDC_SSE", "SSEを利用する", "Use SSE"),),
            "Use SSE; speeds up some screen effects, but runs unstably on some systems.",
            "Startup", "SSE", "off (0)", EXACTLY_ONE,
            Japanese("SSEを使います。一部の画面効果が速くなりますが、環境によっては動作が不安定になります。", OFF_JA,
                     EXACTLY_ONE_JA)),
)

# The two push buttons: on the map only.
BUTTONS = (
    Control("IDC_OK_BUTTON", "O     K", "OK: store all, close"),
    Control("IDC_CANCEL_BUTTON", "ｷｬﾝｾﾙ", "Cancel: store nothing"),
)


def labelled_controls():
    """Every control that the map labels: the settings' and the buttons."""
    return tuple(control for setting in SETTINGS for control in setting.controls) + BUTTONS
