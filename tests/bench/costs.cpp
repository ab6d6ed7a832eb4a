// What the screen shows is what it costs, from the first frame: opening a panel, its memory,
// type-ahead, Ctrl+C, an expose and a scroll of one line, each beside its floor in the same run,
// min / median / max over repeats. A benchmark: it asserts nothing.
#include "tests/bench/costs.h"
#include "tests/bench/heap_census.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "platform/text/sysutils.h"
#include "tests/support/panel_host.h"

namespace bench {

namespace {

constexpr int kRepeats = 7;
constexpr int kLine = 8;       // the panel's scroll line
constexpr int kRowPitch = 27;  // the mix's mean height per component, its gap included

// The floor's window: a page kept in a bitmap, blitted where the system asks; a scroll paints the
// strip it uncovers into the page first. With a range, a scroll bar shows it from the first frame.
struct PageWindow {
    HWND hwnd = nullptr;
    HDC page = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    int width = 0, height = 0;

    explicit PageWindow(int range = 0) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BenchPage";
        RegisterClassW(&wc);
        RECT r{0, 0, 204, kClientHeight};
        const DWORD style = WS_CAPTION | WS_SYSMENU | WS_VSCROLL;
        AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOPMOST);
        hwnd = CreateWindowExW(WS_EX_TOPMOST, L"BenchPage", L"floor", style, 0, 0, r.right - r.left, r.bottom - r.top,
                               nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        RECT client;
        GetClientRect(hwnd, &client);
        width = client.right;
        height = client.bottom;
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof bi.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        page = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(page, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(page, bitmap);
        if (range > 0) {
            SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, range - 1, static_cast<UINT>(height), 0, 0};
            SetScrollInfo(hwnd, SB_VERT, &si, FALSE);
            GetClientRect(hwnd, &client);
            width = client.right;
        }
        ShowWindow(hwnd, SW_SHOW);
        Fill(client);
        UpdateWindow(hwnd);
    }
    ~PageWindow() {
        DestroyWindow(hwnd);
        SelectObject(page, old);
        DeleteObject(bitmap);
        DeleteDC(page);
    }
    void Fill(const RECT& r) const {
        SetBkColor(page, RGB(0xC0, 0xC0, 0xC0));
        ExtTextOutW(page, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    }
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<PageWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (msg == WM_PAINT && self) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            const RECT& r = ps.rcPaint;
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, self->page, r.left, r.top, SRCCOPY);
            EndPaint(h, &ps);
            return 0;
        }
        return DefWindowProcW(h, msg, w, l);
    }
};

// A window, one TypeCompoVisual per component into the description it must keep, one page blitted;
// with a range, the window shows the scroll bar the panel shows.
double FloorOpenUs(Circuit& c, int range) {
    using TypeCompoVisualFn = uint8_t (*)(AComposant*, TTypeCompoDonVisual*, PTPa*);
    auto typeCompoVisual =
        reinterpret_cast<TypeCompoVisualFn>(reinterpret_cast<void*>(GetProcAddress(c.compo, "TypeCompoVisual")));
    const auto t0 = Clock::now();
    PageWindow w(range);
    std::vector<TTypeCompoDonVisual> descriptions(static_cast<size_t>(c.Components));
    for (int k = 0; k < c.Components; ++k) {
        AComposant copy = c.comps[k];
        typeCompoVisual(&copy, &descriptions[k], c.params.Ref());
    }
    const double us = Us(Clock::now() - t0);
    return us;
}

std::vector<std::wstring> PrebuiltNames(int components) {
    std::vector<std::wstring> names;
    names.reserve(static_cast<size_t>(components));
    for (int k = 0; k < components; ++k) names.push_back(L"C" + std::to_wstring(k));
    return names;
}

