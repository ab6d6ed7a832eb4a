#include "run/plot/plot_accessible.h"

#include <new>

#include "platform/module/accessible_object.h"

namespace varnodelt {

namespace {

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

std::wstring WindowText(HWND w) {
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(w, s.data(), static_cast<int>(s.size()))));
    return s;
}

// The texts and variants it fills belong to the caller; it has no children.
class TChartAccessibleObject final : public platform::TAccessibleObject<TChartAccessible> {
public:
    explicit TChartAccessibleObject(const TChartSource& chart) : chart_(&chart) {}
    void Disconnect() override { chart_ = nullptr; }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Live()) return RPC_E_DISCONNECTED;
        return AccessibleObjectFromWindow(chart_->ChartWindow(), static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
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
        return Text(child, out, [this] { return WindowText(chart_->ChartWindow()); });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
        return Text(child, out, [this] { return chart_->ChartValue(); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        return Text(child, out, [this] { return chart_->ChartDescription(); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return None(child, out); }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override { return None(child, out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override { return None(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        return Number(child, out, ROLE_SYSTEM_CHART);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        long state = STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE;
        if (Live()) {
            if (GetFocus() == chart_->ChartWindow()) state |= STATE_SYSTEM_FOCUSED;
            if (!IsWindowVisible(chart_->ChartWindow())) state |= STATE_SYSTEM_INVISIBLE;
        }
        return Number(child, out, state);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Live()) return RPC_E_DISCONNECTED;
        if (GetFocus() != chart_->ChartWindow()) return S_FALSE;
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        return Live() ? S_OK : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return Live() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED; }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
        if (!x || !y || !w || !h) return E_POINTER;
        *x = *y = *w = *h = 0;
        if (!Live()) return RPC_E_DISCONNECTED;
        if (!IsSelf(child)) return E_INVALIDARG;
        RECT r{};
        if (!GetClientRect(chart_->ChartWindow(), &r)) return S_FALSE;
        MapWindowPoints(chart_->ChartWindow(), nullptr, reinterpret_cast<POINT*>(&r), 2);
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
        POINT p{x, y};
        ScreenToClient(chart_->ChartWindow(), &p);
        RECT r{};
        if (!GetClientRect(chart_->ChartWindow(), &r) || !PtInRect(&r, p)) return S_FALSE;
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
    ~TChartAccessibleObject() override = default;
    bool Live() const { return chart_ != nullptr && chart_->ChartWindow() != nullptr; }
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

    const TChartSource* chart_;
};

}  // namespace

TChartAccessible* TChartAccessible::Create(const TChartSource& chart) {
    return new (std::nothrow) TChartAccessibleObject(chart);
}

}  // namespace varnodelt
