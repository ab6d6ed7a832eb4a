// The inputs' settings files on a panel: saved and loaded back exactly, through the operator's
// path (positions, labels, checks, the host's records), during a run under the maths mutex, a bad
// file changing nothing, and a reset to what construction sent.
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

#include "tests/panel/panel_fixture.h"

#include "boundary/text_numbers.h"
#include "boundary/texts.h"
#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "run/aids/dial_text.h"
#include "run/aids/panel_aids.h"
#include "run/live_panel.h"
#include "run/presets/panel_presets.h"
#include "run/presets/preset_file.h"

using namespace testhost;
using namespace platform;

namespace {

// GetTempPathW leaves a trailing backslash, so the name is appended directly. The file isn't
// created here, and each test deletes its own at the end.
std::wstring TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

// CREATE_ALWAYS empties an existing file, so one path can serve several cases in turn. The handle
// shares nothing, so it has to be closed before the panel can open the path. A failed ASSERT
// leaves this helper only, not the calling test.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

// A file that can't be opened gives the same empty string as an empty one, so callers learn of it
// only from what they then find in the bytes.
std::string ReadBytes(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD read = 0;
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(h);
    return bytes;
}

// Fixture for one panel with every kind of input. Its helpers address components by the index at
// which OpenInputs adds them, so a change of order there must be carried into Now, Turn and the
// tests.
class Presets : public PanelTest {
protected:
    // A linear, a stepped and a logarithmic dial, two switches, an LED; two dials share a name.
    TLivePanel* OpenInputs() {
        Add(KindDial, Visual(0, 50, 0, 0, 0, false, L"V"));        // 0 "R1": linear, 100 steps
        // Add has to run first, as this replaces the entry it made. Without it the component would
        // go by its default name, C0.
        pending[0] = Component(kCompoLib, L"R", 1, 0);
        Add(KindDial, Visual(2, 12, 0, 0, 0.5, false, L""));       // 1 "C1": stepped
        Add(KindDial, Visual(0, 6, 0, 0, 1, true, L"Ohm"));        // 2 "C2": logarithmic
        Add(KindCheckBox, Visual(0, 0));                          // 3 "C3"
        Add(KindCheckBox, Visual(0, 1));                          // 4 "C4": made checked
        Add(KindLed, Visual(0, 0, 0x00FF00));                     // 5: not an input
        Add(KindDial, Visual(0, 50, 0, 0, 0, false, L"V"));        // 6 "R1" again
        pending[6] = Component(kCompoLib, L"R", 1, 6);
        return static_cast<TLivePanel*>(Open());
    }
    // The cast is unchecked, so k must be a dial's index: 0, 1, 2 or 6. ComponentControls also
    // builds controls that don't exist yet, so a test about unbuilt ones must ask BuiltControls
    // first.
    TDial* Dial(TLivePanel& p, int k) { return static_cast<TDial*>(p.ComponentControls(k).Control); }
    TCheckBox* Box(TLivePanel& p, int k) { return static_cast<TCheckBox*>(p.ComponentControls(k).Control); }
    std::wstring Label(TLivePanel& p, int k) { return p.ComponentControls(k).ValueLabel->Caption(); }