// The system's tracking tip, shown in the floor's window, as the panel shows a search's letters.
struct FloorTip {
    HWND hwnd = nullptr;
    std::wstring text;
    explicit FloorTip(HWND owner) : owner(owner) {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        hwnd = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
        TOOLINFOW ti = Tool();
        SendMessageW(hwnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessageW(hwnd, TTM_SETMAXTIPWIDTH, 0, 400);
        POINT p{4, 60};
        ClientToScreen(owner, &p);
        SendMessageW(hwnd, TTM_TRACKPOSITION, 0, MAKELPARAM(p.x, p.y));
        SendMessageW(hwnd, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    }
    ~FloorTip() { DestroyWindow(hwnd); }
    TOOLINFOW Tool() {
        TOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        ti.hwnd = owner;
        ti.uId = 1;
        ti.lpszText = text.data();
        return ti;
    }
    // A new text on show: the tip takes it and its size.
    void Show(const std::wstring& t) {
        text = t;
        TOOLINFOW ti = Tool();
        SendMessageW(hwnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessageW(hwnd, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    }
    HWND owner;
};

// A prefix of no name, looked for through every prebuilt name with the panel's comparison; with a
// tip, the letters typed so far and that nothing matched shown in it, as the panel shows them.
double FloorTypeAheadUs(const std::vector<std::wstring>& names, FloorTip* tip = nullptr, const std::wstring& typed = {}) {
    const wchar_t prefix[] = L"z";
    const auto t0 = Clock::now();
    size_t found = names.size();
    for (size_t t = 0; t < names.size() && found == names.size(); ++t)
        if (!names[t].empty() && CompareStringOrdinal(names[t].c_str(), 1, prefix, 1, TRUE) == CSTR_EQUAL) found = t;
    if (tip) tip->Show(L"Find: " + typed + L"\r\nNo match");
    const double us = Us(Clock::now() - t0);
    if (found != names.size()) std::fprintf(stderr, "the floor's prefix matched\n");
    return us;
}

// What the panel's copy writes beside the numbers: its header and each kind's name and digit cell,
// read from one copy of it, so that the floor builds the same text.
struct CopyWords {
    std::wstring header, kinds[Kinds], digitCell;
};

std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
}

CopyWords WordsOf(const std::wstring& copied) {
    CopyWords w;
    size_t at = copied.find(L"\r\n");
    if (at == std::wstring::npos) return w;
    w.header = copied.substr(0, at + 2);
    for (int k = 0; k < Kinds; ++k) {
        const size_t line = at + 2;
        at = copied.find(L"\r\n", line);
        if (at == std::wstring::npos) return w;
        std::vector<std::wstring> cells;
        for (size_t c = line;;) {
            const size_t tab = copied.find(L'\t', c);
            if (tab == std::wstring::npos || tab > at) {
                cells.push_back(copied.substr(c, at - c));
                break;
            }
            cells.push_back(copied.substr(c, tab - c));
            c = tab + 1;
        }
        if (cells.size() > 1) w.kinds[k] = cells[1];
        if (k == Segments && cells.size() > 3) w.digitCell = cells[3];
    }
    return w;
}

// The same table as the panel's copy, in a plain loop, then the clipboard.
double FloorCopyUs(Circuit& c, const std::vector<std::wstring>& names, const CopyWords& words, HWND owner,
                   std::wstring& text) {
    const auto t0 = Clock::now();
    text = words.header;
    for (int k = 0; k < c.Components; ++k) {
        const int kind = k % Kinds;
        text += names[k];
        text += L'\t';
        text += words.kinds[kind];
        text += L'\t';
        text += platform::FloatToStr(c.comps[k].TypeEnvCtrl);
        text += L'\t';
        text += kind == Segments ? words.digitCell : platform::FloatToStr(c.comps[k].TypeRecCtrl);
        text += L'\t';
        if (kind == Dial) text += L'V';
        text += L"\r\n";
    }
    if (OpenClipboard(owner)) {
        EmptyClipboard();
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            memcpy(GlobalLock(block), text.c_str(), bytes);
            GlobalUnlock(block);
            if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
        }
        CloseClipboard();
    }
    return Us(Clock::now() - t0);
}

// Times `step` `n` times and gives the mean of one.
template <class F>
double Each(int n, F&& step) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) step();
    GdiFlush();
    return Us(Clock::now() - t0) / n;
}

void ScrollFloorLine(PageWindow& w, int& pos) {
    pos += kLine;
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 65535 * 30, static_cast<UINT>(w.height), pos, 0};
    SetScrollInfo(w.hwnd, SB_VERT, &si, TRUE);
    const RECT page{0, 0, w.width, w.height};
    ScrollWindowEx(w.hwnd, 0, -kLine, &page, &page, nullptr, nullptr, SW_INVALIDATE);
    BitBlt(w.page, 0, 0, w.width, w.height - kLine, w.page, 0, kLine, SRCCOPY);
    w.Fill(RECT{0, w.height - kLine, w.width, w.height});
    UpdateWindow(w.hwnd);
}

}  // namespace

double ExposeFloorUs(int n) {
    PageWindow w;
    return Each(n, [&] {
        InvalidateRect(w.hwnd, nullptr, FALSE);
        UpdateWindow(w.hwnd);
    });
}

OpenFigures MeasureOpen(int components) {
    OpenFigures r;
    Circuit circuit(components);
    std::vector<double> open, floor, floorBar;
    for (int i = 0; i < kRepeats; ++i) {
        floor.push_back(FloorOpenUs(circuit, 0));
        floorBar.push_back(FloorOpenUs(circuit, components * kRowPitch + kFirstTop));
        OpenPanel panel(circuit);
        if (!panel.Panel) std::fprintf(stderr, "no panel for %d components\n", components);
        open.push_back(panel.OpenUs);
    }
    r.Open = SpreadOf(open);
    r.Floor = SpreadOf(floor);
    r.FloorWithBar = SpreadOf(floorBar);
    return r;
}

