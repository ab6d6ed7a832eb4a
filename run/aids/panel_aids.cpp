#include "run/aids/panel_aids.h"

#include "boundary/texts.h"
#include "panel/fen_varnodelt.h"
#include "run/base/component_controls.h"

namespace varnodelt {

using namespace platform;

namespace {
// Long enough to read the sentence.
constexpr UINT kBusyTipMs = 4000;
}  // namespace

TPanelAids::TPanelAids(TFenVarnodelt& panel, TComponentControls& components, const THistory& history,
                       const SYSTEMTIME& startedAt, const TFaceValues& face, std::function<void()> toggleRecording)
    : panel_(panel),
      components_(components),
      entry_(panel, components),
      tips_(panel, components, history, startedAt, face),
      search_(panel, components),
      copy_(panel, components),
      toggleRecording_(std::move(toggleRecording)) {
    panel.OnControlPress = [this](TControl& c, bool doubleClick) { Pressed(c, doubleClick); };
    panel.OnMouseOver = [this](TControl* c) {
        hovered_ = c != nullptr ? components_.ComponentOf(*c) : -1;
        tips_.PointerOver(c != nullptr && !entry_.Field().IsOpen() && components_.ComponentOf(*c) >= 0 ? c : nullptr);
    };
    panel.OnKeyDown = [this](UINT vk) { return KeyDown(vk); };
    // The keyboard's hover: Tab to a control, and its tip follows after the system's hover time.
    panel.OnFocusChanged = [this](TControl* c) {
        tips_.FocusOn(c != nullptr && !entry_.Field().IsOpen() && components_.ComponentOf(*c) >= 0 ? c : nullptr);
    };
    panel.OnAccessDescription = [this](TControl& c) { return tips_.ExtremesOf(c, L", "); };
    panel.OnKeyPress = [this](wchar_t ch) {
        if (!TNameSearch::InName(ch)) return;
        // The search's letters take the tip's place, a hover tip's or their own as it shows.
        search_.TypeAhead(ch);
    };
    // One tip at a time: a search's letters show in the hover tip's place.
    search_.OnShow = [this](const std::wstring& text, UINT ms) { tips_.ShowPassing(panel_.FocusedControl(), text, ms); };
    copy_.OnBusy = [this] { tips_.ShowPassing(panel_.FocusedControl(), LangStr(kTextClipboardBusy), kBusyTipMs); };
}

TPanelAids::~TPanelAids() {
    copy_.OnBusy = nullptr;
    panel_.OnControlPress = nullptr;
    panel_.OnMouseOver = nullptr;
    panel_.OnKeyDown = nullptr;
    panel_.OnFocusChanged = nullptr;
    panel_.OnAccessDescription = nullptr;
    panel_.OnKeyPress = nullptr;
}

void TPanelAids::Pressed(TControl& control, bool doubleClick) {
    tips_.Cancel();
    const intptr_t t = components_.ComponentOf(control);
    if (t < 0) return;
    const TComponentControls::Slot slot = components_.At(static_cast<size_t>(t));
    TControl* dial = slot.Control;
    if (entry_.TypedKind(*dial) == nullptr || !dial->Enabled()) return;
    if (&control == slot.ValueLabel || doubleClick) entry_.Begin(*dial);
}

bool TPanelAids::KeyDown(UINT vk) {
    // A key that types a letter of a search leaves the search's tip, which the letter updates.
    const bool typesLetter = GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0 &&
                             TNameSearch::InName(static_cast<wchar_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0xFFFF));
    if (typesLetter)
        tips_.CancelHover();
    else
        tips_.Cancel();
    switch (vk) {
        case VK_RETURN:
            if (TControl* dial = panel_.FocusedControl(); dial != nullptr && entry_.TypedKind(*dial) != nullptr) {
                entry_.Begin(*dial);
                return true;
            }
            return false;
        case VK_F3: search_.FindNext(); return true;
        case 'C':
            if (GetKeyState(VK_CONTROL) >= 0) return false;
            copy_.CopyTable();
            return true;
        case 'G':
            if (GetKeyState(VK_CONTROL) >= 0 || !OnPlot) return false;
            if (TControl* c = panel_.FocusedControl()) OnPlot(components_.ComponentOf(*c));
            return true;
        case 'R':
            if (GetKeyState(VK_CONTROL) >= 0 || !toggleRecording_) return false;
            toggleRecording_();
            return true;
        default: return MoreKeys && MoreKeys(vk);
    }
}

}  // namespace varnodelt
