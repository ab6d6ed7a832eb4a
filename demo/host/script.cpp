#include "demo/host/script.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include "demo/host/record_check.h"
#include "demo/host/save_as.h"
#include "hostkit/message_boxes.h"
#include "hostkit/picture.h"
#include "hostkit/pump.h"
#include "platform/reading_order.h"

namespace demohost {

using namespace varnodelt;
using hostkit::Pump;
using hostkit::PumpFor;
using hostkit::PumpUntil;
using hostkit::TPicture;

namespace {

constexpr POINT kOnOffButton{124, 20};  // centre of the panel's On/Off button (103..146, 8..33)
constexpr POINT kRunLed{160, 16};       // centre of the run LED beside it (152..168, 8..24)
constexpr POINT kNowhere{100, 45};      // off every control, on the panel's own back
constexpr uint16_t kTextRecording = 522;  // the panel's word for a recording under way
constexpr int kLeft = 5;                // the panel's controls all start here
constexpr int kFirstTop = 55;

// Where a control stands on the panel: stacked from the top of the layout, each as high as it is
// plus one pixel, in circuit order.
struct Placed {
    size_t index;
    RECT rect;  // client coordinates
};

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
                if (v.d.Max - v.d.Min > 0) w = h = 51;
                break;
            case KindSegments: w = 20, h = 30; break;
            case KindBar:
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
        top += h + 1;
    }
    return placed;
}

// A dial as the panel makes it: its positions, its first position and its value at a position.
struct DialModel {
    const TTypeCompoDonVisual* d;
    int max;
    int first;
    double step;
    double At(int position) const {
        if (d->LogOnOff && std::fabs(d->Ecart) != 0) return std::pow(10.0, position * d->Max / max) * step;
        return position * step + d->Min;
    }
    double FirstValue() const { return std::fabs(d->Ecart) == 0 ? At(first) : d->Min; }
};

DialModel ModelOf(const TTypeCompoDonVisual& d) {
    const double ecart = std::fabs(d.Ecart);
    if (ecart == 0) return {&d, 100, std::clamp(d.Taux != 0 ? d.Taux : 50, 0, 100), (d.Max - d.Min) / 100};
    return {&d, d.LogOnOff ? 100 : static_cast<int>((d.Max - d.Min) / ecart), 0, ecart};
}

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

class Session {
public:
    Session(Host& host, std::wstring outDir, std::wstring recordPath)
        : host_(host), outDir_(std::move(outDir)), recordPath_(std::move(recordPath)), roles_(FindRoles(host.Visuals())),
          placed_(LayOut(host.Visuals())) {
        dials_ = roles_.linearDials;
        dials_.insert(dials_.end(), roles_.otherDials.begin(), roles_.otherDials.end());
    }

    int Run();

private:
    AComposant& C(size_t i) { return host_.Components()[i]; }
    const TTypeCompoDonVisual& D(size_t i) const { return host_.Visuals()[i].d; }
    bool Visible(size_t i) const { return placed_[i] && placed_[i]->rect.bottom <= clientHeight_; }
    RECT Rect(size_t i) const { return placed_[i]->rect; }

    void Check(const std::wstring& what, bool ok, const std::wstring& detail = L"") {
        ++checks_;
        if (!ok) ++failed_;
        PrintLine(std::wstring(ok ? L"check: ok    " : L"check: FAIL  ") + what + (detail.empty() ? L"" : L" (" + detail + L")"));
    }
    void Note(const std::wstring& what) { PrintLine(L"script: " + what); }

