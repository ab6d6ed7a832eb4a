// DoClick's decisions from inside: what it stores, and one panel at most.
#include "tests/panel/panel_fixture.h"

#include "platform/controls/progress_bar.h"

using namespace testhost;
using namespace platform;

namespace {

class Launch : public PanelTest {};

TEST_F(Launch, StoresTheHostsReferencesAndShowsThePanel) {
    Add(KindLed, Visual(0, 0));
    TFenVarnodelt* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(RefAc.Variable(), comps.Ref());
    EXPECT_EQ(RefDll.Variable(), dll.Ref());
    EXPECT_EQ(RefPa.Variable(), params.Ref());
    EXPECT_EQ(CompoCount, 1);
    EXPECT_EQ(Application.Handle, host.Handle());
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(GetWindow(panel->Handle(), GW_OWNER), host.Handle());
    EXPECT_TRUE(GetWindowLongW(panel->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(Launch, AnUnacceptedLanguageBuildsAnEnglishPanel) {
    host.Language = 3;
    Add(KindLed, Visual(0, 0));
    TFenVarnodelt* panel = Open();
    EXPECT_EQ(panel->Caption(), L"Visuals components");
    EXPECT_EQ(NumLg, 9);
}

TEST_F(Launch, AStoppedPanelIsClosedAndRebuiltFromTheTablesHandedOverNow) {
    Add(KindLed, Visual(0, 0));
    TFenVarnodelt* first = Open();
    const HWND firstWindow = first->Handle();
    ASSERT_EQ(TabVisu.Length(), 1);

    // The host has replaced its component table in between.
    Add(KindBar, Visual(0, 40));
    TFenVarnodelt* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(firstWindow));
    EXPECT_EQ(FenVarnodelt, second);
    EXPECT_EQ(TabVisu.Length(), 2);
    EXPECT_NE(ControlOf<TBarGraph>(*second, 1), nullptr);
}

TEST_F(Launch, APanelWhoseWindowWentUnnoticedKeepsNoNewOneOut) {
    Add(KindLed, Visual(0, 0));
    TFenVarnodelt* gone = Open();
    ASSERT_NE(gone, nullptr);
    gone->AM->Click();  // a run on: a panel that would be brought forward and kept
    ASSERT_EQ(RunState, 1);
    // As while it is being made: nothing of it hears its window go.
    gone->OnWindowGone = nullptr;
    DestroyWindow(gone->Handle());
    ASSERT_EQ(gone->Handle(), nullptr);
    host.Messages.clear();
    TFenVarnodelt* next = Open();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->Handle(), nullptr);
    EXPECT_TRUE(next->Visible());
    // The old run was stopped as the button stops it, its end line sent.
    EXPECT_EQ(RunState, 0);
    EXPECT_EQ(params[ParamIndex], 0.0);
    const auto lines = host.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"0101;Varnodelt.dll;Off");
    EXPECT_TRUE(PumpUntil([] { return LiveRefreshThreads.load() == 0; }));
}

TEST_F(Launch, ARunningOrStoppingPanelIsBroughtForwardAndKept) {
    Add(KindLed, Visual(0, 0));
    TFenVarnodelt* panel = Open();
    panel->AM->Click();
    ASSERT_TRUE(panel->Busy());
    host.Messages.clear();
    Add(KindLed, Visual(0, 0));
    EXPECT_EQ(Open(), panel);
    EXPECT_EQ(CompoCount, 1);
    EXPECT_EQ(TabVisu.Length(), 1);

    panel->AM->Click();  // stopping until its thread has ended the run
    EXPECT_EQ(Open(), panel);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Busy(); }));
    TFenVarnodelt* next = Open();
    EXPECT_NE(next, nullptr);
    EXPECT_EQ(TabVisu.Length(), 2);
}

TEST_F(Launch, NoUsableOwnRowOrAnActivatedRowOpensNothingMore) {
    rows[2] = Row(L"other.dll", 5);
    rows.push_back(Row(L"end.dll", 0));
    Add(KindLed, Visual(0, 0));
    delete Open();
    ASSERT_EQ(OwnRow, 0);
    host.Messages.clear();
    EXPECT_EQ(Open(), nullptr);
    EXPECT_TRUE(host.Messages.empty());
    // No components is reported whatever the own row.
    Open(0);
    EXPECT_EQ(host.Lines(), std::vector<std::wstring>{L"0101;Varnodelt.dll; i=0, error = 1"});

    ResetModule();
    HostWnd = host.Handle();
    MathLib = math.Module;
    rows[2] = Row(L"varnodelt.dll", Handle(ThisModule()), 0, 8);
    delete Open();
    ASSERT_EQ(OwnRow, 2);
    rows[2].Activate = 1;
    host.Messages.clear();
    EXPECT_EQ(Open(), nullptr);
    EXPECT_TRUE(host.Messages.empty());
    rows[2].Activate = 2;
    EXPECT_NE(Open(), nullptr);
}

}  // namespace
