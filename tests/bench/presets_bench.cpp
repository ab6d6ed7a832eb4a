// Loading a settings file of 65,535 inputs into a panel during a run, while a simulation thread
// takes the maths mutex again and again: the panel's longest hold of the mutex, and the load's
// time against a plain loop writing the same values in the same holds, and against the whole job
// done plainly (the file read, parsed into a tree, the same loop). Prints one table (Markdown)
// and each measure's spread. A benchmark: it asserts nothing.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>
#include <vector>

#include "boundary/module_state.h"
#include "hostkit/message_boxes.h"
#include "hostkit/pump.h"
#include "library/module.h"
#include "panel/fen_varnodelt.h"
#include "panel/plugin_object.h"
#include "run/live_panel.h"
#include "run/presets/panel_presets.h"
#include "run/presets/preset_file.h"
#include "tests/bench/hold_watch.h"
#include "tests/support/host.h"
#include "tests/support/siblings.h"

using namespace varnodelt;
using namespace testhost;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kInputs = 65535;
constexpr int kRepeats = 5;
constexpr uint32_t kCompoLib = 100;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The system's own calls, past the watch's wrappers: the simulation's holds are not the panel's.
using WaitFn = DWORD(WINAPI*)(HANDLE, DWORD);
using ReleaseFn = BOOL(WINAPI*)(HANDLE);
WaitFn SystemWait() {
    return reinterpret_cast<WaitFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "WaitForSingleObject")));
}
ReleaseFn SystemRelease() {
    return reinterpret_cast<ReleaseFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "ReleaseMutex")));
}

void Spin(double us) {
    const auto end = Clock::now() + std::chrono::duration<double, std::micro>(us);
    while (Clock::now() < end) {
    }
}

// The floor: the same values written in holds of the same length, nothing else.
void PlainLoop(const std::vector<std::pair<uint32_t, double>>& values) {
    LARGE_INTEGER frequency, since, now;
    QueryPerformanceFrequency(&frequency);
    bool held = false;
    size_t count = 0;
    for (const auto& [t, v] : values) {
        if (held && ++count % 64 == 0) {
            QueryPerformanceCounter(&now);
            if (static_cast<double>(now.QuadPart - since.QuadPart) >= 0.0005 * frequency.QuadPart) {
                ReleaseMutex(MathMutex);
                held = false;
            }
        }
        if (!held) {
            WaitForSingleObject(MathMutex, INFINITE);
            QueryPerformanceCounter(&since);
            held = true;
        }
        RefAc[t].TypeEnvCtrl = v;
    }
    if (held) ReleaseMutex(MathMutex);
}

// The file's bytes as a plain program reads them.
std::string ReadWhole(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(h);
    return bytes;
}

struct Spread {
    double Min, Median, Max;
};
Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

// "nowatch": the holds untimed; "nosim": no simulation thread (to tell their costs apart).
bool g_watch = true, g_sim = true;

