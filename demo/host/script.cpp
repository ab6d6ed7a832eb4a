// The scripted session's steps, in the order it takes them, and the run through them: what each
// step does to the panel and what it checks.
#include "demo/host/script.h"

#include <oleacc.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "demo/host/record_check.h"
#include "demo/host/save_as.h"
#include "demo/host/session.h"
#include "hostkit/file_bytes.h"
#include "hostkit/pump.h"

namespace demohost {

using namespace varnodelt;
using hostkit::PumpFor;
using hostkit::PumpUntil;
using hostkit::TPicture;

namespace {

// Raw counter units, not seconds. Start compares this reading with the host's handled time of a
// log line, so both must come from QueryPerformanceCounter.
LONGLONG Ticks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

// Like most steps, this one returns true even when its check fails: Check records the result and
// the session goes on.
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

// The one step that can return false. The later steps send their input to panel_, so without a
// window Run stops at once instead of going through them with a null handle.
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
    // A client rectangle starts at 0,0, so its right and bottom are the width and height as they
    // stand.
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
    // A switch's first state comes from its definition: a Max other than 0 must arrive as exactly
    // 1.0, a Max of 0 as exactly 0.0. Dials are compared through Near instead, because their value
    // is computed by the model.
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

// The own row must appear exactly once among the help requests, so a key press that asked twice
// would fail as surely as one that asked for nothing.
bool Session::HelpKey() {
    Note(L"F1 on the panel");
    Key(VK_F1);
    PumpFor(50);
    Check(L"help request names the own row",
          std::count(host_.HelpRows().begin(), host_.HelpRows().end(), host_.OwnRow()) == 1);
    return true;
}

// Brackets the moment the run began, for RecordRead. The time the host handled the On line is the
// lower bound, and a reading taken after the click returns is the upper one. The journal is
// switched on before the click so that it misses no pass of the run.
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
    // The whole list is compared, so an extra or repeated request fails too. Stop later expects
    // the same list with a 0 added.
    Check(L"run requested from the host", host_.RunRequests() == std::vector<WPARAM>{1});
    Check(L"start line", HasLine(kLinePrefix + host_.PluginText(211), kLineRun));
    Check(L"run state in the parameter slot", host_.Parameters()[host_.ParamIndex()] == 1.0,
          L"PTPa[" + std::to_wstring(host_.ParamIndex()) + L"]");
    return true;
}

// At the 20 ms pass that RecordRead assumes, 1.5 s would hold about 75 passes. Asking for more
// than 40 leaves room for a slow machine and still shows that the simulation keeps moving.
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
    // At most two dials are turned, and the expected position is worked out beside the input. With
    // max 100 and first 50, a page is 10, so the keys give 50 + 2 * 10 + 3 = 73, and the wheel
    // gives 50 + 50 = 100.
    for (size_t k = 0; k < dials_.size() && k < 2; ++k) {
        const size_t dial = dials_[k];
        if (!Visible(dial)) continue;
        const DialModel model = ModelOf(D(dial));
        const double before = C(dial).TypeEnvCtrl;
        Click(Centre(dial));  // the centre focuses without turning
        int position = model.first;
        if (k == 0) {
            // Integer division gives 0 for a dial with fewer than ten positions, so a page is at
            // least one step.
            const int page = std::max(1, model.max / 10);
            for (UINT vk : {VK_PRIOR, VK_PRIOR, VK_RIGHT, VK_RIGHT, VK_RIGHT}) Key(vk);
            position += 2 * page + 3;
            Note(L"dial turned by keys");
        } else {
            Wheel(Centre(dial), 50);
            position += 50;
            Note(L"dial turned by the wheel");
        }
        // All the moves go upwards, so limiting the sum once gives the same position as a dial
        // that stops at its end on each step.
        position = std::clamp(position, 0, model.max);
        const double value = C(dial).TypeEnvCtrl;
        Check(L"dial " + std::to_wstring(k + 1) + L" sends its new value", value != before && Near(value, model.At(position)),
              Num(before) + L" -> " + Num(value) + L", expected " + Num(model.At(position)));
    }
    // Comes after the loop, because typing changes the first dial's value again and the loop's
    // expected position starts from the model's first one.
    if (!dials_.empty() && Visible(dials_[0])) TypeIntoDial(dials_[0]);
    return true;
}

