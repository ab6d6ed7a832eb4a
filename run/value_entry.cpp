// A dial's value typed in a field over its value label; the value goes the way a turn goes.
#include <algorithm>

#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/fen_varnodelt.h"
#include "run/exact_values.h"
#include "run/value_text.h"

namespace varnodelt {

using namespace platform;

namespace {

// The field keeps this width even where the panel is too narrow: with its left edge at 130 and a
// client width of 204, the right edge is max(210, 202) = 210, past the client area.
constexpr int kMinFieldWidth = 80;

std::wstring UnitOf(intptr_t t) { return FieldText(Visu()[t].TypeOpC); }

// The refusal in the host's language: what was wrong, then, where it helps, what to type.
std::wstring Worded(const TypedValue& typed, const std::wstring& unit, wchar_t separator) {
    const std::wstring hint = unit.empty() ? LangStr(kTextTypeHint) : FillIn(LangStr(kTextTypeHintUnit), {unit});
    switch (typed.Refusal) {
        case TRefusal::None: return L"";
        case TRefusal::Empty: return hint;
        case TRefusal::NotANumber: return FillIn(LangStr(kTextNotANumber), {typed.Subject}) + L" " + hint;
        case TRefusal::OtherSeparator: return FillIn(LangStr(kTextSeparatorIs), {std::wstring(1, separator)});
        case TRefusal::NotPrefixOrUnit: return FillIn(LangStr(kTextNotPrefixOrUnit), {typed.Subject}) + L" " + hint;
        case TRefusal::TooLarge: return FillIn(LangStr(kTextTooLarge), {typed.Subject});
    }
    // Reached only by a refusal value that has no case above.
    return L"";
}

}  // namespace

void TExactValues::BeginEntry(TControl& dial) {
    const intptr_t t = ComponentOf(dial);
    // A control that is no component's, or a component without a value label, opens no field.
    if (t < 0 || SlotOf(t).ValueLabel == nullptr) return;
    TControl& label = *SlotOf(t).ValueLabel;
    hint_.Cancel();
    panel_.SetFocusedControl(&dial);
    // Scrolling comes before the rectangle is computed, since its top subtracts the scroll
    // position.
    panel_.ScrollInView(&label);

    // The exact sent value, not the label's rounded text: Enter on it keeps the position.
    const std::wstring unit = UnitOf(t);
    std::wstring text = FloatToStr(RefAc[t].TypeEnvCtrl);
    if (!unit.empty()) text += L" " + unit;

    const int height = panel_.TextExtent(L"0").cy + 6;
    RECT r;
    r.left = label.Left() - 3;
    // Centred on the label's middle: a field 21 high over a label 13 high starts 4 above it.
    r.top = label.Top() - panel_.VertScrollBar().Position() + (label.Height() - height) / 2;
    r.right = std::max<LONG>(r.left + kMinFieldWidth, panel_.ClientWidth() - 2);
    r.bottom = r.top + height;
    // AcceptEntry and RecheckEntry find the dial again through this index; -1 means no entry.
    entryDial_ = t;
    entry_.Open(r, text);
}

void TExactValues::AcceptEntry(const std::wstring& text) {
    const intptr_t t = entryDial_;
    TControl* dial = t >= 0 ? SlotOf(t).Control : nullptr;
    const TControlKind* kind = dial != nullptr ? TypedKind(*dial) : nullptr;
    if (kind == nullptr) {
        entry_.Close();
        return;
    }
    const std::wstring unit = UnitOf(t);
    const wchar_t separator = DecimalSeparator();
    const TypedValue typed = ReadTypedValue(text, unit, separator);
    // Refused text leaves the field open and entryDial_ set, so the next try goes to the same
    // dial.
    if (!typed.Value) {
        entry_.SetError(Worded(typed, unit, separator));
        return;
    }
    if (!kind->TakeNumber(panel_, *dial, *typed.Value)) {
        entry_.SetError(LangStr(kTextNoTypedValue));
        return;
    }
    // From here on RecheckEntry returns at once, and AcceptEntry would only close the field.
    entryDial_ = -1;
    entry_.Close();
}

// Judges the text as AcceptEntry does but sends nothing to the dial; acceptable text yields an
// empty message.
void TExactValues::RecheckEntry(const std::wstring& text) {
    if (entryDial_ < 0) return;
    const std::wstring unit = UnitOf(entryDial_);
    const wchar_t separator = DecimalSeparator();
    entry_.SetError(Worded(ReadTypedValue(text, unit, separator), unit, separator));
}

}  // namespace varnodelt
