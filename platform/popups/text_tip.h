// A tip window of the library's own for a short text that changes key by key (a search's letters):
// a new text repaints it, and it moves or grows only when its place or size must change, where the
// system's tooltip is shown again at every change. Drawn in the system's tip colours and the
// owner's font; read by accessibility clients as a tooltip. Knows nothing of forms or hosts.
#pragma once

#include <windows.h>

#include <string>

#include "platform/module/window_accessible.h"
#include "platform/module/window_class.h"
#include "platform/popups/text_tip_accessible.h"

namespace platform {

// The tip window's class, for whoever looks for it among a thread's windows (a name for the
// system, never shown).
inline constexpr wchar_t kTextTipClass[] = L"VarnodeltPlatformTextTip";

// How a tip reads: mirrored (its text aligned to the right, the tip hanging to the left of the
// point it is shown at) and right to left.
struct TTipReading {
    bool Mirrored = false;
    bool RightToLeft = false;
};

// One tip window owned by `owner` (a top-level window), made at its first showing and destroyed
// with the object. Every method runs on the owner's thread.
class TTextTip final : private TTipSource {
public:
    TTextTip(HWND owner, TTipReading reading);
    ~TTextTip();
    TTextTip(const TTextTip&) = delete;
    TTextTip& operator=(const TTextTip&) = delete;

    // nullptr until first shown.
    HWND Handle() const override { return hwnd_; }
    // Draws in a copy of `font` (the owner's, which may change or go first); nullptr: the system's.
    void UseFont(HFONT font);
    // Shows `text` (lines apart at "\r\n") with the tip's top-left corner at `screen`, its top-right
    // one when mirrored. On show, a new text is repainted in place; the tip grows in steps and
    // does not shrink, so that text growing letter by letter seldom resizes it.
    void Show(POINT screen, const std::wstring& text);
    void Hide();
    bool Showing() const override { return showing_; }
    const std::wstring& Text() const override { return text_; }

private:
    template <class T>
    friend LRESULT CALLBACK ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND hwnd) { hwnd_ = hwnd; }
    void Detach() {
        hwnd_ = nullptr;
        showing_ = false;
    }
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    bool Make();
    SIZE Measure() const;
    void Paint(HDC dc, const RECT& client) const;
    UINT TextFlags() const;
    void TakeMetrics();

    HWND owner_;
    HWND hwnd_ = nullptr;
    TTipReading reading_;
    std::wstring text_;
    bool showing_ = false;
    RECT placed_{};  // the window's rectangle on the screen while shown
    POINT at_{};     // the point it was shown at
    RECT work_{};    // the work area of the monitor there
    int dpi_ = 96;   // the window's, as it was shown there
    int growStep_ = 1;
    HFONT font_ = nullptr;
    LOGFONTW fontSource_{};
    HDC measure_ = nullptr;  // a memory DC with the font, for sizes without the window's DC
    TWindowAccessibleAnswer<TTextTipAccessible> accessible_;
};

}  // namespace platform
