/*
 * Moves the panel's focus to a component whose name starts with what the user types. TypeAhead
 * extends the search text or restarts it after a pause, SearchPrefix reduces it to what must
 * match, and FindFrom walks the slots, wrapping round at the end. FindNext repeats the search
 * however late it comes, since the text is kept until a typed key replaces it.
 */
#include "run/name_search.h"

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/fen_varnodelt.h"
#include "run/component_controls.h"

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

size_t TNameSearch::FocusedComponent() {
    TControl* focused = panel_.FocusedControl();
    const intptr_t t = focused ? components_.ComponentOf(*focused) : -1;
    // The largest size_t stands for no component; adding 1 wraps it to 0, so a search from there
    // begins at the first slot.
    return t < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(t);
}

// As a system list reads it: one letter typed again and again steps through the names that
// start with it; more letters stay on the current name while it still matches.
std::wstring TNameSearch::SearchPrefix() const {
    if (search_.find_first_not_of(search_.front()) == std::wstring::npos) return search_.substr(0, 1);
    return search_;
}

void TNameSearch::TypeAhead(wchar_t ch) {
    if (!InName(ch)) return;
    const ULONGLONG now = GetTickCount64();
    if (now - lastKey_ >= kSearchPause) search_.clear();
    lastKey_ = now;
    search_ += ch;
    const size_t current = FocusedComponent();
    const std::wstring prefix = SearchPrefix();
    // Typing b with slot 4 focused searches from 5; a following a makes the prefix "ba" and
    // searches from the focused slot itself, which keeps the focus if it matches.
    const bool stay = prefix.size() > 1 && current != static_cast<size_t>(-1);
    Show(FindFrom(stay ? current : current + 1, prefix));
}

void TNameSearch::FindNext() {
    if (search_.empty()) return;
    Show(FindFrom(FocusedComponent() + 1, SearchPrefix()));
}

void TNameSearch::Show(bool found) {
    if (!OnShow) return;
    std::wstring text = FillIn(LangStr(kTextFind), {search_});
    if (!found) text += L"\r\n" + LangStr(kTextNoMatch);
    OnShow(text, static_cast<UINT>(kSearchPause));
}

bool TNameSearch::FindFrom(size_t first, const std::wstring& prefix) {
    const std::vector<TComponentControls::Slot>& slots = components_.Slots();
    const size_t n = slots.size();
    for (size_t k = 0; k < n; ++k) {
        // From 3 of 5 slots the order is 3, 4, 0, 1, 2; with no slots the loop never reaches this
        // division.
        const size_t t = (first + k) % n;
        if (slots[t].Control == nullptr || !StartsWith(ComponentName(RefAc[t]), prefix)) continue;
        panel_.SetFocusedControl(slots[t].Control);
        panel_.ScrollInView(slots[t].Control);
        return true;
    }
    return false;
}

}  // namespace varnodelt
