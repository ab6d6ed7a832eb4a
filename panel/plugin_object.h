// The plug-in object that the host obtains with CreatePlugin and opens the panel through.
#pragma once

#include <atomic>
#include <string>

#include "boundary/host_records.h"

namespace varnodelt {

// TUtilLog: reference counted as the class library's interfaced objects are (a new object has
// the count 0; the Release that brings it to 0 destroys it). Every method runs on the host's
// thread that calls it; the tables DoClick is given stay the host's (the panel reads them through
// the host's variables for as long as it lives); Caption's text is the object's, valid while it
// lives; Bitmap's picture is the host's.
class TUtilLog final : public IUtilLog {
public:
    TUtilLog(std::wstring ACaption, uint64_t ABitmap);
    // The bitmap is the host's: it is never deleted here.
    ~TUtilLog();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    void STDMETHODCALLTYPE DoClick(uint64_t H, uint16_t i, PTAc* A, TabDll* TBDll, PTPa* Parm,
                                   const wchar_t* LPElNam) override;
    const wchar_t* STDMETHODCALLTYPE Caption() override;
    uint64_t STDMETHODCALLTYPE Bitmap() override;

private:
    HRESULT Query(REFIID riid, void** object);
    std::atomic<ULONG> refCount_{0};
    std::wstring fCaption;
    uint64_t fBitmap;
};

class TFenVarnodelt;


// What DoClick makes a panel with: set by the library's entry (the panel at work lives in the
// layer above this one). Without one, DoClick fails with nothing opened.
using PanelMaker = TFenVarnodelt* (*)();
void SetPanelMaker(PanelMaker make);

// The open panel forgotten (not closed) and the maker cleared: a freshly loaded library's state.
void ResetPanelState();

// A new plug-in object with a new IMAGE0 bitmap, stored in the host's variable.
IUtilLog** CreatePlugin(IUtilLog** plugin);

// DoClick's steps; range errors leave as platform::ERangeError (the object's entry guards them).
void DoClick(uint64_t H, uint16_t i, PTAc* A, TabDll* TBDll, PTPa* Parm);
// The new panel from the tables handed over; on a failure nothing of it stays stored.
void OpenPanel(uint64_t H, uint16_t i, PTAc* A, TabDll* TBDll, PTPa* Parm);

}  // namespace varnodelt