    // What the operator sees and what the host was sent, kept apart because they can disagree. The
    // first three lists hold only the dials or switches, in the order Now visits them, while sent
    // has an entry for each component, the LED included.
    struct State {
        std::vector<double> sent;
        std::vector<int> positions;
        std::vector<std::wstring> labels;
        std::vector<bool> checks;
    };
    State Now(TLivePanel& p) {
        State s;
        for (int k : {0, 1, 2, 6}) {
            s.positions.push_back(Dial(p, k)->Position());
            s.labels.push_back(Label(p, k));
        }
        for (int k : {3, 4}) s.checks.push_back(Box(p, k)->Checked());
        for (size_t k = 0; k < pending.size(); ++k) s.sent.push_back(comps[k].TypeEnvCtrl);
        return s;
    }
    // Doubles are compared exactly: a load or reset must give back the very value, not one close
    // to it. The sizes are asserted first because the loop indexes both lists.
    void ExpectSame(const State& a, const State& b) {
        EXPECT_EQ(a.positions, b.positions);
        EXPECT_EQ(a.labels, b.labels);
        EXPECT_EQ(a.checks, b.checks);
        ASSERT_EQ(a.sent.size(), b.sent.size());
        for (size_t k = 0; k < a.sent.size(); ++k) EXPECT_EQ(a.sent[k], b.sent[k]) << k;
    }
    // Moves every input off its constructed state. The two dials named R1 get different positions,
    // 13 and 88, so a load that mixed them up would show.
    void Turn(TLivePanel& p) {
        Dial(p, 0)->SetPosition(13);
        Dial(p, 1)->SetPosition(7);
        Dial(p, 2)->SetPosition(61);
        Dial(p, 6)->SetPosition(88);
        Box(p, 3)->Toggle();
        Box(p, 4)->Toggle();
    }
};

TEST_F(Presets, WhatIsSavedLoadsBackThroughTheInputsIncludingRepeatedNames) {
    TLivePanel* panel = OpenInputs();
    Turn(*panel);
    const State saved = Now(*panel);
    const std::wstring path = TempPath(L"varnodelt-presets.json");
    ASSERT_TRUE(panel->Presets().SaveTo(path));
    // The file is parsed here apart from the panel, so a mistake that saving and loading had in
    // common could not hide.
    const TPresetRead file = ReadPreset(ReadBytes(path));
    ASSERT_EQ(file.Refusal, TPresetRefusal::None);
    ASSERT_EQ(file.Inputs.size(), 6u);  // the LED is no input
    EXPECT_EQ(file.Inputs[0].Name, "R1");
    EXPECT_EQ(file.Inputs[5].Name, "R1");
    // The sixth entry carries index 6, not 5: the LED at 5 is skipped, but the indices remain
    // those of the components.
    EXPECT_EQ(file.Inputs[5].Index, 6u);

    // Other settings, then the file: every input as it was, the repeated name each to its own.
    Dial(*panel, 0)->SetPosition(90);
    Dial(*panel, 6)->SetPosition(2);
    Dial(*panel, 2)->SetPosition(0);
    Box(*panel, 3)->Toggle();
    // The count covers all inputs in the file, also dial 1 and switch 4, which were not touched
    // since the save.
    EXPECT_EQ(panel->Presets().LoadFrom(path), L"6 set");
    ExpectSame(saved, Now(*panel));
    // Position 13 of 100 over 0 to 50 is 13 * 0.5 = 6.5.
    EXPECT_EQ(Label(*panel, 0), L"6.5 V");
    DeleteFileW(path.c_str());
}

TEST_F(Presets, ADialTakesTheNearestPositionWithinItsRangeAndMissingNamesAreTold) {
    TLivePanel* panel = OpenInputs();
    const std::wstring path = TempPath(L"varnodelt-nearest.json");
    WriteBytes(path, WritePreset({
                         {"C1", 1, TInputKind::Dial, 4.3},      // between steps 4.0 and 4.5: 4.5
                         {"R1", 0, TInputKind::Dial, 1e6},      // beyond the range: its end
                         {"C2", 2, TInputKind::Dial, -5},       // below a logarithmic dial's range
                         {"R7", 9, TInputKind::Dial, 1},        // not in this circuit
                         {"C3", 3, TInputKind::Dial, 1},        // a switch in this circuit
                     }));
    // A name that exists with another kind counts as missing, as C3 does. The missing names are
    // listed in the file's order.
    EXPECT_EQ(panel->Presets().LoadFrom(path), L"3 set, 2 not in this circuit: R7, C3");
    EXPECT_EQ(comps[1].TypeEnvCtrl, 4.5);
    // The dial starts at 2 and steps by 0.5, so 4.5 is position (4.5 - 2) / 0.5 = 5. The value 4.3
    // is 0.2 from it and 0.3 from 4.0.
    EXPECT_EQ(Dial(*panel, 1)->Position(), 5);
    // The space between number and unit stays even when the unit is empty.
    EXPECT_EQ(Label(*panel, 1), L"4.5 ");
    EXPECT_EQ(comps[0].TypeEnvCtrl, 50.0);
    EXPECT_EQ(Dial(*panel, 0)->Position(), 100);
    // The lowest position of the logarithmic dial sends 1, not its Min of 0, so a value below the
    // range ends up at 1.
    EXPECT_EQ(comps[2].TypeEnvCtrl, 1.0);
    EXPECT_EQ(comps[3].TypeEnvCtrl, 0.0);
    DeleteFileW(path.c_str());
}

TEST_F(Presets, ABadFileIsRefusedWithItsReasonAndChangesNothing) {
    TLivePanel* panel = OpenInputs();
    Turn(*panel);
    const State before = Now(*panel);
    // Head stops before the version number and entry before the value, so each case supplies those
    // itself. A complete file would be head + "1," + entry + "3}]}"; the truncated case lacks the
    // closing brackets, and the 12 MB case is that valid text followed by spaces, refused for its
    // size alone.
    const std::string head = "{\"format\":\"varnodelt-settings\",\"version\":";
    const std::string entry = "\"inputs\":[{\"name\":\"C1\",\"index\":1,\"kind\":\"dial\",\"value\":";
    const struct {
        const char* what;
        std::string bytes;
        uint16_t reason;
    } cases[] = {
        {"truncated", head + "1," + entry + "3", kTextSettingsNotJson},
        {"not JSON", "C1 = 3\n", kTextSettingsNotJson},
        {"another format", "{\"format\":\"csv\",\"version\":1,\"inputs\":[]}", kTextSettingsOtherFormat},
        {"a later version", head + "2," + entry + "3}]}", kTextSettingsLaterVersion},
        {"NaN", head + "1," + entry + "NaN}]}", kTextSettingsNotJson},
        {"a text value", head + "1," + entry + "\"3\"}]}", kTextSettingsBadValue},
        {"an unknown kind", head + "1,\"inputs\":[{\"name\":\"C1\",\"index\":1,\"kind\":\"knob\",\"value\":3}]}",
         kTextSettingsBadEntry},
        {"12 MB", head + "1," + entry + "3}]}" + std::string(12u << 20, ' '), kTextSettingsTooLarge},
    };
    const std::wstring path = TempPath(L"varnodelt-bad.json");
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        // An empty result means refused; the reason goes to a message box instead. The state is
        // compared after each case, so a partial change is pinned to the file that made it.
        EXPECT_EQ(panel->Presets().LoadFrom(path), L"") << c.what;
        ExpectSame(before, Now(*panel));
    }
    boxesExpected = std::size(cases);
    const auto seen = boxes.Seen();
    // One box per case, in the order of the cases, which lets the loop pair them by index.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t k = 0; k < seen.size(); ++k) {
        // The text is cut at its placeholder %1, since the box shows a number there. A reason
        // without one is compared whole, as find then gives npos.
        const std::wstring reason = LangStr(cases[k].reason);
        // The reason's own words, without its number.
        EXPECT_NE(seen[k].Text.find(reason.substr(0, reason.find(L"%1"))), std::wstring::npos) << cases[k].what;
        EXPECT_EQ(seen[k].Owner, panel->Handle());
    }
    // With and without a byte-order mark, the same file reads.
    WriteBytes(path, "\xEF\xBB\xBF" + WritePreset({{"C1", 1, TInputKind::Dial, 3}}));
    // The two loads carry different values, 3 and 4, so the second can't pass on what the first
    // left behind.
    EXPECT_EQ(panel->Presets().LoadFrom(path), L"1 set");
    EXPECT_EQ(comps[1].TypeEnvCtrl, 3.0);
    WriteBytes(path, WritePreset({{"C1", 1, TInputKind::Dial, 4}}));
    EXPECT_EQ(panel->Presets().LoadFrom(path), L"1 set");
    EXPECT_EQ(comps[1].TypeEnvCtrl, 4.0);
    DeleteFileW(path.c_str());
}

