/*
 * Lets a person type a dial's value in a field laid over its value label. Begin stores the
 * component in dial_ and opens the field on the value now sent. From then on the field's callbacks
 * drive the work: Enter runs Accept, editing a refused text runs Recheck, and cancelling resets
 * dial_ to -1. A refusal leaves the field open with a worded reason and keeps dial_, so the next
 * Enter still knows its component.
 */
#include "run/aids/value_entry.h"

#include <algorithm>

#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "run/base/component_controls.h"
#include "run/aids/dial_text.h"

namespace varnodelt {

using namespace platform;

namespace {

constexpr int kMinFieldWidth = 80;

std::wstring UnitOf(intptr_t t) { return FieldText(Visu()[t].TypeOpC); }

// The refusal in the host's language: what was wrong, then, where it helps, what to type.
std::wstring Worded(const TypedValue& typed, const std::wstring& unit, wchar_t separator) {
    const std::wstring hint = unit.empty() ? LangStr(kTextTypeHint) : FillIn(LangStr(kTextTypeHintUnit), {unit});
    switch (typed.Refusal) {
        case TRefusal::None: return L"";
        case TRefusal::Empty: return hint;
        case TRefusal::NotANumber: return FillIn(LangStr(kTextNotANumber), {typed.Subject}) + L" " + hint;
        // No hint here: the message itself names the separator to type.
        case TRefusal::OtherSeparator: return FillIn(LangStr(kTextSeparatorIs), {std::wstring(1, separator)});
        case TRefusal::NotPrefixOrUnit: return FillIn(LangStr(kTextNotPrefixOrUnit), {typed.Subject}) + L" " + hint;
        case TRefusal::TooLarge: return FillIn(LangStr(kTextTooLarge), {typed.Subject});
    }
    return L"";
}

}  // namespace

TDialEntry::TDialEntry(TFenVarnodelt& panel, TComponentControls& components)
    : panel_(panel), components_(components), field_(panel) {
    // The callbacks capture this object's address, which is why the class cannot be copied.
    field_.OnAccept = [this](const std::wstring& text) { Accept(text); };
    field_.OnCancel = [this] { dial_ = -1; };
    field_.OnChangeWhileRefused = [this](const std::wstring& text) { Recheck(text); };
}

const TControlKind* TDialEntry::TypedKind(TControl& control) {
    // KindOf answers for a component's own control only, so a value label gives null here, as does
    // a kind without TakeNumber.
    const TControlKind* kind = components_.KindOf(control);
    return kind != nullptr && kind->TakeNumber != nullptr ? kind : nullptr;
}

void TDialEntry::Begin(TControl& dial) {
    const intptr_t t = components_.ComponentOf(dial);
    TControl* shown = t >= 0 ? components_.At(static_cast<size_t>(t)).ValueLabel : nullptr;
    if (shown == nullptr) return;
    TControl& label = *shown;
    panel_.SetFocusedControl(&dial);
    // Scrolling comes before the rectangle is worked out, because the top below subtracts the
    // scroll position that this may change.
    panel_.ScrollInView(&label);

    // The exact sent value, not the label's rounded text: Enter on it keeps the position.
    const std::wstring unit = UnitOf(t);
    std::wstring text = FloatToStr(RefAc[t].TypeEnvCtrl);
    if (!unit.empty()) text += L" " + unit;

    const int height = panel_.TextExtent(L"0").cy + 6;
    RECT r;
    r.left = label.Left() - 3;
    // Centred on the label, in the window's coordinates: a label at 500, 16 high, scrolled by 300,
    // with a field 20 high, gives 500 - 300 - 2 = 198.
    r.top = label.Top() - panel_.VertScrollBar().Position() + (label.Height() - height) / 2;
    r.right = std::max<LONG>(r.left + kMinFieldWidth, panel_.ClientWidth() - 2);
    r.bottom = r.top + height;
    dial_ = t;
    field_.Open(r, KeptLeftToRight(text));
}

void TDialEntry::Accept(const std::wstring& text) {
    const intptr_t t = dial_;
    TControl* dial = t >= 0 ? components_.At(static_cast<size_t>(t)).Control : nullptr;
    // With dial_ at -1, or a control that takes no number, there is nothing to set and the field
    // just closes.
    if (dial == nullptr || TypedKind(*dial) == nullptr) {
        field_.Close();
        return;
    }
    // The reading an accessibility client's value gets too (run/aids/dial_text.h).
    const TDialText taken = TakeDialText(panel_, components_, *dial, text);
    if (!taken.Read.Value) {
        field_.SetError(Worded(taken.Read, UnitOf(t), DecimalSeparator()));
        return;
    }
    if (!taken.Taken) {
        field_.SetError(LangStr(kTextNoTypedValue));
        return;
    }
    // Cleared before the field closes, so that a Recheck arriving meanwhile returns at once.
    dial_ = -1;
    field_.Close();
}

void TDialEntry::Recheck(const std::wstring& text) {
    if (dial_ < 0) return;
    // Only reads, never sets the dial; a text that reads is worded as an empty string, which
    // replaces the reason shown.
    field_.SetError(Worded(ReadForDial(Visu()[dial_], text), UnitOf(dial_), DecimalSeparator()));
}

}  // namespace varnodelt
