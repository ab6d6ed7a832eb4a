// The scripted session's driver: the class that steers the panel as a user does and checks what
// the host saw, with where the panel places its controls and how a dial turns.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "demo/host/host.h"
#include "hostkit/message_boxes.h"
#include "hostkit/picture.h"

namespace demohost {

constexpr POINT kOnOffButton{124, 20};  // centre of the panel's On/Off button (103..146, 8..33)
constexpr POINT kRunLed{160, 16};       // centre of the run LED beside it (152..168, 8..24)
constexpr POINT kNowhere{100, 45};      // off every control, on the panel's own back
constexpr uint16_t kTextRecording = 522;  // the panel's word for a recording under way

// Where a control stands on the panel: stacked from the top of the layout, each as high as it is
// plus one pixel, in circuit order.
struct Placed {
    size_t index;
    RECT rect;  // client coordinates
};

std::vector<std::optional<Placed>> LayOut(const std::vector<Visual>& visuals);

// A dial as the panel makes it: its positions, its first position and its value at a position.
struct DialModel {
    const varnodelt::TTypeCompoDonVisual* d;
    int max;
    int first;
    double step;
    double At(int position) const {
        if (d->LogOnOff && std::fabs(d->Ecart) != 0) return std::pow(10.0, position * d->Max / max) * step;
        return position * step + d->Min;
    }
    double FirstValue() const { return std::fabs(d->Ecart) == 0 ? At(first) : d->Min; }
};

DialModel ModelOf(const varnodelt::TTypeCompoDonVisual& d);
// Equal to a billionth of the larger of the two (or of 1).
bool Near(double a, double b);
// A value as the checks print it.
std::wstring Num(double v);
// False with `error` set when the picture is empty or its file cannot be written.
bool SavePng(const hostkit::TPicture& picture, const std::wstring& path, std::wstring& error);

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
    varnodelt::AComposant& C(size_t i) { return host_.Components()[i]; }
    const varnodelt::TTypeCompoDonVisual& D(size_t i) const { return host_.Visuals()[i].d; }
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
    // Ctrl+Shift and a key, as the keyboard gives it.
    void CtrlShiftKey(UINT vk) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        CtrlKey(vk);
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0;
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
    hostkit::TPicture Drawn();
    void Mirror(hostkit::TPicture& p) const;
    // Takes and writes a picture of the panel; returns it for pixel checks.
    hostkit::TPicture Snap(const wchar_t* name);
    // Writes a picture of the screen's area `r`; returns it.
    hostkit::TPicture SnapScreen(const RECT& r, const wchar_t* name);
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
    bool SettingsSavedAndLoaded();
    bool TankLow();
    bool Columns();
    bool TrendTip();
    bool PlotWindow();
    bool StartRecording();
    bool Stop();
    bool RecordRead();
    bool ClosePanel();

    void CheckLeds(const hostkit::TPicture& p, const wchar_t* when);
    void TypeIntoDial(size_t dial);
    void ShowTip(size_t control);
    void SearchByName(size_t control);
    HWND AwaitTip(size_t control);
    void RecordingMark();
    void CheckCopy();
    void CheckLevelBar(const hostkit::TPicture& p, const wchar_t* when);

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
    HWND plot_ = nullptr;  // the panel's plot window, once the session opened it
    int clientHeight_ = 0;
    int clientWidth_ = 0;
    bool mirrored_ = false;
    int checks_ = 0, failed_ = 0;
    int pictures_ = 0;
};

}  // namespace demohost
