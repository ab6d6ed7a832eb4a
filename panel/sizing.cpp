// The panel's size: as wide as its words, sized by its user from there, its controls flowed into
// columns when it is widened.
#include <algorithm>

#include "panel/fen_varnodelt.h"
#include "panel/panel_texts.h"
#include "platform/screen/system_dpi.h"

namespace varnodelt {

using namespace platform;

namespace {

constexpr int kDesignWidth = 204, kDesignHeight = 506;

}  // namespace

void TFenVarnodelt::FitToWords() {
    // The labels of the first screen, measured as they are built (each its text's extent in the
    // panel's face): the screen the panel opens on builds them anyway.
    for (size_t t = 0; t < records_.size() && records_[t].Top < kDesignHeight; ++t)
        if (HasControl(static_cast<intptr_t>(t))) ComponentControls(static_cast<intptr_t>(t));
    int widest = 0;
    ForEachBuilt([&](TControl& c) { widest = std::max<int>(widest, c.DesignBounds().right); });
    const int bar = SystemMetricAt96(SM_CXVSCROLL);
    columns_.width = std::max(widest + kControlLeft, kDesignWidth - bar);
    const int caption = MulDiv(ClientWidthForCaption(RecordingCaption(Caption())), 96, WindowDpi(Handle()));
    // Widths with the scroll bar in, as the design's.
    fittedWidth_ = std::max({kDesignWidth, caption, columns_.width + bar});
    SetMinimumClientSize(fittedWidth_, kDesignHeight);
    WidenClientTo(Scale(fittedWidth_));
    Reflow();
}

void TFenVarnodelt::DpiChanged() {
    // The caption's font is not scaled in step with the panel's: measured again.
    const int caption = MulDiv(ClientWidthForCaption(RecordingCaption(Caption())), 96, WindowDpi(Handle()));
    fittedWidth_ = std::max(fittedWidth_, caption);
    SetMinimumClientSize(fittedWidth_, kDesignHeight);
    WidenClientTo(Scale(fittedWidth_));
    Reflow();
}

void TFenVarnodelt::Reflow() {
    if (layoutEnd_ == 0 || reflowing_ || columns_.width <= 0) return;
    reflowing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{reflowing_};
    // Room for the scroll bar whether it shows or not, so that its coming and going changes no
    // column.
    const int dpi = PixelsPerInch();
    const int bar = SystemMetricAt96(SM_CXVSCROLL);
    const int width = MulDiv(ClientWidth(), 96, dpi) + (VertScrollBar().Visible() ? bar : 0) - bar;
    const int page = MulDiv(ClientHeight(), 96, dpi) - kFirstTop;
    // Labels built since (a longer name further down, a value text) widen every column.
    int widest = 0;
    const int columnWidth = columns_.width;
    ForEachBuilt([&](TControl& c) {
        const RECT d = c.DesignBounds();
        widest = std::max<int>(widest, d.right - d.left / columnWidth * columnWidth);
    });
    std::vector<int32_t> tops;
    for (size_t t = 0; t < records_.size(); ++t)
        if (records_[t].State & TControlRecord::kLaid) tops.push_back(records_[t].Top);
    const int32_t newWidth = std::max(columns_.width, widest + kControlLeft);
    TColumns flowed = FlowColumns(tops, layoutEnd_, page, std::max(1, width / newWidth), newWidth);
    if (flowed.starts != columns_.starts || (flowed.starts.size() > 1 && flowed.width != columns_.width)) {
        const TColumns old = std::move(columns_);
        columns_ = std::move(flowed);
        GroupShift = [this](uint32_t t) {
            const TColumns::TShift s = t < records_.size() ? columns_.ShiftOf(records_[t].Top) : TColumns::TShift{};
            return POINT{s.dx, s.dy};
        };
        MoveGroups([&](uint32_t t) {
            if (t >= records_.size()) return POINT{0, 0};
            const TColumns::TShift from = old.ShiftOf(records_[t].Top), to = columns_.ShiftOf(records_[t].Top);
            return POINT{to.dx - from.dx, to.dy - from.dy};
        });
        // The focused control stays in sight wherever its column took it.
        if (TControl* focused = FocusedControl()) ScrollInView(focused);
    } else {
        columns_ = std::move(flowed);
    }
    VertScrollBar().SetRange(Scale(columns_.bottom));
}

}  // namespace varnodelt
