// Finding a component by the first letters of its name, typed on the panel: it scrolls to the
// next control whose name starts with them and focuses it. On the panel's thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;

class TNameSearch {
public:
    TNameSearch(TFenVarnodelt& panel, TComponentControls& components) : panel_(panel), components_(components) {}

    // Whether a typed character can be part of a name: names hold no blanks, and control
    // characters are keys.
    static bool InName(wchar_t ch) { return ch > L' ' && ch != 0x7F; }
    // A character of a component's name typed on the panel; a pause of a second starts anew.
    void TypeAhead(wchar_t ch);
    // The last search again, from the control after the focused one (F3).
    void FindNext();
    // After each of the two: what the search shows at the focused control, the letters typed so
    // far and, where no name starts with them, that nothing matched, for as long as it lasts (ms).
    std::function<void(const std::wstring& text, UINT ms)> OnShow;

private:
    bool FindFrom(size_t firstComponent, const std::wstring& prefix);
    void Show(bool found);
    std::wstring SearchPrefix() const;
    size_t FocusedComponent();

    TFenVarnodelt& panel_;
    TComponentControls& components_;
    std::wstring search_;
    ULONGLONG lastKey_ = 0;
};

}  // namespace varnodelt
