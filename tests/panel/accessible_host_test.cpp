// The panel through the DLL as accessibility clients see it: one in another thread of the host's
// process, one in a process of its own. They read a circuit of every kind, toggle the switch and
// set the dial, and hear what changes, also during a run.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <fstream>
#include <sstream>

#include "tests/support/acc_client.h"
#include "tests/support/host.h"
#include "tests/support/panel_host.h"
#include "tests/support/plugin.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/siblings.h"

using namespace testhost;

namespace {

VARIANT Child(long id) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// Child ids of the circuit below, in the panel's visual order: one object per control, its
// labels read as its name and value.
enum : long { kAM = 1, kRunLed, kSwitch, kLamp, kKnob, kDigit, kLevel, kChildren = kLevel };

// Opens one panel holding a component of each of the five kinds, so a child id means the same
// thing in each test. Changing the order or number of components shifts the ids in the enum above.
class AccessibleHost : public HostedPlugin {
protected:
    HostArray<AComposant> comps{5};
    HWND panel = nullptr;

    void SetUp() override {
        HostedPlugin::SetUp();
        const wchar_t* types[] = {L"Switch", L"Lamp", L"Knob", L"Digit", L"Level"};
        const TTypeCompoDonVisual visuals[] = {Visual(0, 1), Visual(0, 0, 0xFF), Visual(0, 10, 0xC0FFC0, 0, 0, false, L"V"),
                                               Visual(0, 0, 0xFF), Visual(0, 42, 0xA000)};
        const uint8_t kinds[] = {KindCheckBox, KindLed, KindDial, KindSegments, KindBar};
        // The index k ties three things together: the record, the kind and the description
        // registered for it. The number passed is k + 1, which is why the first component reads as
        // "Switch1" and the last as "Level5".
        for (uint16_t k = 0; k < 5; ++k) {
            comps[k] = Component(100, types[k], static_cast<uint16_t>(k + 1), k);
            compo.Set(k, kinds[k], &visuals[k]);
        }
        DoClick(5, comps);
        panel = PanelWindow();
        ASSERT_NE(panel, nullptr);
    }