    void Click(POINT p) {
        SendMessageW(panel_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageW(panel_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    void Key(UINT vk) { SendMessageW(panel_, WM_KEYDOWN, vk, 1); }
    void CtrlKey(UINT vk) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SetFocus(panel_);
        Key(vk);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
    }
    std::wstring Caption() const {
        wchar_t caption[256] = {};
        GetWindowTextW(panel_, caption, 256);
        return caption;
    }
    bool CaptionSaysRecording() const { return Caption().find(host_.PluginText(kTextRecording)) != std::wstring::npos; }
    void Wheel(POINT client, int notches) {
        ClientToScreen(panel_, &client);
        SendMessageW(panel_, WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA), MAKELPARAM(client.x, client.y));
    }
    POINT Centre(size_t i) const {
        const RECT r = Rect(i);
        return {(r.left + r.right - 1) / 2, (r.top + r.bottom - 1) / 2};
    }
    // What the panel draws now, in its own coordinates: a mirrored panel's picture read in a mirror.
    TPicture Drawn();
    void Mirror(TPicture& p) const;
    // Takes and writes a picture of the panel; returns it for pixel checks.
    TPicture Snap(const wchar_t* name);
    // Writes a picture of the screen's area `r`; returns it.
    TPicture SnapScreen(const RECT& r, const wchar_t* name);
    bool HasLine(const std::wstring& text, LPARAM kind, bool prefixOnly = false) const {
        return std::any_of(host_.Lines().begin(), host_.Lines().end(), [&](const LogLine& l) {
            return l.kind == kind && (prefixOnly ? l.text.rfind(text, 0) == 0 : l.text == text);
        });
    }
    double Received(size_t i) {
        // The simulation writes under the maths mutex.
        WaitForSingleObject(host_.Mutex(), INFINITE);
        const double v = C(i).TypeRecCtrl;
        ReleaseMutex(host_.Mutex());
        return v;
    }

    // One step of the session; false when the steps after it cannot run.
    struct Step {
        const wchar_t* name;
        bool (Session::*run)();
    };
    static const Step kSteps[];
    bool OwnRowMarked();
    bool HostPicture();
    bool OpenPanel();
    bool FirstValues();
    bool HelpKey();
    bool Start();
    bool Running();
    bool TurnDials();
    bool AfterTurns();
    bool TipAndCopy();
    bool FlipSwitches();
    bool TankLow();
    bool TrendTip();
    bool StartRecording();
    bool Stop();
    bool RecordRead();
    bool ClosePanel();

    void CheckLeds(const TPicture& p, const wchar_t* when);
    void TypeIntoDial(size_t dial);
    void ShowTip(size_t control);
    void SearchByName(size_t control);
    HWND AwaitTip(size_t control);
    void RecordingMark();
    void CheckCopy();
    void CheckLevelBar(const TPicture& p, const wchar_t* when);

    Host& host_;
    std::wstring outDir_;
    std::wstring recordPath_;  // empty: the run is not recorded
    Roles roles_;
    std::vector<std::optional<Placed>> placed_;
    std::vector<size_t> dials_;  // the linear ones first
    std::optional<hostkit::MessageBoxes> boxes_{std::in_place};
    std::vector<hostkit::MessageBoxSeen> boxesBefore_;  // seen before the catcher was put back
    LONGLONG startedAfter_ = 0, startedBefore_ = 0;      // the run's start lies between
    HWND panel_ = nullptr;
    int clientHeight_ = 0;
    int clientWidth_ = 0;
    bool mirrored_ = false;
    int checks_ = 0, failed_ = 0;
    int pictures_ = 0;
};

void Session::Mirror(TPicture& p) const {
    if (!mirrored_) return;
    for (int y = 0; y < p.Height; ++y) {
        auto row = p.Pixels.begin() + static_cast<ptrdiff_t>(y) * p.Width + p.Client.x;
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
    const bool saved = SavePng(screen.Empty() ? drawn : screen, path, error);
    Check(L"picture " + std::wstring(name) + L" written", saved, saved ? std::to_wstring(screen.Width) + L"x" +
                                                                          std::to_wstring(screen.Height)
                                                                    : error);
    if (!drawn.Empty()) return drawn;
    Mirror(screen);
    return screen;
}

TPicture Session::SnapScreen(const RECT& r, const wchar_t* name) {
    Pump();
    const int w = r.right - r.left, h = r.bottom - r.top;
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

void Session::CheckLeds(const TPicture& p, const wchar_t* when) {
    for (size_t k = 0; k < roles_.leds.size() && k < roles_.switches.size(); ++k) {
        const size_t led = roles_.leds[k], sw = roles_.switches[k];
        const bool on = C(sw).TypeEnvCtrl != 0;
        Check(std::wstring(when) + L": LED " + std::to_wstring(k + 1) + L" driven by switch " + std::to_wstring(k + 1),
              (Received(led) != 0) == on, L"switch sends " + Num(C(sw).TypeEnvCtrl) + L", LED receives " + Num(Received(led)));
        if (!Visible(led)) continue;
        const POINT c = Centre(led);
        const bool lit = p.ClientPixel(c.x, c.y) == static_cast<COLORREF>(D(led).Couleur);
        Check(std::wstring(when) + L": LED " + std::to_wstring(k + 1) + (on ? L" shown lit" : L" shown dark"), lit == on);
    }
}

void Session::CheckLevelBar(const TPicture& p, const wchar_t* when) {
    if (roles_.levelBars.empty() || roles_.linearDials.empty()) return;
    const size_t bar = roles_.levelBars[0], dial = roles_.linearDials[0];
    const double expected = std::clamp((C(dial).TypeEnvCtrl - D(dial).Min) / (D(dial).Max - D(dial).Min) * 100, 0.0, 100.0);
    const double got = Received(bar);
    Check(std::wstring(when) + L": level bar follows the dial", Near(got, expected),
          Num(got) + L" % for " + Num(C(dial).TypeEnvCtrl));
    if (!Visible(bar)) return;
    const RECT r = Rect(bar);
    const int inner = r.right - r.left - 2;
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
    for (wchar_t& c : text)
        if (c == L'.') c = sep[0];
    Note(L"typing " + text + L" into dial 1");
    const RECT r = Rect(dial);
    Click(POINT{r.right + 6, r.top + 31});  // its value label
    const HWND edit = FindWindowExW(panel_, nullptr, L"Edit", nullptr);
    Check(L"value field opened over the label", edit != nullptr && IsWindowVisible(edit));
    if (edit == nullptr) return;
    // First a text that does not read: the field stays open and says why.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t c : std::wstring(L"4,7,1 x")) SendMessageW(edit, WM_CHAR, c, 1);
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    PumpFor(200);
    Check(L"a text that does not read is refused", IsWindowVisible(edit) != FALSE);
    Snap(L"03a-refused.png");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
    Snap(L"03a-typing.png");
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    Check(L"typed value sent", !IsWindowVisible(edit) && Near(C(dial).TypeEnvCtrl, model.At(position)),
          Num(C(dial).TypeEnvCtrl) + L", expected " + Num(model.At(position)));
}

// The pointer comes to rest on a control: the tip it shows, or none.
HWND Session::AwaitTip(size_t control) {
    const POINT c = Centre(control);
    Note(L"pointer on " + std::wstring(C(control).RTypCompo, wcsnlen(C(control).RTypCompo, 10)) +
         std::to_wstring(C(control).RangCompo));
    SendMessageW(panel_, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    HWND tip = nullptr;
    PumpUntil([&] {
        tip = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM out) -> BOOL {
            wchar_t cls[32] = {};
            GetClassNameW(w, cls, 32);
            if (wcscmp(cls, L"tooltips_class32") != 0 || !IsWindowVisible(w)) return TRUE;
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
        }, reinterpret_cast<LPARAM>(&tip));
        return tip != nullptr;
    }, 3000);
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
    HWND tip = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM out) -> BOOL {
        wchar_t cls[32] = {};
        GetClassNameW(w, cls, 32);
        if (wcscmp(cls, L"VarnodeltPlatformTextTip") != 0 || !IsWindowVisible(w)) return TRUE;
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&tip));
    wchar_t raw[128] = {};
    if (tip) GetWindowTextW(tip, raw, 128);
    std::wstring text = platform::WithoutBidiControls(raw);
    std::wstring lower = name;
    for (wchar_t& c : lower) c = towlower(c);
    Check(L"search: the letters typed in a tip", tip != nullptr && text.find(lower) != std::wstring::npos, text);
    if (!tip) return;
    RECT tipRect{}, shown{};
    GetWindowRect(tip, &tipRect);
    POINT below{0, Rect(control).bottom};
    ClientToScreen(panel_, &below);
    Check(L"search: its tip under the control it found", std::abs(tipRect.top - below.y) <= 8,
          std::to_wstring(tipRect.top) + L" for " + std::to_wstring(below.y));
    GetWindowRect(panel_, &shown);
    UnionRect(&shown, &shown, &tipRect);
    SnapScreen(shown, L"03c-search.png");
    Check(L"search: its tip gone a second after the last key",
          hostkit::PumpUntil([&] { return !IsWindowVisible(tip); }, 3000));
}

