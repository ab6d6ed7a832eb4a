// Messages to the host's main window (HostWnd), all sent synchronously, each under a handler of
// structured exceptions: one raised in the host's answer comes back as
// platform::EExternalException, the path of any other failure. Every one is sent from the thread
// that called DoClick (the panel's thread: its handlers and the end of a run too), never with
// MathMutex held, so the host may take that lock in its answer. The host may free the library
// in any answer: the call that sent it holds a reference of its own.
#pragma once

#include <windows.h>

#include <string>

namespace varnodelt {

constexpr UINT WM_HOST_LANG = WM_USER + 1;     // result: the host's language number (DoClick)
constexpr UINT WM_HOST_RUN = WM_USER + 2;      // wParam 1 start, 0 stop; the host runs or stops
constexpr UINT WM_HOST_LOG = WM_USER + 4;      // wParam the host's buffer, lParam the line kind
constexpr UINT WM_HOST_BUFFER = WM_USER + 5;   // wParam 10000; result: a buffer the host owns
constexpr UINT WM_HOST_DONE = WM_USER + 6;     // wParam the buffer, untouched by the library after
constexpr UINT WM_HOST_HELP = WM_USER + 10;    // lParam the own row

// Line kinds (lParam of WM_HOST_LOG).
constexpr LPARAM kLineNormal = 0;
constexpr LPARAM kLineRun = 3;

// Size, in bytes, of the buffer asked for with WM_HOST_BUFFER.
constexpr WPARAM kHostBufferBytes = 10000;

// Every line begins with it.
constexpr wchar_t kLinePrefix[] = L"0101;Varnodelt.dll;";

// SendMessageW to HostWnd.
LRESULT SendToHost(UINT msg, WPARAM wParam, LPARAM lParam);

// The text-line sequence: asks the host for a buffer, writes the prefix and `rest` into it
// (cut to what fits 10000 bytes with the terminating zero), sends it with `kind`, hands it
// back. A host that answers the buffer request with 0 gets nothing more: the line is dropped.
void SendLine(const std::wstring& rest, LPARAM kind = kLineNormal);

}  // namespace varnodelt
