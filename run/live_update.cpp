// WM_AFF_MES and WM_AFF_LED: the controls in view show their components' received values.
#include "run/live_update.h"

#include <bit>
#include <cmath>

#include "boundary/module_state.h"
#include "run/live_panel.h"
#include "platform/application.h"
#include "run/math_lock.h"

namespace varnodelt {

using namespace platform;

const SegDigit SegDigits[10] = {
    {0xB7, L'0'}, {0x06, L'1'}, {0x75, L'2'}, {0x57, L'3'}, {0xC6, L'4'},
    {0xD5, L'5'}, {0xF4, L'6'}, {0x07, L'7'}, {0xF7, L'8'}, {0xC7, L'9'},
};

std::wstring SegToDigit(uint64_t x, bool& dp) {
    dp = (x & 8) != 0;
    const uint64_t y = x & ~uint64_t{8};
    for (const SegDigit& row : SegDigits)
        if (row.Code == y) return std::wstring(1, row.Digit);
    return {};
}

namespace {

void RefreshBar(TJvProgressBar& bar, intptr_t t, double r) {
    const double m = Visu()[t].Min;
    if (RoundHalfEven(m) < 1)
        bar.SetState(pbsNormal);
    else
        bar.SetState(m >= r ? pbsError : pbsNormal);  // also normal when r is not a number
    bar.SetPosition(RoundToInt32(r));
}

}  // namespace

bool TLivePanel::Refreshed(const TControl& c) const {
    if (&c == LedFoncTrl) return false;
    return dynamic_cast<const TJvLED*>(&c) != nullptr || dynamic_cast<const TJvSegmentedLEDDisplay*>(&c) != nullptr ||
           dynamic_cast<const TJvProgressBar*>(&c) != nullptr;
}

void TLivePanel::RefreshControl(TControl& c) {
    try {
        const intptr_t t = c.Tag();
        double received;
        {
            // The read alone under the lock: what it changes on the panel (drawing, accessibility
            // events) is done without the simulation waiting.
            MathLockGuard lock;
            if (!lock.Held()) return;
            received = RefAc[t].TypeRecCtrl;
        }
        if (auto* led = dynamic_cast<TJvLED*>(&c)) {
            led->SetStatus(received != 0.0);
        } else if (auto* display = dynamic_cast<TJvSegmentedLEDDisplay*>(&c)) {
            bool dp = false;
            std::wstring s = SegToDigit(std::bit_cast<uint64_t>(received), dp);
            if (dp) s += DecimalSeparator();
            display->Digits()[0]->SetText(s);
        } else if (auto* bar = dynamic_cast<TJvProgressBar*>(&c)) {
            RefreshBar(*bar, t, received);
        }
    } catch (const ERangeError&) {
        // The refresh runs fifty times a second: nothing is shown for this control.
    }
}

void TLivePanel::BroughtUpToDate(TControl& c) {
    if (!Refreshed(c)) return;
    RefreshControl(c);
    fresh_.push_back(&c);
}

void TLivePanel::MarkAllStale() {
    fresh_.clear();
    for (int p = 0; p < ControlCount(); ++p)
        if (TControl* c = Controls(p); Refreshed(*c)) c->MarkStale();
}

void TLivePanel::WMAffMesTd(TMessage& Message) {
    if (Message.WParam != 0 && (Message.WParam != static_cast<WPARAM>(run_) || !running_)) return;
    // What was shown since the last pass and is now out of view may change unseen from here on.
    for (TControl* c : fresh_) c->MarkStale();
    fresh_.clear();
    std::vector<TControl*> inView;
    ControlsInView(inView);
    const int stops = stops_;
    for (TControl* c : inView) {
        if (!Refreshed(*c)) continue;
        c->MarkStale();
        BringUpToDate(*c);
        // With the lock free again, so that an input handled here finds it.
        Application.ProcessMessages();
        if (stops_ != stops) return;
    }
}

void TLivePanel::WMAffMesTdLed(TMessage&) { LedFoncTrl->SetStatus(!LedFoncTrl->Status()); }

}  // namespace varnodelt