int Bench() {
    ResetModule();
    // A box would wait for a user: it is closed and told.
    hostkit::MessageBoxes boxes;
    HostWindow host;
    TestMath math;
    TestCompo compo;
    HostArray<TabLibDll> dll;
    HostArray<AComposant> comps;
    HostArray<double> params{200};
    HostWnd = host.Handle();
    MathLib = math.Module;
    NumLg = 9;
    const std::vector<TabLibDll> rows = {Row(L"trilvane.dll", reinterpret_cast<uint64_t>(math.Module)),
                                         Row(L"testcompo.dll", reinterpret_cast<uint64_t>(compo.Module), kCompoLib),
                                         Row(L"varnodelt.dll", reinterpret_cast<uint64_t>(ThisModule()), 0, 8)};
    dll.Replace(rows.size());
    for (size_t j = 0; j < rows.size(); ++j) dll[j] = rows[j];
    comps.Replace(kInputs);
    // Three dials of 100 steps to a switch.
    const TTypeCompoDonVisual dial = Visual(0, 100, 0, 0, 1, false, L"V"), box = Visual(0, 0);
    std::vector<TPresetInput> inputs;
    for (int k = 0; k < kInputs; ++k) {
        comps[k] = Component(kCompoLib, L"R", static_cast<uint16_t>(k), static_cast<uint16_t>(k));
        const bool isBox = k % 4 == 3;
        compo.Set(static_cast<uint16_t>(k), isBox ? KindCheckBox : KindDial, isBox ? &box : &dial);
        inputs.push_back({std::string("R").append(std::to_string(k)), static_cast<uint32_t>(k), isBox ? TInputKind::Switch : TInputKind::Dial,
                          isBox ? 1.0 : static_cast<double>(k % 97)});
    }
    DoClick(reinterpret_cast<uint64_t>(host.Handle()), kInputs, comps.Ref(), dll.Ref(), params.Ref());
    auto* panel = static_cast<TLivePanel*>(FenVarnodelt);
    if (panel == nullptr) {
        std::printf("no panel\n");
        return 1;
    }
    panel->AM->Click();

    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + L"varnodelt-bench-presets.json";
    const std::string text = WritePreset(inputs);
    {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(h);
    }
    // The values the load sends, for the floor: each input's nearest position's.
    std::vector<std::pair<uint32_t, double>> values;
    for (const TPresetInput& in : inputs) values.push_back({in.Index, in.Value});

    // A simulation: a hold of a moment, then 50 us of its own work, again and again.
    std::atomic<bool> stop{false};
    const WaitFn wait = SystemWait();
    const ReleaseFn release = SystemRelease();
    std::thread simulation([&] {
        while (g_sim && !stop) {
            wait(MathMutex, INFINITE);
            Spin(5);
            release(MathMutex);
            Spin(50);
        }
    });

    std::optional<bench::HoldWatch> watchOn;
    if (g_watch) watchOn.emplace(GetModuleHandleW(nullptr), MathMutex);

    std::vector<double> load, parse, floor, fileFloor, fileRead, fileParse;
    double longest = 0;
    long long holds = 0;
    std::wstring summary;
    for (int r = 0; r < kRepeats; ++r) {
        // Other values first, so that every load changes every input.
        for (int k = 0; k < kInputs; ++k) comps[k].TypeEnvCtrl = -1;
        if (watchOn) watchOn->Reset();
        auto t0 = Clock::now();
        summary = panel->Presets().LoadFrom(path);
        load.push_back(Ms(Clock::now() - t0));
        if (watchOn) longest = std::max(longest, watchOn->LongestUs());
        if (watchOn) holds += watchOn->Holds();

        t0 = Clock::now();
        const TPresetRead read = ReadPreset(text);
        parse.push_back(Ms(Clock::now() - t0));
        if (read.Inputs.size() != inputs.size()) std::printf("the file did not read back\n");

        for (int k = 0; k < kInputs; ++k) comps[k].TypeEnvCtrl = -1;
        t0 = Clock::now();
        PlainLoop(values);
        floor.push_back(Ms(Clock::now() - t0));

        // The whole job done plainly: the file read, parsed into a tree, the same loop.
        for (int k = 0; k < kInputs; ++k) comps[k].TypeEnvCtrl = -1;
        t0 = Clock::now();
        const std::string bytes = ReadWhole(path);
        const auto t1 = Clock::now();
        const nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
        const auto t2 = Clock::now();
        if (doc.is_discarded() || doc["inputs"].size() != values.size()) std::printf("the file did not parse\n");
        PlainLoop(values);
        fileFloor.push_back(Ms(Clock::now() - t0));
        fileRead.push_back(Ms(t1 - t0));
        fileParse.push_back(Ms(t2 - t1));
    }
    stop = true;
    simulation.join();
    bool exact = true;
    for (int k = 0; k < kInputs; ++k) exact = exact && comps[k].TypeEnvCtrl == inputs[k].Value;

    std::printf("| inputs loaded during a run | load (median) | of it, reading the file | floor | floor (median) | "
                "load / floor | load less reading / floor | longest hold | holds |\n");
    std::printf("|---:|---:|---:|---|---:|---:|---:|---:|---:|\n");
    const double l = Median(load), p = Median(parse), f = Median(floor), ff = Median(fileFloor);
    std::printf("| %d | %.1f ms | %.1f ms | plain loop, same holds | %.2f ms | %.1f x | %.1f x | %.0f us | %lld |\n", kInputs,
                l, p, f, l / f, (l - p) / f, longest, holds / kRepeats);
    std::printf("| %d | %.1f ms | %.1f ms | file read, json::parse, plain loop | %.2f ms | %.2f x | | | |\n", kInputs, l, p,
                ff, l / ff);
    std::printf("\nmin / median / max of %d (ms):", kRepeats);
    const auto row = [](const char* what, const std::vector<double>& v) {
        const Spread s = SpreadOf(v);
        std::printf(" %s %.2f / %.2f / %.2f;", what, s.Min, s.Median, s.Max);
    };
    // The first load also makes the panel's table of names, which a search or a copy makes too.
    std::printf(" first load %.2f;", load.front());
    row("load", load);
    row("reading", parse);
    row("plain loop", floor);
    row("plain file floor", fileFloor);
    row("of it ReadFile", fileRead);
    row("json::parse", fileParse);
    std::printf("\n");
    for (const auto& b : boxes.Seen()) std::printf("a message box: %ls\n", b.Text.c_str());
    std::printf("\n%ls; every value as written in the host's records: %s; %zu bytes of file\n", summary.c_str(),
                exact ? "yes" : "NO", text.size());
    panel->AM->Click();
    hostkit::PumpUntil([&] { return !panel->Busy(); }, 3000);
    delete panel;
    DeleteFileW(path.c_str());
    return 0;
}

int main(int argc, char** argv) {
    for (int k = 1; k < argc; ++k) {
        if (std::string(argv[k]) == "nowatch") g_watch = false;
        if (std::string(argv[k]) == "nosim") g_sim = false;
    }
    try {
        return Bench();
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
}
