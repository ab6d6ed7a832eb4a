// What every Active Accessibility object of the library does alike: its count of references,
// the module reference it holds while a client keeps it, and IDispatch, which its clients do not
// use. Knows no form and no control.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include "platform/module/entry.h"

namespace platform {

// `Interface` is IAccessible or an interface derived from it. Made with one reference, the
// maker's; a client may keep the object after the host has freed the library: the module stays
// mapped until the last Release has left the module's code. Any thread (COM brings a client's
// calls to the object's thread).
template <class Interface>
class TAccessibleObject : public Interface {
public:
    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        CallerScope caller;  // first: it ends after every other local
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) {
            const HMODULE module = module_;
            delete this;
            ReleaseModuleAfterCaller(module);
        }
        return static_cast<ULONG>(n);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    TAccessibleObject() : module_(AcquireModule()) {}
    virtual ~TAccessibleObject() = default;  // Release deletes it

private:
    LONG refs_ = 1;
    HMODULE module_;
};

}  // namespace platform