    // Starts from E_UNEXPECTED so that a call that never ran cannot pass for S_OK. The result is
    // read after Run returns, since the lambda writes to a local of this function.
    static HRESULT Do(AccClient& client, long id) {
        HRESULT hr = E_UNEXPECTED;
        client.Run([&](IAccessible& a) { hr = a.accDoDefaultAction(Child(id)); });
        return hr;
    }
    // The string is an input argument, so it stays the caller's and is freed here once the call is
    // back, whether or not the value was accepted.
    static HRESULT Put(AccClient& client, long id, const wchar_t* text) {
        HRESULT hr = E_UNEXPECTED;
        client.Run([&](IAccessible& a) {
            BSTR b = SysAllocString(text);
            hr = a.put_accValue(Child(id), b);
            SysFreeString(b);
        });
        return hr;
    }
    static std::vector<AccNode> Read(AccClient& client) {
        std::vector<AccNode> nodes;
        client.Run([&](IAccessible& a) { nodes = ReadChildren(a); });
        return nodes;
    }
    // Counts exact matches of event, object and child id; this is what lets a test tell one
    // notification from a repeated one.
    static int Count(const std::vector<AccEvent>& events, const AccEvent& e) {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

TEST_F(AccessibleHost, AClientInAnotherThreadReadsEveryKindAndWorksTheSwitchAndTheDial) {
    AccClient client(panel);
    ASSERT_TRUE(client.Connected());
    const std::vector<AccNode> nodes = Read(client);
    struct Expected {
        long role;
        const wchar_t* name;
        const wchar_t* value;
    };
    // The dial's value and the bar's are the display format's with the unit, the bar's the value
    // received (none yet: the host's 0), not its position (42).
    const Expected expected[kChildren] = {
        {ROLE_SYSTEM_PUSHBUTTON, L"Off", L""},      {ROLE_SYSTEM_INDICATOR, L"Run", L"dark"},
        {ROLE_SYSTEM_CHECKBUTTON, L"Switch1", L""}, {ROLE_SYSTEM_INDICATOR, L"Lamp2", L"dark"},
        {ROLE_SYSTEM_SLIDER, L"Knob3", L"5\u00A0V"}, {ROLE_SYSTEM_STATICTEXT, L"Digit4", L""},
        {ROLE_SYSTEM_PROGRESSBAR, L"Level5", L"0"},
    };
    ASSERT_EQ(nodes.size(), size_t{kChildren}) << Describe(nodes);
    // Nothing read twice: no name of a control comes again as a label of its own.
    for (size_t k = 0; k < nodes.size(); ++k)
        for (size_t j = k + 1; j < nodes.size(); ++j) EXPECT_NE(nodes[k].Name, nodes[j].Name) << Describe(nodes);
    for (size_t k = 0; k < nodes.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "child " << k + 1);
        EXPECT_EQ(nodes[k].Role, expected[k].role);
        EXPECT_EQ(nodes[k].Name, expected[k].name);
        EXPECT_EQ(nodes[k].Value, expected[k].value);
    }
    EXPECT_NE(nodes[kSwitch - 1].State & STATE_SYSTEM_CHECKED, 0);
    for (const long id : {kRunLed, kLamp, kKnob, kDigit, kLevel})
        EXPECT_NE(nodes[id - 1].State & STATE_SYSTEM_FOCUSABLE, 0) << "child " << id;
    // Where the panel draws the check box: Left 5, Top 55, 97 x 17.
    POINT origin{0, 0};
    ClientToScreen(panel, &origin);
    EXPECT_EQ(nodes[kSwitch - 1].Location.left, origin.x + 5);
    EXPECT_EQ(nodes[kSwitch - 1].Location.top, origin.y + 55);
    EXPECT_EQ(nodes[kSwitch - 1].Location.bottom, origin.y + 72);

    client.ClearEvents();
    EXPECT_EQ(Do(client, kSwitch), S_OK);
    EXPECT_EQ(comps[0].TypeEnvCtrl, 0.0) << "the click reached the host's record";
    EXPECT_TRUE(client.WaitForEvent({EVENT_OBJECT_STATECHANGE, OBJID_CLIENT, kSwitch}));
    EXPECT_EQ(Do(client, kKnob), DISP_E_MEMBERNOTFOUND) << "a dial has no default action";

    struct Case {
        const wchar_t* text;
        HRESULT result;
        double sent;
        const wchar_t* shown;
    };
    // Stepped by 0.1 and kept within 0 to 10, as the keyboard would set it.
    // The value a client reads back is one it may give again ("5 V" with its no-break blank).
    for (const Case& c : {Case{L"2", S_OK, 2.0, L"2\u00A0V"}, Case{L"7.04", S_OK, 7.0, L"7\u00A0V"},
                          Case{L"250", S_OK, 10.0, L"10\u00A0V"}, Case{L"-1", S_OK, 0.0, L"0\u00A0V"},
                          Case{L"6.3\u00A0V", S_OK, 6.3, L"6.3\u00A0V"}, Case{L"three", E_INVALIDARG, 6.3, L"6.3\u00A0V"}}) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        client.ClearEvents();
        EXPECT_EQ(Put(client, kKnob, c.text), c.result);
        EXPECT_DOUBLE_EQ(comps[2].TypeEnvCtrl, c.sent);
        EXPECT_EQ(Read(client)[kKnob - 1].Value, c.shown);
        if (c.result == S_OK) {
            EXPECT_TRUE(client.WaitForEvent({EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, kKnob}));
        }
    }
}

TEST_F(AccessibleHost, DuringARunEachChangeIsToldOnceAndTheButtonStartsAndStops) {
    AccClient client(panel);
    ASSERT_TRUE(client.Connected());
    // Drops what construction sent, so that Messages[0] below is the start of the run.
    host.Messages.clear();
    EXPECT_EQ(Do(client, kAM), S_OK);
    ASSERT_FALSE(host.Messages.empty());
    EXPECT_EQ(host.Messages[0], (Received{WM_HOST_RUN, 1, 0, L""}));
    EXPECT_NE(Read(client)[kAM - 1].State & STATE_SYSTEM_PRESSED, 0);

    // The simulation lights the lamp and moves the bar once; the refresh passes go on.
    client.ClearEvents();
    HANDLE mutex = math.Mutex();
    // Both values are written under the maths mutex, so code that holds it sees the old pair or
    // the new pair and not one of each.
    WaitForSingleObject(mutex, INFINITE);
    comps[1].TypeRecCtrl = 1.0;
    comps[4].TypeRecCtrl = 70.0;
    ReleaseMutex(mutex);
    ASSERT_TRUE(client.WaitForEvent({EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, kLamp}, 3000));
    ASSERT_TRUE(client.WaitForEvent({EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, kLevel}, 3000));
    // Waiting for the first events proves they come; pumping on afterwards gives a repeated one
    // time to arrive before the count. The digit display got no new value and must stay silent.
    PumpFor(400);  // some twenty passes
    const std::vector<AccEvent> events = client.Events();
    EXPECT_EQ(Count(events, {EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, kLamp}), 1);
    EXPECT_EQ(Count(events, {EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, kLevel}), 1);
    EXPECT_EQ(Count(events, {EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, kDigit}), 0);
    const std::vector<AccNode> nodes = Read(client);
    EXPECT_EQ(nodes[kLamp - 1].Value, L"lit");
    EXPECT_EQ(nodes[kLevel - 1].Value, L"70");

    EXPECT_EQ(Do(client, kAM), S_OK);
    // The three lines are those of the start, the stop and the end of the run, so the lamp is read
    // after the run is over.
    EXPECT_TRUE(PumpUntil([&] { return host.Lines().size() == 3; }));
    EXPECT_EQ(Read(client)[kLamp - 1].Value, L"dark") << "a stop puts every LED out";
}

TEST_F(AccessibleHost, AClientInAnotherProcessReadsTheTreeWorksItAndHearsTheEvents) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe);
    dir.resize(dir.find_last_of(L"\\/") + 1);
    const std::wstring output = dir + L"acc_probe_out.txt";
    DeleteFileW(output.c_str());
    std::wstring command = L"\"" + dir + L"acc_probe.exe\" " + std::to_wstring(reinterpret_cast<uintptr_t>(panel)) +
                           L" \"" + output + L"\" Switch1 Knob3 3";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // This thread answers the probe's calls while it runs.
    EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 30000));
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(code, 0u);

    std::ifstream in(std::string(output.begin(), output.end()));
    std::stringstream text;
    text << in.rdbuf();
    const std::string seen = text.str();
    auto has = [&](const std::string& line) { return seen.find(line + "\n") != std::string::npos; };
    auto hex = [](long v) {
        std::ostringstream s;
        s << std::hex << v;
        return s.str();
    };
    const long checked = STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSABLE;
    EXPECT_TRUE(has("node 3 " + std::to_string(ROLE_SYSTEM_CHECKBUTTON) + " " + hex(checked) + " Switch1|")) << seen;
    EXPECT_TRUE(has("node 5 " + std::to_string(ROLE_SYSTEM_SLIDER) + " " + hex(STATE_SYSTEM_FOCUSABLE) + " Knob3|5\xA0V"))
        << seen;
    EXPECT_TRUE(has("action 0 put 0")) << seen;
    EXPECT_TRUE(has("node 3 " + std::to_string(ROLE_SYSTEM_CHECKBUTTON) + " " + hex(STATE_SYSTEM_FOCUSABLE) +
                    " Switch1|"))
        << seen;
    EXPECT_TRUE(has("node 5 " + std::to_string(ROLE_SYSTEM_SLIDER) + " " + hex(STATE_SYSTEM_FOCUSABLE) + " Knob3|3\xA0V"))
        << seen;
    EXPECT_TRUE(has("event " + std::to_string(EVENT_OBJECT_STATECHANGE) + " 3")) << seen;
    EXPECT_TRUE(has("event " + std::to_string(EVENT_OBJECT_VALUECHANGE) + " 5")) << seen;
    EXPECT_EQ(comps[0].TypeEnvCtrl, 0.0);
    EXPECT_DOUBLE_EQ(comps[2].TypeEnvCtrl, 3.0);
}

