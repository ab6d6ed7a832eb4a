// Finding a component by the first letters of its name, and the panel copied as a table.
#include <algorithm>
#include <bit>
#include <cstring>

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "panel/fen_varnodelt.h"
#include "run/exact_values.h"
#include "run/math_lock.h"

namespace varnodelt {

using namespace platform;

namespace {

constexpr ULONGLONG kSearchPause = 1000;  // ms without a key that starts a new search
constexpr size_t kCopyBatch = 1024;       // components whose values a copy reads under one hold

bool StartsWith(const std::wstring& name, const std::wstring& prefix) {
    return name.size() >= prefix.size() &&
           CompareStringOrdinal(name.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

const wchar_t* KindName(const TControl* c) {
    if (dynamic_cast<const TCheckBox*>(c)) return L"switch";
    if (dynamic_cast<const TJvLED*>(c)) return L"LED";
    if (dynamic_cast<const TJvDialButton*>(c)) return L"dial";
    if (dynamic_cast<const TJvSegmentedLEDDisplay*>(c)) return L"digit";
    return L"bar";
}

}  // namespace

size_t TExactValues::FocusedComponent() {
    TControl* focused = panel_.FocusedControl();
    const intptr_t t = focused ? ComponentOf(*focused) : -1;
    return t < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(t);
}

// As a system list reads it: one letter typed again and again steps through the names that
// start with it; more letters stay on the current name while it still matches.
std::wstring TExactValues::SearchPrefix() const {
    if (search_.find_first_not_of(search_.front()) == std::wstring::npos) return search_.substr(0, 1);
    return search_;
}

void TExactValues::TypeAhead(wchar_t ch) {
    if (ch <= L' ' || ch == 0x7F) return;  // names hold no blanks; control characters are keys
    hint_.Cancel();
    const ULONGLONG now = GetTickCount64();
    if (now - lastKey_ >= kSearchPause) search_.clear();
    lastKey_ = now;
    search_ += ch;
    const size_t current = FocusedComponent();
    const std::wstring prefix = SearchPrefix();
    const bool stay = prefix.size() > 1 && current != static_cast<size_t>(-1);
    FindFrom(stay ? current : current + 1, prefix);
}

void TExactValues::FindNext() {
    if (search_.empty()) return;
    FindFrom(FocusedComponent() + 1, SearchPrefix());
}

bool TExactValues::FindFrom(size_t first, const std::wstring& prefix) {
    const std::vector<Slot>& slots = Slots();
    const size_t n = slots.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t t = (first + k) % n;
        if (slots[t].Control == nullptr || !StartsWith(ComponentName(RefAc[t]), prefix)) continue;
        panel_.SetFocusedControl(slots[t].Control);
        panel_.ScrollInView(slots[t].Control);
        return true;
    }
    return false;
}

std::wstring TExactValues::TableText() {
    struct Row {
        size_t t;
        double sent, received;
    };
    const std::vector<Slot>& slots = Slots();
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
    std::wstring text = L"Name\tKind\tSent\tReceived\tUnit\r\n";
    for (const Row& r : rows) {
        const TControl* c = slots[r.t].Control;
        const bool digit = dynamic_cast<const TJvSegmentedLEDDisplay*>(c) != nullptr;
        const bool dial = dynamic_cast<const TJvDialButton*>(c) != nullptr;
        text += ComponentName(RefAc[r.t]) + L"\t" + KindName(c) + L"\t" + FloatToStr(r.sent) + L"\t" +
                (digit ? SegmentText(std::bit_cast<uint64_t>(r.received)) : FloatToStr(r.received)) + L"\t" +
                (dial ? FieldText(Visu()[r.t].TypeOpC) : L"") + L"\r\n";
    }
    return text;
}

bool TExactValues::CopyTable() {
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
