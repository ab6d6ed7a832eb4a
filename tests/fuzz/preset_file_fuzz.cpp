// The settings reader over any bytes: a file is read whole or refused with a reason, never both;
// what it reads holds only finite values, and written again reads back as the same entries.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "run/presets/preset_file.h"

using namespace varnodelt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TPresetRead r = ReadPreset(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.Refusal != TPresetRefusal::None) {
        if (!r.Inputs.empty()) std::abort();
        return 0;
    }
    for (const TPresetInput& in : r.Inputs)
        if (!std::isfinite(in.Value)) std::abort();
    const TPresetRead again = ReadPreset(WritePreset(r.Inputs));
    if (again.Refusal != TPresetRefusal::None || again.Inputs.size() != r.Inputs.size()) std::abort();
    for (size_t k = 0; k < r.Inputs.size(); ++k) {
        const TPresetInput &a = r.Inputs[k], &b = again.Inputs[k];
        if (a.Name != b.Name || a.Index != b.Index || a.Kind != b.Kind ||
            std::bit_cast<uint64_t>(a.Value) != std::bit_cast<uint64_t>(b.Value))
            std::abort();
    }
    return 0;
}
