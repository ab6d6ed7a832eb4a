#include "panel/fen_varnodelt.h"

#include <memory>

#include "boundary/module_state.h"
#include "boundary/host_messages.h"
#include "boundary/texts.h"
#include "panel/panel_texts.h"

#include "platform/controls/dial.h"
#include "platform/controls/led.h"
#include "platform/controls/push_button.h"

namespace varnodelt {

using namespace platform;

UINT WmEndOfRun() {
    // The system gives every registration of this string the same number, above the WM_USER range,
    // so it can't collide with WM_AFF_MES or WM_AFF_LED.
    static const UINT message = RegisterWindowMessageW(L"Varnodelt.EndOfRun");
    return message;
}

namespace {

TFormDesign PanelDesign() {
    TFormDesign d;
    d.Caption = L"Actions Composants";
    d.ClientWidth = 204;
    d.ClientHeight = 506;
    d.Color = clSilver;
    d.BorderStyle = bsSizeable;
    d.SystemMenu = true;
    d.FormStyle = fsStayOnTop;
    d.Position = poScreenCenter;
    d.Left = 164;
    d.Top = 106;
    d.FontName = PanelFace();
    d.FontHeight = kDesignFontHeight;
    d.HelpContext = 15;
    d.IconModule = ThisModule();
    d.IconName = L"PANELICON";
    // Mirrored as the system mirrors what a mirrored window owns; the host reads right to left.
    d.Mirrored = HostWnd != nullptr && (GetWindowLongW(HostWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    d.RightToLeftReading = ReadsRightToLeft(NumLg);
    return d;
}

}  // namespace

TFenVarnodelt::TFenVarnodelt() : TForm(PanelDesign()) {
    SetUiTexts(PlatformTexts());
    auto led = std::make_unique<TLed>();
    led->SetBounds(152, 8, 17, 17);
    led->SetColorOff(clGray);
    led->SetColorOn(clLime);
    led->SetStatus(false);
    led->SetAccessName(LangStr(kTextRunLed));  // it has no caption or label of its own
    LedFoncTrl = InsertControl(std::move(led));

    auto am = std::make_unique<TPushButton>();
    am->SetBounds(103, 8, 43, 25);
    am->SetCaption(L"Off");
    am->SetColor(clBlack);
    am->SetFontColor(clWhite);
    am->SetGroupIndex(1);
    am->SetAllowAllUp(true);
    am->SetBorderWidth(2);
    am->SetFrameStyle(fsRegular);
    am->SetTransparent(false);
    am->OnClick = [this](TObject* s) { AMClick(s); };
    AM = InsertControl(std::move(am));
    // The run from the keyboard wherever the focus is, by the button's own click and rules.
    SetShortcut(VK_F5, AM, LangStr(kTextRunKey));

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
    OnHelp = [this](uint16_t command, intptr_t data, bool& callHelp) { return FormHelp(command, data, callHelp); };
    OnBringUpToDate = [this](TControl& c) { BroughtUpToDate(c); };
    OnDialValue = [this](TDial& dial, const std::wstring& text) { return SetDialText(dial, text); };
    SetMessageHandler(WM_AFF_MES, [this](TMessage& m) { WMAffMesTd(m); });
    SetMessageHandler(WM_AFF_LED, [this](TMessage& m) { WMAffMesTdLed(m); });
    SetMessageHandler(WmEndOfRun(), [this](TMessage& m) { EndOfRun(static_cast<int>(m.WParam)); });
    OnWindowGone = [this](TObject*) { WindowGone(); };

    DoCreate();
    FitToWords();
    OnResize = [this] { Reflow(); };
    OnDpiChanged = [this] { DpiChanged(); };
}

TFenVarnodelt::~TFenVarnodelt() {
    // No message reaches this object from here on, its window's last ones included.
    OnWindowGone = nullptr;
    if (HWND h = Handle()) SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    // Clears FenVarnodelt only if it still points here, so another panel stored meanwhile stays
    // registered.
    ForgetPanel(this);
}

void TFenVarnodelt::FormCloseQuery(TObject*, bool& CanClose) { CanClose = !AM->Down(); }

void TFenVarnodelt::FormClose(TObject*, TCloseAction& Action) {
    // Controls not yet built need TabVisu, so none can be built after this.
    TabVisu.Clear();
    Action = TCloseAction::caFree;
}

// With OwnRow 0 or -1 the help request goes on unchanged; with 3, the host receives row 3 and
// CallHelp false ends it here.
bool TFenVarnodelt::FormHelp(uint16_t, intptr_t, bool& CallHelp) {
    if (OwnRow < 1) return true;
    SendToHost(WM_HOST_HELP, 0, OwnRow);
    CallHelp = false;
    return false;
}

}  // namespace varnodelt
