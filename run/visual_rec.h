// TVisualRec, the refresh thread of one run: every 20 ms one WM_AFF_MES (a pass over what is in
// view), once per cycle of 51 passes a WM_AFF_LED; on the stop request, the end-of-run steps are
// handed to the panel's thread. It only waits, tests its stop request and sends to the window.
#pragma once

#include <windows.h>

#include <atomic>

#include "platform/module/thread.h"

namespace varnodelt {

class TVisualRec : public platform::TThread {
public:
    static constexpr DWORD kPassWaitMs = 20;
    static constexpr int kPassesPerCycle = 51;

    // Created running, freeing itself when it ends, at normal priority. `controls` is the
    // panel's control count, unchanged during a run.
    static TVisualRec* Create(HWND Hwdle, int run, int controls);

    HWND Window() const { return Hwdle; }

protected:
    void Execute() override;

private:
    TVisualRec(HWND hwdle, int run, int controls);
    ~TVisualRec() override;
    void Wait20();
    // The panel's window is not a window any more and no stop was asked for.
    bool PanelVanished() const;
    void EndUnseen();

    HWND Hwdle;
    int run_;
    int controls_;
    HANDLE timer_;
};

// Refresh threads that have not yet ended.
extern std::atomic<int> LiveRefreshThreads;

// The thread of the current run, for its stop request, or none. Taken (exchanged for none) by the
// stop on the panel's thread, or by the thread itself when it finds its panel's window gone
// without a word: whoever takes it owns the stop request, and the thread does not free itself
// while another holds it.
extern std::atomic<TVisualRec*> RefreshThread;

// RefreshThread forgotten (a freshly loaded library's state); the thread itself is not touched.
void ResetRunState();

}  // namespace varnodelt
