// The settings dialog's template as it must be: every item in template
// order with its kind, place, size and caption. Written down from the
// dialog's design, not from the resource script.
#pragma once

#include <windows.h>

#include "resource.h"

#include <iterator>
#include <vector>

namespace expected_template {

// The resource numbers by which the program and anything else (the shell,
// a resource editor, a translation) address the dialog and the icon.
inline constexpr WORD DialogId = 101;
inline constexpr WORD IconGroupId = 102;

inline constexpr char16_t Title[] = u"Marquellﾚｼﾞｽﾄﾘ操作ﾂｰﾙ";
inline constexpr char16_t FontFace[] = u"ＭＳ Ｐゴシック";
inline constexpr WORD PointSize = 9;
// The dialog's size in dialog units.
inline constexpr short Width = 339;
inline constexpr short Height = 279;

inline constexpr WORD ButtonClass = 0x0080;
inline constexpr WORD StaticClass = 0x0082;

struct Kind {
    DWORD Style;
    WORD Class;
};
inline constexpr Kind CheckBox{0x50010003, ButtonClass};
inline constexpr Kind RadioTabStop{0x50010009, ButtonClass};
inline constexpr Kind Radio{0x50000009, ButtonClass};
inline constexpr Kind GroupBox{0x50000007, ButtonClass};
inline constexpr Kind Hint{0x50021000, StaticClass};
inline constexpr Kind DefPushButton{0x50010001, ButtonClass};
inline constexpr Kind PushButton{0x50010000, ButtonClass};

struct ExpectedItem {
    WORD Id;
    Kind What;
    short X, Y, Cx, Cy;
    const char16_t* Caption;
};

// In template order.
inline constexpr ExpectedItem Items[] = {
    {1004, CheckBox, 10, 20, 138, 10, u"16bitsDIBを強制的に24bitsDIBで生成する"},
    {0xFFFF, Hint, 20, 30, 135, 20, u"画面が色化けしたり、ゴミが表示される場合はオンにして下さい。  (初期値オフ）"},
    {1000, CheckBox, 10, 55, 90, 8, u"起動時にﾌﾙｽｸﾘｰﾝ化する"},
    {1001, RadioTabStop, 15, 80, 74, 10, u"DirectDraw(ﾃﾞﾌｫﾙﾄ)"},
    {1002, Radio, 15, 90, 26, 10, u"API"},
    {0xFFFF, GroupBox, 10, 70, 85, 35, u"画面切り替え方式"},
    {0xFFFF, GroupBox, 5, 5, 160, 105, u"ｸﾞﾗﾌｨｯｸ"},
    {1005, CheckBox, 10, 130, 136, 10, u"DirectSoundを常にｿﾌﾄｳｪｱｴﾐｭﾚｰｼｮﾝする"},
    {0xFFFF, GroupBox, 5, 115, 160, 85, u"ｻｳﾝﾄﾞ"},
    {0xFFFF, Hint, 20, 140, 135, 20, u"オフにすると、DirectSoundの再生をハードウェアで実行します。  (初期値オン)"},
    {1006, CheckBox, 10, 165, 140, 10, u"DirectSoundをDirectX6.1方式で初期化する"},
    {0xFFFF, Hint, 20, 175, 135, 20, u"「MIDIが鳴らない」 「処理が遅い」場合はオンにして下さい。 (初期値オン)"},
    {0xFFFF, GroupBox, 175, 5, 160, 225, u"その他"},
    {1007, CheckBox, 180, 20, 105, 10, u"ｽﾚｯﾄﾞの優先順位を変更しない"},
    {0xFFFF, Hint, 190, 30, 140, 20, u"MIDI再生時に音が途切れるなどの現象が起きた場合、オフにして下さい。  (初期値オン)"},
    {1008, CheckBox, 180, 55, 93, 10, u"ﾏﾙﾁﾒﾃﾞｨｱﾀｲﾏｰを使用する"},
    {0xFFFF, Hint, 190, 65, 140, 20, u"タイマー関連エラーが表示された場合は、変更してみて下さい。  (初期値オン)"},
    {1009, CheckBox, 180, 90, 89, 10, u"ﾀｲﾏｰ精度を切り替えない"},
    {0xFFFF, Hint, 190, 100, 140, 20, u"画面エフェクトが遅い場合はオフにして下さい。 (初期値オン)"},
    {1010, CheckBox, 180, 125, 62, 10, u"MMXを利用する"},
    {1013, CheckBox, 180, 165, 60, 10, u"SSEを利用する"},
    {0xFFFF, Hint, 190, 140, 140, 20, u"利用すると画面効果などが一部高速化されます。  (初期値オン)"},
    {1003, CheckBox, 180, 215, 70, 10, u"自動ﾏｳｽｶｰｿﾙ移動"},
    {1011, DefPushButton, 285, 235, 45, 14, u"O     K"},
    {1012, PushButton, 285, 255, 45, 14, u"ｷｬﾝｾﾙ"},
    {0xFFFF, Hint, 190, 180, 140, 30, u"利用すると画面効果などが一部高速化されます。ただし、一部の環境では動作が不安定になります。  (初期値オフ)"},
};

inline constexpr std::size_t ItemCount = std::size(Items);

// The 13 tab stops in tab order; Tab from the last wraps to the first.
inline const std::vector<int> TabStops = {
    IDC_RUN24, IDC_FULLSCREEN, IDC_MODE_DIRECTDRAW, IDC_DSSOFTWARE, IDC_DS61, IDC_THREAD, IDC_MULTITIMER,
    IDC_TIMERPERIOD, IDC_MMX, IDC_SSE, IDC_MOVECURSOR, IDC_OK_BUTTON, IDC_CANCEL_BUTTON,
};

}  // namespace expected_template
