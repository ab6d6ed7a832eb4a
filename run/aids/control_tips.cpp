/*
 * Builds what a hover tip shows: one text and, for some kinds of control, a small trend chart. The
 * hint asks for both through callbacks, and each request first maps the control under the pointer,
 * which may be a label, to its component's index and from there to the control that shows the
 * value. Current values come from the host's tables, past ones from the run's history, and wording
 * is left to the control's kind or to the panel's face texts.
 */
#include "run/aids/control_tips.h"

#include <cmath>

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "platform/text/sysutils.h"
#include "run/base/component_controls.h"
#include "run/aids/face_values.h"
#include "run/history/history.h"
#include "run/base/math_lock.h"
#include "run/history/trend.h"
#include "platform/controls/color.h"

namespace varnodelt {

using namespace platform;

namespace {

// The local date and time `seconds` after `start`, as the user's locale writes them.
std::wstring TimeText(const SYSTEMTIME& start, double seconds) {
    FILETIME f;
    if (!SystemTimeToFileTime(&start, &f)) return L"";
    ULARGE_INTEGER u{{f.dwLowDateTime, f.dwHighDateTime}};
    // A file time counts 100 ns ticks, so 1.5 s adds 15,000,000. Negative seconds, and NaN too
    // given this argument order, count as 0.
    u.QuadPart += static_cast<ULONGLONG>(std::max(0.0, seconds) * 1e7);
    f = {u.LowPart, u.HighPart};
    SYSTEMTIME at;
    if (!FileTimeToSystemTime(&f, &at)) return L"";
    wchar_t date[128] = {}, time[128] = {};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &at, nullptr, date, 128, nullptr);
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &at, nullptr, time, 128);
    return std::wstring(date) + L" " + time;
}

}  // namespace

TValueTips::TValueTips(TFenVarnodelt& panel, TComponentControls& components, const THistory& history,
                       const SYSTEMTIME& startedAt, const TFaceValues& face)
    : panel_(panel), components_(components), history_(history), startedAt_(startedAt), face_(face), hint_(panel) {
    hint_.TextFor = [this](TControl& c) { return TipText(c); };
    hint_.ChartFor = [this](TControl& c) { return ChartOf(c); };
}

// Only the three kinds that show received values get a chart, an LED's being marked as logic.
std::optional<TTipChart> TValueTips::ChartOf(TControl& control) {
    const intptr_t t = components_.ComponentOf(control);
    if (t < 0) return std::nullopt;
    TControl* shown = components_.At(static_cast<size_t>(t)).Control;
    if (shown == nullptr) return std::nullopt;
    const TControlKind* kind = components_.KindOf(*shown);
    const bool logic = kind == ControlKind(KindLed);
    if (kind == nullptr || !(logic || kind == ControlKind(KindSegments) || kind == ControlKind(KindBar))) {
        return std::nullopt;
    }
    const auto control32 = static_cast<uint32_t>(t);
    // No extremes means the run has not watched this component, so there is no trend to draw.
    if (history_.Extremes(control32) == nullptr) return std::nullopt;
    TTipChart chart;
    chart.Logic = logic;
    chart.Points = TrendPoints(history_.Last(control32, kTrendSeconds), history_.NowMs(),
                               static_cast<uint32_t>(kTrendSeconds * 1000), logic);
    chart.Back = PartColor(TPart::Back, ColorToRGB(panel_.Color()));
    chart.Line = PartColor(TPart::Text, ColorToRGB(clWindowText));
    return chart;
}

// Kinds are compared by address, each having a single descriptor. Check boxes and digits word
// their own value; the rest get the display format with their unit.
std::wstring TValueTips::ValueText(const TControlKind& kind, intptr_t t, const TTypeCompoDonVisual& d,
                                   double value) const {
    if (&kind == ControlKind(KindCheckBox) || &kind == ControlKind(KindSegments)) return kind.TipValue(d, value);
    return face_.ComponentText(t, value);
}

std::wstring TValueTips::ExtremesText(const TExtremes& e, const TControlKind& kind, intptr_t t,
                                      const TTypeCompoDonVisual& d, std::wstring_view separator) {
    // A digit's history holds the digit it showed, the others the value itself.
    const bool digit = &kind == ControlKind(KindSegments);
    auto text = [&](double v) { return digit ? FloatToStr(v) : ValueText(kind, t, d, v); };
    std::wstring s;
    // A NaN minimum means no number to report: both extremes are dropped and only the time since
    // when it is watched remains.
    if (!std::isnan(e.Min)) {
        s += FillIn(LangStr(kTextTip), {LangStr(kTextMin), text(e.Min)});
        s += separator;
        s += FillIn(LangStr(kTextTip), {LangStr(kTextMax), text(e.Max)});
        s += separator;
    }
    s += FillIn(LangStr(kTextWatchedSince), {TimeText(startedAt_, e.Since())});
    return s;
}

// The tip's extremes without its first line, on a separator of the caller's: with ", " the result
// is one line, "minimum, maximum, since".
std::wstring TValueTips::ExtremesOf(TControl& control, std::wstring_view separator) {
    const intptr_t t = components_.ComponentOf(control);
    if (t < 0) return L"";
    const TControlKind* kind = components_.KindOf(*components_.At(static_cast<size_t>(t)).Control);
    const TExtremes* e = history_.Extremes(static_cast<uint32_t>(t));
    if (kind == nullptr || e == nullptr) return L"";
    return ExtremesText(*e, *kind, t, Visu()[t], separator);
}

std::wstring TValueTips::TipText(TControl& control) {
    const intptr_t t = components_.ComponentOf(control);
    if (t < 0) return L"";
    TControl& shown = *components_.At(static_cast<size_t>(t)).Control;
    // Comes before the value is read, so that control and tip agree.
    panel_.BringUpToDate(shown);
    const TTypeCompoDonVisual d = Visu()[t];
    const TControlKind* kind = components_.KindOf(shown);
    if (kind == nullptr) return L"";
    double value;
    if (kind->TipShowsSent) {
        value = RefAc[t].TypeEnvCtrl;
    } else {
        // The received value is copied under the lock, which is released before any text is made.
        // If the lock is not held the whole tip is empty, even the name.
        MathLockGuard lock;
        if (!lock.Held()) return L"";
        value = RefAc[t].TypeRecCtrl;
    }
    std::wstring tip = FillIn(LangStr(kTextTip), {ComponentName(RefAc[t]), ValueText(*kind, t, d, value)});
    // The extremes follow only for a watched component; otherwise the tip is the single line of
    // name and value.
    if (const TExtremes* e = history_.Extremes(static_cast<uint32_t>(t))) tip += L"\n" + ExtremesText(*e, *kind, t, d, L"\n");
    return tip;
}

}  // namespace varnodelt
