// The panel reopens as it was left, per circuit: its place, size and scroll; a place off the
// monitors' work areas brought back; 64 circuits kept, the least recently used dropped; a damaged
// entry ignored and rewritten; an entry forgotten on request; the host's records as without it.
#include <string>

#include "tests/panel/panel_fixture.h"

#include "run/live_panel.h"
#include "run/presets/layout_entry.h"
#include "run/presets/panel_layout.h"

using namespace testhost;
using namespace platform;

namespace {

// Taken before a test puts its own areas in WorkAreas, so that TearDown can put the real function
// back.
std::vector<TLayoutRect> (*const kSystemAreas)() = TPanelLayoutKeeper::WorkAreas;
// At namespace scope because the WorkAreas hook is a plain function pointer: a lambda stored there
// can capture nothing.
std::vector<TLayoutRect> smallAreas;
constexpr const wchar_t* kTestKey = L"Software\\VarnodeltTests\\Layouts";

class KeptLayout : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // A key of its own: the other tests' hosts clear the library's at their start.
        TPanelLayoutKeeper::KeyPath = kTestKey;
        // Removes what an interrupted run may have left, so each test starts with no entries and
        // can count them exactly.
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    }
    void TearDown() override {
        // The panel is deleted first, while the test's key and work areas still hold; restored
        // earlier, they would let a panel still open meet the library's own key.
        PanelTest::TearDown();
        TPanelLayoutKeeper::WorkAreas = kSystemAreas;
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
        TPanelLayoutKeeper::KeyPath = TPanelLayoutKeeper::kKeyPath;
    }
    // Many LEDs and a dial: a panel that scrolls.
    void Circuit(const wchar_t* type, int count = 60) {
        // Component numbers restart at 0, so a second call replaces the circuit instead of
        // extending it. With the default count the LEDs are 0 to 59 and the dial is 60.
        pending.clear();
        for (int k = 0; k < count; ++k) Add(KindLed, Visual(0, 0, 0x00FF00), type);
        Add(KindDial, Visual(0, 50, 0, 0, 0.5, false, L"V"), type);
    }
    TLivePanel* OpenLive() { return static_cast<TLivePanel*>(Open()); }
    // Pumps messages until the global panel pointer is null, so the next opening finds no old
    // panel. The pointer passed in is dead afterwards. A failed ASSERT leaves only this helper;
    // the test itself runs on.
    void CloseAndWait(TFenVarnodelt* panel) {
        panel->Close();
        ASSERT_TRUE(PumpUntil([] { return FenVarnodelt == nullptr; }, 3000));
    }
    static RECT Place(TFenVarnodelt* panel) {
        RECT r;
        GetWindowRect(panel->Handle(), &r);
        return r;
    }
    static void MoveTo(TFenVarnodelt* panel, int left, int top) {
        const RECT r = Place(panel);
        // Each call also takes 40 pixels off the height, so a reopened panel has to bring back its
        // size and not only its corner.
        SetWindowPos(panel->Handle(), nullptr, left, top, r.right - r.left, r.bottom - r.top - 40,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The value names under the test key, one for each kept circuit; empty when the key does not
    // exist yet.
    static std::vector<std::wstring> Entries() {
        std::vector<std::wstring> names;
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return names;
        for (DWORD k = 0;; ++k) {
            wchar_t name[256];
            // Reset on every turn: the call takes the buffer's size here and overwrites it with
            // the length of the name it found.
            DWORD length = 256;
            if (RegEnumValueW(key, k, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.push_back(name);
        }
        RegCloseKey(key);
        return names;
    }
    // Writes raw bytes past the panel's own saving, creating the key if needed. The size comes
    // from the string, so zero bytes inside it are stored too.
    static void PutEntry(const std::wstring& name, const std::string& bytes) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size()));
        RegCloseKey(key);
    }
    static bool Same(const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

TEST_F(KeptLayout, ThePanelReopensWhereItWasLeftAndTheHostSeesNoDifference) {
    Circuit(L"A");
    TLivePanel* panel = OpenLive();
    const RECT centred = Place(panel);
    std::vector<double> sent;
    // The host's records after a first opening with nothing kept. Open refills the tables from
    // pending, so the second opening starts from the same records and any difference would come
    // from the kept layout.
    for (size_t k = 0; k < pending.size(); ++k) sent.push_back(comps[k].TypeEnvCtrl);
    MoveTo(panel, 37, 53);
    panel->VertScrollBar().SetPosition(200);
    // Read back rather than taken as 200, since the bar may limit the position to its range.
    const int scroll = panel->VertScrollBar().Position();
    ASSERT_GT(scroll, 0);
    const RECT left = Place(panel);
    // Without a real move the comparison after reopening would pass even if nothing were kept.
    ASSERT_FALSE(Same(left, centred));
    CloseAndWait(panel);

    panel = OpenLive();
    EXPECT_TRUE(Same(Place(panel), left));
    EXPECT_EQ(panel->VertScrollBar().Position(), scroll);
    for (size_t k = 0; k < pending.size(); ++k) EXPECT_EQ(comps[k].TypeEnvCtrl, sent[k]) << k;
    // Moved again: kept again.
    MoveTo(panel, 80, 90);
    CloseAndWait(panel);
    panel = OpenLive();
    EXPECT_EQ(Place(panel).left, 80);
    EXPECT_EQ(Place(panel).top, 90);
}

TEST_F(KeptLayout, TheViewsReopenAsLeft) {
    Circuit(L"A");
    TLivePanel* panel = OpenLive();
    const TViewSettings made = panel->View();
    // Differs from the current view in both fields, whatever that is: 6 digits with values on the
    // face become 3 without.
    const TViewSettings chosen{made.digits == 6 ? 3 : 6, !made.valuesOnFace};
    panel->ApplyView(chosen);
    CloseAndWait(panel);
    panel = OpenLive();
    EXPECT_EQ(panel->View(), chosen);
    // Exact digits too.
    panel->ApplyView(TViewSettings{0, chosen.valuesOnFace});
    CloseAndWait(panel);
    panel = OpenLive();
    EXPECT_EQ(panel->View().digits, 0);
}

TEST_F(KeptLayout, ThePlottedComponentsReopenPlotted) {
    Circuit(L"A");
    TLivePanel* panel = OpenLive();
    panel->PlotComponent(3);
    panel->PlotComponent(60);  // the dial
    CloseAndWait(panel);
    panel = OpenLive();
    // Compared as a whole list, so a missing, extra or reordered component fails.
    EXPECT_EQ(panel->PlottedComponents(), (std::vector<intptr_t>{3, 60}));
}

TEST_F(KeptLayout, APlaceOffTheShrunkenMonitorComesBackInside) {
    Circuit(L"A");
    TLivePanel* panel = OpenLive();
    MoveTo(panel, 960, 780);
    const RECT left = Place(panel);
    CloseAndWait(panel);
    // The monitor is smaller now, the place beyond it; the panel's own smallest size still fits.
    smallAreas = {{0, 0, 900, 760}};
    // The kept left edge, about 960, must lie beyond the 900 wide area, or the test would not
    // exercise the bringing back.
    ASSERT_GE(left.left, 900);
    // Replaced while no panel is open, so the next opening already sees the smaller area.
    TPanelLayoutKeeper::WorkAreas = [] { return smallAreas; };
    panel = OpenLive();
    const RECT r = Place(panel);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 900);
    EXPECT_LE(r.bottom, 760);
    EXPECT_EQ(r.right - r.left, left.right - left.left) << "the size kept, where it fits";
}

TEST_F(KeptLayout, TwoCircuitsKeepTheirOwnAndAForgottenOneIsGone) {
    Circuit(L"A");
    TLivePanel* panel = OpenLive();
    MoveTo(panel, 30, 40);
    CloseAndWait(panel);
    Circuit(L"B");
    panel = OpenLive();
    // B's place with no entry of its own, compared again at the end once B has been forgotten.
    const RECT centredB = Place(panel);
    EXPECT_FALSE(Place(panel).left == 30 && Place(panel).top == 40) << "B does not open where A was left";
    MoveTo(panel, 300, 200);
    CloseAndWait(panel);
    ASSERT_EQ(Entries().size(), 2u);

    Circuit(L"A");
    panel = OpenLive();
    EXPECT_EQ(Place(panel).left, 30);
    CloseAndWait(panel);
    Circuit(L"B");
    panel = OpenLive();
    EXPECT_EQ(Place(panel).left, 300);
    // Forgotten: gone now, and this close keeps none; the next opening is the design's.
    const std::wstring name = panel->Layout().EntryName();
    // The entry goes at once, while the panel is still open; the check after the close shows that
    // closing does not write it again.
    ASSERT_TRUE(panel->Layout().MenuChosen(TPanelLayoutKeeper::kMenuForget));
    EXPECT_EQ(Entries().size(), 1u);
    CloseAndWait(panel);
    // Only A's entry may remain. Its name is asked of a panel opened for A, which leaves A's
    // components pending, so B's circuit is built anew below.
    EXPECT_EQ(Entries(), std::vector<std::wstring>{[&] {
                  Circuit(L"A");
                  TLivePanel* a = OpenLive();
                  std::wstring n = a->Layout().EntryName();
                  delete a;
                  return n;
              }()});
    Circuit(L"B");
    panel = OpenLive();
    EXPECT_TRUE(Same(Place(panel), centredB));
}

TEST_F(KeptLayout, The65thCircuitDropsTheLeastRecentlyUsed) {
    for (uint64_t k = 0; k < 64; ++k) {
        TPanelLayout other;
        other.Place = {10, 10, 300, 400};
        // Use marks run from 100 for other0 to 163 for other63. Closing the panel adds a 65th
        // entry, so other0 must go and other1, at 101, must stay.
        other.Used = 100 + k;
        PutEntry(L"other" + std::to_wstring(k), WriteLayoutEntry(other));
    }
    Circuit(L"A");
    TLivePanel* panel = OpenLive();
    const std::wstring name = panel->Layout().EntryName();
    CloseAndWait(panel);
    const std::vector<std::wstring> names = Entries();
    EXPECT_EQ(names.size(), 64u);
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), L"other0"), 0) << "the least recently used went";
    EXPECT_EQ(std::count(names.begin(), names.end(), L"other1"), 1);
}

