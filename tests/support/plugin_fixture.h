// A test through the DLL as a host runs one: the library and the test siblings loaded, the host's
// plug-in table (the maths library, component library 100, this library's own row with the
// parameter bit), ZOzavoza called with the host's window and the plug-in object made; at the end
// an open panel is closed and the object released.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/host.h"
#include "tests/support/panel_host.h"
#include "tests/support/plugin.h"
#include "tests/support/siblings.h"

namespace testhost {

constexpr uint32_t kHostedCompoLib = 100;

// The host's plug-in table filled (the maths library, component library 100, the library's own
// row with the parameter bit), ZOzavoza told the host's window, and the plug-in object made.
inline void ConnectPlugin(Plugin& plugin, const HostWindow& host, const TestMath& math, const TestCompo& compo,
                          HostArray<TabLibDll>& dll, void*& object) {
    dll[0] = Row(L"trilvane.dll", reinterpret_cast<uint64_t>(math.Module));
    dll[1] = Row(L"testcompo.dll", reinterpret_cast<uint64_t>(compo.Module), kHostedCompoLib);
    dll[2] = Row(L"Varnodelt.dll", reinterpret_cast<uint64_t>(plugin.Module), 0, 8);
    plugin.ZOzavoza(reinterpret_cast<uint64_t>(host.Handle()), reinterpret_cast<uint64_t>(host.Handle()), 9,
                    dll.Ref());
    plugin.CreatePlugin(reinterpret_cast<IUtilLog**>(&object));
}

class HostedPlugin : public ::testing::Test {
protected:
    Plugin plugin;
    HostWindow host;
    TestMath math;
    TestCompo compo;
    HostArray<TabLibDll> dll{4};
    HostArray<double> params{100};
    void* object = nullptr;

    void SetUp() override {
        ConnectPlugin(plugin, host, math, compo, dll, object);
        ASSERT_NE(object, nullptr);
    }
    void TearDown() override {
        if (HWND panel = FindPanel()) SendMessageW(panel, WM_CLOSE, 0, 0);
        PumpFor(50);
        if (object) V(object).Release(object);
        object = nullptr;
    }
    // DoClick as the host calls it: its application window, `count` components of `comps`.
    void DoClick(uint16_t count, HostArray<AComposant>& comps) {
        V(object).DoClick(object, reinterpret_cast<uint64_t>(host.Handle()), count, comps.Ref(), dll.Ref(),
                          params.Ref(), nullptr);
    }
};

}  // namespace testhost
