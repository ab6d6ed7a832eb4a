/*
 * Plays the host application around the plug-in: it loads the libraries, fills the tables they
 * share, opens a main window and answers the messages the plug-in sends there. LoadLibraries comes
 * first because BuildTables stores the module handles, and Introduce needs both the tables and the
 * windows from CreateWindows, since it passes them to the plug-in's exports. After that, a click
 * on the button leads through OnMessage to OpenPanel, and a run request starts or stops the
 * simulation on the same component array. Text buffers are lent out by one message and taken back
 * by another, with the open ones kept in a set.
 */
#include "demo/host/host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "hostkit/records.h"

namespace demohost {

using namespace varnodelt;

namespace {

constexpr wchar_t kMainClass[] = L"VarnodeltDemoHost";
constexpr wchar_t kAppClass[] = L"VarnodeltDemoApplication";
// Ties the button to its WM_COMMAND and WM_DRAWITEM messages.
constexpr int kButtonId = 100;

// Library numbers of the table's rows; a component carries its library's in RComposant.
constexpr uint32_t kMathsNumber = 1, kCompoNumber = 2, kPluginNumber = 3;
constexpr uint16_t kParameterSlot = 8;  // Operat bit: the row's library gets 30 parameters

TabLibDll Row(const wchar_t* name, HMODULE module, uint32_t composant, uint16_t operat) {
    return hostkit::Row(name, reinterpret_cast<uint64_t>(module), composant, operat);
}

// Keeps the trailing separator so that a file name can be appended directly: "C:\demo\host.exe"
// gives "C:\demo\".
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    const size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : folder.substr(0, slash + 1);
}

// A counted 8-bit text (byte 0 the length) as the plug-in writes it.
std::wstring Counted(const uint8_t* text) {
    // Each byte becomes one wide character without a code page: the bytes 3, 'a', 'b', 'c' give
    // "abc".
    return std::wstring(text + 1, text + 1 + text[0]);
}

}  // namespace

// The length is passed explicitly, so no terminator is converted or written. The flush makes each
// line appear at once, also when the output goes to a pipe.
void PrintLine(const std::wstring& line) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), utf8.data(), n, nullptr, nullptr);
    utf8 += '\n';
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

// The order matters. The simulation stops before the components it was given go away, the bitmaps
// go back through the plug-in's own SupImage, and the font is deleted only after the windows that
// use it. Buffers the plug-in never handed back are freed here.
Host::~Host() {
    simulation_.Stop();
    if (auto supImage = plugin_ ? Export<SupImageFn>("SupImage") : nullptr) {
        if (paramBitmap_) supImage(&paramBitmap_);
        if (objectBitmap_) supImage(&objectBitmap_);
    }
    if (object_) object_->Release();
    for (void* b : buffers_) delete[] static_cast<wchar_t*>(b);
    if (main_) DestroyWindow(main_);
    if (app_) DestroyWindow(app_);
    if (font_) DeleteObject(font_);
    // The libraries stay loaded: a panel of the plug-in may still be on the screen.
}

bool Host::LoadLibraries(std::wstring& error) {
    const std::wstring folder = ProgramFolder();
    struct {
        const wchar_t* name;
        HMODULE* module;
    } wanted[] = {{L"varnodelt.dll", &plugin_}, {L"trilvane.dll", &maths_}, {L"democompo.dll", &compo_}};
    // Stops at the first library that does not load; those before it stay loaded and keep their
    // handles.
    for (auto& w : wanted) {
        *w.module = LoadLibraryW((folder + w.name).c_str());
        if (*w.module == nullptr) {
            error = L"cannot load " + folder + w.name + L" (error " + std::to_wstring(GetLastError()) + L")";
            return false;
        }
    }
    return true;
}