bool Session::AfterTurns() {
    PumpFor(400);
    const TPicture turned = Snap(L"03-dials.png");
    CheckLevelBar(turned, L"after the turns");
    if (!roles_.linearDials.empty() && !roles_.digits.empty()) {
        const double v = C(roles_.linearDials[0]).TypeEnvCtrl;
        // The result indexes kSegmentCodes, so it is held to 0..9 whatever the dial sends: 7.8
        // gives 7, 12.3 gives 9 and -0.5 gives 0.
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

// The expected state is taken from the value just before the click, so the check holds whichever
// way a switch stood. A switch that isn't visible is passed over, since a click could not reach
// it.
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
    // Two waits in a row catch the crossing itself: first until the level is not low, then until
    // it is. If the tank is already low on entry, that stretch is waited out. Each wait lasts up
    // to 5 s, and the second is skipped when the first runs out.
    const bool sawLow = !roles_.tankBars.empty() && PumpUntil([&] { return !host_.Sim().TankLowNow(); }, 5000) &&
                        PumpUntil([&] { return host_.Sim().TankLowNow(); }, 5000);
    if (!roles_.tankBars.empty()) {
        PumpFor(100);
        const TPicture low = Snap(L"05-tank-low.png");
        const size_t tank = roles_.tankBars[0];
        const int red = Visible(tank) ? low.CountColor(Rect(tank), RGB(255, 0, 0)) : 0;
        Check(L"tank bar shows its error state below its threshold", sawLow && red > 0, std::to_wstring(red) + L" red px");
    }
    // With a linear dial, the first digit shows that dial's units, so a second digit is needed
    // before the blinking point is checked. One dial and one digit skip the check; no dial and one
    // digit make it.
    if (roles_.digits.size() > (roles_.linearDials.empty() ? 0u : 1u))
        Check(L"counter digit's point blinked", host_.Sim().PointSeenLit() && host_.Sim().PointSeenDark());
    return true;
}

// During the run: Ctrl+Shift+S saves the inputs through the Save As dialog, the dials are turned
// and a switch flipped, Ctrl+O loads the file back through the Open dialog, and the host's records
// hold the saved values.
bool Session::SettingsSavedAndLoaded() {
    if (dials_.empty() || recordPath_.empty()) {
        Note(L"no dial or no file path: the settings are not saved");
        return true;
    }
    // The settings go beside the recording: C:\out\run.csv gives C:\out\demo-settings.json. With
    // no separator in the path, npos + 1 wraps to 0, the folder part is empty and the bare file
    // name remains.
    const std::wstring path = recordPath_.substr(0, recordPath_.find_last_of(L"\\/") + 1) + L"demo-settings.json";
    // With the old file gone, its presence after the save shows that this run made it, and the
    // dialog has nothing to ask about replacing.
    DeleteFileW(path.c_str());
    // Kept in the order of dials_, because the comparisons below match saved[k] with dials_[k].
    // The switches are kept the same way.
    std::vector<double> saved;
    for (size_t dial : dials_) saved.push_back(C(dial).TypeEnvCtrl);
    std::vector<double> savedSwitches;
    for (size_t sw : roles_.switches) savedSwitches.push_back(C(sw).TypeEnvCtrl);
    // Runs one dialog with the user's thread answering it. The order matters: the catcher's boxes
    // are copied before it is destroyed, the catcher is gone before the dialog opens, and the user
    // is started before the key, because the key's handler does not return until the dialog has
    // closed. Finish joins the thread, and only then is the catcher set up again.
    const auto answered = [&](auto press) {
        const auto seen = boxes_->Seen();
        boxesBefore_.insert(boxesBefore_.end(), seen.begin(), seen.end());
        boxes_.reset();
        SaveAsUser user(panel_, path);
        press();
        const SaveAsSeen result = user.Finish();
        boxes_.emplace();
        return result;
    };
    Note(L"Ctrl+Shift+S, then the Save As dialog: " + path);
    const SaveAsSeen save = answered([&] { CtrlShiftKey('S'); });
    // The length is tested first, so the subtraction cannot wrap below zero, and more than five
    // characters means that something stands before the extension.
    Check(L"settings: the Save As dialog offers a JSON file",
          save.found && save.offered.size() > 5 && save.offered.substr(save.offered.size() - 5) == L".json",
          L"\"" + save.offered + L"\"");
    Check(L"settings: saved, no message box", save.confirmed && save.messageBox.empty(), save.messageBox);
    Check(L"settings: the file is made", GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, path);

    bool turned = false;
    for (size_t dial : dials_)
        if (Visible(dial)) {
            Click(Centre(dial));
            // Home cannot change a dial that already sends the value of position 0, so that one
            // gets End instead.
            Key(C(dial).TypeEnvCtrl == ModelOf(D(dial)).At(0) ? VK_END : VK_HOME);
            turned = true;
        }
    // Collects the numbers, counted from 1, of the dials that no longer send their saved value.
    // One is enough: without any difference, the load below would prove nothing.
    std::wstring changed;
    for (size_t k = 0; k < dials_.size(); ++k)
        if (C(dials_[k]).TypeEnvCtrl != saved[k]) changed += L" " + std::to_wstring(k + 1);
    Check(L"settings: the dials turned away from them", turned && !changed.empty(), L"dials" + changed);
    // Only the first visible switch is flipped; the rest keep their saved state, and the check
    // after loading covers all of them.
    for (size_t k = 0; k < roles_.switches.size(); ++k) {
        const size_t sw = roles_.switches[k];
        if (!Visible(sw)) continue;
        Click(Centre(sw));
        Check(L"settings: a switch flipped away from it", C(sw).TypeEnvCtrl != savedSwitches[k],
              Num(savedSwitches[k]) + L" -> " + Num(C(sw).TypeEnvCtrl));
        break;
    }

    Note(L"Ctrl+O, then the Open dialog: " + path);
    const SaveAsSeen load = answered([&] { CtrlKey('O'); });
    Check(L"settings: the Open dialog answered", load.found && load.confirmed && load.messageBox.empty(), load.messageBox);
    PumpFor(100);
    // Values are compared exactly here, not through Near: what is loaded must give back the very
    // number the record held when it was saved.
    std::wstring wrong;
    for (size_t k = 0; k < dials_.size(); ++k)
        if (C(dials_[k]).TypeEnvCtrl != saved[k])
            wrong += L" " + std::to_wstring(k + 1) + L": " + Num(C(dials_[k]).TypeEnvCtrl) + L" for " + Num(saved[k]);
    Check(L"settings: loaded back, every dial sends what was saved", wrong.empty(), wrong);
    std::wstring wrongSwitches;
    for (size_t k = 0; k < roles_.switches.size(); ++k)
        if (C(roles_.switches[k]).TypeEnvCtrl != savedSwitches[k])
            wrongSwitches += L" " + std::to_wstring(k + 1) + L": " + Num(C(roles_.switches[k]).TypeEnvCtrl) + L" for " +
                             Num(savedSwitches[k]);
    if (!roles_.switches.empty())
        Check(L"settings: loaded back, every switch sends what was saved", wrongSwitches.empty(), wrongSwitches);
    return true;
}

// The panel widened as a user sizes it: a circuit taller than the window flows into columns
// beside each other, so that it shows whole without scrolling. Then its own size again.
bool Session::Columns() {
    // The panel's vertical scroll bar style stands for "taller than the window". It is read afresh
    // on each call, before the widening, after it and after the return to the old size.
    const auto scrolls = [&] { return (GetWindowLongW(panel_, GWL_STYLE) & WS_VSCROLL) != 0; };
    if (!scrolls()) {
        Note(L"the circuit fits the panel's column: nothing to flow into columns");
        return true;
    }
    RECT was{};
    GetWindowRect(panel_, &was);
    const int width = was.right - was.left, height = was.bottom - was.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Moves the panel left just far enough for three widths to fit. With a work area from 0 to
    // 1920 and a width of 300, the left edge may be at most 1020: a panel at 1500 moves to 1020,
    // one at 200 stays. If three widths don't fit at all, the area's left edge wins.
    const int left = std::max<int>(work.left, std::min<int>(was.left, work.right - 3 * width));
    SetWindowPos(panel_, nullptr, left, was.top, 3 * width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(150);
    RECT widened{};
    GetWindowRect(panel_, &widened);
    Snap(L"05b-columns.png");
    Check(L"widened: the panel took the width", widened.right - widened.left == 3 * width,
          std::to_wstring(widened.right - widened.left));
    Check(L"widened: the controls in columns show whole, without scrolling", !scrolls());
    // The steps that follow aim at the controls in the panel's usual layout, so both its place and
    // its size are put back.
    SetWindowPos(panel_, nullptr, was.left, was.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(150);
    Check(L"its own size again: one column that scrolls", scrolls());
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
    // Read before Ctrl+R, because recording changes the caption and the offered name is compared
    // with the one from before.
    const std::wstring caption = Caption();
    Note(L"Ctrl+R, then the Save As dialog: " + recordPath_);
    // The session's catcher of message boxes would confirm this dialog itself, with the name it
    // offers: the user answers it instead, and any box after it.
    boxesBefore_ = boxes_->Seen();
    boxes_.reset();
    // Must exist before the key is sent: CtrlKey comes back only after the modal dialog has
    // closed, and this thread is what closes it.
    SaveAsUser user(panel_, recordPath_);
    CtrlKey('R');
    const SaveAsSeen seen = user.Finish();
    boxes_.emplace();
    Check(L"Save As dialog opened, owned by the panel", seen.found, L"\"" + seen.title + L"\"");
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t year[8];
    // A space, four digits, a hyphen and the terminator take seven of the eight characters. Only
    // the year is compared, so a minute that passes while the dialog is open does not matter.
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
    // The LED blinks, so the wait ends on a lit phase and the picture is taken straight after it.
    // The check then reads the saved picture as well, so a picture that caught the dark phase
    // fails.
    const bool lit = PumpUntil([&] { return Drawn().ClientPixel(kRunLed.x, kRunLed.y) == red; }, 3000);
    const TPicture marked = Snap(L"02a-recording.png");
    Check(L"recording: the run LED shown red", lit && marked.ClientPixel(kRunLed.x, kRunLed.y) == red);
}

// The pointer rests on the tank's bar: under its tip the last 10 s of its level.
bool Session::TrendTip() {
    if (roles_.tankBars.empty() || !Visible(roles_.tankBars[0])) return true;
    const TPicture panel = Drawn();
    // Sampled from the panel itself at a spot away from its controls, so the search for the chart
    // does not depend on a fixed colour.
    const COLORREF back = panel.ClientPixel(kNowhere.x, kNowhere.y);
    const HWND tip = AwaitTip(roles_.tankBars[0]);
    Check(L"trend: a tip shown on the tank bar", tip != nullptr);
    if (tip == nullptr) return true;
    PumpFor(300);  // the chart follows the run
    RECT shown{}, tipRect{};
    GetWindowRect(panel_, &shown);
    GetWindowRect(tip, &tipRect);
    // The tip may reach outside the panel, so the picture covers both windows. All the rectangles
    // here are in screen coordinates, and shown's corner is subtracted wherever a pixel is read.
    UnionRect(&shown, &shown, &tipRect);
    const TPicture picture = SnapScreen(shown, L"05a-trend.png");
    // The chart: a box of the panel's back colour inside the tip, crossed by the level's line.
    RECT box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    // Grows the box around each pixel of the back colour. Right and bottom are one past the last
    // such pixel, so the loops below can use them as open ends.
    for (int y = tipRect.top; y < tipRect.bottom; ++y)
        for (int x = tipRect.left; x < tipRect.right; ++x)
            if (picture.Pixel(x - shown.left, y - shown.top) == back)
                box = {std::min(box.left, LONG(x)), std::min(box.top, LONG(y)), std::max(box.right, LONG(x + 1)),
                       std::max(box.bottom, LONG(y + 1))};
    // Counts the rows that hold at least one pixel of another colour; the break keeps a row from
    // counting twice. A chart 40 rows high needs 20 such rows, and one under 10 rows fails
    // outright.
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
    // A move to an empty spot takes the pointer off the bar, so the tip does not stay over the
    // panel in later steps.
    SendMessageW(panel_, WM_MOUSEMOVE, 0, MAKELPARAM(kNowhere.x, kNowhere.y));
    return true;
}

namespace {

// Looks through the top-level windows of the panel's own thread for one of the plot's class that
// the panel owns, so another panel's plot is not taken for it. Returns null when there is none;
// with several, the last one enumerated is returned.
HWND PlotWindowOf(HWND panel) {
    struct Search {
        HWND panel, found;
    } s{panel, nullptr};
    EnumThreadWindows(GetWindowThreadProcessId(panel, nullptr), [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (wcscmp(cls, L"VarnodeltPlot") == 0 && GetWindow(w, GW_OWNER) == s->panel) s->found = w;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// What an accessibility client reads of the window's one object.
std::wstring AccessText(HWND w, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    IAccessible* a = nullptr;
    std::wstring text;
    if (FAILED(AccessibleObjectFromWindow(w, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&a))) || a == nullptr)
        return text;
    // CHILDID_SELF asks for the object's own text and not that of a numbered child.
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR b = nullptr;
    if ((a->*get)(self, &b) == S_OK && b) text = b;
    // The getter hands the string over to its caller, who must free it; SysFreeString accepts
    // null, so a getter that gave nothing needs no separate path.
    SysFreeString(b);
    a->Release();
    return text;
}

}  // namespace

// Three components plotted with Ctrl+G, frozen while the run goes on, read at a cursor, and the
// picture saved through the Save As dialog and read back.
bool Session::PlotWindow() {
    // The first loop takes one visible component from each role for variety, the second fills up
    // to three with further LEDs. A circuit with nothing but LEDs gives one from the first loop
    // and two from the second. The search in chosen matters because plotting a component twice
    // would leave fewer than three traces.
    std::vector<size_t> chosen;
    for (const std::vector<size_t>* role : {&roles_.leds, &roles_.tankBars, &roles_.levelBars, &roles_.digits})
        for (size_t i : *role)
            if (Visible(i) && chosen.size() < 3 && std::find(chosen.begin(), chosen.end(), i) == chosen.end()) {
                chosen.push_back(i);
                break;
            }
    for (size_t i : roles_.leds)
        if (chosen.size() < 3 && Visible(i) && std::find(chosen.begin(), chosen.end(), i) == chosen.end()) chosen.push_back(i);
    Note(L"plotting " + std::to_wstring(chosen.size()) + L" components: a click on each, then Ctrl+G");
    for (size_t i : chosen) {
        Click(Centre(i));
        CtrlKey('G');
    }
    plot_ = PlotWindowOf(panel_);
    Check(L"plot: a window of the panel's shows", plot_ != nullptr && IsWindowVisible(plot_));
    if (plot_ == nullptr) return true;
    const std::wstring description = AccessText(plot_, &IAccessible::get_accDescription);
    bool named = !chosen.empty();
    for (size_t i : chosen) {
        // The type text is read up to ten characters, so a field filled to its end without a
        // terminator is not read past. The component's number follows it directly.
        const std::wstring name = std::wstring(C(i).RTypCompo, wcsnlen(C(i).RTypCompo, 10)) + std::to_wstring(C(i).RangCompo);
        named = named && description.find(name) != std::wstring::npos;
    }
    Check(L"plot: its accessible description names the three traces", chosen.size() == 3 && named,
          L"\"" + description + L"\"");
    PumpFor(600);
    SendMessageW(plot_, WM_KEYDOWN, VK_SPACE, 1);
    const TPicture frozen = hostkit::CaptureClientArea(plot_);
    PumpFor(400);
    const TPicture later = hostkit::CaptureClientArea(plot_);
    // Two failed captures would also be equal, hence the test for an empty picture. The simulation
    // must still be running, or a still picture would say nothing about the freeze.
    Check(L"plot: frozen, the picture holds while the run goes on",
          !frozen.Empty() && frozen.Pixels == later.Pixels && host_.Sim().Running());
    for (int i = 0; i < 8; ++i) SendMessageW(plot_, WM_KEYDOWN, VK_RIGHT, 1);
    const std::wstring value = AccessText(plot_, &IAccessible::get_accValue);
    Check(L"plot: the cursor's line is the chart's value", !value.empty(), L"\"" + value + L"\"");
    // Taken after the cursor has moved and while the plot is frozen, so it can be compared pixel
    // for pixel with the file saved below.
    const TPicture shown = hostkit::CaptureClientArea(plot_);
    if (recordPath_.empty()) return true;
    const std::filesystem::path picture = std::filesystem::path(recordPath_).parent_path() / L"demo-plot.png";
    DeleteFileW(picture.c_str());
    Note(L"Ctrl+S in the plot window, then the Save As dialog: " + picture.wstring());
    boxesBefore_ = boxes_->Seen();
    boxes_.reset();
    // The plot window is given here, not the panel, because SaveAsUser looks for a dialog owned by
    // the window it gets.
    SaveAsUser user(plot_, picture.wstring());
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // A sent key message leaves the thread's key state as it was, so Ctrl is marked down by hand;
    // the high bit, 0x80, means pressed. It is cleared after the message, or later keys would be
    // taken for Ctrl combinations.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(plot_, WM_KEYDOWN, 'S', 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    const SaveAsSeen seen = user.Finish();
    boxes_.emplace();
    wchar_t caption[256] = {};
    GetWindowTextW(plot_, caption, 256);
    Check(L"plot: Save As offers the window's caption with the date and time, as a PNG",
          seen.found && seen.offered.rfind(caption, 0) == 0 && seen.offered.size() > 4 &&
              seen.offered.substr(seen.offered.size() - 4) == L".png",
          L"\"" + seen.offered + L"\"");
    const TPicture read = hostkit::ReadPng(picture.wstring());
    RECT client{};
    GetClientRect(plot_, &client);
    // The file's pixels against the window's own drawing, which the session never focused.
    size_t differ = 0;
    // Pixels are compared only when the counts match, so neither array is read past its end.
    // Otherwise differ stays 0 and the size comparison in the check makes it fail.
    if (read.Pixels.size() == shown.Pixels.size())
        for (size_t k = 0; k < read.Pixels.size(); ++k) differ += read.Pixels[k] != shown.Pixels[k];
    Check(L"plot: build/demo-plot.png reads back as the window's picture",
          read.Width == client.right && read.Height == client.bottom && read.Pixels.size() == shown.Pixels.size() &&
              differ == 0,
          std::to_wstring(read.Width) + L"x" + std::to_wstring(read.Height) + L", " + std::to_wstring(differ) +
              L" pixels differ");
    std::wstring error;
    ++pictures_;
    Check(L"picture 07-plot.png written", SavePng(shown, outDir_ + L"\\07-plot.png", error), error);
    SendMessageW(plot_, WM_KEYDOWN, VK_SPACE, 1);
    return true;
}

bool Session::Stop() {
    Note(L"On/Off: stop");
    Click(kOnOffButton);
    Check(L"stop requested from the host", host_.RunRequests() == std::vector<WPARAM>{1, 0});
    Check(L"simulation stopped", !host_.Sim().Running());
    Check(L"stop line", HasLine(kLinePrefix + host_.PluginText(168), kLineRun));
    const std::wstring end = kLinePrefix + host_.PluginText(222);
    // Unlike the stop line, this one may come after the click has returned, so messages are pumped
    // for up to 5 s until it is there.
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
    // Only the centre pixel is compared with the LED's full colour, so any other shade counts as
    // dark.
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
    // The names are filled in below, in the order of the visuals. The journal is only pointed to,
    // so the simulation must keep it until CheckRecord is done. The last value is the time window
    // of 20 ms.
    RecordExpectation expected{{}, host_.Visuals(), &host_.Sim().Journal(), startedAfter_, startedBefore_, 0.020};
    for (size_t k = 0; k < host_.Visuals().size(); ++k) {
        const std::wstring name = std::wstring(C(k).RTypCompo, wcsnlen(C(k).RTypCompo, 10)) + std::to_wstring(C(k).RangCompo);
        // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its
        // two units, so three times the length is enough. Four plain letters get 12 bytes and are
        // cut to 4. The length is passed explicitly, so no terminator is counted.
        std::string utf8(name.size() * 3, '\0');
        utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                                            utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
        expected.names.push_back(utf8);
    }
    Note(L"reading " + recordPath_);
    for (const RecordCheck& c : CheckRecord(hostkit::ReadFileBytes(recordPath_), expected)) Check(c.what, c.ok, c.detail);
    return true;
}

bool Session::ClosePanel() {
    Note(L"closing the panel");
    SendMessageW(panel_, WM_CLOSE, 0, 0);
    PumpFor(200);
    Check(L"panel closed", !IsWindow(panel_));
    if (plot_ != nullptr) Check(L"plot window closed with the panel", !IsWindow(plot_));
    // Every log line must have used one buffer, and none may still be out: ten lines need ten
    // given and zero outstanding. A returned buffer that the host counts as stray fails the check
    // too.
    Check(L"log buffers handed back",
          static_cast<size_t>(host_.BuffersGiven()) == host_.Lines().size() && host_.BuffersOut() == 0 &&
              !host_.StrayBufferReturned(),
          std::to_wstring(host_.BuffersGiven()) + L" given for " + std::to_wstring(host_.Lines().size()) + L" lines");
    // The present catcher knows only the boxes since it was last set up, so those kept from before
    // a dialog are put in front of them.
    auto boxes = boxesBefore_;
    for (const auto& box : boxes_->Seen()) boxes.push_back(box);
    Check(L"no error box", boxes.empty(), boxes.empty() ? L"" : boxes.front().Text);
    return true;
}

// The order is part of the script. Recording starts before the dials and switches move, so that
// the file holds those changes, and it is read back only after the stop has ended it. The widened
// panel has its own size again before the tip and the plot are tried.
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
    {L"settings saved and loaded", &Session::SettingsSavedAndLoaded},
    {L"tank low", &Session::TankLow},
    {L"widened into columns", &Session::Columns},
    {L"trend in a tip", &Session::TrendTip},
    {L"plot window", &Session::PlotWindow},
    {L"run stopped", &Session::Stop},
    {L"recording read back", &Session::RecordRead},
    {L"panel closed", &Session::ClosePanel},
};

int Session::Run() {
    std::error_code ec;
    // The error code overload does not throw for a folder that cannot be made; the trouble then
    // shows in the checks on the written pictures.
    std::filesystem::create_directories(std::filesystem::path(outDir_), ec);
    for (const Step& step : kSteps) {
        if ((this->*step.run)()) continue;
        // A step the others need failed: what was checked so far, no pictures.
        PrintLine(L"summary: " + std::to_wstring(checks_) + L" checks, " + std::to_wstring(failed_) + L" failed");
        return 1;
    }
    PrintLine(L"summary: " + std::to_wstring(checks_) + L" checks, " + std::to_wstring(failed_) + L" failed; " +
              std::to_wstring(pictures_) + L" pictures in " + outDir_);
    // The result is 0 only when every check passed. An early end above gives 1 whatever the count
    // of failures.
    return failed_ == 0 ? 0 : 1;
}

// The temporary Session lasts until Run has returned its result, and is destroyed before that
// result reaches the caller.
int RunScript(Host& host, const std::wstring& outDir, const std::wstring& recordPath) {
    return Session(host, outDir, recordPath).Run();
}

}  // namespace demohost
