// What the hostile host's scenarios share: host tables and text buffers whose last byte lies
// against a page that cannot be touched, the library loaded as a host loads it, and the checks
// whose failures a scenario prints.
#pragma once

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hostkit/picture.h"
#include "tests/support/host.h"
#include "tests/support/plugin.h"
#include "tests/support/siblings.h"

namespace hostile {

using namespace testhost;

// A scenario's verdicts: every failed check is printed at once, with what it expected.
class Checks {
public:
    bool Expect(bool ok, const std::string& what);
    int Failures() const { return failures_; }

private:
    int failures_ = 0;
};

using ScenarioFn = void (*)(Checks&);
struct Scenario {
    const char* name;
    ScenarioFn run;
};
inline void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }
// The table of scenarios (scenarios.cpp).
extern const Scenario kScenarios[];
extern const size_t kScenarioCount;

// Memory whose first byte after `size` bytes is a no-access page, so that a read or write past
// the end faults at once. Freed memory is released, so that a stale access faults too.
class GuardedBlock {
public:
    explicit GuardedBlock(size_t size);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;
    unsigned char* Data() const { return data_; }

private:
    void* base_ = nullptr;
    unsigned char* data_ = nullptr;
};

// A host dynamic array (16-byte header, then the elements) that ends at a guard page.
template <class T>
class GuardedArray {
public:
    explicit GuardedArray(size_t n) { Replace(n); }
    T** Ref() { return &var_; }
    T& operator[](size_t i) { return var_[i]; }
    size_t Length() const { return length_; }
    // A new block in place of the old one, which is released: the first min(n, Length)
    // elements are kept, new ones are zeros.
    void Replace(size_t n) {
        auto block = n ? std::make_unique<GuardedBlock>(16 + n * sizeof(T)) : nullptr;
        T* var = nullptr;
        if (block) {
            std::memset(block->Data(), 0, 16 + n * sizeof(T));
            var = static_cast<T*>(varnodelt::StartDynArray(block->Data(), static_cast<int64_t>(n)));
            if (var_) std::memcpy(var, var_, std::min(n, length_) * sizeof(T));
        }
        var_ = var;
        length_ = n;
        block_ = std::move(block);
    }

private:
    std::unique_ptr<GuardedBlock> block_;
    T* var_ = nullptr;
    size_t length_ = 0;
};

// The host: its window answers the text buffer with 10000 bytes that end at a guard page, the
// library is loaded by name, its object made with CreatePlugin, its row and the siblings' in a
// plug-in table that ends at a guard page, the own row last.
class Host {
public:
    explicit Host(const wchar_t* mathFile = L"testmath.dll", size_t components = 1, size_t params = 31);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Plugin plugin;
    HostWindow window;
    TestMath math;
    TestCompo compo;
    GuardedArray<TabLibDll> dll{3};
    GuardedArray<AComposant> comps;
    GuardedArray<double> params;
    varnodelt::IUtilLog* object = nullptr;

    // Component k (0-based) gets the answer `kind` and `visual` from its library.
    void Describe(uint16_t k, uint8_t kind, const TTypeCompoDonVisual& visual);
    // DoClick through the object's table, with `count` components (-1: as many as the table has).
    void Click(int count = -1);
    HWND Panel() const;
    // A click of the mouse at (x, y) of the panel's client area.
    void ClickAt(int x, int y);
    void ClickOnOff() { ClickAt(124, 20); }
    void Key(UINT vk);
    void Wheel(int x, int y, int delta);
    // What the panel draws at (x, y) of its client area, drawn by the panel itself.
    COLORREF Pixel(int x, int y);
    void Close();
    // At the first message `msg` from the library, before answering it, the host lets go of the
    // library as a host that unloads it does: the object released, its last reference freed.
    UINT LetGoAt = 0;
    bool Unloaded() const { return plugin.Module == nullptr; }
    // Text buffers handed out, and those given back with WM_HOST_DONE (released then). A write
    // past a buffer's end or after it was given back faults.
    size_t BuffersOut() const { return out_; }
    size_t BuffersBack() const { return back_; }

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    WNDPROC previous_ = nullptr;
    std::vector<std::unique_ptr<GuardedBlock>> buffers_;
    size_t out_ = 0, back_ = 0;
};

// The process's private bytes, as the system counts them.
size_t PrivateBytes();

// Whether varnodelt.dll is mapped in this process.
bool LibraryMapped();
// Top-level windows of the panel's class on any thread of this process, hidden ones included.
int PanelWindows();

// The scenarios of threads_and_faults.cpp.
void FreedInsideTheLibrarysOwnCall(Checks& c);
void CallsWhileAPanelIsOpenAreGivenBackAtItsClose(Checks& c);
void ThreadThatOpenedThePanelEnds(Checks& c);
void ForeignExceptionsAreContained(Checks& c);
void OnePanelAcrossThreads(Checks& c);
// The scenario of process_exit.cpp.
void NoThreadStoppedWhileTheLoaderLockIsHeld(Checks& c);
// The scenarios of call_storm.cpp.
void CallStormsHoldBoundedReferences(Checks& c);
void ProcessExitInTheMiddleOfACallStorm(Checks& c);

}  // namespace hostile
