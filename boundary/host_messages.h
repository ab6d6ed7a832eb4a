// Messages to the host's main window (HostWnd), all sent synchronously, each under a handler of
// structured exceptions: one raised in the host's answer comes back as
// platform::EExternalException, the path of any other failure.
#pragma once

#include <windows.h>

#include <string>

namespace varnodelt {

constexpr UINT WM_HOST_LANG = WM_USER + 1;     // result: the host's language number
constexpr UINT WM_HOST_RUN = WM_USER + 2;      // wParam 1 start, 0 stop
constexpr UINT WM_HOST_LOG = WM_USER + 4;      // wParam the buffer, lParam the line kind
constexpr UINT WM_HOST_BUFFER = WM_USER + 5;   // wParam 10000; result: a writable buffer
constexpr UINT WM_HOST_DONE = WM_USER + 6;     // wParam the buffer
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