// Must run after LoadLibraries, because the rows store the module handles, and before Introduce,
// which passes the tables on.
void Host::BuildTables(const Circuit& circuit) {
    circuit_ = circuit;
    // The used rows, then rows without a handle, as a host's table has room to spare.
    table_.Replace(6);
    table_[0] = Row(L"trilvane.dll", maths_, kMathsNumber, 0);
    table_[1] = Row(L"democompo.dll", compo_, kCompoNumber, 0);
    table_[2] = Row(L"varnodelt.dll", plugin_, kPluginNumber, kParameterSlot);
    ownRow_ = 2;
    // One slot of 30 parameters makes ParamIndex() 30, so the plug-in's values begin at
    // parameters_[30].
    ownSlots_ = 1;

    components_.Replace(circuit.size());
    for (size_t i = 0; i < circuit.size(); ++i) {
        const Part& p = circuit[i];
        AComposant& c = components_[i];
        // This number, not the row index, links a component to its library: maths is number 1 in
        // row 0, components number 2 in row 1.
        c.RComposant = p.library == Library::Maths ? kMathsNumber : kCompoNumber;
        c.RNumCompo = p.number;
        std::wmemcpy(c.RTypCompo, p.name.data(), std::min<size_t>(p.name.size(), 10));
        c.RangCompo = p.rank;
        // Eight components to a line, 60 apart: component 9 sits at x = 40 + 60 x 1 = 100 and y =
        // 40 + 60 x 1 = 100.
        c.RX = 40 + 60 * static_cast<int32_t>(i % 8);
        c.RY = 40 + 60 * static_cast<int32_t>(i / 8);
        if (p.settings) demoparts::StoreFreePart(c, *p.settings);
    }
    parameters_.Replace(200);
}

// Gives false when a class cannot be registered, which includes a name already registered in this
// process, or when one of the two top-level windows cannot be made.
bool Host::CreateWindows(bool show) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows expects a system colour used as a class brush to be passed as its index plus 1.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kMainClass;
    if (!RegisterClassW(&wc)) return false;
    WNDCLASSW ac{};
    ac.lpfnWndProc = DefWindowProcW;
    ac.hInstance = instance;
    ac.lpszClassName = kAppClass;
    if (!RegisterClassW(&ac)) return false;

    // The application window owns the plug-in's forms and is never shown.
    app_ = CreateWindowExW(0, kAppClass, L"Varnodelt demo", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    // `this` travels as the creation parameter, and MainProc picks it up at WM_NCCREATE.
    main_ = CreateWindowExW(mirrored_ ? WS_EX_LAYOUTRTL : 0, kMainClass, L"Varnodelt demo host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20, 600,
                            440, nullptr, nullptr, instance, this);
    if (!app_ || !main_) return false;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // Kept for the host's lifetime: the controls below do not own it, and DrawButton selects it on
    // each paint.
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    button_ = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 10, 10, 150, 34,
                              main_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
    info_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 200, 10, 380, 34, main_, nullptr,
                            instance, nullptr);
    // Stays empty until Introduce sets the bitmap that GetParam delivers.
    paramPicture_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 172, 14, 16, 16, main_,
                                    nullptr, instance, nullptr);
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, 10, 54,
                            570, 340, main_, nullptr, instance, nullptr);
    for (HWND w : {button_, info_, list_}) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // A list box does not measure its own lines; without this extent the horizontal scroll bar
    // would not show for long ones.
    SendMessageW(list_, LB_SETHORIZONTALEXTENT, 1200, 0);
    Layout();
    if (show) {
        ShowWindow(main_, SW_SHOWNORMAL);
        UpdateWindow(main_);
    }
    return true;
}

