#include "platform/form/form_views.h"

#include "platform/form/accessible_controls.h"

namespace platform {

UINT FormSweepMessage() {
    static const UINT msg = RegisterWindowMessageW(L"VarnodeltPlatformFormSweep");
    return msg;
}

std::wstring TForm::TAccessView::AccessShortcut(const TControl& child) const {
    for (const TShortcut& s : form_.shortcuts_)
        if (s.Control == &child) return s.Name;
    return {};
}

TAccessibleControls& TForm::AccessibleControls() {
    if (!access_) {
        if (!accessView_) accessView_ = std::make_unique<TAccessView>(*this);
        access_ = std::make_unique<TAccessibleControls>(*accessView_, childHeap_.get());
    }
    return *access_;
}

void TForm::TAccessView::SetAccessHandler(UINT msg, std::function<void()> handler) {
    if (handler)
        form_.SetMessageHandler(msg, [handler = std::move(handler)](TMessage&) { handler(); });
    else
        form_.SetMessageHandler(msg, nullptr);
}

}  // namespace platform
