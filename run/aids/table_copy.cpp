#include "run/aids/table_copy.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "platform/text/numbers.h"
#include "run/base/component_controls.h"
#include "run/base/formula_guard.h"
#include "run/base/math_lock.h"

namespace varnodelt {

using namespace platform;

namespace {
// A copy holds the lock for this long at most, about: the simulation waits for no more. Each
// take of the lock costs more than reading a thousand components under it.
constexpr auto kCopyHold = std::chrono::microseconds(250);
constexpr size_t kCopyStride = 1024;  // components read between two looks at the clock

struct Row {
    double sent, received;
};

// The values of components `shown` into `rows` (as many), under short holds; false when the lock
// was not acquired.
bool ReadValues(const std::vector<uint32_t>& shown, std::vector<Row>& rows) {
    for (size_t k = 0; k < shown.size();) {
        // One moment for each batch: the simulation waits for one batch at most.
        MathLockGuard lock;
        if (!lock.Held()) return false;
        const auto until = std::chrono::steady_clock::now() + kCopyHold;
        do {
            const size_t end = std::min(k + kCopyStride, shown.size());
            for (; k < end; ++k) rows[k] = {RefAc[shown[k]].TypeEnvCtrl, RefAc[shown[k]].TypeRecCtrl};
        } while (k < shown.size() && std::chrono::steady_clock::now() < until);
    }
    return true;
}

// A text cell, after an apostrophe where a spreadsheet would run it as a formula; numbers are
// not text cells.
void AppendTextCell(std::wstring& text, std::wstring_view cell) {
    if (RunsAsFormula(cell)) text += static_cast<wchar_t>(kFormulaGuard);
    text += cell;
}

// The field's text appended without a string of its own.
template <size_t N>
void AppendField(std::wstring& text, const HostChar (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    AppendTextCell(text, std::wstring_view(field, n));
}

}  // namespace

std::wstring TTableCopy::TableText() {
    const TNameTable& names = components_.Names();
    const size_t n = names.Count();
    // The components with a control, in order: their rows; nothing is allocated under the lock.
    std::vector<uint32_t> shown;
    shown.reserve(n);
    for (size_t t = 0; t < n; ++t)
        if (components_.HasControl(t)) shown.push_back(static_cast<uint32_t>(t));
    std::vector<Row> rows(shown.size());
    if (!ReadValues(shown, rows)) return L"";
    std::wstring text = LangStr(kTextColumnName) + L"\t" + LangStr(kTextColumnKind) + L"\t" + LangStr(kTextColumnSent) +
                        L"\t" + LangStr(kTextColumnReceived) + L"\t" + LangStr(kTextColumnUnit) + L"\r\n";
    // Looked up once, not once a line.
    std::wstring kinds[kTextKindBar - kTextKindSwitch + 1];
    for (uint16_t k = kTextKindSwitch; k <= kTextKindBar; ++k) kinds[k - kTextKindSwitch] = LangStr(k);
    // Two short numbers, a kind and the tabs a line beside the name: one allocation for most panels.
    text.reserve(text.size() + names.TotalLength() + rows.size() * 24);
    // The locale's separator asked once: the system's answer costs more than a number's text.
    const wchar_t separator = DecimalSeparator();
    // A cell made from a received code (a digit's) is the same for the same code, and many digits
    // show one: made once for a run of equal codes.
    const TControlKind* cellKind = nullptr;
    uint64_t cellCode = 0;
    std::wstring cell;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        const uint32_t t = shown[k];
        const TControlKind* kind = panel_.KindOf(t);
        if (kind == nullptr) continue;
        AppendTextCell(text, names.Name(t));
        text += L'\t';
        AppendTextCell(text, kinds[kind->NameText - kTextKindSwitch]);
        text += L'\t';
        AppendFloatText(text, r.sent, separator);
        text += L'\t';
        if (kind->ReceivedCell) {
            const uint64_t code = std::bit_cast<uint64_t>(r.received);
            if (kind != cellKind || code != cellCode) {
                cell = kind->ReceivedCell(r.received);
                cellKind = kind;
                cellCode = code;
            }
            AppendTextCell(text, cell);
        } else {
            AppendFloatText(text, r.received, separator);
        }
        text += L'\t';
        if (kind->UnitCell) AppendField(text, Visu()[t].TypeOpC);
        text += L"\r\n";
    }
    return text;
}

TTableCopy::~TTableCopy() { StopRetrying(); }

void TTableCopy::CopyTable() {
    StopRetrying();
    std::wstring text = TableText();
    if (text.empty() || Put(text) != TPut::Busy || panel_.Handle() == nullptr) return;
    waiting_ = std::move(text);
    until_ = GetTickCount64() + kBusyMs;
    // The object is the timer's id: the callback finds it without any table.
    timing_ = SetTimer(panel_.Handle(), reinterpret_cast<UINT_PTR>(this), kRetryMs, &TTableCopy::Tick) != 0;
    if (!timing_) waiting_.clear();
}

void CALLBACK TTableCopy::Tick(HWND, UINT, UINT_PTR id, DWORD) { reinterpret_cast<TTableCopy*>(id)->Retry(); }

void TTableCopy::Retry() {
    if (!timing_) return;
    const TPut put = Put(waiting_);
    if (put == TPut::Busy && GetTickCount64() < until_) return;
    StopRetrying();
    if (put == TPut::Busy && OnBusy) OnBusy();
}

void TTableCopy::StopRetrying() {
    if (timing_ && panel_.Handle() != nullptr) KillTimer(panel_.Handle(), reinterpret_cast<UINT_PTR>(this));
    timing_ = false;
    waiting_.clear();
    waiting_.shrink_to_fit();
}

TTableCopy::TPut TTableCopy::Put(const std::wstring& text) {
    // Another program's window, or another thread, has it open: only then is it worth a retry.
    if (!OpenClipboard(panel_.Handle())) return TPut::Busy;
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
    return done ? TPut::Done : TPut::Failed;
}

}  // namespace varnodelt
