// The system's tooltip control, placed and shown by its owner (tracking), and the hover tip of a
// form built on it. Knows nothing of hosts or components.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/popups/text_tip.h"
#include "platform/popups/tip_chart.h"

namespace platform {

class TForm;
class TControl;

// One tooltip window owned by `owner` (a top-level window), shown where its owner says. All on
// the owner's thread; the window is destroyed with the object.
class TToolTip {
public:
    TToolTip(HWND owner, bool balloon, TTipReading reading = {});
    ~TToolTip();
    TToolTip(const TToolTip&) = delete;
    TToolTip& operator=(const TToolTip&) = delete;

    HWND Handle() const { return hwnd_; }
    // Shows `text` with the tip's top-left corner at `screen`, its top-right one when mirrored (a
    // balloon points there).
    void Show(POINT screen, const std::wstring& text);
    // A new text for the tip as it is shown (or next shown).
    void SetText(const std::wstring& text);
    void Hide();
    // Draws in a copy of `font` (the form's, which may change or go first); nullptr: the system's.
    void UseFont(HFONT font);
    bool Showing() const { return showing_; }
    const std::wstring& Text() const { return text_; }
    // A chart under the text (nullopt: none), drawn as the tip paints; the tip grows to hold it.
    void SetChart(std::optional<TTipChart> chart);
    const std::optional<TTipChart>& Chart() const { return chart_; }
    // Where the chart is drawn in the tip's client area (empty without one).
    RECT ChartRect() const;

private:
    void HangLeftOf(POINT screen);
    void Reactivate();
    static LRESULT CALLBACK Paint(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);

    HWND owner_;
    HWND hwnd_ = nullptr;
    bool balloon_;
    TTipReading reading_;
    POINT at_{};
    std::wstring text_;
    std::wstring shown_;  // text_ as handed to the system
    bool showing_ = false;
    HFONT font_ = nullptr;
    LOGFONTW fontSource_{};
    std::optional<TTipChart> chart_;
    RECT margin_{};  // the system's margins, without the chart's room
};

// A form's hover tip: after the system's hover delay on a control, a tip under it with the text
// that TextFor gives (empty: no tip); while shown, the text is asked again every 200 ms, so that
// a changing value shows. A press or a key hides it (Cancel) until the pointer moves over
// another control.
class TControlHint {
public:
    explicit TControlHint(TForm& form);
    ~TControlHint();
    TControlHint(const TControlHint&) = delete;
    TControlHint& operator=(const TControlHint&) = delete;

    std::function<std::wstring(TControl& control)> TextFor;
    // The chart under the text, asked with it (unset or nullopt: none).
    std::function<std::optional<TTipChart>(TControl& control)> ChartFor;

    // The pointer came over `control` (nullptr: over none).
    void PointerOver(TControl* control);
    // The keyboard's focus came to `control`: its tip as the pointer's, after the same pause. A
    // passing text keeps the tip's place (a search that moved the focus names what it found).
    void FocusOn(TControl* control);
    void Cancel();
    // Cancel, but a text shown by ShowPassing stays until its time is over.
    void CancelHover();
    // Shows `text` under `control` (nullptr: at the top left of the client area) in place of a
    // hover tip, for `ms` (a search's letters as they are typed); a new text starts the time again.
    // Cancel, and the pointer over another control, end it as they end a hover tip. It shows in a
    // tip of the library's own, which takes a new text without being shown again.
    void ShowPassing(const TControl* control, const std::wstring& text, UINT ms);
    // The hover tip's window, made now if it was not.
    TToolTip& Tip();

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    static void CALLBACK PassingTick(HWND, UINT, UINT_PTR id, DWORD);
    void OnPassingTick();
    UINT_PTR PassingTimer() const;
    void OnTick();
    void StartTimer(UINT ms);
    void StopTimer();
    void StopPassing();
    POINT Below(const TControl& control);

    bool TipShowing() const;
    bool Passing() const;

    TForm& form_;
    std::unique_ptr<TToolTip> tip_;
    TControl* over_ = nullptr;
    bool timing_ = false;
    std::unique_ptr<TTextTip> passingTip_;
    ULONGLONG passingUntil_ = 0;  // GetTickCount64 when the passing text goes
};

}  // namespace platform
