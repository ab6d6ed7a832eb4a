/*
 * Puts together the helpers of the working panel, joins them by callbacks and takes the panel
 * down. Requests to plot or to change the view come back to the panel, which hands them to the
 * plot window or the face. The callbacks look members up when they run, so what one uses must
 * exist before its first call.
 */
#include "run/live_panel.h"

#include "boundary/module_state.h"
#include "boundary/text_numbers.h"
#include "boundary/texts.h"
#include "run/aids/face_values.h"
#include "run/aids/panel_aids.h"
#include "run/presets/panel_layout.h"
#include "run/presets/panel_presets.h"
#include "run/plot/plot_window.h"
#include "run/recording/panel_recording.h"
#include "run/visual_rec.h"

namespace varnodelt {

TLivePanel::TLivePanel() {
    recording_ = std::make_unique<TPanelRecording>(*this, [this] { return RunSeconds(); });
    face_ = std::make_unique<TFaceValues>(*this, components_);
    aids_ = std::make_unique<TPanelAids>(*this, components_, history_, startedAt_, *face_,
                                         [this] { recording_->Toggle(); });
    recording_->ViewOf = [this] { return View(); };
    recording_->ApplyView = [this](const TViewSettings& view) { ApplyView(view); };
    OnAccessValue = [this](platform::TControl& c) { return face_->AccessValue(c); };
    // The controls built with the panel show their faces as made, and the panel is as wide as
    // they then are.
    face_->Apply(face_->View());
    FitWidthToWords();
    plot_ = std::make_unique<TPlotWindow>(*this, history_, *face_);
    aids_->OnPlot = [this](intptr_t t) { PlotComponent(t); };
    // From the keyboard the target is the focused control's component, otherwise the one under the
    // pointer. Without focus it is -1, which PlotComponent ignores.
    recording_->PlotTarget = [this](bool keyboard) -> intptr_t {
        if (!keyboard) return aids_->Hovered();
        platform::TControl* c = FocusedControl();
        return c == nullptr ? -1 : components_.ComponentOf(*c);
    };
    recording_->Plot = [this](intptr_t t) { PlotComponent(t); };
    presets_ = std::make_unique<TPanelPresets>(
        *this, components_,
        [this](uint32_t t, double sent) {
            // A value sent while no run is on stays out of the samples and extremes.
            if (running_) history_.Record(t, sent);
        },
        [this](const std::wstring& text) { aids_->Tips().ShowPassing(FocusedControl(), text, 6000); });
    layout_ = std::make_unique<TPanelLayoutKeeper>(*this, components_);
    recording_->AddMenuItems = [this](HMENU menu) {
        presets_->AddMenuItems(menu);
        layout_->AddMenuItems(menu);
    };
    // The layout is asked only when the presets did not take the command.
    recording_->MenuChosen = [this](UINT command) { return presets_->MenuChosen(command) || layout_->MenuChosen(command); };
    aids_->MoreKeys = [this](UINT vk) { return presets_->KeyDown(vk); };
    // Kept as the user leaves it, before the window goes.
    OnClose = [this, close = std::move(OnClose)](platform::TObject* s, platform::TCloseAction& action) {
        // Runs ahead of the earlier close handler, which was moved into this one and may be empty.
        layout_->Keep();
        if (close) close(s, action);
    };
    layout_->ReadViews = [this](TPanelLayout& into) {
        into.Digits = View().digits;
        into.ValuesOnFace = View().valuesOnFace;
        for (intptr_t t : PlottedComponents()) into.Plotted.push_back(static_cast<uint32_t>(t));
    };
    layout_->ApplyViews = [this](const TPanelLayout& from) {
        ApplyView(TViewSettings{from.Digits, from.ValuesOnFace});
        for (uint32_t t : from.Plotted) PlotComponent(t);
    };
    // Before the panel first shows.
    layout_->Restore();
}

std::vector<intptr_t> TLivePanel::PlottedComponents() const { return plot_->Plotted(); }

void TLivePanel::PlotComponent(intptr_t t) {
    // Components come from saved layouts and from a missing focus too, so one that is negative,
    // out of range or without a control is dropped silently.
    if (t < 0 || static_cast<size_t>(t) >= components_.Count() || !components_.HasControl(static_cast<size_t>(t))) return;
    // The note is only for a component the plot window did not accept.
    if (plot_->Add(t)) return;
    aids_->ShowNote(components_.At(static_cast<size_t>(t)).Control, LangStr(kTextPlotFull));
}

const TViewSettings& TLivePanel::View() const { return face_->View(); }

void TLivePanel::ApplyView(const TViewSettings& view) {
    // A pass skips a control it knows already shows the same value. Voiding those marks makes the
    // next pass show unchanged values again in the new form.
    shownKnown_ = false;
    face_->Apply(view);
    FitWidthToWords();
}

TLivePanel::~TLivePanel() {
    // No message reaches this object from here on, its window's last ones included.
    OnWindowGone = nullptr;
    // The handler uses face_, which is destroyed before the base class is.
    OnAccessValue = nullptr;
    if (HWND h = Handle()) SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    // A thread of this panel must not keep sending to a window that is gone.
    if (running_)
        if (TVisualRec* thread = RefreshThread.exchange(nullptr)) thread->Terminate();
    // A destructor lets nothing out: a line the host's answer fails is not sent.
    try {
        if (!gone_) SendOwedEndLines();
    } catch (...) {
    }
}

double TLivePanel::RunSeconds() const {
    // A zero count means that no run has started. Later, 25,000,000 ticks at 10,000,000 a second
    // give 2.5.
    if (startCount_.QuadPart == 0) return 0;
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - startCount_.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Stays true after the button is up until the last owed end line has gone out.
bool TLivePanel::Busy() const { return AM->Down() || endsOwed_ > 0; }

TFenVarnodelt* NewLivePanel() { return new TLivePanel(); }

}  // namespace varnodelt
