/*
 * Reports a tip to accessibility clients through a borrowed TTipSource pointer, so its name and
 * state are read afresh at each call until Disconnect cuts the link.
 */
#include "platform/popups/text_tip_accessible.h"

#include <new>
#include <string>

#include "platform/module/window_accessible.h"

namespace platform {

namespace {

// The tip's text is its name; it is read-only, and invisible while it does not show.
class TTextTipAccessibleObject final : public TWindowAccessible<TTextTipAccessible> {
public:
    explicit TTextTipAccessibleObject(const TTipSource& tip) : tip_(&tip) {}
    void Disconnect() override { tip_ = nullptr; }

private:
    ~TTextTipAccessibleObject() override = default;
    HWND ObjectWindow() const override { return tip_ ? tip_->Handle() : nullptr; }
    long ObjectRole() const override { return ROLE_SYSTEM_TOOLTIP; }
    // Like ObjectName, reads tip_ without a null check, so it may run only before Disconnect;
    // ObjectWindow alone copes with a null tip_.
    long ObjectState() const override { return STATE_SYSTEM_READONLY | (tip_->Showing() ? 0 : STATE_SYSTEM_INVISIBLE); }
    std::wstring ObjectName() const override { return tip_->Text(); }

    const TTipSource* tip_;
};

}  // namespace

// Returns nullptr when memory runs out, rather than throwing.
TTextTipAccessible* TTextTipAccessible::Create(const TTipSource& tip) {
    return new (std::nothrow) TTextTipAccessibleObject(tip);
}

}  // namespace platform
