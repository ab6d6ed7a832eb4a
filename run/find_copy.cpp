// Finding a component by the first letters of its name, and the panel copied as a table.
#include <cstring>

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/fen_varnodelt.h"
#include "run/component_controls.h"
#include "run/exact_values.h"
#include "run/math_lock.h"

namespace varnodelt {

using namespace platform;

namespace {

constexpr ULONGLONG kSearchPause = 1000;  // ms without a key that starts a new search

}  // namespace

size_t TExactValues::FocusedComponent() {
    TControl* focused = panel_.FocusedControl();
    const intptr_t t = focused ? ComponentOf(*focused) : -1;
    return t < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(t);
}

// As a system list reads it: one letter typed again and again steps through the names that
// start with it; more letters stay on the current name while it still matches.
std::wstring TExactValues::SearchPrefix() const {
    if (search_.find_first_not_of(search_.front()) == std::wstring::npos) return search_.substr(0, 1);
    return search_;
}

void TExactValues::TypeAhead(wchar_t ch) {
    if (ch <= L' ' || ch == 0x7F) return;  // names hold no blanks; control characters are keys
    hint_.Cancel();
    const ULONGLONG now = GetTickCount64();
    if (now - lastKey_ >= kSearchPause) search_.clear();
    lastKey_ = now;
    search_ += ch;
    const size_t current = FocusedComponent();
    const std::wstring prefix = SearchPrefix();
    const bool stay = prefix.size() > 1 && current != static_cast<size_t>(-1);
    FindFrom(stay ? current : current + 1, prefix);
}

void TExactValues::FindNext() {
    if (search_.empty()) return;
    FindFrom(FocusedComponent() + 1, SearchPrefix());
}

const TNameTable& TExactValues::Names() {
    // Built at the first search or copy, once per panel: the panel's names do not change.
    if (names_.Count() == components_.Count()) return names_;
    names_.Clear();
    try {
        for (size_t t = 0; t < components_.Count(); ++t)
            names_.Add(components_.HasControl(t) ? ComponentName(RefAc[t]) : std::wstring());
    } catch (...) {
        names_.Clear();  // built whole or not at all
        throw;
    }
    return names_;
}

bool TExactValues::FindFrom(size_t first, const std::wstring& prefix) {
    const TNameTable& names = Names();
    const size_t n = names.Count();
    if (n == 0) return false;
    first %= n;
    const int length = static_cast<int>(prefix.size());
    for (size_t k = 0, t = first; k < n; ++k, t = t + 1 == n ? 0 : t + 1) {
        // A component without a control has an empty name here.
        const std::wstring_view name = names.Name(t);
        if (name.size() < prefix.size() ||
            CompareStringOrdinal(name.data(), length, prefix.c_str(), length, TRUE) != CSTR_EQUAL ||
            !components_.HasControl(t))
            continue;
        TControl* control = components_.At(t).Control;
        if (control == nullptr) continue;
        panel_.SetFocusedControl(control);
        panel_.ScrollInView(control);
        return true;
    }
    return false;
}

std::wstring TExactValues::TableText() {
    struct Row {
        double sent, received;
    };
    const TNameTable& names = Names();
    // The components with a control, in order: their rows.
    std::vector<uint32_t> shown;
    shown.reserve(names.Count());
    for (size_t t = 0; t < names.Count(); ++t)
        if (components_.HasControl(t)) shown.push_back(static_cast<uint32_t>(t));
    std::vector<Row> rows(shown.size());
    {
        // One moment for every value of the table.
        MathLockGuard lock;
        if (!lock.Held()) return L"";
        for (size_t k = 0; k < shown.size(); ++k) rows[k] = {RefAc[shown[k]].TypeEnvCtrl, RefAc[shown[k]].TypeRecCtrl};
    }
    std::wstring text = LangStr(kTextColumnName) + L"\t" + LangStr(kTextColumnKind) + L"\t" + LangStr(kTextColumnSent) +
                        L"\t" + LangStr(kTextColumnReceived) + L"\t" + LangStr(kTextColumnUnit) + L"\r\n";
    // Looked up once, not once a line.
    std::wstring kinds[kTextKindBar - kTextKindSwitch + 1];
    for (uint16_t n = kTextKindSwitch; n <= kTextKindBar; ++n) kinds[n - kTextKindSwitch] = LangStr(n);
    // Two short numbers, a kind and the tabs a line beside the name: one allocation for most panels.
    text.reserve(text.size() + names.TotalLength() + rows.size() * 24);
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        const uint32_t t = shown[k];
        const TControlKind* kind = panel_.KindOf(t);
        if (kind == nullptr) continue;
        text += names.Name(t);
        text += L'\t';
        text += kinds[kind->NameText - kTextKindSwitch];
        text += L'\t';
        text += FloatToStr(r.sent);
        text += L'\t';
        text += kind->ReceivedCell ? kind->ReceivedCell(r.received) : FloatToStr(r.received);
        text += L'\t';
        if (kind->UnitCell) text += FieldText(Visu()[t].TypeOpC);
        text += L"\r\n";
    }
    return text;
}

bool TExactValues::CopyTable() {
    const std::wstring text = TableText();
    if (text.empty() || !OpenClipboard(panel_.Handle())) return false;
    bool done = false;
    if (EmptyClipboard()) {
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void* p = GlobalLock(block)) {
                std::memcpy(p, text.c_str(), bytes);
                GlobalUnlock(block);
                // The clipboard owns the block once it took it.
                done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
            }
            if (!done) GlobalFree(block);
        }
    }
    CloseClipboard();
    return done;
}

}  // namespace varnodelt
