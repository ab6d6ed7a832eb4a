// A form's children under any sequence of reserving, building, adopting, leaving in the middle,
// dropping back to records, hit tests and views, each byte pair one step; after every step each
// answer of the store is checked against a plain model of the places. A disagreement, or a fault
// the sanitizers see, stops the round.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/children_model.h"

using namespace children_model;

namespace {

// Rectangles within what a record covers: a left below 40,000 and a width below 20,000.
TChildRect Rect(uint8_t a, uint8_t b, int top) {
    const int left = (a & 0x0F) * 2500;
    const int width = (b & 0x0F) * 1250 + (b >> 4);
    return {left, top, left + width, top + 1 + (a >> 4) * 9};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TModel model;
    TChildren children(model);
    model.children = &children;
    uint32_t group = 0;
    int top = 0;
    for (size_t i = 0; i + 1 < size && i < 512; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        const uint32_t count = children.Count();
        switch (op % 8) {
            case 0:
            case 1: {  // a group of one to three places
                group += 1 + (arg >> 6);
                top += (arg & 7) * 13;
                for (int k = 0; k <= (op >> 3) % 3; ++k)
                    model.Reserve(group, Rect(static_cast<uint8_t>(arg + k * 37), op, top + k * 3), ((op >> 5) + k) & 1,
                                  k == 0);
                break;
            }
            case 2:
                if (count) children.At(arg % count);
                break;
            case 3:
                if (count && children.BuiltAt(arg % count)) model.Forget(arg % count);
                break;
            case 4:
                if (count) model.Drop(children.GroupAt(arg % count));
                break;
            case 5: {  // a point: the topmost control holding it, built on the way
                const int x = (arg & 0x0F) * 2600 + (op >> 3), y = static_cast<int>((arg >> 4) * (top / 16 + 1));
                const long long want = model.OrderAt(x, y);
                TControl* got = children.ControlAt(x, y);
                if (got != (want < 0 ? nullptr : model.At(static_cast<uint32_t>(want)).control)) std::abort();
                break;
            }
            case 6: {  // some rows: every control meeting them, in child order
                const long long from = static_cast<long long>(arg) * (top / 256 + 1), to = from + (op >> 2) * 5;
                const std::vector<uint32_t> want = model.OrdersIn(from, to, 20000);
                std::vector<TControl*> got;
                children.ControlsIn(from, to, 20000, got);
                if (got.size() != want.size()) std::abort();
                for (size_t k = 0; k < want.size(); ++k)
                    if (got[k] != model.At(want[k]).control) std::abort();
                break;
            }
            case 7:
                model.Append(Rect(arg, op, top), (op >> 3) & 1);
                break;
        }
        if (const std::string m = model.Mismatch(); !m.empty()) {
            std::fprintf(stderr, "step %zu (op %d): %s\n", i / 2, op % 8, m.c_str());
            std::abort();
        }
    }
    return 0;
}
