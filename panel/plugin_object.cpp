#include "panel/plugin_object.h"

#include "boundary/guard.h"
#include "boundary/host_messages.h"
#include "boundary/module_state.h"
#include "panel/fen_varnodelt.h"
#include "platform/module/application.h"

namespace varnodelt {

TFenVarnodelt* FenVarnodelt = nullptr;

namespace {
PanelMaker panelMaker = nullptr;

// FenVarnodelt as DoClick on another host thread sees it, while the panel's own thread may be
// deleting it: written and read across threads under this lock, which no one holds across a call.
SRWLOCK panelLock = SRWLOCK_INIT;

void SetOpenPanel(TFenVarnodelt* panel) {
    AcquireSRWLockExclusive(&panelLock);
    FenVarnodelt = panel;
    ReleaseSRWLockExclusive(&panelLock);
}

struct PanelSeen {
    HWND window = nullptr;
    DWORD thread = 0;  // the window's; 0 when it is no window (any more)
};

PanelSeen SeeOpenPanel() {
    PanelSeen seen;
    AcquireSRWLockShared(&panelLock);
    if (FenVarnodelt != nullptr) seen.window = FenVarnodelt->Handle();
    if (seen.window != nullptr) seen.thread = GetWindowThreadProcessId(seen.window, nullptr);
    ReleaseSRWLockShared(&panelLock);
    return seen;
}

// One DoClick at a time decides on the panel and opens it, whichever host thread calls; another
// call meanwhile (another thread's, or one from the host's answer to a message of this one)
// opens nothing. Never waited for: the deciding call may be waiting for that thread's answer.
SRWLOCK openingLock = SRWLOCK_INIT;

class OpeningGate {
public:
    OpeningGate() : held_(TryAcquireSRWLockExclusive(&openingLock) != FALSE) {}
    ~OpeningGate() {
        if (held_) ReleaseSRWLockExclusive(&openingLock);
    }
    OpeningGate(const OpeningGate&) = delete;
    OpeningGate& operator=(const OpeningGate&) = delete;
    bool Held() const { return held_; }

private:
    bool held_;
};

// The panel's window is another thread's: brought forward from here without waiting for it.
void BringForwardFromAnotherThread(HWND window) {
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
}

// A panel whose window went unnoticed, before it was whole or because the thread that made it
// ended (the system destroys a thread's windows without a message): no panel any more. Its run is
// stopped as the button would stop it, from this thread, and it goes.
void DropVanishedPanel() {
    TFenVarnodelt* gone = FenVarnodelt;
    if (gone == nullptr) return;
    const HWND window = gone->Handle();
    if (window != nullptr && IsWindow(window)) return;
    // No last message gave the window's module reference back.
    if (window != nullptr) platform::ReleaseModuleOfWindow(window);
    gone->WindowGone();  // the panel at work stops its run and goes
    if (FenVarnodelt == gone) delete gone;
}

}  // namespace

void SetPanelMaker(PanelMaker make) { panelMaker = make; }

void ForgetPanel(TFenVarnodelt* panel) {
    AcquireSRWLockExclusive(&panelLock);
    if (FenVarnodelt == panel) FenVarnodelt = nullptr;
    ReleaseSRWLockExclusive(&panelLock);
}

void ResetPanelState() {
    FenVarnodelt = nullptr;
    panelMaker = nullptr;
}

TUtilLog::TUtilLog(std::wstring ACaption, uint64_t ABitmap) : fCaption(std::move(ACaption)), fBitmap(ABitmap) {}

TUtilLog::~TUtilLog() = default;

// Every method runs on the host's thread that calls it. Only DoClick reaches out (it sends to the
// host's window and calls the sibling libraries): the others are GuardedLocal.
HRESULT STDMETHODCALLTYPE TUtilLog::QueryInterface(REFIID riid, void** object) {
    return GuardedLocal([&] { return Query(riid, object); });
}

HRESULT TUtilLog::Query(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    // IUtilLog has the all-zero identifier.
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, GUID_NULL)) {
        AddRef();
        *object = static_cast<IUtilLog*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TUtilLog::AddRef() {
    return GuardedLocal([&] { return ++refCount_; });
}

ULONG STDMETHODCALLTYPE TUtilLog::Release() {
    return GuardedLocal([&] {
        const ULONG count = --refCount_;
        if (count == 0) delete this;
        return count;
    });
}

void STDMETHODCALLTYPE TUtilLog::DoClick(uint64_t H, uint16_t i, PTAc* A, TabDll* TBDll, PTPa* Parm,
                                         const wchar_t* /*LPElNam: never read*/) {
    Guarded([&] { varnodelt::DoClick(H, i, A, TBDll, Parm); });
}

const wchar_t* STDMETHODCALLTYPE TUtilLog::Caption() {
    return GuardedLocal([&] { return fCaption.c_str(); });
}

uint64_t STDMETHODCALLTYPE TUtilLog::Bitmap() {
    return GuardedLocal([&] { return fBitmap; });
}

IUtilLog** CreatePlugin(IUtilLog** plugin) {
    const auto bitmap = reinterpret_cast<uint64_t>(LoadBitmapW(ThisModule(), L"IMAGE0"));
    auto* object = new TUtilLog(L"Varnodelt", bitmap);
    object->AddRef();
    IUtilLog* previous = *plugin;
    *plugin = object;
    if (previous != nullptr) previous->Release();
    return plugin;
}

void DoClick(uint64_t H, uint16_t i, PTAc* A, TabDll* TBDll, PTPa* Parm) {
    if (i == 0) {
        SendLine(L" i=0, error = 1");
        return;
    }
    if (OwnRow != -1) {
        if (OwnRow == 0) return;
        if (TableRef<TabLibDll>(TBDll)[OwnRow].Activate == 1) return;
    }
    const LRESULT lang = SendToHost(WM_HOST_LANG, 0, 0);
    if (lang < 0 || lang > 65535) throw platform::ERangeError();
    NumLg = static_cast<uint16_t>(lang);
    if (NumLg == 0) {
        SendLine(L" NumLg=0, error = 2");
        return;
    }

    const OpeningGate gate;
    if (!gate.Held()) return;
    // One panel at most, whichever thread asks: another thread's live one is brought forward.
    const PanelSeen seen = SeeOpenPanel();
    if (seen.thread != 0 && seen.thread != GetCurrentThreadId()) {
        BringForwardFromAnotherThread(seen.window);
        return;
    }
    DropVanishedPanel();
    // This thread's: a running or stopping one is brought forward and kept; a stopped one is
    // closed, so that the new panel is built from the tables handed over now.
    if (FenVarnodelt != nullptr) {
        if (FenVarnodelt->Busy()) {
            FenVarnodelt->BringToFront();
            return;
        }
        TFenVarnodelt* previous = FenVarnodelt;
        previous->Close();
        if (FenVarnodelt == previous) delete previous;
    }

    OpenPanel(H, i, A, TBDll, Parm);
}

namespace {

// What DoClick stores for a new panel, put back as it was when the panel cannot be made (an
// owner that is not a window, no memory): the failed call leaves nothing behind.
struct StoredForPanel {
    TableRef<TabLibDll> dll = RefDll;
    uint16_t count = CompoCount;
    HWND owner = platform::Application.Handle;
    TableRef<AComposant> components = RefAc;
    TableRef<double> parameters = RefPa;

    void Restore() const {
        RefDll = dll;
        CompoCount = count;
        platform::Application.Handle = owner;
        RefAc = components;
        RefPa = parameters;
        TabVisu.Clear();
        SetOpenPanel(nullptr);
    }
};

}  // namespace

void OpenPanel(uint64_t H, uint16_t i, PTAc* A, TabDll* TBDll, PTPa* Parm) {
    const StoredForPanel before;
    SetOpenPanel(nullptr);
    try {
        RefDll = TableRef<TabLibDll>(TBDll);
        CompoCount = i;
        platform::Application.Handle = reinterpret_cast<HWND>(H);
        RefAc = TableRef<AComposant>(A);
        RefPa = TableRef<double>(Parm);
        if (panelMaker == nullptr) throw platform::Exception(L"No panel maker");
        SetOpenPanel(panelMaker());
        // Its window destroyed while it was being made: a failure, not a panel.
        if (FenVarnodelt->Handle() == nullptr) throw platform::Exception(L"The panel's window is gone");
        FenVarnodelt->Show();
    } catch (...) {
        // A panel made but not shown is closed with it.
        delete FenVarnodelt;
        before.Restore();
        throw;
    }
}

}  // namespace varnodelt