TEST_F(KeptLayout, ADamagedEntryIsIgnoredAndRewritten) {
    Circuit(L"A");
    TLivePanel* panel = OpenLive();
    const RECT centred = Place(panel);
    // Taken while the panel is open, because the damaged bytes must go under the very name this
    // circuit looks up.
    const std::wstring name = panel->Layout().EntryName();
    CloseAndWait(panel);
    // The explicit length 5 keeps the closing zero byte in the string. The last case is
    // well-formed JSON that names another format.
    for (const std::string& damaged : {std::string("\x7B\x22\x66\xFF\x00", 5), std::string("not json at all"),
                                      std::string(R"({"format":"other","version":1})")}) {
        PutEntry(name, damaged);
        panel = OpenLive();
        EXPECT_TRUE(Same(Place(panel), centred));
        MoveTo(panel, 55, 66);
        CloseAndWait(panel);
        panel = OpenLive();
        EXPECT_EQ(Place(panel).left, 55) << "rewritten at close";
        MoveTo(panel, centred.left, centred.top);
        // MoveTo shortened the window by 40 pixels, so the full size is set again before this
        // close.
        SetWindowPos(panel->Handle(), nullptr, centred.left, centred.top, centred.right - centred.left,
                     centred.bottom - centred.top, SWP_NOZORDER | SWP_NOACTIVATE);
        CloseAndWait(panel);
    }
}

}  // namespace