// The words a client reads come from the string table in the language the host reported.
class AccessibleInLanguage : public AccessibleHost, public testing::WithParamInterface<uint16_t> {
protected:
    // The language has to be in place before the base opens the panel, because the host is asked
    // for it during DoClick.
    void SetUp() override {
        host.Language = GetParam();
        AccessibleHost::SetUp();
    }
    std::wstring Text(uint16_t n) {
        const wchar_t* p = nullptr;
        // With a buffer size of 0, LoadStringW hands back a pointer into the resource itself. That
        // text is not null-terminated, so the returned length bounds the copy. Language 9 and text
        // 464 give the id 9464.
        const int length = LoadStringW(plugin.Module, GetParam() * 1000u + n, reinterpret_cast<LPWSTR>(&p), 0);
        return length > 0 ? std::wstring(p, static_cast<size_t>(length)) : L"(none)";
    }
};

TEST_P(AccessibleInLanguage, NamesValuesAndActionsAreTheLanguages) {
    AccClient client(panel);
    ASSERT_TRUE(client.Connected());
    std::vector<AccNode> nodes = Read(client);
    ASSERT_EQ(nodes.size(), size_t{kChildren}) << Describe(nodes);
    EXPECT_EQ(nodes[kAM - 1].DefaultAction, Text(464));  // Press
    EXPECT_EQ(nodes[kRunLed - 1].Name, Text(461));       // Run
    EXPECT_EQ(nodes[kRunLed - 1].Value, Text(463));      // dark
    EXPECT_EQ(nodes[kSwitch - 1].DefaultAction, Text(466));  // Uncheck: the switch is set
    EXPECT_EQ(Do(client, kSwitch), S_OK);
    // The nodes are copies taken at the time of reading, so the changed action shows only after a
    // second read.
    nodes = Read(client);
    EXPECT_EQ(nodes[kSwitch - 1].DefaultAction, Text(465));  // Check
    EXPECT_EQ(nodes[kLamp - 1].Value, Text(463));
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, AccessibleInLanguage,
                         testing::Values(1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57));

}  // namespace
