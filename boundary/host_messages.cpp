/*
 * Sends messages to the host window and builds each log line from three of them: ask for a buffer,
 * send it filled, hand it back.
 */
#include "boundary/host_messages.h"

#include <algorithm>
#include <cstring>

#include "boundary/module_state.h"
#include "platform/module/foreign_call.h"

namespace varnodelt {

LRESULT SendToHost(UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND host = HostWnd;
    return platform::Contained([&] { return SendMessageW(host, msg, wParam, lParam); });
}

void SendLine(const std::wstring& rest, LPARAM kind) {
    auto* buffer = reinterpret_cast<wchar_t*>(SendToHost(WM_HOST_BUFFER, kHostBufferBytes, 0));
    if (buffer == nullptr) return;
    const std::wstring line = kLinePrefix + rest;
    // 10000 bytes hold 5000 two-byte characters; one is kept for the zero, so a longer line is cut
    // to 4999.
    const size_t room = kHostBufferBytes / sizeof(wchar_t) - 1;
    const size_t n = std::min(line.size(), room);
    std::memcpy(buffer, line.data(), n * sizeof(wchar_t));
    buffer[n] = L'\0';
    SendToHost(WM_HOST_LOG, reinterpret_cast<WPARAM>(buffer), kind);
    SendToHost(WM_HOST_DONE, reinterpret_cast<WPARAM>(buffer), 0);
}

}  // namespace varnodelt
