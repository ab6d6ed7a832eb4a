// What a call of the library's costs the host, against the floor of a bare export of another
// library called the same way in the same run: GetTypOp (an export) and Caption (a method of the
// plug-in object), neither of which reaches outside the library. Prints one table.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/bench/bench_support.h"

namespace {

using namespace bench;

constexpr int kRepeats = 7;
constexpr int kCalls = 2'000'000;
constexpr double kTargetRatio = 20, kTargetNs = 1000;

// Nanoseconds a call, over kCalls calls of `call`; what it returns is kept, so that no call is
// left out.
template <class F>
double NsPerCall(F call, uint64_t& sink) {
    const auto t0 = Clock::now();
    for (int k = 0; k < kCalls; ++k) sink += call();
    return Us(Clock::now() - t0) * 1000.0 / kCalls;
}

std::string Figures(const Spread& s, const char* format) {
    char text[96];
    std::string out;
    for (double v : {s.Min, s.Median, s.Max}) {
        std::snprintf(text, sizeof text, format, v);
        out += (out.empty() ? "" : " / ") + std::string(text);
    }
    return out;
}

}  // namespace

int main() {
    const HMODULE bare = LoadLibraryW(L"bare_export.dll");
    using ConstantFn = uint16_t (*)();
    auto* const bareConstant = reinterpret_cast<ConstantFn>(reinterpret_cast<void*>(GetProcAddress(bare, "BareConstant")));
    if (bareConstant == nullptr) {
        std::printf("bare_export.dll not found\n");
        return 1;
    }
    Plugin plugin;
    IUtilLog* object = nullptr;
    plugin.CreatePlugin(&object);
    // Through volatile pointers, as a host that found them at run time calls them.
    ConstantFn volatile floorCall = bareConstant;
    GetTypOpFn volatile getTypOp = plugin.GetTypOp;
    IUtilLog* volatile caption = object;

    std::vector<double> floorNs, getTypOpNs, captionNs, getTypOpRatio, captionRatio;
    uint64_t sink = 0;
    for (int r = 0; r < kRepeats; ++r) {
        // Side by side in each repeat, so that each ratio shares the machine's moment.
        const double f = NsPerCall([&] { return floorCall(); }, sink);
        const double g = NsPerCall([&] { return getTypOp(); }, sink);
        const double c = NsPerCall([&] { return reinterpret_cast<uintptr_t>(caption->Caption()) & 1; }, sink);
        floorNs.push_back(f);
        getTypOpNs.push_back(g);
        captionNs.push_back(c);
        getTypOpRatio.push_back(g / f);
        captionRatio.push_back(c / f);
    }
    object->Release();
    FreeLibrary(bare);

    std::printf("## A call of the library's, against a bare export (%d repeats of %d calls, one thread)\n\n",
                kRepeats, kCalls);
    std::printf("| call | ns a call, min / median / max | × the bare export, min / median / max | target |\n");
    std::printf("|---|---|---|---|\n");
    std::printf("| a bare export of another library (floor) | %s | 1 | — |\n", Figures(SpreadOf(floorNs), "%.1f").c_str());
    const struct {
        const char* name;
        const std::vector<double>& ns;
        const std::vector<double>& ratio;
    } rows[] = {{"`GetTypOp`", getTypOpNs, getTypOpRatio}, {"`Caption`", captionNs, captionRatio}};
    for (const auto& row : rows) {
        const Spread ns = SpreadOf(row.ns), ratio = SpreadOf(row.ratio);
        const bool ok = ratio.Median <= kTargetRatio && ns.Median <= kTargetNs;
        std::printf("| %s | %s | %s | ≤ %.0f × and ≤ 1 µs: %s |\n", row.name, Figures(ns, "%.1f").c_str(),
                    Figures(ratio, "%.1f").c_str(), kTargetRatio, ok ? "met" : "missed");
    }
    std::printf("\n(checksum %llu)\n", static_cast<unsigned long long>(sink % 1000));
    return 0;
}
