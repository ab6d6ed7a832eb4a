// A one-line field in a real system edit control, laid over a form for the time of one entry:
// Enter hands the text to its owner, Escape or the focus leaving cancels. A refused text shows a
// red frame and a tip with the reason until the text is corrected or the entry cancelled.
// Knows nothing of hosts or components.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/popups/tooltip.h"

namespace platform {

class TForm;

class TInPlaceEdit {
public:
    // The edit window is a child of the form's window, made at the first Open and hidden between
    // entries; all on its thread.
    explicit TInPlaceEdit(TForm& form);
    ~TInPlaceEdit();
    TInPlaceEdit(const TInPlaceEdit&) = delete;
    TInPlaceEdit& operator=(const TInPlaceEdit&) = delete;

    HWND Handle() const { return hwnd_; }
    bool IsOpen() const { return open_; }
    std::wstring Text() const;

    // Shows the field over `client` (the form's client coordinates) holding `text`, all of it
    // selected, and gives it the keyboard focus.
    void Open(const RECT& client, const std::wstring& text);
    // Hides the field and gives the focus back to the form; calls nothing.
    void Close();

    // Shows the reason a text was refused (red frame, tip under the field); empty clears it.
    void SetError(const std::wstring& reason);
    const std::wstring& Error() const { return error_; }
    // The refusal's tip; none before the first Open.
    const TToolTip* ErrorTip() const { return tip_.get(); }

    // Enter: the owner closes the field (accepted) or calls SetError.
    std::function<void(const std::wstring& text)> OnAccept;
    // Escape or the focus leaving, after the field closed.
    std::function<void()> OnCancel;
    // The text changed while a refusal shows: the owner clears or renews the reason.
    std::function<void(const std::wstring& text)> OnChangeWhileRefused;

private:
    bool Made();
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    void Cancel();
    void DrawErrorFrame(HDC dc);

    TForm& form_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    std::unique_ptr<TToolTip> tip_;
    std::wstring error_;
    bool open_ = false;
};

}  // namespace platform
