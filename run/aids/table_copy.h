// The panel copied as a table: a header line and one line per component (name, kind, value sent,
// value received, unit), tab-separated, the values read at one moment under the maths mutex. On
// the panel's thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;

class TTableCopy {
public:
    // How often, and how long, a clipboard held by another program is tried again.
    static constexpr UINT kRetryMs = 50;
    static constexpr ULONGLONG kBusyMs = 2000;

    TTableCopy(TFenVarnodelt& panel, TComponentControls& components) : panel_(panel), components_(components) {}
    // A copy still waiting for the clipboard is dropped.
    ~TTableCopy();
    TTableCopy(const TTableCopy&) = delete;
    TTableCopy& operator=(const TTableCopy&) = delete;

    // The panel as tab-separated text: a header line, then one line per component with a control.
    std::wstring TableText();
    // TableText, read now, into the clipboard as Unicode text. While another program holds the
    // clipboard, a timer on the panel's thread tries again every kRetryMs for kBusyMs, nothing
    // waited for in between and the maths mutex not held; then OnBusy is told. A new copy takes
    // the place of one still waiting.
    void CopyTable();
    // A copy is waiting for the clipboard.
    bool Waiting() const { return timing_; }

    // The clipboard stayed held for kBusyMs: nothing was copied.
    std::function<void()> OnBusy;

private:
    enum class TPut { Done, Busy, Failed };
    TPut Put(const std::wstring& text);
    void Retry();
    void StopRetrying();
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);

    TFenVarnodelt& panel_;
    TComponentControls& components_;
    std::wstring waiting_;  // the text that waits for the clipboard
    ULONGLONG until_ = 0;
    bool timing_ = false;
};

}  // namespace varnodelt
