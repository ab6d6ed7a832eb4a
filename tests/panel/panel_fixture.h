// A panel opened in-process from a test host's tables, with the test sibling libraries as its
// maths and component libraries: for tests that look inside the panel.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boundary/module_state.h"
#include "library/module.h"
#include "panel/fen_varnodelt.h"
#include "panel/plugin_object.h"
#include "platform/controls/label.h"
#include "platform/module/application.h"
#include "run/visual_rec.h"
#include "tests/support/host.h"
#include "tests/support/siblings.h"

namespace testhost {

constexpr uint32_t kCompoLib = 100;

class PanelTest : public ::testing::Test {
protected:
    HostWindow host;
    TestMath math;
    TestCompo compo;
    HostArray<TabLibDll> dll;
    HostArray<AComposant> comps;
    HostArray<double> params{200};
    std::vector<TabLibDll> rows;
    std::vector<AComposant> pending;
    // Every standard error box is caught (a test would otherwise wait on it); a test that
    // expects some says how many.
    MessageBoxes boxes;
    size_t boxesExpected = 0;

    void SetUp() override {
        ResetModule();
        HostWnd = host.Handle();
        MathLib = math.Module;
        NumLg = 9;
        rows = {Row(L"trilvane.dll", Handle(math.Module)), Row(L"testcompo.dll", Handle(compo.Module), kCompoLib),
                Row(L"varnodelt.dll", Handle(ThisModule()), 0, 8)};
    }

    void TearDown() override {
        EXPECT_EQ(boxes.Seen().size(), boxesExpected);
        delete FenVarnodelt;
        PumpUntil([] { return LiveRefreshThreads.load() == 0; }, 3000);
        ResetModule();
    }

    static uint64_t Handle(HMODULE m) { return reinterpret_cast<uint64_t>(m); }

    static void ResetModule() {
        varnodelt::ResetModule();
        platform::Application.OnHelp = nullptr;
    }

    // Component k of the circuit: its library answers `kind` and `visual`.
    int Add(uint8_t kind, const TTypeCompoDonVisual& visual, const wchar_t* type = L"C", uint32_t library = kCompoLib) {
        const auto k = static_cast<uint16_t>(pending.size());
        pending.push_back(Component(library, type, k, k));
        compo.Set(k, kind, &visual);
        return k;
    }

    // Fills the host's tables from `rows` and the added components.
    void Fill() {
        dll.Replace(rows.size());
        for (size_t j = 0; j < rows.size(); ++j) dll[j] = rows[j];
        comps.Replace(pending.size());
        for (size_t k = 0; k < pending.size(); ++k) comps[k] = pending[k];
    }

    // DoClick as the host calls it, with `count` components (all, by default).
    TFenVarnodelt* Open(int count = -1) {
        Fill();
        const auto i = static_cast<uint16_t>(count < 0 ? pending.size() : count);
        DoClick(Handle(reinterpret_cast<HMODULE>(host.Handle())), i, comps.Ref(), dll.Ref(), params.Ref());
        return FenVarnodelt;
    }

    template <class T>
    std::vector<T*> All(TFenVarnodelt& panel) {
        std::vector<T*> found;
        for (int p = 0; p < panel.ControlCount(); ++p)
            if (auto* c = dynamic_cast<T*>(panel.Controls(p))) found.push_back(c);
        return found;
    }

    // The one control of class T made for component k.
    template <class T>
    T* ControlOf(TFenVarnodelt& panel, int k) {
        for (T* c : All<T>(panel))
            if (c->Tag() == k && c != static_cast<platform::TControl*>(panel.LedFoncTrl) &&
                c != static_cast<platform::TControl*>(panel.AM))
                return c;
        return nullptr;
    }

    // The label whose Tag is k (a dial's value label) or the name label beside component k.
    platform::TLabel* ValueLabel(TFenVarnodelt& panel, int k) {
        for (auto* l : All<platform::TLabel>(panel))
            if (l->Tag() == k) return l;
        return nullptr;
    }
};

}  // namespace testhost