TEST_F(Presets, ResetGoesBackToWhatConstructionSentAfterTurningAndTyping) {
    TLivePanel* panel = OpenInputs();
    // Taken before anything is turned, this is the state Reset must restore.
    const State made = Now(*panel);
    Turn(*panel);
    // Typed as a user types in the field.
    ASSERT_TRUE(TakeDialText(*panel, panel->Components(), *Dial(*panel, 2), L"2.5 kOhm").Taken);
    // Makes sure the typed value took effect, or the reset of this dial would prove nothing.
    ASSERT_NE(comps[2].TypeEnvCtrl, made.sent[2]);
    EXPECT_EQ(panel->Presets().Reset(), L"6 set");
    ExpectSame(made, Now(*panel));
    // Construction sends a logarithmic dial's Min, which no position gives: sent as such.
    EXPECT_EQ(comps[2].TypeEnvCtrl, 0.0);
    // Position 0 would by itself send 1, so a reset that only moved the dial would fail the check
    // above.
    EXPECT_EQ(Dial(*panel, 2)->Position(), 0);
}

TEST_F(Presets, InputsNotBuiltYetTakeTheirValuesAndShowThemOnceBuilt) {
    // Many more dials than a screen shows: most are records until they come into view.
    constexpr int kDials = 400;
    // With a step of 1 the dials hold whole numbers, and their default names run from C0 to C399.
    // The switch added next is C400.
    for (int k = 0; k < kDials; ++k) Add(KindDial, Visual(0, 100, 0, 0, 1, false, L"V"));
    Add(KindCheckBox, Visual(0, 0));
    TLivePanel* panel = static_cast<TLivePanel*>(Open());
    // Precondition of the test: if the last dial were already built, the checks below would not
    // cover unbuilt inputs.
    ASSERT_EQ(panel->BuiltControls(kDials - 1).Control, nullptr);
    std::vector<TPresetInput> inputs;
    // The added 0.2 forces rounding to the nearest step: k = 150 asks for 49.2 and gets 49. At k =
    // 100 the 100.2 lies past the range and gives its end, 100.
    for (int k = 0; k < kDials; ++k) inputs.push_back({std::string("C").append(std::to_string(k)), uint32_t(k), TInputKind::Dial, k % 101 + 0.2});
    inputs.push_back({std::string("C").append(std::to_string(kDials)), uint32_t(kDials), TInputKind::Switch, 1});
    const std::wstring path = TempPath(L"varnodelt-unbuilt.json");
    WriteBytes(path, WritePreset(inputs));
    EXPECT_EQ(panel->Presets().LoadFrom(path), std::to_wstring(kDials + 1) + L" set");
    for (int k = 0; k < kDials; ++k) ASSERT_EQ(comps[k].TypeEnvCtrl, k % 101) << k;
    EXPECT_EQ(comps[kDials].TypeEnvCtrl, 1.0);
    ASSERT_EQ(panel->BuiltControls(kDials - 1).Control, nullptr) << "loading builds nothing";

    // Built later, each shows what it sent, and the host's record stays.
    const TComponentSlot dial = panel->ComponentControls(kDials - 1);
    // 399 % 101 = 96, so the dial stands at 96 and its label reads "96 V".
    EXPECT_EQ(static_cast<TDial*>(dial.Control)->Position(), (kDials - 1) % 101);
    EXPECT_EQ(dial.ValueLabel->Caption(), std::to_wstring((kDials - 1) % 101) + L" V");
    EXPECT_TRUE(Box(*panel, kDials)->Checked());
    EXPECT_EQ(comps[kDials - 1].TypeEnvCtrl, (kDials - 1) % 101);
    DeleteFileW(path.c_str());
}

