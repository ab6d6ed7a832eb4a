#include "run/table_copy.h"

#include <algorithm>
#include <cstring>

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "run/component_controls.h"
#include "run/math_lock.h"

namespace varnodelt {

using namespace platform;

namespace {
constexpr size_t kCopyBatch = 1024;  // components whose values a copy reads under one hold
}  // namespace

std::wstring TTableCopy::TableText() {
    struct Row {
        size_t t;
        double sent, received;
    };
    const std::vector<TComponentControls::Slot>& slots = components_.Slots();
    std::vector<Row> rows;
    rows.reserve(slots.size());  // nothing is allocated under the lock
    for (size_t first = 0; first < slots.size(); first += kCopyBatch) {
        // One moment for each batch: the simulation waits for one batch at most.
        MathLockGuard lock;
        if (!lock.Held()) return L"";
        const size_t end = std::min(first + kCopyBatch, slots.size());
        for (size_t t = first; t < end; ++t)
            if (slots[t].Control) rows.push_back({t, RefAc[t].TypeEnvCtrl, RefAc[t].TypeRecCtrl});
    }
    std::wstring text = LangStr(kTextColumnName) + L"\t" + LangStr(kTextColumnKind) + L"\t" + LangStr(kTextColumnSent) +
                        L"\t" + LangStr(kTextColumnReceived) + L"\t" + LangStr(kTextColumnUnit) + L"\r\n";
    // Looked up once, not once a line.
    std::wstring kinds[kTextKindBar - kTextKindSwitch + 1];
    for (uint16_t n = kTextKindSwitch; n <= kTextKindBar; ++n) kinds[n - kTextKindSwitch] = LangStr(n);
    for (const Row& r : rows) {
        const TControlKind* kind = components_.KindOf(*slots[r.t].Control);
        if (kind == nullptr) continue;
        text += ComponentName(RefAc[r.t]) + L"\t" + kinds[kind->NameText - kTextKindSwitch] + L"\t" + FloatToStr(r.sent) + L"\t" +
                (kind->ReceivedCell ? kind->ReceivedCell(r.received) : FloatToStr(r.received)) + L"\t" +
                (kind->UnitCell ? FieldText(Visu()[r.t].TypeOpC) : L"") + L"\r\n";
    }
    return text;
}

bool TTableCopy::CopyTable() {
    const std::wstring text = TableText();
    if (text.empty() || !OpenClipboard(panel_.Handle())) return false;
    bool done = false;
    if (EmptyClipboard()) {
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void* p = GlobalLock(block)) {
                std::memcpy(p, text.c_str(), bytes);
                GlobalUnlock(block);
                // The clipboard owns the block once it took it.
                done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
            }
            if (!done) GlobalFree(block);
        }
    }
    CloseClipboard();
    return done;
}

}  // namespace varnodelt
