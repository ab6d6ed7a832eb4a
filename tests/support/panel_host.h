// The plug-in object as a host written in C reaches it, and the open panel's windows as a user's
// tools find them: the panel, the field over a control, the panel's tips.
#pragma once

#include <windows.h>

#include <string>

#include "boundary/host_records.h"
#include "hostkit/pump.h"
#include "platform/popups/text_tip.h"

namespace testhost {

using namespace varnodelt;

struct UtilLogVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(void* self, const GUID* iid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(void* self);
    ULONG(STDMETHODCALLTYPE* Release)(void* self);
    void(STDMETHODCALLTYPE* DoClick)(void* self, uint64_t H, uint16_t i, PTAc* A, TabDll* TBDll, PTPa* Parm,
                                     const wchar_t* LPElNam);
    const wchar_t*(STDMETHODCALLTYPE* Caption)(void* self);
    uint64_t(STDMETHODCALLTYPE* Bitmap)(void* self);
};
inline const UtilLogVtbl& V(void* object) { return **static_cast<const UtilLogVtbl**>(object); }

// The panel of this thread (its window class), or none.
inline HWND FindPanel() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM out) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (wcscmp(cls, L"VarnodeltPlatformForm") != 0) return TRUE;
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The visible top-level window of this thread that is not the test host's: the open panel.
inline HWND PanelWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM out) -> BOOL {
        wchar_t text[64] = {};
        GetWindowTextW(w, text, 64);
        if (IsWindowVisible(w) && wcscmp(text, L"Test host") != 0) {
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The panel's tooltip window: the hover tip, or (balloon) the one that tells why a text was refused.
inline HWND FindTip(HWND panel, bool balloon) {
    struct Search {
        HWND panel, found;
        bool balloon;
    } s{panel, nullptr, balloon};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(p);
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (wcscmp(cls, L"tooltips_class32") != 0 || GetWindow(w, GW_OWNER) != s.panel) return TRUE;
        if (((GetWindowLongW(w, GWL_STYLE) & 0x40) != 0) != s.balloon) return TRUE;  // TTS_BALLOON
        s.found = w;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The panel's tip of a passing text (a search's letters), shown or not; nullptr before its first.
inline HWND FindTextTip(HWND panel) { return hostkit::FindThreadWindow(platform::kTextTipClass, panel); }

inline std::wstring WindowText(HWND w) {
    wchar_t text[512] = {};
    GetWindowTextW(w, text, 512);
    return text;
}

// The locale's decimal separator in place of each '.' of `text`.
inline std::wstring Localised(std::wstring text) {
    wchar_t sep[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8);
    for (wchar_t& c : text)
        if (c == L'.') c = sep[0];
    return text;
}

}  // namespace testhost