// All exports are looked up before the first call, so a library that lacks one is turned down
// before it has been called at all. SupImage is only checked here; the destructor uses it.
bool Host::Introduce(std::wstring& error) {
    const auto identity = Export<IdentityFn>("Identity");
    const auto getTypOp = Export<GetTypOpFn>("GetTypOp");
    const auto getParam = Export<GetParamFn>("GetParam");
    const auto zOzavoza = Export<ZOzavozaFn>("ZOzavoza");
    const auto createPlugin = Export<CreatePluginFn>("CreatePlugin");
    if (!identity || !getTypOp || !getParam || !zOzavoza || !createPlugin || !Export<SupImageFn>("SupImage")) {
        error = L"varnodelt.dll lacks one of its exports";
        return false;
    }

    // 256 bytes each: the length byte and up to 255 characters.
    uint8_t texts[5][256] = {};
    identity(texts[0], 255, texts[1], 255, texts[2], 255, texts[3], 255, texts[4], 255);
    const wchar_t* labels[5] = {L"description", L"author", L"version", L"web", L"name"};
    for (int k = 0; k < 5; ++k) Say(L"Identity " + std::wstring(labels[k]) + L": " + Counted(texts[k]));
    Say(L"GetTypOp: " + std::to_wstring(getTypOp()));

    wchar_t param[64] = {};
    // The bitmap handle is kept in paramBitmap_ because it has to go back through SupImage at the
    // end.
    getParam(param, 64, &paramBitmap_, language_);
    Say(L"GetParam: \"" + std::wstring(param) + L"\"");
    SendMessageW(paramPicture_, STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(paramBitmap_));

    // The plug-in gets the table itself, so the Divers value printed next is what the row holds
    // after the call.
    zOzavoza(reinterpret_cast<uint64_t>(app_), reinterpret_cast<uint64_t>(main_), language_, table_.Ref());
    Say(L"ZOzavoza: language " + std::to_wstring(language_) + L", own row " + std::to_wstring(ownRow_) +
        L" marked " + std::to_wstring(table_[ownRow_].Divers));

    using MathLockFn = uint64_t (*)();
    const auto mathLock =
        reinterpret_cast<MathLockFn>(reinterpret_cast<void*>(GetProcAddress(maths_, "MathLock")));
    if (!mathLock) {
        error = L"trilvane.dll lacks MathLock";
        return false;
    }
    // Kept for later: a run request passes this handle to the simulation.
    mutex_ = reinterpret_cast<HANDLE>(mathLock());

    createPlugin(&object_);
    if (object_ == nullptr) {
        error = L"CreatePlugin gave no object";
        return false;
    }
    // Caption and bitmap are fetched once and kept, so that painting the button does not call into
    // the plug-in.
    caption_ = object_->Caption();
    objectBitmap_ = object_->Bitmap();
    Say(L"CreatePlugin: \"" + caption_ + L"\"");
    // The button may have been painted already without caption or bitmap, so it is drawn again.
    InvalidateRect(button_, nullptr, TRUE);

    // Fetched once, after the tables are filled; each simulation start uses this same result.
    visuals_ = DescribeComponents(*table_.Ref(), *components_.Ref(),
                                  components_.Length(), parameters_.Ref());
    std::wstring info = L"Identity: " + Counted(texts[4]) + L" " + Counted(texts[2]) + L" - " + Counted(texts[0]) +
                        L"\r\nParameter: " + param + L"    Circuit: " + std::to_wstring(components_.Length()) +
                        L" components";
    SetWindowTextW(info_, info.c_str());
    return true;
}

// Does nothing until Introduce has obtained the object. The panel gets references to the host's
// own arrays, the same components the simulation works on.
void Host::OpenPanel() {
    if (object_ == nullptr) return;
    object_->DoClick(reinterpret_cast<uint64_t>(app_), static_cast<uint16_t>(components_.Length()), components_.Ref(),
                     table_.Ref(), parameters_.Ref(), nullptr);
}

// Without a list box, before CreateWindows or after WM_DESTROY, the line goes to standard output
// alone. LB_ADDSTRING returns the new line's index, which then scrolls it into view.
void Host::Say(const std::wstring& line) {
    PrintLine(L"host: " + line);
    if (list_) {
        const LRESULT at = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
    }
}

