// What a form is made with, and the records its handlers are given.
#pragma once

#include <windows.h>

#include <string>

#include "platform/controls/color.h"

namespace platform {

enum TBorderStyle { bsDialog, bsSizeable };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// What a form is made with; its window exists from the form's construction on, hidden.
struct TFormDesign {
    std::wstring Caption;
    int ClientWidth = 0, ClientHeight = 0;
    TColor Color = clBtnFace;
    TBorderStyle BorderStyle = bsDialog;  // bsDialog: fixed dialog frame, not resizable
    bool SystemMenu = true;               // system menu and close box; never min/max boxes
    TFormStyle FormStyle = fsNormal;
    TPosition Position = poDesigned;
    int Left = 0, Top = 0;                // used with poDesigned
    std::wstring FontName = L"MS Sans Serif";
    int FontHeight = -11;                 // the system's substitute face where it is missing
    int HelpContext = 0;
    HINSTANCE IconModule = nullptr;       // icon resource of the form (32 x 32), or none
    const wchar_t* IconName = nullptr;
    // Sizes and positions above are at 96 pixels per inch; the form scales them to its window's
    // (0), or to this value where a test lays a form out for another.
    int PixelsPerInch = 0;
    // Mirrored: laid out from the right edge, frame included, as the system mirrors a window that
    // a mirrored one owns (WS_EX_LAYOUTRTL). Positions, hit tests and input stay in the form's own
    // coordinates, which the system mirrors; so do its child windows' places, not their insides.
    bool Mirrored = false;
    // The texts it draws, its caption, tips and field read right to left.
    bool RightToLeftReading = false;
};

}  // namespace platform
