/*
 * Resolves colour values to ones GDI can draw with, and replaces them by system colours while high
 * contrast is on. PartColor asks HighContrast on each call, which reads the system once and then
 * answers from a cached flag until RereadHighContrast refreshes it.
 */
#include "platform/controls/color.h"

#include <atomic>

namespace platform {

namespace {

// -1: not read yet; 0 or 1 the system's; the seam's value while a test gives one.
std::atomic<int> g_highContrast{-1};
std::atomic<int> g_forTesting{-1};

int ReadSystemHighContrast() {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON) ? 1 : 0;
}

}  // namespace

COLORREF ColorToRGB(TColor color) {
    // For example 0x80000008 gives index 8, COLOR_WINDOWTEXT.
    if ((color & 0xFF000000u) == 0x80000000u) return GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0x00FFFFFFu;
}

bool HighContrast() {
    // A test's value wins without touching the cached one, which counts again once the test's is
    // cleared.
    if (const int given = g_forTesting.load(); given >= 0) return given != 0;
    int on = g_highContrast.load();
    if (on < 0) g_highContrast.store(on = ReadSystemHighContrast());
    return on != 0;
}

void RereadHighContrast() { g_highContrast.store(ReadSystemHighContrast()); }

void SetHighContrastForTesting(std::optional<bool> on) { g_forTesting.store(on ? (*on ? 1 : 0) : -1); }

COLORREF PartColor(TPart part, COLORREF own) {
    if (!HighContrast()) return own;
    switch (part) {
        case TPart::Back: return GetSysColor(COLOR_WINDOW);
        case TPart::Text: return GetSysColor(COLOR_WINDOWTEXT);
        case TPart::Lit: return GetSysColor(COLOR_HIGHLIGHT);
        case TPart::Gray: return GetSysColor(COLOR_GRAYTEXT);
        case TPart::Face: return GetSysColor(COLOR_BTNFACE);
    }
    // Reached only by a value outside the enumerators.
    return own;
}

}  // namespace platform
