// The panel's own layout as it is kept between openings, one entry per circuit: the window's
// place and size, its scroll, its views (digits, values on the face, the plotted components).
// Plain C++ with no system call: the entry's text, the circuit's key, a place brought back onto
// a work area, and which entries go when more circuits are kept than room allows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnodelt {

inline constexpr std::string_view kLayoutFormat = "varnodelt-layout";
inline constexpr int kLayoutVersion = 1;
// Circuits kept per user; the least recently used go first.
inline constexpr size_t kLayoutsKept = 64;

struct TLayoutRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool operator==(const TLayoutRect&) const = default;
};

struct TPanelLayout {
    TLayoutRect Place;   // the window's, on the virtual screen
    int32_t Scroll = 0;  // the content's scroll position, in pixels at Dpi
    int32_t Dpi = 96;    // the window's pixels per inch when it was kept
    int32_t Digits = 4;  // significant digits of values for people; 0: exact
    bool ValuesOnFace = true;
    std::vector<uint32_t> Plotted;  // components, by index
    uint64_t Used = 0;              // when it was last kept: larger is later
    bool operator==(const TPanelLayout&) const = default;
};

std::string WriteLayoutEntry(const TPanelLayout& layout);
// None for a text that is not an entry of this version: a damaged or foreign one, to be rewritten.
std::optional<TPanelLayout> ReadLayoutEntry(std::string_view text);

// The circuit's key: its components' names (UTF-8) and kinds, in order, hashed (FNV-1a, 64 bits).
class TCircuitKey {
public:
    void Add(std::string_view name, uint8_t kind);
    uint64_t Value() const { return hash_; }
    // Sixteen hexadecimal digits: the entry's name.
    std::string Name() const;

private:
    void Byte(uint8_t b) { hash_ = (hash_ ^ b) * 0x100000001B3ull; }
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

// `place` where it is when it lies whole on a work area; else moved, and cut to fit, onto the area
// it overlaps most, or the nearest one when it overlaps none. No work area: as it is.
TLayoutRect BringInside(const TLayoutRect& place, const std::vector<TLayoutRect>& workAreas);

// Of entries last used at `used`, those to drop so that `keep` remain: the least recently used.
std::vector<size_t> EntriesToDrop(const std::vector<uint64_t>& used, size_t keep);

}  // namespace varnodelt