TEST_F(Presets, LoadingDuringARunWritesOnlyWhileHoldingTheMathsMutex) {
    TLivePanel* panel = OpenInputs();
    panel->AM->Click();
    ASSERT_TRUE(panel->Busy());
    const std::wstring path = TempPath(L"varnodelt-run.json");
    WriteBytes(path, WritePreset({{"C3", 3, TInputKind::Switch, 1}, {"C1", 1, TInputKind::Dial, 6},
                                  {"R1", 6, TInputKind::Dial, 20}}));
    // Read before the thread starts, these are the values it must still find while it holds the
    // mutex.
    const State before = Now(*panel);
    // The simulation holds the mutex as the load begins: nothing changes until it lets go.
    HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<double> seenWhileHeld;
    std::thread simulation([&] {
        // A Win32 mutex belongs to the thread that acquired it, so the waits and releases all stay
        // inside this thread.
        WaitForSingleObject(MathMutex, INFINITE);
        SetEvent(holding);
        // Leaves the load time to write too early if it ignored the mutex. The values are read
        // before the release, while no write is allowed.
        Sleep(300);
        for (int k : {3, 1, 6}) seenWhileHeld.push_back(comps[k].TypeEnvCtrl);
        ReleaseMutex(MathMutex);
        // Then a simulation's steady holds while the panel goes on.
        for (int i = 0; i < 200; ++i) {
            WaitForSingleObject(MathMutex, INFINITE);
            ReleaseMutex(MathMutex);
        }
    });
    // Without this wait the load could finish before the mutex was taken, and the thread would
    // then see the new values.
    WaitForSingleObject(holding, INFINITE);
    EXPECT_EQ(panel->Presets().LoadFrom(path), L"3 set");
    // The join must precede any look at seenWhileHeld, which the thread fills without other
    // protection.
    simulation.join();
    CloseHandle(holding);
    EXPECT_EQ(seenWhileHeld, (std::vector<double>{before.sent[3], before.sent[1], before.sent[6]}));
    EXPECT_EQ(comps[1].TypeEnvCtrl, 6.0);
    EXPECT_EQ(comps[3].TypeEnvCtrl, 1.0);
    EXPECT_EQ(comps[6].TypeEnvCtrl, 20.0);
    EXPECT_TRUE(Box(*panel, 3)->Checked());
    // What the run's inputs sent is in its history, as a turn's is.
    EXPECT_NE(panel->History().Extremes(1), nullptr);
    // A second click ends the run, but not at once: messages have to be pumped until the panel is
    // no longer busy.
    panel->AM->Click();
    PumpUntil([&] { return !panel->Busy(); }, 3000);
    DeleteFileW(path.c_str());
}

