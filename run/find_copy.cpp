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

bool StartsWith(const std::wstring& name, const std::wstring& prefix) {
    return name.size() >= prefix.size() &&
           CompareStringOrdinal(name.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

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
    ShowSearch(FindFrom(stay ? current : current + 1, prefix));
}

void TExactValues::FindNext() {
    if (search_.empty()) return;
    ShowSearch(FindFrom(FocusedComponent() + 1, SearchPrefix()));
}

// The letters typed so far, at the control found (or still focused), for as long as the search
// lasts.
void TExactValues::ShowSearch(bool found) {
    std::wstring text = FillIn(LangStr(kTextFind), {search_});
    if (!found) text += L"\r\n" + LangStr(kTextNoMatch);
    // In the hover tip's place: one tip at a time.
    hint_.ShowPassing(panel_.FocusedControl(), text, static_cast<UINT>(kSearchPause));
}

bool TExactValues::FindFrom(size_t first, const std::wstring& prefix) {
    const std::vector<TComponentControls::Slot>& slots = Slots();
    const size_t n = slots.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t t = (first + k) % n;
        if (slots[t].Control == nullptr || !StartsWith(ComponentName(RefAc[t]), prefix)) continue;
        panel_.SetFocusedControl(slots[t].Control);
        panel_.ScrollInView(slots[t].Control);
        return true;
    }
    return false;
}

std::wstring TExactValues::TableText() {
    struct Row {
        size_t t;
        double sent, received;
    };
    std::vector<Row> rows;
    const std::vector<TComponentControls::Slot>& slots = Slots();
    {
        // One moment for every value of the table.
        MathLockGuard lock;
        if (!lock.Held()) return L"";
        for (size_t t = 0; t < slots.size(); ++t)
            if (slots[t].Control) rows.push_back({t, RefAc[t].TypeEnvCtrl, RefAc[t].TypeRecCtrl});
    }
    std::wstring text = LangStr(kTextColumnName) + L"\t" + LangStr(kTextColumnKind) + L"\t" + LangStr(kTextColumnSent) +
                        L"\t" + LangStr(kTextColumnReceived) + L"\t" + LangStr(kTextColumnUnit) + L"\r\n";
    // Looked up once, not once a line.
    std::wstring kinds[kTextKindBar - kTextKindSwitch + 1];
    for (uint16_t n = kTextKindSwitch; n <= kTextKindBar; ++n) kinds[n - kTextKindSwitch] = LangStr(n);
    for (const Row& r : rows) {
        const TControlKind* kind = components_.KindOf(*slots[r.t].Control);
        if (kind == nullptr) continue;
        text += ComponentName(RefAc[r.t]) + L"\t" + kinds[kind->NameText - kTextKindSwitch] + L"\t" + FloatToStr(r.sent) + L"\t" +
                (kind->ReceivedCell ? kind->ReceivedCell(r.received) : FloatToStr(r.received)) + L"\t" +
                (kind->UnitCell ? FieldText(Visu()[r.t].TypeOpC) : L"") + L"\r\n";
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
