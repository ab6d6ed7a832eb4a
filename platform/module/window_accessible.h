// An Active Accessibility object that stands for one window of the library's as a whole, with no
// children (a tip, a chart): everything but what it says of itself, which the maker gives.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>

#include "platform/module/accessible_object.h"

namespace platform {

// Any thread (COM brings a client's calls to the object's thread). The texts and variants it
// fills belong to the caller. Once ObjectWindow answers null, every call answers
// RPC_E_DISCONNECTED.
template <class Interface>
class TWindowAccessible : public TAccessibleObject<Interface> {
public:
    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Live()) return RPC_E_DISCONNECTED;
        return AccessibleObjectFromWindow(ObjectWindow(), static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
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
        return Text(child, out, &TWindowAccessible::ObjectName);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
        return Text(child, out, &TWindowAccessible::ObjectValue);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        return Text(child, out, &TWindowAccessible::ObjectDescription);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return Text(child, out, nullptr); }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        return Text(child, out, nullptr);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
        return Text(child, out, nullptr);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        return Number(child, out, Live() ? ObjectRole() : 0);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        return Number(child, out, Live() ? ObjectState() : 0);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Live()) return RPC_E_DISCONNECTED;
        if (GetFocus() != ObjectWindow()) return S_FALSE;
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        return Live() ? S_OK : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return Refused(); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
        if (!x || !y || !w || !h) return E_POINTER;
        *x = *y = *w = *h = 0;
        if (!Live()) return RPC_E_DISCONNECTED;
        if (!IsSelf(child)) return E_INVALIDARG;
        RECT r{};
        if (!ObjectScreenRect(r)) return S_FALSE;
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
        if (!ObjectScreenRect(r) || !PtInRect(&r, POINT{x, y})) return S_FALSE;
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return Refused(); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return Refused(); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return Refused(); }

protected:
    // The window it stands for; null once it is gone.
    virtual HWND ObjectWindow() const = 0;
    virtual long ObjectRole() const = 0;
    virtual long ObjectState() const = 0;
    // What it says of itself (empty: nothing, S_FALSE to the client).
    virtual std::wstring ObjectName() const { return {}; }
    virtual std::wstring ObjectValue() const { return {}; }
    virtual std::wstring ObjectDescription() const { return {}; }
    // Where it is on the screen: the whole window unless the maker says otherwise.
    virtual bool ObjectScreenRect(RECT& r) const { return GetWindowRect(ObjectWindow(), &r) != FALSE; }

private:
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
    bool Live() const { return ObjectWindow() != nullptr; }
    HRESULT Refused() const { return Live() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED; }
    HRESULT Text(const VARIANT& child, BSTR* out, std::wstring (TWindowAccessible::*text)() const) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Live()) return RPC_E_DISCONNECTED;
        if (!IsSelf(child)) return E_INVALIDARG;
        const std::wstring s = text ? (this->*text)() : std::wstring();
        if (s.empty()) return S_FALSE;
        *out = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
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
};

// The one accessible object a window of the library's gives its clients, and the COM apartment
// it is answered through: made at the first WM_GETOBJECT for the client area, disconnected and let
// go with its owner. Runs on the window's thread. `Object` has a static Create(source) that gives
// one reference, and Disconnect().
template <class Object>
class TWindowAccessibleAnswer {
public:
    TWindowAccessibleAnswer() = default;
    ~TWindowAccessibleAnswer() {
        if (object_) {
            object_->Disconnect();
            CoDisconnectObject(object_, 0);
            object_->Release();
        }
        if (comStarted_ && GetCurrentThreadId() == comThread_) CoUninitialize();
    }
    TWindowAccessibleAnswer(const TWindowAccessibleAnswer&) = delete;
    TWindowAccessibleAnswer& operator=(const TWindowAccessibleAnswer&) = delete;

    // WM_GETOBJECT's answer, or 0 where the system's own stands: another object id, or a thread
    // the host made multi-threaded (clients of other threads and processes are answered through
    // COM on this thread, in a single-threaded apartment).
    template <class Source>
    LRESULT Answer(WPARAM wp, LPARAM lp, const Source& source) {
        if (static_cast<LONG>(static_cast<DWORD>(lp)) != OBJID_CLIENT) return 0;
        if (!comStarted_) {
            comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
            comThread_ = GetCurrentThreadId();
        }
        if (!comStarted_) return 0;
        if (!object_) object_ = Object::Create(source);
        if (!object_) return 0;
        const LRESULT r = LresultFromObject(__uuidof(IAccessible), wp, object_);
        return r > 0 ? r : 0;
    }

private:
    Object* object_ = nullptr;  // one reference, the window's
    bool comStarted_ = false;
    DWORD comThread_ = 0;
};

}  // namespace platform
