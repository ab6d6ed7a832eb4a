// The label's room: a text in the form's font, sized to it, and its accessible text.
#pragma once

#include <windows.h>

#include "platform/controls/control.h"

namespace platform {

// A text in the form's font, sized to its text (65 x 17 before it has one).
class TLabel : public TControl {
public:
    TLabel();
    void SetCaption(const std::wstring& v) override;
    bool OrderedAfterWindowless() const override { return false; }
    void Paint(HDC dc) override;
    TAccessInfo AccessInfo() const override;

protected:
    void ParentChanged() override;

private:
    void AutoSize();
};

}  // namespace platform
