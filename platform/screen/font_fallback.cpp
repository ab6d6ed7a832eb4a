/*
 * Chooses a font face by measurement: each candidate is selected into a memory DC and the sample's
 * units without a glyph are counted. FallbackFace measures the preferred face first, then walks
 * the script's list, passing every name through Installed before MissingIn creates a font from it.
 * MissingIn leaves the counting to MissingGlyphs, which works on whatever font the DC holds at the
 * time. One DC serves the whole search, so each measurement has to put the old font back.
 */
#include "platform/screen/font_fallback.h"

#include <span>
#include <vector>

#include "platform/text/reading_order.h"

namespace platform {

namespace {

// The system's own faces for the script first, then those of free font packages, which a system
// without the former (Wine on a Linux machine) may have.
constexpr const wchar_t* kLatin[] = {L"Microsoft Sans Serif", L"Tahoma", L"Segoe UI", L"DejaVu Sans", L"Noto Sans",
                                     L"FreeSans"};
constexpr const wchar_t* kArabic[] = {L"Microsoft Sans Serif", L"Tahoma",           L"Segoe UI", L"DejaVu Sans",
                                      L"Noto Sans Arabic UI",  L"Noto Sans Arabic", L"FreeSans"};
constexpr const wchar_t* kHebrew[] = {L"Microsoft Sans Serif", L"Tahoma",   L"Segoe UI", L"DejaVu Sans",
                                      L"Noto Sans Hebrew",     L"FreeSans"};
constexpr const wchar_t* kDevanagari[] = {L"Nirmala UI", L"Mangal", L"Lohit Devanagari", L"Noto Sans Devanagari UI",
                                          L"Noto Sans Devanagari", L"FreeSans"};
constexpr const wchar_t* kJapanese[] = {L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic", L"Noto Sans CJK JP",
                                        L"IPAGothic",    L"VL Gothic", L"WenQuanYi Micro Hei"};
constexpr const wchar_t* kTraditionalChinese[] = {L"Microsoft JhengHei UI", L"Microsoft JhengHei", L"PMingLiU",
                                                  L"Noto Sans CJK TC", L"AR PL UMing TW", L"WenQuanYi Micro Hei"};

std::span<const wchar_t* const> FacesOf(TScript script) {
    switch (script) {
        case TScript::Arabic: return kArabic;
        case TScript::Hebrew: return kHebrew;
        case TScript::Devanagari: return kDevanagari;
        case TScript::Japanese: return kJapanese;
        case TScript::TraditionalChinese: return kTraditionalChinese;
        // Latin and Cyrillic both end here and share one list.
        default: return kLatin;
    }
}

int CALLBACK Found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration, as a single match is enough.
    return 0;
}

// Asked by its own name: a face the system would only substitute is not installed.
bool Installed(HDC dc, const wchar_t* face) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(dc, &lf, &Found, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// A font that cannot be created counts as missing the whole sample, so it can never beat another
// face.
size_t MissingIn(HDC dc, const std::wstring& face, int height, std::wstring_view sample) {
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    if (!font) return sample.size();
    HGDIOBJ old = SelectObject(dc, font);
    const size_t missing = MissingGlyphs(dc, sample);
    // The old font goes back first, because GDI does not delete a font still selected into a DC.
    SelectObject(dc, old);
    DeleteObject(font);
    return missing;
}

}  // namespace

size_t MissingGlyphs(HDC dc, std::wstring_view text) {
    if (text.empty()) return 0;
    std::vector<WORD> glyphs(text.size());
    // The flag makes GDI write 0xFFFF for a character without a glyph; otherwise it would give the
    // font's default glyph, which cannot be told from a real one.
    if (GetGlyphIndicesW(dc, text.data(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) ==
        GDI_ERROR)
        return text.size();
    size_t missing = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Controls and marks of layout have no glyph of their own in any face.
        const wchar_t c = text[i];
        const bool layout = c < L' ' || (c >= 0x200B && c <= 0x200D) || IsBidiControl(c);
        if (glyphs[i] == 0xFFFF && !layout) ++missing;
    }
    return missing;
}

std::wstring FallbackFace(const std::wstring& preferred, TScript script, std::wstring_view sample, int height) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return preferred;
    std::wstring best = preferred;
    size_t fewest = MissingIn(dc, preferred, height, sample);
    for (const wchar_t* face : FacesOf(script)) {
        // A complete face ends the search; an empty sample misses nothing, so `preferred` comes
        // back untried against the list.
        if (fewest == 0) break;
        if (!Installed(dc, face)) continue;
        const size_t missing = MissingIn(dc, face, height, sample);
        // Strictly fewer, so on a tie the earlier face stays. With `preferred` missing 5 and the
        // list's faces 2, 2 and 0, the first is taken, the second passed over and the third wins.
        if (missing < fewest) {
            fewest = missing;
            best = face;
        }
    }
    DeleteDC(dc);
    return best;
}

}  // namespace platform
