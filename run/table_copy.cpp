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
        uint32_t t;
        double sent, received;
    };
    const TNameTable& names = components_.Names();
    const size_t n = names.Count();
    std::vector<Row> rows;
    rows.reserve(n);  // nothing is allocated under the lock
    for (size_t first = 0; first < n; first += kCopyBatch) {
        // One moment for each batch: the simulation waits for one batch at most.
        MathLockGuard lock;
        if (!lock.Held()) return L"";
        const size_t end = std::min(first + kCopyBatch, n);
        for (size_t t = first; t < end; ++t)
            if (components_.HasControl(t))
                rows.push_back({static_cast<uint32_t>(t), RefAc[t].TypeEnvCtrl, RefAc[t].TypeRecCtrl});
    }
    std::wstring text = LangStr(kTextColumnName) + L"\t" + LangStr(kTextColumnKind) + L"\t" + LangStr(kTextColumnSent) +
                        L"\t" + LangStr(kTextColumnReceived) + L"\t" + LangStr(kTextColumnUnit) + L"\r\n";
    // Looked up once, not once a line.
    std::wstring kinds[kTextKindBar - kTextKindSwitch + 1];
    for (uint16_t k = kTextKindSwitch; k <= kTextKindBar; ++k) kinds[k - kTextKindSwitch] = LangStr(k);
    // About two numbers and a kind a line beside the name: one allocation for most panels.
    text.reserve(text.size() + names.TotalLength() + rows.size() * 40);
    for (const Row& r : rows) {
        const TControlKind* kind = panel_.KindOf(r.t);
        if (kind == nullptr) continue;
        text += names.Name(r.t);
        text += L'\t';
        text += kinds[kind->NameText - kTextKindSwitch];
        text += L'\t';
        text += FloatToStr(r.sent);
        text += L'\t';
        text += kind->ReceivedCell ? kind->ReceivedCell(r.received) : FloatToStr(r.received);
        text += L'\t';
        if (kind->UnitCell) text += FieldText(Visu()[r.t].TypeOpC);
        text += L"\r\n";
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
