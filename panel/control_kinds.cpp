#include "panel/control_kinds.h"

#include <algorithm>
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

// A label's bounds until it is built: its text is measured then. The bound covers any name's
// line in the panel's font at any pixels per inch, so that what meets a label meets its record.
constexpr int32_t kLabelWidthBound = 4096;
int32_t LabelHeight() {
    static const int32_t height = TLabel().Height();
    return height;
}

// Reserves control (laid at the cursor, not built) as component i's, in group i.
void ReserveLike(TFenVarnodelt& panel, int i, const TControl& probe) {
    panel.ReserveControl(static_cast<uint32_t>(i), probe.DesignBounds(), probe.OrderedAfterWindowless(),
                         probe.CanFocus());
}

// A label's place one pixel right of a control of that design width, `top` down.
void ReserveLabel(TFenVarnodelt& panel, int i, const TControl& control, int32_t top) {
    const int32_t left = LabelLeft(control.DesignWidth());
    CheckLabelBottom(top, LabelHeight());
    const int32_t right = left + std::min(kLabelWidthBound, INT32_MAX - left);
    const int32_t bottom = top + std::min(2 * LabelHeight(), INT32_MAX - top);
    panel.ReserveControl(static_cast<uint32_t>(i), RECT{left, top, right, bottom}, false, false);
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

// The name as the host's table has it when the control is built; none for a component the
// table no longer holds (its writes go nowhere either), so that the control is still built.
std::wstring NameOf(int i) {
    try {
        return ComponentName(Compo(i));
    } catch (const ERangeError&) {
        return L"";
    }
}

// The label also names the control for accessibility clients.
void AddNameLabel(TFenVarnodelt& panel, TControl& control, int i, int32_t top) {
    control.SetAccessNameFrom(AddLabel(panel, control, top, NameOf(i), -1));
}

// Each kind in three steps: its control shaped from the description (all that its size and
// first state depend on), laid out at construction with a control of the kind that is never
// shown (one per kind, its size that of every control of the kind but a bar's), built from the
// record when it is needed. The steps are the same for every kind; a row says what differs.

template <class T>
T& Probe() {
    static T probe;
    return probe;
}

// The probe placed at the cursor, the left edge every control of a component has.
TControl& Laid(TControl& probe, int32_t cursor) {
    probe.SetBounds(kControlLeft, cursor, probe.DesignWidth(), probe.DesignHeight());
    return probe;
}

// Shapers take the panel and, for a dial, whether it has 100 steps; each kind uses what it needs.
void ShapeCheckBox(TCheckBox& box, const TFenVarnodelt&, const TTypeCompoDonVisual& d, bool) {
    box.SetLeft(kControlLeft);
    box.SetColor(static_cast<TColor>(d.Couleur));
    box.SetChecked(d.Max != 0.0);
}

void ShapeLed(TLed& led, const TFenVarnodelt& panel, const TTypeCompoDonVisual& d, bool) {
    led.SetLeft(kControlLeft);
    led.SetStatus(false);
    led.SetColorOff(panel.Color());
    led.SetColorOn(static_cast<TColor>(d.Couleur));
}

int FirstDialPosition(const TTypeCompoDonVisual& d, bool linear) {
    return linear ? (d.Taux != 0 ? d.Taux : 50) : 0;
}

// d as adjusted by LayDial; linear: a dial of 100 steps. Throws the range error of a step count
// beyond 32 bits.
void ShapeDial(TDial& dial, const TFenVarnodelt&, const TTypeCompoDonVisual& d, bool linear) {
    dial.SetLeft(kControlLeft);
    dial.SetPointerShape(psTriangle);
    dial.SetTickStyle(tsNone);
    dial.SetParentColor(false);
    dial.SetColor(static_cast<TColor>(d.Couleur));
    dial.SetPointerColorOn(clBlack);
    dial.SetPointerColorOff(clBlack);
    if (!linear && !d.LogOnOff) dial.SetMax(TruncToInt32((d.Max - d.Min) / d.Ecart));
    dial.SetDefaultPos(FirstDialPosition(d, linear));
    dial.SetPosition(FirstDialPosition(d, linear));
}

void ShapeSegments(TSegmentDisplay& display, const TFenVarnodelt& panel, const TTypeCompoDonVisual& d, bool) {
    display.SetLeft(kControlLeft);
    display.SetColor(panel.Color());
    display.SetParentColor(false);
    display.SetSegmentUnlitColor(panel.Color());
    display.SetSegmentLitColor(static_cast<TColor>(d.Couleur));
    display.Digits().Add()->SetUseDP(d.LogOnOff != 0);
}

// Throws the range error of a position beyond 32 bits.
void ShapeBar(TBarGraph& bar, const TFenVarnodelt& panel, const TTypeCompoDonVisual& d, bool) {
    bar.SetLeft(kControlLeft);
    bar.SetBackgroundColor(panel.Color());
    bar.SetBarColor(static_cast<TColor>(d.Couleur));
    bar.SetPosition(RoundToInt32(d.Max));
    if (d.LogOnOff) {
        bar.SetOrientation(pbVertical);
        if (d.Taux != 0) {
            bar.SetWidth(17);
            bar.SetHeight(d.Taux);
        }
    } else {
        bar.SetOrientation(pbHorizontal);
        if (d.Taux != 0) bar.SetWidth(d.Taux);
        bar.SetHeight(17);
    }
}

// The kind's probe placed at the cursor, with the size the description gives it.
template <class T>
TControl& PlaceProbe(const TFenVarnodelt&, const TTypeCompoDonVisual&, bool, int32_t cursor) {
    return Laid(Probe<T>(), cursor);
}

TControl& PlaceDialProbe(const TFenVarnodelt&, const TTypeCompoDonVisual& d, bool linear, int32_t cursor) {
    TDial& dial = Probe<TDial>();
    dial.SetPosition(FirstDialPosition(d, linear));
    return Laid(dial, cursor);
}

TControl& PlaceSegmentsProbe(const TFenVarnodelt&, const TTypeCompoDonVisual&, bool, int32_t cursor) {
    TSegmentDisplay& display = Probe<TSegmentDisplay>();
    if (display.Digits().Count() == 0) display.Digits().Add();
    return Laid(display, cursor);
}

// Shaped afresh from the size a bar is made with: a bar's size follows its description.
TControl& PlaceBarProbe(const TFenVarnodelt& panel, const TTypeCompoDonVisual& d, bool linear, int32_t cursor) {
    TBarGraph& bar = Probe<TBarGraph>();
    static const SIZE made{bar.DesignWidth(), bar.DesignHeight()};
    bar.SetBounds(kControlLeft, cursor, made.cx, made.cy);
    ShapeBar(bar, panel, d, linear);
    return bar;
}

template <class T, void (*Shape)(T&, const TFenVarnodelt&, const TTypeCompoDonVisual&, bool)>
std::unique_ptr<TControl> Made(TFenVarnodelt& panel, int, const TTypeCompoDonVisual& d, const TControlRecord& record) {
    auto control = std::make_unique<T>();
    Shape(*control, panel, d, (record.State & TControlRecord::kLinearDial) != 0);
    return control;
}

// What the operator set is set again before the events are wired: nothing is sent to the host.
std::unique_ptr<TControl> MadeCheckBox(TFenVarnodelt& panel, int i, const TTypeCompoDonVisual& d,
                                       const TControlRecord& record) {
    auto box = std::make_unique<TCheckBox>();
    box->SetCaption(NameOf(i));
    ShapeCheckBox(*box, panel, d, false);
    if (record.State & TControlRecord::kKept) box->SetChecked(record.Kept != 0);
    box->OnClick = [&panel](TObject* s) { panel.OnClickInt(s); };
    return box;
}

std::unique_ptr<TControl> MadeDial(TFenVarnodelt& panel, int, const TTypeCompoDonVisual& d,
                                   const TControlRecord& record) {
    auto dial = std::make_unique<TDial>();
    ShapeDial(*dial, panel, d, (record.State & TControlRecord::kLinearDial) != 0);
    if (record.State & TControlRecord::kKept) dial->SetPosition(static_cast<int>(record.Kept));
    dial->OnChange = [&panel](TObject* s) { panel.OnChangeRota(s); };
    return dial;
}

// The value a dial is made with, written at construction.
double FirstDialValue(const TControl& dial, const TTypeCompoDonVisual& d, bool linear) {
    return linear ? StepValue(static_cast<const TDial&>(dial).Position(), d.Ecart, d.Min) : d.Min;
}

double FirstSwitchValue(const TControl&, const TTypeCompoDonVisual& d, bool) { return d.Max == 0.0 ? 0.0 : 1.0; }

// The value a dial built again shows: the one it sent last, as its label showed it.
double SentOrFirst(int i, const TControl& dial, const TTypeCompoDonVisual& d, bool linear) {
    try {
        return Compo(i).TypeEnvCtrl;
    } catch (const ERangeError&) {
        return FirstDialValue(dial, d, linear);
    }
}

// The value label under a dial, added once the dial and its name have joined.
void AddDialValueLabel(TFenVarnodelt& panel, int i, const TControlRecord& record, const TTypeCompoDonVisual& d,
                       FloatToStrElcFn floatToStrElc, TComponentSlot& slot) {
    auto& dial = static_cast<TDial&>(*slot.Control);
    const bool linear = (record.State & TControlRecord::kLinearDial) != 0;
    const int32_t top = record.Top;
    // The first value text shows the value written, also where the position was cut to the
    // dial's range.
    const double value =
        record.State & TControlRecord::kKept ? SentOrFirst(i, dial, d, linear) : FirstDialValue(dial, d, linear);
    const std::wstring text = KeptLeftToRight(DialNumberText(d, floatToStrElc, value) + L" " + FieldText(d.TypeOpC));
    TLabel* valueLabel = AddLabel(panel, dial, LabelTop(top, kDialValueDrop), text, i);
    valueLabel->SetFontColor(clBlue);
    dial.SetAccessValueFrom(valueLabel);
    slot.ValueLabel = valueLabel;
}

struct TKindForm {
    TControl& (*PlaceProbe)(const TFenVarnodelt& panel, const TTypeCompoDonVisual& d, bool linear, int32_t cursor);
    // The control shaped (as the operator left it, for a record kept), its events and caption
    // set, not yet placed.
    std::unique_ptr<TControl> (*Make)(TFenVarnodelt& panel, int i, const TTypeCompoDonVisual& d,
                                      const TControlRecord& record);
    // The first value sent; null: 0.
    double (*FirstSent)(const TControl& placed, const TTypeCompoDonVisual& d, bool linear);
    // The name label's drop below the control's top; a kind that shows its name itself has none.
    bool NameLabel;
    int32_t NameDrop;
    // Labels beyond the name, reserved and added after it.
    int32_t ExtraLabelDrop;
    void (*AddExtraLabel)(TFenVarnodelt& panel, int i, const TControlRecord& record, const TTypeCompoDonVisual& d,
                          FloatToStrElcFn floatToStrElc, TComponentSlot& slot);
    // What the operator set, into the record; null for a kind that takes no input.
    void (*Keep)(const TControl& control, TControlRecord& record);
};

void KeepCheck(const TControl& box, TControlRecord& record) { record.Kept = static_cast<const TCheckBox&>(box).Checked(); }
void KeepPosition(const TControl& dial, TControlRecord& record) { record.Kept = static_cast<const TDial&>(dial).Position(); }

const TKindForm kCheckBoxForm = {PlaceProbe<TCheckBox>, MadeCheckBox, FirstSwitchValue, false, 0, 0, nullptr, KeepCheck};
const TKindForm kLedForm = {PlaceProbe<TLed>, Made<TLed, ShapeLed>, nullptr, true, 0, 0, nullptr, nullptr};
const TKindForm kDialForm = {PlaceDialProbe, MadeDial, FirstDialValue, true, kDialNameDrop, kDialValueDrop,
                             AddDialValueLabel, KeepPosition};
const TKindForm kSegmentsForm = {PlaceSegmentsProbe, Made<TSegmentDisplay, ShapeSegments>, nullptr, true, 0, 0,
                                 nullptr, nullptr};
const TKindForm kBarForm = {PlaceBarProbe, Made<TBarGraph, ShapeBar>, nullptr, true, 0, 0, nullptr, nullptr};
const TKindForm* const kFormByKind[] = {nullptr, &kCheckBoxForm, &kLedForm, &kDialForm, &kSegmentsForm, &kBarForm};

void LayAs(const TKindForm& form, TFenVarnodelt& panel, int i, const TTypeCompoDonVisual& d, bool linear,
           int32_t& cursor, TControlRecord& record) {
    const TControl& probe = form.PlaceProbe(panel, d, linear, cursor);
    Compo(i).TypeEnvCtrl = form.FirstSent ? form.FirstSent(probe, d, linear) : 0.0;
    const int32_t next = Below(probe, cursor);
    ReserveLike(panel, i, probe);
    if (form.NameLabel) ReserveLabel(panel, i, probe, LabelTop(cursor, form.NameDrop));
    if (form.AddExtraLabel) ReserveLabel(panel, i, probe, LabelTop(cursor, form.ExtraLabelDrop));
    record.State |= TControlRecord::kLaid | (linear ? TControlRecord::kLinearDial : 0);
    cursor = next;
}

TComponentSlot BuildAs(const TKindForm& form, TFenVarnodelt& panel, int i, const TControlRecord& record,
                       FloatToStrElcFn floatToStrElc) {
    const TTypeCompoDonVisual d = Visu()[i];
    std::unique_ptr<TControl> control = form.Make(panel, i, d, record);
    control->SetTop(record.Top);
    control->SetTag(i);
    TComponentSlot slot{panel.InsertControl(std::move(control))};
    if (form.NameLabel) AddNameLabel(panel, *slot.Control, i, LabelTop(record.Top, form.NameDrop));
    if (form.AddExtraLabel) form.AddExtraLabel(panel, i, record, d, floatToStrElc, slot);
    return slot;
}

template <const TKindForm& Form>
void Lay(TFenVarnodelt& panel, int i, TTypeCompoDonVisual& d, int32_t& cursor, TControlRecord& record) {
    LayAs(Form, panel, i, d, false, cursor, record);
}

template <const TKindForm& Form>
TComponentSlot Build(TFenVarnodelt& panel, int i, const TControlRecord& record, FloatToStrElcFn floatToStrElc) {
    return BuildAs(Form, panel, i, record, floatToStrElc);
}

void LayDial(TFenVarnodelt& panel, int i, TTypeCompoDonVisual& given, int32_t& cursor, TControlRecord& record) {
    // Adjusted apart: the description written stays the one given until the dial is laid.
    TTypeCompoDonVisual d = given;
    d.Ecart = std::fabs(d.Ecart);
    if (d.Max - d.Min <= 0) return;  // no control, no room
    const bool linear = d.Ecart == 0;
    if (linear) d.Ecart = (d.Max - d.Min) / 100;
    // What is not a finite number never reaches the host's record or a label: bounds, width and
    // step must be finite, and a logarithmic dial's top value too. A range error, as for a step
    // count beyond 32 bits, before anything is written for the dial.
    if (!std::isfinite(d.Min) || !std::isfinite(d.Max) || !std::isfinite(d.Max - d.Min) || !std::isfinite(d.Ecart) ||
        (d.LogOnOff && !std::isfinite(std::pow(10.0, std::max(d.Max, 0.0)) * d.Ecart)))
        throw ERangeError();
    // What shaping it would check: the steps within 32 bits.
    if (!linear && !d.LogOnOff) TruncToInt32((d.Max - d.Min) / d.Ecart);
    Visu()[i] = d;
    given = d;
    LayAs(kDialForm, panel, i, d, linear, cursor, record);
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

void ShowLed(TControl& c, intptr_t, double received) { static_cast<TLed&>(c).SetStatus(received != 0.0); }

void ShowDigit(TControl& c, intptr_t, double received) {
    bool dp = false;
    std::wstring s = SegToDigit(std::bit_cast<uint64_t>(received), dp);
    if (dp) s += DecimalSeparator();
    static_cast<TSegmentDisplay&>(c).Digits()[0]->SetText(s);
}

void ShowBar(TControl& c, intptr_t t, double r) {
    auto& bar = static_cast<TBarGraph&>(c);
    const double m = Visu()[t].Min;
    if (RoundHalfEven(m) < 1)
        bar.SetState(pbsNormal);
    else
        bar.SetState(m >= r ? pbsError : pbsNormal);  // also normal when r is not a number
    bar.SetPosition(RoundToInt32(r));
}

void ShowBarPeak(TControl& c, double highest) {
    auto& bar = static_cast<TBarGraph&>(c);
    if (std::isnan(highest))
        bar.ClearPeak();
    else
        bar.SetPeak(RoundToInt32(highest));
}

void SwitchOffLed(TControl& c) { static_cast<TLed&>(c).SetStatus(false); }
void SwitchOffDigit(TControl& c) { static_cast<TSegmentDisplay&>(c).SetText(L""); }

std::wstring DialTip(const TTypeCompoDonVisual& d, double sent) {
    std::wstring value = NumberText(d, sent);
    if (const std::wstring unit = FieldText(d.TypeOpC); !unit.empty()) value += L" " + unit;
    return value;
}
std::wstring SwitchTip(const TTypeCompoDonVisual&, double sent) { return FloatToStr(sent); }
std::wstring DigitText(double received) { return SegmentText(std::bit_cast<uint64_t>(received)); }
std::wstring DigitTip(const TTypeCompoDonVisual&, double received) { return DigitText(received); }

bool TakeDialNumber(TFenVarnodelt& panel, TControl& c, double value) {
    return panel.SetDialValue(static_cast<TDial&>(c), value);
}

// The table: a row per kind.
const TControlKind kSwitch = {.NameText = kTextKindSwitch, .Lay = Lay<kCheckBoxForm>, .Build = Build<kCheckBoxForm>, .TipShowsSent = true,
                              .TipValue = SwitchTip, .HistorySample = Sent};
const TControlKind kLed = {.NameText = kTextKindLed, .Lay = Lay<kLedForm>, .Build = Build<kLedForm>, .ShowReceived = ShowLed, .SwitchOff = SwitchOffLed,
                           .TipValue = NumberText, .HistorySample = Received};
const TControlKind kDial = {.NameText = kTextKindDial, .Lay = LayDial, .Build = Build<kDialForm>, .TipShowsSent = true, .TipValue = DialTip,
                            .UnitCell = true, .TakeNumber = TakeDialNumber, .HistorySample = Sent};
const TControlKind kDigit = {.NameText = kTextKindDigit, .Lay = Lay<kSegmentsForm>, .Build = Build<kSegmentsForm>, .ShowReceived = ShowDigit,
                             .SwitchOff = SwitchOffDigit, .TipValue = DigitTip, .ReceivedCell = DigitText,
                             .HistorySample = DigitSample};
const TControlKind kBar = {.NameText = kTextKindBar, .Lay = Lay<kBarForm>, .Build = Build<kBarForm>, .ShowReceived = ShowBar, .ShowPeak = ShowBarPeak,
                           .TipValue = NumberText, .HistorySample = Received};

static_assert(KindCheckBox == 1 && KindLed == 2 && KindDial == 3 && KindSegments == 4 && KindBar == 5);
const TControlKind* const kByKind[] = {nullptr, &kSwitch, &kLed, &kDial, &kDigit, &kBar};

}  // namespace

const TControlKind* ControlKind(uint8_t kind) { return kind < std::size(kByKind) ? kByKind[kind] : nullptr; }

std::wstring DialNumberText(const TTypeCompoDonVisual& d, FloatToStrElcFn floatToStrElc, double value) {
    if (d.OutValL) return ElcText(floatToStrElc, value);
    return FloatToStr(value);
}

void LayControl(TFenVarnodelt& panel, int i, TTypeCompoDonVisual& d, int32_t& cursor, TControlRecord& record) {
    record.Top = cursor;
    if (const TControlKind* row = ControlKind(record.Kind)) row->Lay(panel, i, d, cursor, record);
}

void KeepControlState(const TComponentSlot& slot, TControlRecord& record) {
    if (slot.Control == nullptr || record.Kind >= std::size(kFormByKind) || kFormByKind[record.Kind] == nullptr) return;
    const TKindForm& form = *kFormByKind[record.Kind];
    if (form.Keep == nullptr) return;
    form.Keep(*slot.Control, record);
    record.State |= TControlRecord::kKept;
}

TComponentSlot BuildControls(TFenVarnodelt& panel, int i, const TControlRecord& record, FloatToStrElcFn floatToStrElc) {
    const TControlKind* row = ControlKind(record.Kind);
    if (row == nullptr || !(record.State & TControlRecord::kLaid)) return {};
    const TComponentSlot slot = row->Build(panel, i, record, floatToStrElc);
    // An output built again shows what it showed when it went.
    if (slot.Control && row->ShowReceived && (record.State & TControlRecord::kKept)) try {
            row->ShowReceived(*slot.Control, i, record.Kept);
        } catch (const ERangeError&) {
        }
    return slot;
}

}  // namespace varnodelt