HWND Host::PanelWindow() const {
    struct Search {
        const Host* host;
        HWND found;
    } search{this, nullptr};
    // The callback captures nothing, as a Windows callback must, so the host and the result travel
    // through `search`. Returning FALSE ends the enumeration at the first match; with no match the
    // result stays null.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (w == s->host->main_ || w == s->host->app_ || !IsWindowVisible(w)) return TRUE;
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            if (wcscmp(cls, L"#32770") == 0) return TRUE;  // a message box
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring Host::PluginText(uint16_t n) const {
    // The resource number is language x 1000 + n: text 34 in language 12 is 12034, and if that is
    // missing, 9034 is tried.
    for (const UINT lang : {static_cast<UINT>(language_), 9u}) {
        const wchar_t* text = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself
        // instead of copying it. That text need not end in a zero, so the returned length sets its
        // end.
        const int length = LoadStringW(plugin_, lang * 1000 + n, reinterpret_cast<LPWSTR>(&text), 0);
        if (length > 0 && text != nullptr) return std::wstring(text, static_cast<size_t>(length));
    }
    return {};
}

void Host::Layout() {
    RECT r{};
    GetClientRect(main_, &r);
    // The 64 is the top offset of 54 plus a margin of 10 below. WM_SIZE may arrive while there is
    // no list box, hence the test.
    if (list_) MoveWindow(list_, 10, 54, r.right - 20, r.bottom - 64, TRUE);
}

// The button is owner-drawn, so its frame, picture, caption and focus mark all come from here.
// While it is pressed, picture and caption move by one pixel.
void Host::DrawButton(const DRAWITEMSTRUCT& item) {
    RECT r = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    DrawFrameControl(item.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    const int shift = pushed ? 1 : 0;
    int x = r.left + 10 + shift;
    if (objectBitmap_) {
        BITMAP info{};
        GetObjectW(reinterpret_cast<HGDIOBJ>(objectBitmap_), sizeof info, &info);
        HDC source = CreateCompatibleDC(item.hDC);
        HGDIOBJ old = SelectObject(source, reinterpret_cast<HGDIOBJ>(objectBitmap_));
        // Centres the picture: in a button 34 high, a 16-pixel bitmap starts at (0 + 34 - 16) / 2
        // = 9.
        const int y = (r.top + r.bottom - info.bmHeight) / 2 + shift;
        BitBlt(item.hDC, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        // The old bitmap goes back before the DC is deleted, which frees the plug-in's bitmap to
        // be selected again at the next paint.
        SelectObject(source, old);
        DeleteDC(source);
        // The caption starts 8 pixels after the picture; without a picture it takes the picture's
        // place.
        x += info.bmWidth + 8;
    }
    RECT text{x, r.top + shift, r.right - 4, r.bottom + shift};
    SetBkMode(item.hDC, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(item.hDC, font_);
    DrawTextW(item.hDC, caption_.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SelectObject(item.hDC, oldFont);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = r;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(item.hDC, &focus);
    }
}

// Windows sends some messages before WM_NCCREATE has stored the host pointer; those find null and
// get the default handling.
LRESULT CALLBACK Host::MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->OnMessage(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Host::OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_HOST_LANG: return language_;
        case WM_HOST_RUN:
            // Recorded whatever the value; only 1 starts a run, and anything else stops it.
            runRequests_.push_back(wp);
            if (wp == 1) {
                simulation_.Start(mutex_, components_.Ref(), visuals_);
                Say(L"simulation started");
            } else {
                simulation_.Stop();
                Say(L"simulation stopped after " + std::to_wstring(simulation_.Passes()) + L" passes");
            }
            return 0;
        case WM_HOST_BUFFER: {
            // 10000 bytes, zeroed, until the plug-in hands the buffer back.
            auto* buffer = new wchar_t[kHostBufferBytes / sizeof(wchar_t)]();
            // The set holds the buffers still out: WM_HOST_DONE takes them off, and the destructor
            // frees what is left.
            buffers_.insert(buffer);
            ++buffersGiven_;
            return reinterpret_cast<LRESULT>(buffer);
        }
        case WM_HOST_DONE: {
            auto* buffer = reinterpret_cast<wchar_t*>(wp);
            // Only a pointer found in the set is freed. One that was never lent, or has already
            // come back, is left alone and merely noted in strayBuffer_.
            if (buffers_.erase(buffer))
                delete[] buffer;
            else
                strayBuffer_ = true;
            return 0;
        }
        case WM_HOST_LOG: {
            std::wstring text;
            if (wp != 0) {
                const auto* p = reinterpret_cast<const wchar_t*>(wp);
                // Reading is limited to the size of one buffer, so a text that fills it without a
                // terminator still ends there. The text is copied and the buffer stays lent until
                // WM_HOST_DONE.
                text.assign(p, wcsnlen(p, kHostBufferBytes / sizeof(wchar_t)));
            }
            lines_.push_back({text, lp});
            PrintLine(L"log[" + std::to_wstring(lp) + L"]: " + text);
            if (list_) {
                const LRESULT at = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
                SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
            }
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            // Taken last, so the time includes printing the line and adding it to the list.
            lines_.back().handled = now.QuadPart;
            return 0;
        }
        case WM_HOST_HELP: {
            helpRows_.push_back(lp);
            std::wstring name;
            // The row comes from the message, so it is checked against the table before use;
            // outside it the name stays empty.
            if (lp >= 0 && static_cast<size_t>(lp) < table_.Length()) name = FieldText(table_[lp].Name);
            Say(L"help asked by row " + std::to_wstring(lp) + L" (" + name + L")");
            return 0;
        }
        case WM_COMMAND:
            if (LOWORD(wp) == kButtonId && HIWORD(wp) == BN_CLICKED) OpenPanel();
            return 0;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            // Other control numbers fall through to the default handling.
            if (item->CtlID == kButtonId) {
                DrawButton(*item);
                return TRUE;
            }
            break;
        }
        case WM_SIZE: Layout(); return 0;
        case WM_CLOSE:
            // The panel goes first, and it refuses to close during a run.
            if (simulation_.Running()) {
                Say(L"stop the run on the panel before quitting");
                return 0;
            }
            // SendMessageW returns only after the panel has handled its WM_CLOSE, so that is done
            // before the main window is destroyed.
            if (HWND panel = PanelWindow()) SendMessageW(panel, WM_CLOSE, 0, 0);
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            // Destroying the main window destroys its children too. Clearing the handles keeps the
            // destructor from destroying main_ again and sends later Say lines to standard output
            // only.
            main_ = list_ = button_ = info_ = paramPicture_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace demohost
