#include "run/aids/name_search.h"

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/fen_varnodelt.h"
#include "run/base/component_controls.h"

namespace varnodelt {

using namespace platform;

namespace {

constexpr ULONGLONG kSearchPause = 1000;  // ms without a key that starts a new search

}  // namespace

size_t TNameSearch::FocusedComponent() {
    TControl* focused = panel_.FocusedControl();
    const intptr_t t = focused ? components_.ComponentOf(*focused) : -1;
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
    const TNameTable& names = components_.Names();
    const size_t n = names.Count();
    if (n == 0 || prefix.empty()) return false;
    first %= n;
    const int length = static_cast<int>(prefix.size());
    // The first units that can begin a match, asked of the system's comparison once each.
    bool mayStart[256] = {};
    mayStart[TNameTable::kAnyFirst] = true;
    for (size_t k = 0; k < names.FirstUnitCount(); ++k) {
        const wchar_t unit = names.FirstUnit(k);
        mayStart[k] = CompareStringOrdinal(&unit, 1, prefix.c_str(), 1, TRUE) == CSTR_EQUAL;
    }
    for (size_t k = 0, t = first; k < n; ++k, t = t + 1 == n ? 0 : t + 1) {
        if (!mayStart[names.FirstOf(t)]) continue;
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

}  // namespace varnodelt
