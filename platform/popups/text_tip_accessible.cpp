#include "platform/popups/text_tip_accessible.h"

#include <new>
#include <string>

#include "platform/module/accessible_object.h"

namespace platform {

namespace {

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The texts and variants it fills belong to the caller; it has no children.
class TTextTipAccessibleObject final : public TAccessibleObject<TTextTipAccessible> {
public:
    explicit TTextTipAccessibleObject(const TTipSource& tip) : tip_(&tip) {}
    void Disconnect() override { tip_ = nullptr; }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Live()) return RPC_E_DISCONNECTED;
        return AccessibleObjectFromWindow(tip_->Handle(), static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                          reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override {
        if (!out) return E_POINTER;
        *out = 0;
        return Live() ? S_OK : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return Live() ? E_INVALIDARG : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        return Text(child, out, [this] { return tip_->Text(); });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override { return None(child, out); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override { return None(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return None(child, out); }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override { return None(child, out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override { return None(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        return Number(child, out, ROLE_SYSTEM_TOOLTIP);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        const bool shown = tip_ && tip_->Showing();
        return Number(child, out, STATE_SYSTEM_READONLY | (shown ? 0 : STATE_SYSTEM_INVISIBLE));
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return Empty(out); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override { return Empty(out); }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return Live() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED; }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
        if (!x || !y || !w || !h) return E_POINTER;
        *x = *y = *w = *h = 0;
        if (!Live()) return RPC_E_DISCONNECTED;
        if (!IsSelf(child)) return E_INVALIDARG;
        RECT r{};
        if (!GetWindowRect(tip_->Handle(), &r)) return S_FALSE;
        *x = r.left;
        *y = r.top;
        *w = r.right - r.left;
        *h = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT start, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Live()) return RPC_E_DISCONNECTED;
        return IsSelf(start) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Live()) return RPC_E_DISCONNECTED;
        RECT r{};
        if (!GetWindowRect(tip_->Handle(), &r) || !PtInRect(&r, POINT{x, y})) return S_FALSE;
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override {
        return Live() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return Live() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return Live() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED; }

private:
    ~TTextTipAccessibleObject() override = default;
    bool Live() const { return tip_ != nullptr && tip_->Handle() != nullptr; }
    template <class F>
    HRESULT Text(const VARIANT& child, BSTR* out, F text) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Live()) return RPC_E_DISCONNECTED;
        if (!IsSelf(child)) return E_INVALIDARG;
        const std::wstring s = text();
        if (s.empty()) return S_FALSE;
        *out = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT None(const VARIANT& child, BSTR* out) {
        return Text(child, out, [] { return std::wstring(); });
    }
    HRESULT Number(const VARIANT& child, VARIANT* out, long value) {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Live()) return RPC_E_DISCONNECTED;
        if (!IsSelf(child)) return E_INVALIDARG;
        out->vt = VT_I4;
        out->lVal = value;
        return S_OK;
    }
    HRESULT Empty(VARIANT* out) {
        if (!out) return E_POINTER;
        VariantInit(out);
        return Live() ? S_OK : RPC_E_DISCONNECTED;
    }

    const TTipSource* tip_;
};

}  // namespace

TTextTipAccessible* TTextTipAccessible::Create(const TTipSource& tip) {
    return new (std::nothrow) TTextTipAccessibleObject(tip);
}

}  // namespace platform
