// The On/Off button and the panel's form-level handlers: start, stop, close, help, end of run.
#include "boundary/host_messages.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/fen_varnodelt.h"
#include "platform/application.h"
#include "run/visual_rec.h"

namespace varnodelt {

using namespace platform;

void TFenVarnodelt::AMClick(TObject*) {
    // A range error ends the handler; it never reaches the button.
    try {
        if (AM->Down())
            Start();
        else
            Stop();
    } catch (const ERangeError&) {
    }
}

void TFenVarnodelt::Start() {
    SendMessageW(HostWnd, WM_HOST_RUN, 1, 0);
    AM->SetCaption(LangStr(kTextOn));
    AM->SetColor(clLime);
    SendLine(LangStr(kTextOn), kLineRun);
    RunState = 1;
    RefPa[ParamIndex] = 1.0;
    LedFoncTrl->SetStatus(true);
    // A newer run makes the end-of-run steps of an older, still stopping thread void.
    ++run_;
    endPending_ = true;
    live_ = true;
    MarkAllStale();
    RefreshThread = TVisualRec::Create(Handle(), run_, PanelControlCount);
}

void TFenVarnodelt::Stop() {
    if (RefreshThread != nullptr) {
        RefreshThread->Terminate();  // never waited for
        RefreshThread = nullptr;
    }
    live_ = false;
    ++stops_;
    SendMessageW(HostWnd, WM_HOST_RUN, 0, 0);
    SendLine(LangStr(kTextOff), kLineRun);
    AM->SetColor(clBlack);
    AM->SetCaption(LangStr(kTextOff));
    RunState = 0;
    RefPa[ParamIndex] = 0.0;
    for (int p = 0; p < PanelControlCount; ++p) {
        TControl* c = Controls(p);
        // Switched off in full: no later read brings back the value of the run.
        if (auto* led = dynamic_cast<TJvLED*>(c)) {
            led->ClearStale();
            led->SetStatus(false);
        } else if (auto* display = dynamic_cast<TJvSegmentedLEDDisplay*>(c)) {
            display->ClearStale();
            display->SetText(L"");
        }
    }
    LedFoncTrl->SetStatus(false);
}

void TFenVarnodelt::EndOfRun(int run) {
    if (run != run_) return;
    endPending_ = false;
    AM->SetCaption(LangStr(kTextOff));
    AM->SetDown(false);
    AM->SetColor(clBlack);
    // The date is read from the clock first, the time afterwards.
    std::wstring line = LangStr(kTextEnd);
    line += ShortDateText();
    line += LangStr(kTextAtTime);
    line += LongTimeText();
    SendLine(line, kLineNormal);
}

void TFenVarnodelt::FormCloseQuery(TObject*, bool& CanClose) { CanClose = !AM->Down(); }

void TFenVarnodelt::FormClose(TObject*, TCloseAction& Action) {
    TabVisu.Clear();
    Action = TCloseAction::caFree;
}

bool TFenVarnodelt::FormHelp(uint16_t, intptr_t, bool& CallHelp) {
    if (OwnRow < 1) return true;
    SendMessageW(HostWnd, WM_HOST_HELP, 0, OwnRow);
    CallHelp = false;
    return false;
}

}  // namespace varnodelt
