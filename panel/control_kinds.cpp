#include "panel/control_kinds.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>

#include "boundary/module_state.h"
#include "boundary/text_numbers.h"
#include "boundary/texts.h"
#include "panel/fen_varnodelt.h"
#include "panel/layout.h"
#include "panel/segment_codes.h"
#include "panel/siblings.h"
#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/seven_segment.h"

namespace varnodelt {

using namespace platform;

namespace {

AComposant& Compo(int i) { return RefAc[i]; }

// The layout cursor below `control` (panel/layout.h).
int32_t Below(const TControl& control, int32_t cursor) {
    return CursorBelow(cursor, control.DesignWidth(), control.DesignHeight());
}

// A label one pixel right of `control`. The layout is at 96 pixels per inch; the panel scales
// each control as it joins.
TLabel* AddLabel(TFenVarnodelt& panel, const TControl& control, int32_t top, const std::wstring& caption,
                 intptr_t tag) {
    auto label = std::make_unique<TLabel>();
    label->SetTop(top);
    label->SetLeft(LabelLeft(control.DesignWidth()));
    label->SetCaption(caption);
    label->SetTag(tag);
    CheckLabelBottom(top, label->Height());
    return panel.InsertControl(std::move(label));
}

// The label also names the control for accessibility clients.
void AddNameLabel(TFenVarnodelt& panel, TControl& control, int i, int32_t top) {
    control.SetAccessNameFrom(AddLabel(panel, control, top, ComponentName(Compo(i)), -1));
}

void BuildCheckBox(TFenVarnodelt& panel, int i, TTypeCompoDonVisual& d, FloatToStrElcFn, int32_t& cursor) {
    auto box = std::make_unique<TCheckBox>();
    box->SetTop(cursor);
    box->SetLeft(kControlLeft);
    box->SetCaption(ComponentName(Compo(i)));
    box->SetColor(static_cast<TColor>(d.Couleur));
    if (d.Max == 0.0) {
        box->SetChecked(false);
        Compo(i).TypeEnvCtrl = 0.0;
    } else {
        Compo(i).TypeEnvCtrl = 1.0;
        box->SetChecked(true);
    }
    box->SetTag(i);
    box->OnClick = [&panel](TObject* s) { panel.OnClickInt(s); };
    const int32_t next = Below(*box, cursor);
    panel.InsertControl(std::move(box));
    cursor = next;
}

void BuildLed(TFenVarnodelt& panel, int i, TTypeCompoDonVisual& d, FloatToStrElcFn, int32_t& cursor) {
    auto led = std::make_unique<TJvLED>();
    led->SetTop(cursor);
    led->SetLeft(kControlLeft);
    led->SetStatus(false);
    led->SetColorOff(panel.Color());
    led->SetColorOn(static_cast<TColor>(d.Couleur));
    led->SetTag(i);
    const int32_t next = Below(*led, cursor);
    TJvLED* added = panel.InsertControl(std::move(led));
    AddNameLabel(panel, *added, i, cursor);
    cursor = next;
    Compo(i).TypeEnvCtrl = 0.0;
}

void BuildDial(TFenVarnodelt& panel, int i, TTypeCompoDonVisual& d, FloatToStrElcFn floatToStrElc, int32_t& cursor) {
    d.Ecart = std::fabs(d.Ecart);
    if (d.Max - d.Min <= 0) return;  // no control, no room

    auto dial = std::make_unique<TJvDialButton>();
    dial->SetTop(cursor);
    dial->SetLeft(kControlLeft);
    dial->SetPointerShape(psTriangle);
    dial->SetTickStyle(tsNone);
    dial->SetParentColor(false);
    dial->SetColor(static_cast<TColor>(d.Couleur));
    dial->SetPointerColorOn(clBlack);
    dial->SetPointerColorOff(clBlack);
    if (d.Ecart == 0) {
        // A linear dial of 100 steps.
        d.Ecart = (d.Max - d.Min) / 100;
        const int p = d.Taux != 0 ? d.Taux : 50;
        dial->SetDefaultPos(p);
        dial->SetPosition(p);
        Compo(i).TypeEnvCtrl = dial->Position() * d.Ecart + d.Min;
    } else {
        if (!d.LogOnOff) dial->SetMax(TruncToInt32((d.Max - d.Min) / d.Ecart));
        Compo(i).TypeEnvCtrl = d.Min;
        dial->SetDefaultPos(0);
        dial->SetPosition(0);
    }
    dial->SetTag(i);
    dial->OnChange = [&panel](TObject* s) { panel.OnChangeRota(s); };
    Visu()[i] = d;
    const int32_t next = Below(*dial, cursor);
    TJvDialButton* added = panel.InsertControl(std::move(dial));

    AddNameLabel(panel, *added, i, LabelTop(cursor, kDialNameDrop));
    // The first value text shows the value written, also where the position was cut to the
    // dial's range.
    const double value = Compo(i).TypeEnvCtrl;
    const std::wstring text = KeptLeftToRight(DialNumberText(d, floatToStrElc, value) + L" " + FieldText(d.TypeOpC));
    TLabel* valueLabel = AddLabel(panel, *added, LabelTop(cursor, kDialValueDrop), text, i);
    valueLabel->SetFontColor(clBlue);
    added->SetAccessValueFrom(valueLabel);
    cursor = next;
}

void BuildSegments(TFenVarnodelt& panel, int i, TTypeCompoDonVisual& d, FloatToStrElcFn, int32_t& cursor) {
    auto display = std::make_unique<TJvSegmentedLEDDisplay>();
    display->SetTop(cursor);
    display->SetLeft(kControlLeft);
    display->SetColor(panel.Color());
    display->SetParentColor(false);
    display->SetSegmentUnlitColor(panel.Color());
    display->SetSegmentLitColor(static_cast<TColor>(d.Couleur));
    display->SetTag(i);
    display->Digits().Add()->SetUseDP(d.LogOnOff != 0);
    const int32_t next = Below(*display, cursor);
    TJvSegmentedLEDDisplay* added = panel.InsertControl(std::move(display));
    AddNameLabel(panel, *added, i, cursor);
    cursor = next;
    Compo(i).TypeEnvCtrl = 0.0;
}

void BuildBar(TFenVarnodelt& panel, int i, TTypeCompoDonVisual& d, FloatToStrElcFn, int32_t& cursor) {
    auto bar = std::make_unique<TJvProgressBar>();
    bar->SetTop(cursor);
    bar->SetLeft(kControlLeft);
    bar->SetBackgroundColor(panel.Color());
    bar->SetBarColor(static_cast<TColor>(d.Couleur));
    bar->SetPosition(RoundToInt32(d.Max));
    if (d.LogOnOff) {
        bar->SetOrientation(pbVertical);
        if (d.Taux != 0) {
            bar->SetWidth(17);
            bar->SetHeight(d.Taux);
        }
    } else {
        bar->SetOrientation(pbHorizontal);
        if (d.Taux != 0) bar->SetWidth(d.Taux);
        bar->SetHeight(17);
    }
    bar->SetTag(i);
    const int32_t next = Below(*bar, cursor);
    TJvProgressBar* added = panel.InsertControl(std::move(bar));
    AddNameLabel(panel, *added, i, cursor);
    cursor = next;
    Compo(i).TypeEnvCtrl = 0.0;
}

// ---- What the panel at work needs of each kind ----

// A number the way the component's dial would write it.
std::wstring NumberText(const TTypeCompoDonVisual& d, double value) {
    const FloatToStrElcFn elc = d.OutValL ? FindFloatToStrElc() : nullptr;
    if (d.OutValL && elc == nullptr) return FloatToStr(value);
    return DialNumberText(d, elc, value);
}

double Sent(intptr_t t) { return RefAc[t].TypeEnvCtrl; }
double Received(intptr_t t) { return RefAc[t].TypeRecCtrl; }
// What a digit shows, as a number: its digit (the point left out), NaN for a code that shows none.
double DigitSample(intptr_t t) {
    bool dp = false;
    const std::wstring s = SegToDigit(std::bit_cast<uint64_t>(RefAc[t].TypeRecCtrl), dp);
    return s.size() == 1 && s[0] >= L'0' && s[0] <= L'9' ? s[0] - L'0' : std::numeric_limits<double>::quiet_NaN();
}

void ShowLed(TControl& c, intptr_t, double received) { static_cast<TJvLED&>(c).SetStatus(received != 0.0); }

void ShowDigit(TControl& c, intptr_t, double received) {
    bool dp = false;
    std::wstring s = SegToDigit(std::bit_cast<uint64_t>(received), dp);
    if (dp) s += DecimalSeparator();
    static_cast<TJvSegmentedLEDDisplay&>(c).Digits()[0]->SetText(s);
}

void ShowBar(TControl& c, intptr_t t, double r) {
    auto& bar = static_cast<TJvProgressBar&>(c);
    const double m = Visu()[t].Min;
    if (RoundHalfEven(m) < 1)
        bar.SetState(pbsNormal);
    else
        bar.SetState(m >= r ? pbsError : pbsNormal);  // also normal when r is not a number
    bar.SetPosition(RoundToInt32(r));
}

void ShowBarPeak(TControl& c, double highest) {
    auto& bar = static_cast<TJvProgressBar&>(c);
    if (std::isnan(highest))
        bar.ClearPeak();
    else
        bar.SetPeak(RoundToInt32(highest));
}

void SwitchOffLed(TControl& c) { static_cast<TJvLED&>(c).SetStatus(false); }
void SwitchOffDigit(TControl& c) { static_cast<TJvSegmentedLEDDisplay&>(c).SetText(L""); }

std::wstring DialTip(const TTypeCompoDonVisual& d, double sent) {
    std::wstring value = NumberText(d, sent);
    if (const std::wstring unit = FieldText(d.TypeOpC); !unit.empty()) value += L" " + unit;
    return value;
}
std::wstring SwitchTip(const TTypeCompoDonVisual&, double sent) { return FloatToStr(sent); }
std::wstring DigitText(double received) { return SegmentText(std::bit_cast<uint64_t>(received)); }
std::wstring DigitTip(const TTypeCompoDonVisual&, double received) { return DigitText(received); }

bool TakeDialNumber(TFenVarnodelt& panel, TControl& c, double value) {
    return panel.SetDialValue(static_cast<TJvDialButton&>(c), value);
}

// The table: a row per kind.
const TControlKind kSwitch = {.NameText = kTextKindSwitch, .Build = BuildCheckBox, .TipShowsSent = true,
                              .TipValue = SwitchTip, .HistorySample = Sent};
const TControlKind kLed = {.NameText = kTextKindLed, .Build = BuildLed, .ShowReceived = ShowLed, .SwitchOff = SwitchOffLed,
                           .TipValue = NumberText, .HistorySample = Received};
const TControlKind kDial = {.NameText = kTextKindDial, .Build = BuildDial, .TipShowsSent = true, .TipValue = DialTip,
                            .UnitCell = true, .TakeNumber = TakeDialNumber, .HistorySample = Sent};
const TControlKind kDigit = {.NameText = kTextKindDigit, .Build = BuildSegments, .ShowReceived = ShowDigit,
                             .SwitchOff = SwitchOffDigit, .TipValue = DigitTip, .ReceivedCell = DigitText,
                             .HistorySample = DigitSample};
const TControlKind kBar = {.NameText = kTextKindBar, .Build = BuildBar, .ShowReceived = ShowBar, .ShowPeak = ShowBarPeak,
                           .TipValue = NumberText, .HistorySample = Received};

static_assert(KindCheckBox == 1 && KindLed == 2 && KindDial == 3 && KindSegments == 4 && KindBar == 5);
const TControlKind* const kByKind[] = {nullptr, &kSwitch, &kLed, &kDial, &kDigit, &kBar};

}  // namespace

const TControlKind* ControlKind(uint8_t kind) { return kind < std::size(kByKind) ? kByKind[kind] : nullptr; }

std::wstring DialNumberText(const TTypeCompoDonVisual& d, FloatToStrElcFn floatToStrElc, double value) {
    if (d.OutValL) return ElcText(floatToStrElc, value);
    return FloatToStr(value);
}

void BuildControl(TFenVarnodelt& panel, int i, uint8_t kind, TTypeCompoDonVisual& d, FloatToStrElcFn floatToStrElc,
                  int32_t& cursor) {
    if (const TControlKind* row = ControlKind(kind)) row->Build(panel, i, d, floatToStrElc, cursor);
}

}  // namespace varnodelt