double MeasureOpenBytes(int components, bool afterFirst) {
    if (afterFirst) {
        Circuit small(12);
        { OpenPanel first(small); }
        PumpFor(300);  // its threads ended
    }
    Circuit circuit(components);
    CensusStart();
    OpenPanel panel(circuit);
    if (GetEnvironmentVariableW(L"VARNODELT_BENCH_CENSUS", nullptr, 0) > 0) PrintHeapCensus("at open", components);
    return static_cast<double>(panel.Bytes) / components;
}

namespace {

// Type-ahead: a letter no name starts with, after the first key (which builds the names). The
// keys come within the second that keeps a search going: the letters typed grow, key by key. A
// key alone, as the system delivers it; then a key and the paint of the tip that shows its
// letters, against a floor that gives the letters to the system's tip, which paints them at once.
void MeasureKeys(HWND panel, const std::vector<std::wstring>& names, HWND floorOwner, WorkFigures& r) {
    SendMessageW(panel, WM_CHAR, L'z', 0);
    const HWND textTip = FindTextTip(panel);
    if (!textTip) std::fprintf(stderr, "no tip shows the search's letters\n");
    FloorTip tip(floorOwner);
    std::wstring typed = L"z";
    std::vector<double> key, keyPainted, keyFloor, keyFloorTip;
    for (int i = 0; i < kRepeats * 3; ++i) {
        key.push_back(Each(1, [&] { SendMessageW(panel, WM_CHAR, L'z', 0); }));
        keyPainted.push_back(Each(1, [&] {
            SendMessageW(panel, WM_CHAR, L'z', 0);
            UpdateWindow(textTip);
        }));
        typed += L"zz";
        keyFloor.push_back(FloorTypeAheadUs(names));
        keyFloorTip.push_back(FloorTypeAheadUs(names, &tip, typed));
    }
    r.TypeAhead = SpreadOf(key);
    r.TypeAheadPainted = SpreadOf(keyPainted);
    r.TypeAheadFloor = SpreadOf(keyFloor);
    r.TypeAheadFloorTip = SpreadOf(keyFloorTip);
}

// Ctrl+C, whole, as the key reaches the panel; the floor builds the text the panel copied.
void MeasureCopy(HWND panel, Circuit& circuit, const std::vector<std::wstring>& names, HWND floorOwner,
                 WorkFigures& r) {
    BYTE keys[256];
    GetKeyboardState(keys);
    std::vector<double> copy, copyFloor;
    CopyWords words;
    std::wstring copied, floorText;
    for (int i = 0; i < kRepeats; ++i) {
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        copy.push_back(Each(1, [&] { SendMessageW(panel, WM_KEYDOWN, 'C', 1); }));
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        if (i == 0) {
            copied = ClipboardText();
            words = WordsOf(copied);
        }
        copyFloor.push_back(FloorCopyUs(circuit, names, words, floorOwner, floorText));
    }
    r.CopyLength = copied.size();
    r.CopySame = !copied.empty() && floorText == copied;
    r.Copy = SpreadOf(copy);
    r.CopyFloor = SpreadOf(copyFloor);
}

// An expose of the whole client area with nothing changed, and one line down as the scroll bar's
// arrow sends it, each painted.
void MeasureScreen(HWND panel, PageWindow& floorWindow, WorkFigures& r) {
    std::vector<double> expose, exposeFloor, scroll, scrollFloor;
    for (int i = 0; i < kRepeats; ++i) {
        expose.push_back(Each(50, [&] {
            InvalidateRect(panel, nullptr, FALSE);
            UpdateWindow(panel);
        }));
        exposeFloor.push_back(Each(50, [&] {
            InvalidateRect(floorWindow.hwnd, nullptr, FALSE);
            UpdateWindow(floorWindow.hwnd);
        }));
    }
    int floorPos = 0;
    for (int i = 0; i < kRepeats; ++i) {
        scroll.push_back(Each(50, [&] {
            SendMessageW(panel, WM_VSCROLL, SB_LINEDOWN, 0);
            UpdateWindow(panel);
        }));
        scrollFloor.push_back(Each(50, [&] { ScrollFloorLine(floorWindow, floorPos); }));
    }
    r.Expose = SpreadOf(expose);
    r.ExposeFloor = SpreadOf(exposeFloor);
    r.Scroll = SpreadOf(scroll);
    r.ScrollFloor = SpreadOf(scrollFloor);
}

}  // namespace

WorkFigures MeasureWork(int components) {
    WorkFigures r;
    Circuit circuit(components);
    OpenPanel panel(circuit);
    PageWindow floorWindow;
    if (!panel.Panel) return r;
    const std::vector<std::wstring> names = PrebuiltNames(components);
    MeasureKeys(panel.Panel, names, floorWindow.hwnd, r);
    MeasureCopy(panel.Panel, circuit, names, floorWindow.hwnd, r);
    MeasureScreen(panel.Panel, floorWindow, r);
    return r;
}

}  // namespace bench