TEST_F(Presets, TheMenuNamesEachShortcutAndTheKeysReachTheCommands) {
    TLivePanel* panel = OpenInputs();
    // The menu's items as the panel makes them: each text, a tab, its shortcut.
    HMENU menu = CreatePopupMenu();
    panel->Presets().AddMenuItems(menu);
    wchar_t item[128];
    const struct {
        UINT command;
        const wchar_t* text;
    } items[] = {{TPanelPresets::kMenuSave, L"Save settings\u2026\tCtrl+Shift+S"},
                 {TPanelPresets::kMenuLoad, L"Load settings\u2026\tCtrl+O"},
                 {TPanelPresets::kMenuReset, L"Reset inputs\tCtrl+Shift+Del"}};
    for (const auto& i : items) {
        // Items are looked up by command, so their order in the menu doesn't matter. A length of 0
        // means the item is missing or has no text.
        ASSERT_GT(GetMenuStringW(menu, i.command, item, 128, MF_BYCOMMAND), 0);
        EXPECT_EQ(std::wstring(item), i.text);
    }
    DestroyMenu(menu);
    const State made = Now(*panel);
    Turn(*panel);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The high bit, 0x80, marks a key as held. SendMessageW returns only after the panel has
    // handled the key, so the modifiers are down for the whole command.
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(panel->Handle(), WM_KEYDOWN, VK_DELETE, 0);
    // The key state belongs to the thread, so Ctrl and Shift must be let go or later tests on it
    // would find them held.
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    ExpectSame(made, Now(*panel));
}

}  // namespace
