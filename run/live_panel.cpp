#include "run/live_panel.h"

#include "boundary/module_state.h"
#include "run/panel_aids.h"
#include "run/visual_rec.h"

namespace varnodelt {

TLivePanel::TLivePanel() { aids_ = std::make_unique<TPanelAids>(*this, components_); }

TLivePanel::~TLivePanel() {
    // No message reaches this object from here on, its window's last ones included.
    OnWindowGone = nullptr;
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

bool TLivePanel::Busy() const { return AM->Down() || endsOwed_ > 0; }

TFenVarnodelt* NewLivePanel() { return new TLivePanel(); }

}  // namespace varnodelt
