// The seven-segment display's room: its digits, their paint and the text accessibility clients read.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/control.h"

namespace platform {

class TSegmentDisplay;

// One seven-segment digit. Text: a digit character or empty, optionally followed by the locale's
// decimal separator, which lights the point when UseDP is set.
class TSegmentDigit {
public:
    explicit TSegmentDigit(TSegmentDisplay& display) : display_(display) {}
    std::wstring Text() const { return std::wstring(text_.View()); }
    void SetText(const std::wstring& v);
    bool UseDP() const { return useDP_; }
    void SetUseDP(bool v);

private:
    TSegmentDisplay& display_;
    TShortText text_;
    bool useDP_ = false;
};

class TSegmentDigits {
public:
    explicit TSegmentDigits(TSegmentDisplay& display) : display_(display) {}
    TSegmentDigit* Add();
    int Count() const { return first_ ? 1 + static_cast<int>(rest_.size()) : 0; }
    // Throws std::out_of_range outside 0..Count-1.
    TSegmentDigit* operator[](int i) const;

private:
    TSegmentDisplay& display_;
    // Most displays have one digit: it needs no array.
    std::unique_ptr<TSegmentDigit> first_;
    std::vector<std::unique_ptr<TSegmentDigit>> rest_;
};

// A row of seven-segment digits; the display sizes itself to its digits (each 20 x 30).
class TSegmentDisplay : public TControl {
public:
    TSegmentDisplay();
    TSegmentDigits& Digits() { return digits_; }
    // The display's text: its digits' texts one after the other; setting it fills the digits.
    std::wstring Text() const;
    void SetText(const std::wstring& v);
    TColor SegmentLitColor() const { return litColor_; }
    void SetSegmentLitColor(TColor v);
    TColor SegmentUnlitColor() const { return unlitColor_; }
    void SetSegmentUnlitColor(TColor v);
    int DigitWidth() const { return 20; }
    int DigitHeight() const { return 30; }

    bool OrderedAfterWindowless() const override { return false; }
    // An indicator takes the focus, so that a keyboard reaches its tip, and changes nothing.
    bool CanFocus() const override { return true; }
    void Paint(HDC dc) override;
    bool KeepsOrientation() const override { return true; }
    bool Opaque() const override { return true; }
    TAccessInfo AccessInfo() const override;

private:
    friend class TSegmentDigit;
    friend class TSegmentDigits;
    void DigitsChanged();
    TSegmentDigits digits_{*this};
    TColor litColor_ = clLime;
    TColor unlitColor_ = clGray;
};

}  // namespace platform
