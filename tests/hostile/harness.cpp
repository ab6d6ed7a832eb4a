/*
 * Puts the library under test inside a small host of its own, where memory errors fault at once
 * instead of passing unseen. Constructing a Host subclasses its window, fills the plug-in and
 * component tables and creates the library's object. From then on Host::Proc sees each message
 * sent to that window and hands out or takes back text buffers, each in its own GuardedBlock.
 * Scenarios drive the panel with sent mouse and key messages. Proc finds its host through one
 * global pointer, so only one Host may exist at a time.
 */
#include "tests/hostile/harness.h"

#include <tlhelp32.h>

#include <cstdio>

namespace hostile {

bool Checks::Expect(bool ok, const std::string& what) {
    if (!ok) {
        ++failures_;
        std::printf("FAIL: %s\n", what.c_str());
        // Flushed at once, since a scenario's output goes to a pipe and a later crash would lose
        // what is still buffered.
        std::fflush(stdout);
    }
    return ok;
}

GuardedBlock::GuardedBlock(size_t size) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    // Rounded up to whole pages: with 4096-byte pages, 10000 bytes take 3 pages, and the data
    // starts 2288 bytes into the first so that it ends exactly at the guard.
    const size_t pages = (size + page - 1) / page;
    base_ = VirtualAlloc(nullptr, (pages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base_ == nullptr) throw std::bad_alloc();
    auto* guard = static_cast<unsigned char*>(base_) + pages * page;
    DWORD old = 0;
    VirtualProtect(guard, page, PAGE_NOACCESS, &old);
    data_ = guard - size;
}

// MEM_RELEASE needs the reserved base address and a size of 0; it frees the guard page along with
// the data.
GuardedBlock::~GuardedBlock() { VirtualFree(base_, 0, MEM_RELEASE); }

namespace {
Host* g_host = nullptr;  // one host per scenario process
}  // namespace

Host::Host(const wchar_t* mathFile, size_t components, size_t paramCount)
    : math(mathFile), comps(components), params(paramCount) {
    // Set before the window procedure is replaced, because Proc dereferences it at every message.
    g_host = this;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Host::Proc)));
    dll[0] = Row(L"trilvane.dll", reinterpret_cast<uint64_t>(math.Module));
    dll[1] = Row(L"testcompo.dll", reinterpret_cast<uint64_t>(compo.Module), 100);
    dll[2] = Row(L"varnodelt.dll", reinterpret_cast<uint64_t>(plugin.Module), 0, 8);
    for (size_t k = 0; k < components; ++k)
        comps[k] = Component(100, L"C", static_cast<uint16_t>(k), static_cast<uint16_t>(k));
    compo.Reset();
    const auto hostWnd = reinterpret_cast<uint64_t>(window.Handle());
    plugin.ZOzavoza(hostWnd, hostWnd, 9, dll.Ref());
    plugin.CreatePlugin(&object);
}

Host::~Host() {
    // The panel closes while the object still exists, and the old window procedure is back before
    // g_host becomes null.
    if (Panel() != nullptr) Close();
    if (object) object->Release();
    SetWindowLongPtrW(window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    g_host = nullptr;
}

LRESULT CALLBACK Host::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Host& self = *g_host;
    // Clearing the module handle makes Unloaded() true, so this happens once; the message is then
    // still answered below.
    if (msg == self.LetGoAt && !self.Unloaded()) {
        if (self.object) self.object->Release();
        self.object = nullptr;
        FreeLibrary(self.plugin.Module);
        self.plugin.Module = nullptr;
    }
    // The buffers are this host's own: given out against a guard page, released when given back,
    // so that a write past the end or a touch after WM_HOST_DONE faults.
    if (msg == WM_HOST_BUFFER) {
        if (!self.window.GiveBuffers) return 0;
        self.buffers_.push_back(std::make_unique<GuardedBlock>(kHostBufferBytes));
        ++self.out_;
        return reinterpret_cast<LRESULT>(self.buffers_.back()->Data());
    }
    if (msg == WM_HOST_DONE) {
        // Only a pointer that is still out is counted as given back, so returning one twice leaves
        // the counts unequal.
        for (auto b = self.buffers_.begin(); b != self.buffers_.end(); ++b)
            if (reinterpret_cast<WPARAM>((*b)->Data()) == wp) {
                self.buffers_.erase(b);
                ++self.back_;
                break;
            }
        return 0;
    }
    return CallWindowProcW(self.previous_, hwnd, msg, wp, lp);
}

void Host::Describe(uint16_t k, uint8_t kind, const TTypeCompoDonVisual& visual) { compo.Set(k, kind, &visual); }

void Host::Click(int count) {
    // A count above the table's length goes through unchanged, which lets a scenario claim 5
    // components for a table of 3.
    const auto i = static_cast<uint16_t>(count < 0 ? comps.Length() : count);
    object->DoClick(reinterpret_cast<uint64_t>(window.Handle()), i, comps.Ref(),
                    dll.Ref(), params.Ref(), nullptr);
}

// Any visible top-level window of the calling thread not titled "Test host" matches, so a panel
// opened on another thread is not found.
HWND Host::Panel() const {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
            wchar_t text[64] = {};
            GetWindowTextW(w, text, 64);
            if (IsWindowVisible(w) && wcscmp(text, L"Test host") != 0) {
                *reinterpret_cast<HWND*>(out) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void Host::ClickAt(int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageW(Panel(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Panel(), WM_LBUTTONUP, 0, at);
}

void Host::Key(UINT vk) {
    // Bit 0 is a repeat count of 1 and the scan code starts at bit 16; the release adds bits 30
    // and 31, key was down and key going up.
    const LPARAM lp = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
    SendMessageW(Panel(), WM_KEYDOWN, vk, lp);
    SendMessageW(Panel(), WM_KEYUP, vk, lp | (1 << 30) | (1u << 31));
}

void Host::Wheel(int x, int y, int delta) {
    POINT p{x, y};
    // Wheel messages carry screen coordinates, unlike the button messages in ClickAt.
    ClientToScreen(Panel(), &p);
    SendMessageW(Panel(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                 MAKELPARAM(p.x, p.y));
}

COLORREF Host::Pixel(int x, int y) { return PrintedPixel(Panel(), x, y); }

void Host::Close() {
    if (HWND panel = Panel()) SendMessageW(panel, WM_CLOSE, 0, 0);
    PumpUntil([&] { return Panel() == nullptr; }, 2000);
}

size_t PrivateBytes() {
    // Committed private memory, region by region: Wine leaves the counters' PrivateUsage at 0.
    size_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (auto* p = static_cast<unsigned char*>(nullptr);
         VirtualQuery(p, &region, sizeof region) == sizeof region; p = static_cast<unsigned char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        // A region of size 0 would leave the address where it is and the loop would never end.
        if (region.RegionSize == 0) break;
    }
    return total;
}

bool LibraryMapped() { return GetModuleHandleW(L"varnodelt.dll") != nullptr; }

int PanelWindows() {
    int n = 0;
    // A null parent searches the top-level windows of all processes, hence the process check;
    // passing the last match continues after it.
    for (HWND w = FindWindowExW(nullptr, nullptr, L"VarnodeltPlatformForm", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"VarnodeltPlatformForm", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process == GetCurrentProcessId()) ++n;
    }
    return n;
}

}  // namespace hostile
