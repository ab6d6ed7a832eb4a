// The test host: the host's dynamic arrays laid out as a host lays them out, a real host main
// window that answers and records the library's messages, and small helpers for what a host
// test observes (range errors raised to the caller, the standard error box).
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boundary/host_records.h"

namespace testhost {

using namespace varnodelt;

// A host dynamic array: 16-byte header (reference count at -12, 64-bit count at -8), then the
// elements. Resize and Replace move it to a new block, as a host's reallocation does; the old
// block stays allocated, filled with 0xEE, so that a stale write shows and a stale read is
// harmless.
template <class T>
class HostArray {
public:
    explicit HostArray(size_t n = 0) { Allocate(n, nullptr, 0); }
    HostArray(const HostArray&) = delete;
    HostArray& operator=(const HostArray&) = delete;

    T** Ref() { return &var_; }             // what the host hands over
    T* Var() const { return var_; }
    size_t Length() const { return static_cast<size_t>(DynArrayLength(var_)); }
    int32_t RefCount() const { return Header()->RefCount; }
    T& operator[](size_t i) { return var_[i]; }

    // Keeps the first min(n, Length) elements; new ones are zeros.
    void Resize(size_t n) {
        const size_t keep = std::min(n, Length());
        Allocate(n, var_, keep);
    }
    // A new table with n zeroed elements in place of the old one.
    void Replace(size_t n) { Allocate(n, nullptr, 0); }
    void SetNil() { Retire(); var_ = nullptr; }
    // The retired blocks, for tests that look for stale writes.
    bool RetiredUntouched() const {
        for (const auto& b : retired_)
            for (size_t k = 16; k < b.size(); ++k)
                if (b[k] != 0xEE) return false;
        return true;
    }

private:
    const DynArrayHeader* Header() const {
        return reinterpret_cast<const DynArrayHeader*>(reinterpret_cast<const char*>(var_) - 16);
    }
    void Retire() {
        if (current_.empty()) return;
        std::memset(current_.data() + 16, 0xEE, current_.size() - 16);
        retired_.push_back(std::move(current_));
        current_.clear();
    }
    void Allocate(size_t n, const T* from, size_t keep) {
        std::vector<unsigned char> block(16 + n * sizeof(T) + 16, 0);
        auto* h = reinterpret_cast<DynArrayHeader*>(block.data());
        h->RefCount = 1;
        h->Length = static_cast<int64_t>(n);
        if (keep) std::memcpy(block.data() + 16, from, keep * sizeof(T));
        Retire();
        current_ = std::move(block);
        var_ = n ? reinterpret_cast<T*>(current_.data() + 16) : nullptr;
        if (!n) {
            // A host's empty array is nil, not a block of length 0.
            current_.clear();
        }
    }
    std::vector<unsigned char> current_;
    std::vector<std::vector<unsigned char>> retired_;
    T* var_ = nullptr;
};

TabLibDll Row(const wchar_t* name, uint64_t handle, uint32_t composant = 0, uint16_t operat = 0);
AComposant Component(uint32_t rcomposant, const wchar_t* type, uint16_t rang, uint16_t key = 0);

// One message as the host's window received it.
struct Received {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    std::wstring Text;  // WM_HOST_LOG: the line in the buffer
    bool operator==(const Received&) const = default;
};
std::string Describe(const std::vector<Received>& messages);

// The host's main window, on the creating thread. It records every message from 1024 to 1100.
class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HWND Handle() const { return hwnd_; }

    LRESULT Language = 9;        // answer to WM_HOST_LANG
    bool GiveBuffers = true;     // false: WM_HOST_BUFFER answers 0
    std::vector<Received> Messages;
    std::function<void(const Received&)> OnMessage;  // after recording

    // The lines of WM_HOST_LOG, with their kinds.
    std::vector<std::wstring> Lines() const;
    std::vector<std::pair<std::wstring, LPARAM>> LinesWithKinds() const;
    // Every buffer handed out was given back with WM_HOST_DONE and none was written past its end.
    bool BuffersSound() const;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
    std::vector<std::unique_ptr<std::vector<wchar_t>>> buffers_;
    std::vector<wchar_t*> done_;
};

// Dispatches the thread's waiting messages, repeatedly, until `done` or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
void PumpFor(DWORD ms);

// Counts EXCEPTION_ARRAY_BOUNDS_EXCEEDED raised on this thread and lets execution go on after
// the raise, as a host's run time that reports a range-check error would.
class RangeErrors {
public:
    RangeErrors();
    ~RangeErrors();
    int Count() const;
    // The library's other failures (kFailureException), continued the same way.
    int Failures() const;
};

// Closes every standard message box shown on this thread and records its text and owner.
struct MessageBoxSeen {
    std::wstring Text;
    std::wstring Caption;
    HWND Owner;
    std::vector<std::wstring> Items;  // texts of its child windows: the text, the buttons
    bool Shows(const std::wstring& t) const { return std::find(Items.begin(), Items.end(), t) != Items.end(); }
};
class MessageBoxes {
public:
    MessageBoxes();
    ~MessageBoxes();
    std::vector<MessageBoxSeen> Seen() const;
};

}  // namespace testhost