// The entry's name is the circuit's key: each component's name in UTF-8 (its type, then its
// number) and its kind, in order. Names beyond ASCII and a type filling its whole field (no end
// mark) count too: a panel finds the entries that were kept for its circuit before.
TEST_F(KeptLayout, TheEntrysNameIsTheKeyOfTheCircuitsNamesInUtf8AndKinds) {
    pending.clear();
    const std::pair<const wchar_t*, std::string> names[] = {
        {L"R", "R"},
        {L"R\u00FC", "R\xC3\xBC"},
        {L"\u03A9", "\xCE\xA9"},
        {L"ABCDEFGHIJ", "ABCDEFGHIJ"},  // the whole field of ten
        {L"\u4E2D", "\xE4\xB8\xAD"},
        {L"Q", "Q"},
    };
    TCircuitKey expected;
    for (const auto& [type, utf8] : names) {
        // The last component is a dial among LEDs, so the expected key depends on the kinds as
        // well as the names.
        const bool dial = utf8 == "Q";
        const int k = dial ? Add(KindDial, Visual(0, 50, 0, 0, 0.5, false, L"V"), type)
                           : Add(KindLed, Visual(0, 0, 0x00FF00), type);
        // The number follows the type directly: the first component counts as R0, the dial as Q5.
        expected.Add(utf8 + std::to_string(k), dial ? KindDial : KindLed);
    }
    TLivePanel* panel = OpenLive();
    ASSERT_NE(panel, nullptr);
    const std::string name = expected.Name();
    // Widened one char at a time, which is right only for a name in plain ASCII.
    EXPECT_EQ(panel->Layout().EntryName(), std::wstring(name.begin(), name.end()));
}
