// A settings file's names found among the panel's components beyond ASCII and where one name
// begins another: an entry whose index now holds another name still finds its own by name, and
// a name beyond ASCII given twice goes by index.
#include <string>

#include "tests/panel/panel_fixture.h"

#include "run/live_panel.h"
#include "run/presets/panel_presets.h"
#include "run/presets/preset_file.h"

using namespace testhost;

namespace {

class PresetNames : public PanelTest {};

TEST_F(PresetNames, NamesBeyondAsciiAndPrefixesFindTheirOwnInputs) {
    const TTypeCompoDonVisual dial = Visual(0, 50, 0, 0, 0, false, L"V");  // 0 to 50 in halves
    Add(KindDial, dial);
    pending[0] = Component(kCompoLib, L"R\u00FC", 1, 0);  // "Rü1"
    Add(KindDial, dial);
    pending[1] = Component(kCompoLib, L"R", 1, 1);  // "R1"
    Add(KindDial, dial);
    pending[2] = Component(kCompoLib, L"R", 12, 2);  // "R12"
    Add(KindCheckBox, Visual(0, 0));
    pending[3] = Component(kCompoLib, L"\u03A9", 2, 3);  // "Ω2"
    Add(KindDial, dial);
    pending[4] = Component(kCompoLib, L"R\u00FC", 1, 4);  // "Rü1" again
    auto* panel = static_cast<TLivePanel*>(Open());
    ASSERT_NE(panel, nullptr);

    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + L"varnodelt-preset-names.json";
    const std::string file = WritePreset({
        {"R\xC3\xBC" "1", 4, TInputKind::Dial, 40},     // the second of its name, by index
        {"R12", 1, TInputKind::Dial, 10},               // its index holds R1 now
        {"R1", 2, TInputKind::Dial, 20},                // its index holds R12 now
        {"R\xC3\xBC" "1", 0, TInputKind::Dial, 30},     // at its own index
        {"\xCE\xA9" "2", 7, TInputKind::Switch, 1},     // moved
        {"R\xC3\xBC", 0, TInputKind::Dial, 5},          // begins a name of the circuit, is none
    });
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
    CloseHandle(h);

    EXPECT_EQ(panel->Presets().LoadFrom(path), L"5 set, 1 not in this circuit: R\u00FC");
    EXPECT_EQ(comps[0].TypeEnvCtrl, 30.0);
    EXPECT_EQ(comps[1].TypeEnvCtrl, 20.0);
    EXPECT_EQ(comps[2].TypeEnvCtrl, 10.0);
    EXPECT_EQ(comps[3].TypeEnvCtrl, 1.0);
    EXPECT_EQ(comps[4].TypeEnvCtrl, 40.0);
    DeleteFileW(path.c_str());
}

}  // namespace
