// varnodelt.dll as a host sees it: loaded with LoadLibraryW, every export found by name. Each
// instance loads the library afresh (and unloads it), so module-wide state starts from scratch:
// the library gives its last references back from a thread of its own, within about a second of
// the host's FreeLibrary, and a LoadLibrary before that would find the earlier one's state.
#pragma once

#include <windows.h>

#include <stdexcept>

#include "boundary/host_records.h"

namespace testhost {

using namespace varnodelt;

struct Plugin {
    Plugin() : Module(LoadAfresh()) {
        if (Module == nullptr) throw std::runtime_error("varnodelt.dll not found");
        Find("Identity", Identity);
        Find("GetTypOp", GetTypOp);
        Find("GetParam", GetParam);
        Find("SupImage", SupImage);
        Find("ZOzavoza", ZOzavoza);
        Find("CopyParam", CopyParam);
        CreatePlugin = reinterpret_cast<CreatePluginFn>(reinterpret_cast<void*>(GetProcAddress(Module, "CreatePlugin")));
    }
    ~Plugin() { FreeLibrary(Module); }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    HMODULE Module;
    IdentityFn Identity;
    GetTypOpFn GetTypOp;
    GetParamFn GetParam;
    SupImageFn SupImage;
    ZOzavozaFn ZOzavoza;
    CopyParamFn CopyParam;
    CreatePluginFn CreatePlugin;

private:
    static HMODULE LoadAfresh() {
        for (int k = 0; k < 300 && GetModuleHandleW(L"varnodelt.dll") != nullptr; ++k) Sleep(10);
        return LoadLibraryW(L"varnodelt.dll");
    }
    template <class F>
    void Find(const char* name, F& fn) {
        fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Module, name)));
        if (fn == nullptr) throw std::runtime_error(name);
    }
};

}  // namespace testhost
