// The session's tools: the panel's layout, pictures and pixel checks, typing into a dial, tips,
// the search by name and the copy as a table.
#include "demo/host/session.h"

#include <cwctype>

#include "hostkit/pump.h"
#include "platform/text/reading_order.h"
#include "platform/popups/text_tip.h"

namespace demohost {

using namespace varnodelt;
using hostkit::Pump;
using hostkit::PumpFor;
using hostkit::PumpUntil;
using hostkit::TPicture;

namespace {

// The control rectangles in this file, and the clicks, pointer moves and pixel checks that use
// them, rest on these two numbers.
constexpr int kLeft = 5;  // the panel's controls all start here
constexpr int kFirstTop = 55;

}  // namespace

// The result has one entry per visual at the same index, so a component's index finds its
// rectangle. Visuals without a control keep an empty entry and take no room in the stack.
std::vector<std::optional<Placed>> LayOut(const std::vector<Visual>& visuals) {
    std::vector<std::optional<Placed>> placed(visuals.size());
    int top = kFirstTop;
    for (size_t i = 0; i < visuals.size(); ++i) {
        const Visual& v = visuals[i];
        int w = 0, h = 0;
        switch (v.kind) {
            case KindCheckBox: w = 97, h = 17; break;
            case KindLed: w = h = 17; break;
            case KindDial:
                // A dial whose Max is not above its Min gets no size and so counts as having no
                // control.
                if (v.d.Max - v.d.Min > 0) w = h = 51;
                break;
            case KindSegments: w = 20, h = 30; break;
            case KindBar:
                // LogOnOff stands the bar upright, and Taux is then its height instead of its
                // width. With Taux zero the upright bar's height comes from the system's metrics,
                // so the places of the controls after it vary with them.
                if (v.d.LogOnOff) {
                    w = v.d.Taux != 0 ? 17 : 150;
                    h = v.d.Taux != 0 ? v.d.Taux : GetSystemMetrics(SM_CYVSCROLL);
                } else {
                    w = v.d.Taux != 0 ? v.d.Taux : 150;
                    h = 17;
                }
                break;
            default: break;
        }
        if (h == 0) continue;
        placed[i] = Placed{i, {kLeft, top, kLeft + w, top + h}};
        // The bottom edge is exclusive, so one pixel row stays free: a check box at the top covers
        // 55 to 71, and the next control starts at 73.
        top += h + 1;
    }
    return placed;
}

// The model keeps a pointer to `d`, which must outlive it. The sign of Ecart is ignored. At zero
// the dial has positions 0 to 100 and starts at Taux, or at 50 when Taux is zero: Min 0 and Max 10
// give a step of 0.1 and a first value of 5.
DialModel ModelOf(const TTypeCompoDonVisual& d) {
    const double ecart = std::fabs(d.Ecart);
    if (ecart == 0) return {&d, 100, std::clamp(d.Taux != 0 ? d.Taux : 50, 0, 100), (d.Max - d.Min) / 100};
    // The count is cut to a whole number: a range of 10 with Ecart 3 has top position 3, which is
    // 9 above Min.
    return {&d, d.LogOnOff ? 100 : static_cast<int>((d.Max - d.Min) / ecart), 0, ecart};
}

// The floor of 1 makes the tolerance absolute near zero, where a purely relative one would shrink
// to nothing. A NaN is near no value.
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

std::wstring Num(double v) {
    wchar_t text[64];
    swprintf(text, 64, L"%.6g", v);
    return text;
}

bool SavePng(const TPicture& picture, const std::wstring& path, std::wstring& error) {
    if (picture.Empty()) {
        error = L"no picture";
        return false;
    }
    if (picture.SaveToPng(path)) return true;
    error = L"the PNG file could not be written";
    return false;
}

// Only the client columns are reversed, counted from where the client area begins in the picture,
// so a frame at the sides stays put. With a client width of 300, column 5 changes places with
// column 294.
void Session::Mirror(TPicture& p) const {
    if (!mirrored_) return;
    for (int y = 0; y < p.Height; ++y) {
        auto row = p.Pixels.begin() + static_cast<ptrdiff_t>(y) * p.Width + p.Client.x;
        // The smaller of the two widths keeps the reversal inside its row when the picture is
        // narrower than the client area.
        std::reverse(row, row + std::min<long>(clientWidth_, p.Width - p.Client.x));
    }
}

TPicture Session::Drawn() {
    TPicture drawn = hostkit::CaptureClientArea(panel_);
    Mirror(drawn);
    return drawn;
}

TPicture Session::Snap(const wchar_t* name) {
    Pump();
    // Saved as the user sees it, frame and caption included; checked on what the panel itself
    // draws: the screen shows it only once the system has copied the window's drawing there.
    TPicture screen = hostkit::CaptureScreenArea(panel_);
    const TPicture drawn = Drawn();
    const std::wstring path = outDir_ + L"\\" + name;
    std::wstring error;
    ++pictures_;
    // The panel's own drawing is saved when the screen gave nothing, so an empty screen capture
    // alone does not fail the check.
    const bool saved = SavePng(screen.Empty() ? drawn : screen, path, error);
    Check(L"picture " + std::wstring(name) + L" written", saved, saved ? std::to_wstring(screen.Width) + L"x" +
                                                                          std::to_wstring(screen.Height)
                                                                    : error);
    if (!drawn.Empty()) return drawn;
    // Drawn() has already mirrored its picture; the screen capture standing in for it has not
    // been, and pixel checks expect panel coordinates.
    Mirror(screen);
    return screen;
}

TPicture Session::SnapScreen(const RECT& r, const wchar_t* name) {
    Pump();
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Copied from the display, not from the panel, so that a tip, which is a window of its own, is
    // in the picture too. `r` is in screen coordinates.
    const TPicture screen = hostkit::RenderPicture(w, h, [&](HDC dc) {
        HDC display = GetDC(nullptr);
        BitBlt(dc, 0, 0, w, h, display, r.left, r.top, SRCCOPY);
        ReleaseDC(nullptr, display);
    });
    std::wstring error;
    ++pictures_;
    const bool saved = SavePng(screen, outDir_ + L"\\" + name, error);
    Check(L"picture " + std::wstring(name) + L" written", saved,
          saved ? std::to_wstring(w) + L"x" + std::to_wstring(h) : error);
    return screen;
}

// LED k is paired with switch k, the same pairing Simulation::Pass uses; LEDs beyond the last
// switch blink by themselves and are left out. A switch flipped just before needs a simulation
// pass to reach its LED.
void Session::CheckLeds(const TPicture& p, const wchar_t* when) {
    for (size_t k = 0; k < roles_.leds.size() && k < roles_.switches.size(); ++k) {
        const size_t led = roles_.leds[k], sw = roles_.switches[k];
        const bool on = C(sw).TypeEnvCtrl != 0;
        Check(std::wstring(when) + L": LED " + std::to_wstring(k + 1) + L" driven by switch " + std::to_wstring(k + 1),
              (Received(led) != 0) == on, L"switch sends " + Num(C(sw).TypeEnvCtrl) + L", LED receives " + Num(Received(led)));
        // A control that ends below the client area has no pixels to look at, but the value it
        // receives was still checked.
        if (!Visible(led)) continue;
        const POINT c = Centre(led);
        // Lit means the centre pixel is exactly the LED's colour; any other colour counts as dark.
        const bool lit = p.ClientPixel(c.x, c.y) == static_cast<COLORREF>(D(led).Couleur);
        Check(std::wstring(when) + L": LED " + std::to_wstring(k + 1) + (on ? L" shown lit" : L" shown dark"), lit == on);
    }
}

void Session::CheckLevelBar(const TPicture& p, const wchar_t* when) {
    if (roles_.levelBars.empty() || roles_.linearDials.empty()) return;
    const size_t bar = roles_.levelBars[0], dial = roles_.linearDials[0];
    // The same formula as in Simulation::Pass: a dial at 2.5 between 0 and 10 should give 25 %.
    const double expected = std::clamp((C(dial).TypeEnvCtrl - D(dial).Min) / (D(dial).Max - D(dial).Min) * 100, 0.0, 100.0);
    const double got = Received(bar);
    Check(std::wstring(when) + L": level bar follows the dial", Near(got, expected),
          Num(got) + L" % for " + Num(C(dial).TypeEnvCtrl));
    if (!Visible(bar)) return;
    const RECT r = Rect(bar);
    const int inner = r.right - r.left - 2;
    // The value is rounded to a whole percent before it is scaled, and the bar's one-pixel borders
    // are left out: 25.4 % of a bar 150 wide is 148 x 25 / 100 = 37 px. One pixel row through the
    // middle is counted, and a difference of one pixel passes.
    const int filled = static_cast<int>(inner * static_cast<long long>(std::nearbyint(got)) / 100);
    const int y = (r.top + r.bottom) / 2;
    const int shown = p.CountColor({r.left + 1, y, r.right - 1, y + 1}, static_cast<COLORREF>(D(bar).Couleur));
    Check(std::wstring(when) + L": level bar drawn to its value", std::abs(shown - filled) <= 1,
          std::to_wstring(shown) + L" of " + std::to_wstring(inner) + L" px, expected " + std::to_wstring(filled));
}

// The first dial's value typed into the field over its value label, as a user types it.
void Session::TypeIntoDial(size_t dial) {
    const DialModel model = ModelOf(D(dial));
    const int position = model.max / 4;
    wchar_t sep[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8);
    std::wstring text = Num(model.At(position));
    // Num writes a point, but a user types the decimal sign of their own locale: 2.5 becomes 2,5
    // where that is a comma.
    for (wchar_t& c : text)
        if (c == L'.') c = sep[0];
    Note(L"typing " + text + L" into dial 1");
    const RECT r = Rect(dial);
    Click(POINT{r.right + 6, r.top + 31});  // its value label
    const HWND edit = FindWindowExW(panel_, nullptr, L"Edit", nullptr);
    Check(L"value field opened over the label", edit != nullptr && IsWindowVisible(edit));
    // The failed check above is already counted; without the field there is nothing to type into.
    if (edit == nullptr) return;
    // First a text that does not read: the field stays open and says why.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t c : std::wstring(L"4,7,1 x")) SendMessageW(edit, WM_CHAR, c, 1);
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    PumpFor(200);
    Check(L"a text that does not read is refused", IsWindowVisible(edit) != FALSE);
    Snap(L"03a-refused.png");
    // The refused text is still in the field; with all of it selected, the first character typed
    // replaces it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
    Snap(L"03a-typing.png");
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    // IsWindowVisible is false for a destroyed window too, so the field may be hidden or
    // destroyed.
    Check(L"typed value sent", !IsWindowVisible(edit) && Near(C(dial).TypeEnvCtrl, model.At(position)),
          Num(C(dial).TypeEnvCtrl) + L", expected " + Num(model.At(position)));
}

// The pointer comes to rest on a control: the tip it shows, or none.
HWND Session::AwaitTip(size_t control) {
    const POINT c = Centre(control);
    // RTypCompo may fill all its 10 characters with no terminating zero, hence the bounded length.
    Note(L"pointer on " + std::wstring(C(control).RTypCompo, wcsnlen(C(control).RTypCompo, 10)) +
         std::to_wstring(C(control).RangCompo));
    SendMessageW(panel_, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    HWND tip = nullptr;
    // The condition stores the window it finds, so `tip` is still null if none appears in three
    // seconds; callers must expect that.
    PumpUntil([&] { return (tip = hostkit::FindThreadWindow(L"tooltips_class32", nullptr, true)) != nullptr; }, 3000);
    return tip;
}

// The pointer rests on a control: its tip with the component's name and value.
void Session::ShowTip(size_t control) {
    const HWND tip = AwaitTip(control);
    const bool shown = tip != nullptr;
    wchar_t raw[128] = {};
    if (tip) GetWindowTextW(tip, raw, 128);
    // A right-to-left language's tip holds marks of direction around its words.
    const std::wstring text = platform::WithoutBidiControls(raw);
    const std::wstring name = std::wstring(C(control).RTypCompo, wcsnlen(C(control).RTypCompo, 10)) +
                              std::to_wstring(C(control).RangCompo);
    // In the host's language the name is followed by its punctuation, then the value.
    Check(L"tip names the component", shown && text.rfind(name, 0) == 0 && text.size() > name.size() + 1, text);
    Snap(L"03b-tip.png");
    // AwaitTip looks for a tooltip by its class, so one left showing here could be taken for the
    // next control's.
    SendMessageW(panel_, WM_MOUSEMOVE, 0, MAKELPARAM(kNowhere.x, kNowhere.y));
}

// The user types a component's name: the panel's search lands on its control and shows the
// letters typed in a tip under it, for a second after the last key.
void Session::SearchByName(size_t control) {
    const std::wstring name = std::wstring(C(control).RTypCompo, wcsnlen(C(control).RTypCompo, 10)) +
                              std::to_wstring(C(control).RangCompo);
    Note(L"typing " + name);
    SetFocus(panel_);
    for (wchar_t c : name) SendMessageW(panel_, WM_CHAR, towlower(c), 1);
    // SendMessageW returns only when the panel has handled the key, so the tip is looked for at
    // once, before its second runs out.
    const HWND tip = hostkit::FindThreadWindow(platform::kTextTipClass, panel_, true);
    wchar_t raw[128] = {};
    if (tip) GetWindowTextW(tip, raw, 128);
    std::wstring text = platform::WithoutBidiControls(raw);
    std::wstring lower = name;
    for (wchar_t& c : lower) c = towlower(c);
    Check(L"search: the letters typed in a tip", tip != nullptr && text.find(lower) != std::wstring::npos, text);
    if (!tip) return;
    RECT tipRect{}, shown{};
    GetWindowRect(tip, &tipRect);
    // Only the height is compared, so x does not matter.
    POINT below{0, Rect(control).bottom};
    ClientToScreen(panel_, &below);
    Check(L"search: its tip under the control it found", std::abs(tipRect.top - below.y) <= 8,
          std::to_wstring(tipRect.top) + L" for " + std::to_wstring(below.y));
    GetWindowRect(panel_, &shown);
    // The tip may reach beyond the panel's frame, so the picture covers both.
    UnionRect(&shown, &shown, &tipRect);
    SnapScreen(shown, L"03c-search.png");
    Check(L"search: its tip gone a second after the last key",
          hostkit::PumpUntil([&] { return !IsWindowVisible(tip); }, 3000));
}

// Ctrl+C: the panel as a table, one line per component with a control.
void Session::CheckCopy() {
    CtrlKey('C');
    std::wstring text;
    // If the clipboard does not open or holds no text, `text` stays empty and the check below
    // fails.
    if (OpenClipboard(host_.MainWindow())) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const wchar_t*>(GlobalLock(data));
            // The memory belongs to the clipboard: it is unlocked here but must not be freed.
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    size_t shown = 0;
    for (const auto& p : placed_) shown += p.has_value();
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), L'\n'));
    // The header's five columns are named in the host's language.
    const std::wstring header = text.substr(0, text.find(L"\r\n"));
    // Four tabs part five columns. The last line must end in a line break as well: three
    // components need four breaks, the header's included.
    Check(L"Ctrl+C copied a header and a line per component",
          std::count(header.begin(), header.end(), L'\t') == 4 &&
              lines == shown + 1,
          std::to_wstring(lines) + L" lines for " + std::to_wstring(shown) + L" components");
}

}  // namespace demohost