// Ctrl+C: the panel as a table, one line per component with a control.
void Session::CheckCopy() {
    CtrlKey('C');
    std::wstring text;
    if (OpenClipboard(host_.MainWindow())) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const wchar_t*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    size_t shown = 0;
    for (const auto& p : placed_) shown += p.has_value();
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), L'\n'));
    // The header's five columns are named in the host's language.
    const std::wstring header = text.substr(0, text.find(L"\r\n"));
    Check(L"Ctrl+C copied a header and a line per component",
          std::count(header.begin(), header.end(), L'\t') == 4 &&
              lines == shown + 1,
          std::to_wstring(lines) + L" lines for " + std::to_wstring(shown) + L" components");
}

// ---- the steps, in the order the session takes them ----

bool Session::OwnRowMarked() {
    Check(L"ZOzavoza marked the own row", host_.Table()[host_.OwnRow()].Divers == 2);
    return true;
}

bool Session::HostPicture() {
    PumpFor(200);
    std::wstring error;
    const bool hostSaved = SavePng(hostkit::CaptureScreenArea(host_.MainWindow()), outDir_ + L"\\00-host.png", error);
    ++pictures_;
    Check(L"picture 00-host.png written", hostSaved, error);
    return true;
}

bool Session::OpenPanel() {
    Note(L"opening the panel (plug-in button)");
    SendMessageW(host_.PanelButton(), BM_CLICK, 0, 0);
    PumpFor(300);
    panel_ = host_.PanelWindow();
    Check(L"panel opened", panel_ != nullptr);
    if (panel_ == nullptr) return false;
    wchar_t caption[128] = {};
    GetWindowTextW(panel_, caption, 128);
    Check(L"panel caption in the host's language", caption == host_.PluginText(2),
          L"\"" + std::wstring(caption) + L"\"");
    RECT client{};
    GetClientRect(panel_, &client);
    clientHeight_ = client.bottom;
    clientWidth_ = client.right;
    mirrored_ = (GetWindowLongW(panel_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    Check(L"panel mirrored as its host", mirrored_ == ((GetWindowLongW(host_.MainWindow(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0));
    // The display's own pointer off the panel: its moves would end the tips the session shows.
    SetCursorPos(0, 0);
    PumpFor(100);
    return true;
}

bool Session::FirstValues() {
    for (size_t sw : roles_.switches)
        Check(L"switch " + std::wstring(C(sw).RTypCompo, wcsnlen(C(sw).RTypCompo, 10)) + L" sends its first state",
              C(sw).TypeEnvCtrl == (D(sw).Max != 0 ? 1.0 : 0.0), Num(C(sw).TypeEnvCtrl));
    for (size_t dial : dials_)
        Check(L"dial sends its first value", Near(C(dial).TypeEnvCtrl, ModelOf(D(dial)).FirstValue()),
              Num(C(dial).TypeEnvCtrl));
    const TPicture opened = Snap(L"01-open.png");
    Check(L"panel drawn", !opened.Empty());
    return true;
}

bool Session::HelpKey() {
    Note(L"F1 on the panel");
    Key(VK_F1);
    PumpFor(50);
    Check(L"help request names the own row",
          std::count(host_.HelpRows().begin(), host_.HelpRows().end(), host_.OwnRow()) == 1);
    return true;
}

LONGLONG Ticks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

bool Session::Start() {
    Note(L"On/Off: start");
    // What the records held at each pass, to compare the recording with. The panel starts its
    // run's clock after its On line, within the click.
    host_.Sim().KeepJournal(!recordPath_.empty());
    Click(kOnOffButton);
    startedBefore_ = Ticks();
    const std::wstring on = kLinePrefix + host_.PluginText(211);
    for (const LogLine& l : host_.Lines())
        if (l.kind == kLineRun && l.text == on) startedAfter_ = l.handled;
    Check(L"run requested from the host", host_.RunRequests() == std::vector<WPARAM>{1});
    Check(L"start line", HasLine(kLinePrefix + host_.PluginText(211), kLineRun));
    Check(L"run state in the parameter slot", host_.Parameters()[host_.ParamIndex()] == 1.0,
          L"PTPa[" + std::to_wstring(host_.ParamIndex()) + L"]");
    return true;
}

bool Session::Running() {
    PumpFor(1500);
    Check(L"simulation running", host_.Sim().Running() && host_.Sim().Passes() > 40,
          std::to_wstring(host_.Sim().Passes()) + L" passes");
    const TPicture running = Snap(L"02-running.png");
    CheckLeds(running, L"running");
    CheckLevelBar(running, L"running");
    for (size_t digit : roles_.digits) {
        if (!Visible(digit)) continue;
        const int lit = running.CountColor(Rect(digit), static_cast<COLORREF>(D(digit).Couleur));
        Check(L"running: digit " + std::to_wstring(C(digit).RangCompo) + L" lit", lit > 0, std::to_wstring(lit) + L" px");
    }
    return true;
}

// The first dial by keys (two pages up, three steps right), the second by the wheel.
bool Session::TurnDials() {
    for (size_t k = 0; k < dials_.size() && k < 2; ++k) {
        const size_t dial = dials_[k];
        if (!Visible(dial)) continue;
        const DialModel model = ModelOf(D(dial));
        const double before = C(dial).TypeEnvCtrl;
        Click(Centre(dial));  // the centre focuses without turning
        int position = model.first;
        if (k == 0) {
            const int page = std::max(1, model.max / 10);
            for (UINT vk : {VK_PRIOR, VK_PRIOR, VK_RIGHT, VK_RIGHT, VK_RIGHT}) Key(vk);
            position += 2 * page + 3;
            Note(L"dial turned by keys");
        } else {
            Wheel(Centre(dial), 50);
            position += 50;
            Note(L"dial turned by the wheel");
        }
        position = std::clamp(position, 0, model.max);
        const double value = C(dial).TypeEnvCtrl;
        Check(L"dial " + std::to_wstring(k + 1) + L" sends its new value", value != before && Near(value, model.At(position)),
              Num(before) + L" -> " + Num(value) + L", expected " + Num(model.At(position)));
    }
    if (!dials_.empty() && Visible(dials_[0])) TypeIntoDial(dials_[0]);
    return true;
}

bool Session::AfterTurns() {
    PumpFor(400);
    const TPicture turned = Snap(L"03-dials.png");
    CheckLevelBar(turned, L"after the turns");
    if (!roles_.linearDials.empty() && !roles_.digits.empty()) {
        const double v = C(roles_.linearDials[0]).TypeEnvCtrl;
        const int units = static_cast<int>(std::clamp(std::floor(v), 0.0, 9.0));
        Check(L"digit 1 shows the dial's units", SegmentCode(Received(roles_.digits[0])) == kSegmentCodes[units],
              std::to_wstring(units));
    }
    return true;
}

bool Session::TipAndCopy() {
    if (!roles_.leds.empty() && Visible(roles_.leds[0])) ShowTip(roles_.leds[0]);
    if (!roles_.switches.empty() && Visible(roles_.switches.back())) SearchByName(roles_.switches.back());
    CheckCopy();
    return true;
}

bool Session::FlipSwitches() {
    Note(L"flipping the switches");
    for (size_t sw : roles_.switches) {
        if (!Visible(sw)) continue;
        const double before = C(sw).TypeEnvCtrl;
        Click(Centre(sw));
        Check(L"switch flipped", C(sw).TypeEnvCtrl == (before != 0 ? 0.0 : 1.0),
              Num(before) + L" -> " + Num(C(sw).TypeEnvCtrl));
    }
    PumpFor(300);
    CheckLeds(Snap(L"04-switches.png"), L"after the flips");
    return true;
}

// Waits for the tank's level to cross its threshold going down, so that the picture falls well
// inside the low stretch.
bool Session::TankLow() {
    const bool sawLow = !roles_.tankBars.empty() && PumpUntil([&] { return !host_.Sim().TankLowNow(); }, 5000) &&
                        PumpUntil([&] { return host_.Sim().TankLowNow(); }, 5000);
    if (!roles_.tankBars.empty()) {
        PumpFor(100);
        const TPicture low = Snap(L"05-tank-low.png");
        const size_t tank = roles_.tankBars[0];
        const int red = Visible(tank) ? low.CountColor(Rect(tank), RGB(255, 0, 0)) : 0;
        Check(L"tank bar shows its error state below its threshold", sawLow && red > 0, std::to_wstring(red) + L" red px");
    }
    if (roles_.digits.size() > (roles_.linearDials.empty() ? 0u : 1u))
        Check(L"counter digit's point blinked", host_.Sim().PointSeenLit() && host_.Sim().PointSeenDark());
    return true;
}

// Ctrl+R during the run, the Save As dialog answered as a user answers it.
bool Session::StartRecording() {
    if (recordPath_.empty()) {
        Note(L"no --record file: the run is not recorded");
        return true;
    }
    // A file of an earlier run must not pass for this one's.
    DeleteFileW(recordPath_.c_str());
    Check(L"no recording left from an earlier run", GetFileAttributesW(recordPath_.c_str()) == INVALID_FILE_ATTRIBUTES,
          recordPath_);
    const std::wstring caption = Caption();
    Note(L"Ctrl+R, then the Save As dialog: " + recordPath_);
    // The session's catcher of message boxes would confirm this dialog itself, with the name it
    // offers: the user answers it instead, and any box after it.
    boxesBefore_ = boxes_->Seen();
    boxes_.reset();
    SaveAsUser user(panel_, recordPath_);
    CtrlKey('R');
    const SaveAsSeen seen = user.Finish();
    boxes_.emplace();
    Check(L"Save As dialog opened, owned by the panel", seen.found, L"\"" + seen.title + L"\"");
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t year[8];
    swprintf(year, 8, L" %04u-", now.wYear);
    const std::wstring& offered = seen.offered;
    Check(L"it offers the panel's caption with the date and time, as a CSV file",
          offered.rfind(caption + year, 0) == 0 && offered.size() > 4 && offered.substr(offered.size() - 4) == L".csv",
          L"\"" + offered + L"\"");
    Check(L"the file's full path typed into its file name field", seen.typed);
    Check(L"Save pressed: the dialog closed, asking nothing", seen.confirmed && seen.prompt.empty(), seen.prompt);
    Check(L"no message box after it", seen.messageBox.empty(), seen.messageBox);
    Check(L"recording: the panel's caption says so", CaptionSaysRecording(), L"\"" + Caption() + L"\"");
    Check(L"recording: the file is made", GetFileAttributesW(recordPath_.c_str()) != INVALID_FILE_ATTRIBUTES);
    RecordingMark();
    return true;
}

// The recording's mark: the run LED red beside On/Off, pictured while it is lit (it blinks).
void Session::RecordingMark() {
    const COLORREF red = RGB(255, 0, 0);
    const bool lit = PumpUntil([&] { return Drawn().ClientPixel(kRunLed.x, kRunLed.y) == red; }, 3000);
    const TPicture marked = Snap(L"02a-recording.png");
    Check(L"recording: the run LED shown red", lit && marked.ClientPixel(kRunLed.x, kRunLed.y) == red);
}

// The pointer rests on the tank's bar: under its tip the last 10 s of its level.
bool Session::TrendTip() {
    if (roles_.tankBars.empty() || !Visible(roles_.tankBars[0])) return true;
    const TPicture panel = Drawn();
    const COLORREF back = panel.ClientPixel(kNowhere.x, kNowhere.y);
    const HWND tip = AwaitTip(roles_.tankBars[0]);
    Check(L"trend: a tip shown on the tank bar", tip != nullptr);
    if (tip == nullptr) return true;
    PumpFor(300);  // the chart follows the run
    RECT shown{}, tipRect{};
    GetWindowRect(panel_, &shown);
    GetWindowRect(tip, &tipRect);
    UnionRect(&shown, &shown, &tipRect);
    const TPicture picture = SnapScreen(shown, L"05a-trend.png");
    // The chart: a box of the panel's back colour inside the tip, crossed by the level's line.
    RECT box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int y = tipRect.top; y < tipRect.bottom; ++y)
        for (int x = tipRect.left; x < tipRect.right; ++x)
            if (picture.Pixel(x - shown.left, y - shown.top) == back)
                box = {std::min(box.left, LONG(x)), std::min(box.top, LONG(y)), std::max(box.right, LONG(x + 1)),
                       std::max(box.bottom, LONG(y + 1))};
    int traced = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (picture.Pixel(x - shown.left, y - shown.top) != back) {
                ++traced;
                break;
            }
    const int height = std::max(0, int(box.bottom - box.top));
    Check(L"trend: the tip's chart draws the level's line across its height", height >= 10 && traced >= height / 2,
          std::to_wstring(traced) + L" of " + std::to_wstring(height) + L" rows");
    SendMessageW(panel_, WM_MOUSEMOVE, 0, MAKELPARAM(kNowhere.x, kNowhere.y));
    return true;
}

bool Session::Stop() {
    Note(L"On/Off: stop");
    Click(kOnOffButton);
    Check(L"stop requested from the host", host_.RunRequests() == std::vector<WPARAM>{1, 0});
    Check(L"simulation stopped", !host_.Sim().Running());
    Check(L"stop line", HasLine(kLinePrefix + host_.PluginText(168), kLineRun));
    const std::wstring end = kLinePrefix + host_.PluginText(222);
    Check(L"end line", PumpUntil([&] { return HasLine(end, kLineNormal, true); }, 5000));
    Check(L"run state cleared in the parameter slot", host_.Parameters()[host_.ParamIndex()] == 0.0);
    if (!recordPath_.empty()) {
        Check(L"recording ended with the run: the caption no longer says so", !CaptionSaysRecording(),
              L"\"" + Caption() + L"\"");
        // Nobody holds the file any more: it opens with no sharing at all.
        HANDLE file = CreateFileW(recordPath_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        Check(L"recording ended with the run: the file closed", file != INVALID_HANDLE_VALUE);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    const TPicture stopped = Snap(L"06-stopped.png");
    for (size_t led : roles_.leds) {
        if (!Visible(led)) continue;
        const POINT c = Centre(led);
        Check(L"stopped: LED " + std::to_wstring(C(led).RangCompo) + L" dark",
              stopped.ClientPixel(c.x, c.y) != static_cast<COLORREF>(D(led).Couleur));
    }
    return true;
}

// The recording read back: what the simulation wrote at the rows' times.
bool Session::RecordRead() {
    if (recordPath_.empty()) return true;
    RecordExpectation expected{{}, host_.Visuals(), &host_.Sim().Journal(), startedAfter_, startedBefore_, 0.020};
    for (size_t k = 0; k < host_.Visuals().size(); ++k) {
        const std::wstring name = std::wstring(C(k).RTypCompo, wcsnlen(C(k).RTypCompo, 10)) + std::to_wstring(C(k).RangCompo);
        std::string utf8(name.size() * 3, '\0');
        utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                                            utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
        expected.names.push_back(utf8);
    }
    Note(L"reading " + recordPath_);
    for (const RecordCheck& c : CheckRecord(ReadWholeFile(recordPath_), expected)) Check(c.what, c.ok, c.detail);
    return true;
}

bool Session::ClosePanel() {
    Note(L"closing the panel");
    SendMessageW(panel_, WM_CLOSE, 0, 0);
    PumpFor(200);
    Check(L"panel closed", !IsWindow(panel_));
    Check(L"log buffers handed back",
          static_cast<size_t>(host_.BuffersGiven()) == host_.Lines().size() && host_.BuffersOut() == 0 &&
              !host_.StrayBufferReturned(),
          std::to_wstring(host_.BuffersGiven()) + L" given for " + std::to_wstring(host_.Lines().size()) + L" lines");
    auto boxes = boxesBefore_;
    for (const auto& box : boxes_->Seen()) boxes.push_back(box);
    Check(L"no error box", boxes.empty(), boxes.empty() ? L"" : boxes.front().Text);
    return true;
}

const Session::Step Session::kSteps[] = {
    {L"own row marked", &Session::OwnRowMarked},
    {L"picture of the host", &Session::HostPicture},
    {L"panel opened", &Session::OpenPanel},
    {L"first values", &Session::FirstValues},
    {L"help key", &Session::HelpKey},
    {L"run started", &Session::Start},
    {L"running", &Session::Running},
    {L"recording started", &Session::StartRecording},
    {L"dials turned", &Session::TurnDials},
    {L"after the turns", &Session::AfterTurns},
    {L"tip and copy", &Session::TipAndCopy},
    {L"switches flipped", &Session::FlipSwitches},
    {L"tank low", &Session::TankLow},
    {L"trend in a tip", &Session::TrendTip},
    {L"run stopped", &Session::Stop},
    {L"recording read back", &Session::RecordRead},
    {L"panel closed", &Session::ClosePanel},
};

int Session::Run() {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(outDir_), ec);
    for (const Step& step : kSteps) {
        if ((this->*step.run)()) continue;
        // A step the others need failed: what was checked so far, no pictures.
        PrintLine(L"summary: " + std::to_wstring(checks_) + L" checks, " + std::to_wstring(failed_) + L" failed");
        return 1;
    }
    PrintLine(L"summary: " + std::to_wstring(checks_) + L" checks, " + std::to_wstring(failed_) + L" failed; " +
              std::to_wstring(pictures_) + L" pictures in " + outDir_);
    return failed_ == 0 ? 0 : 1;
}

}  // namespace

int RunScript(Host& host, const std::wstring& outDir, const std::wstring& recordPath) {
    return Session(host, outDir, recordPath).Run();
}

}  // namespace demohost
