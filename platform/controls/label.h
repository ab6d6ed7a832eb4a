// The label's room: a text in the form's font, sized to it, and its accessible text.
#pragma once

#include <windows.h>

#include "platform/controls/control.h"

namespace platform {

// A text in the form's font, sized to its text (65 x 17 before it has one), and after it, one
// blank's width apart, an optional value text in blue (a live value beside a name).
class TLabel : public TControl {
public:
    TLabel();
    void SetCaption(const std::wstring& v) override;
    std::wstring_view ValueText() const { return value_.View(); }
    TControl* Labelled() const override { return for_; }
    // Resizes the label to hold it; empty: none. Told to clients as the labelled control's value.
    void SetValueText(std::wstring_view v);
    bool OrderedAfterWindowless() const override { return false; }
    void Paint(HDC dc) override;
    bool Opaque() const override { return true; }
    TAccessInfo AccessInfo() const override;

protected:
    void ParentChanged() override;
    void Labels(TControl& control, bool value) override {
        for_ = &control;
        forValue_ = value;
    }

private:
    void AutoSize();

    TShortText value_;
    // As last measured in the form's font: the caption, and where the value text begins (the
    // caption and two blanks' width).
    int captionWidth_ = 0, captionHeight_ = 0, valueLeft_ = 0;
    TControl* for_ = nullptr;  // the control this label names or shows the value of
    bool forValue_ = false;
};

}  // namespace platform
