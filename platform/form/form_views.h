// The form as its child store and its accessibility see it: what each asks of the form, answered
// from the form's own state. For the form's own files only.
#pragma once

#include "platform/form/access_host.h"
#include "platform/form/children.h"
#include "platform/form/form.h"

namespace platform {

// Posted after a scroll: DropFarGroups runs once the messages before it are handled.
UINT FormSweepMessage();

class TForm::TChildHost final : public TChildOwner {
public:
    explicit TChildHost(TForm& form) : form_(form) {}
    TChildRect BoundsOf(const TControl& c) const override {
        return {c.left_, c.top_, c.left_ + c.width_, c.top_ + c.height_};
    }
    int ScaleDesign(int designPixels) const override { return form_.Scale(designPixels); }
    void BuildChildren(uint32_t group) override {
        if (form_.OnBuildGroup && !form_.destroying_) form_.OnBuildGroup(group);
    }
    void LeftItsRecord(TControl& c) override { c.Invalidate(); }
    void DeleteChild(TControl* c) override { delete c; }

private:
    TForm& form_;
};

class TForm::TAccessView final : public TAccessibleHost {
public:
    explicit TAccessView(TForm& form) : form_(form) {}
    HWND AccessWindow() const override { return form_.hwnd_; }
    std::wstring AccessCaption() const override { return form_.caption_; }
    bool AccessVisible() const override { return form_.Visible(); }
    uint64_t LayoutVersion() const override { return form_.children_->LayoutVersion(); }
    uint32_t ChildCount() const override { return form_.children_->Count(); }
    bool ChildIsObject(uint32_t order) const override {
        const TControl* built = form_.children_->BuiltAt(order);
        return built ? built->CanFocus() : form_.children_->Focusable(order);
    }
    TControl* ChildAt(uint32_t order) const override { return form_.children_->At(order); }
    TControl* BuiltChildAt(uint32_t order) const override { return form_.children_->BuiltAt(order); }
    POINT ChildPlace(uint32_t order) const override {
        const TChildRect r = form_.children_->RectAt(order);
        return {r.left, r.top};
    }
    uint32_t ChildReadingGroup(uint32_t order) const override {
        return form_.readingByGroup_ ? form_.children_->GroupAt(order) : 0;
    }
    TControl* ChildAtPoint(int contentX, int contentY) const override { return form_.ControlAt(contentX, contentY); }
    RECT ContentInView() const override {
        const int top = form_.vertScrollBar_.Position();
        return {0, top, form_.clientW_, top + form_.clientH_};
    }
    TControl* FocusedChild() const override { return form_.focused_; }
    std::wstring AccessShortcut(const TControl& child) const override;
    void FocusChild(TControl& child) override { form_.SetFocusedControl(&child); }
    void BringChildUpToDate(TControl& child) override { form_.BringUpToDate(child); }
    std::wstring AccessDescriptionOf(TControl& child) override {
        return form_.OnAccessDescription ? form_.OnAccessDescription(child) : std::wstring();
    }
    std::wstring AccessValueOf(TControl& child) override {
        return form_.OnAccessValue ? form_.OnAccessValue(child) : std::wstring();
    }
    void SetAccessHandler(UINT msg, std::function<void()> handler) override;

private:
    TForm& form_;
};

}  // namespace platform
