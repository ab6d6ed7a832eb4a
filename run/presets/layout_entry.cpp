/*
 * Turns a panel layout into JSON text and back, and holds the key, geometry and eviction rules
 * that go with keeping it. Reading is all or nothing: each field is checked for presence, type and
 * range before it is used, and one bad field gives no layout at all. The key depends on the order
 * in which components are added. Placing looks for a whole fit, then the largest overlap, then the
 * nearest centre.
 */
#include "run/presets/layout_entry.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include <nlohmann/json.hpp>

namespace varnodelt {

namespace {

using nlohmann::json;

// Compares as 64 bits before any narrowing, so 2147483648 is refused instead of wrapping to a
// negative number.
bool Int32(const json& v) {
    return v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
           v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
}

// Ranges that only touch share nothing: 0 to 10 and 10 to 20 give 0. Widening comes before the
// subtraction, so distant edges cannot overflow it.
int64_t Overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    return std::max<int64_t>(0, static_cast<int64_t>(std::min(a1, b1)) - std::max(a0, b0));
}

// The distance between two rectangles' centres, squared.
double Distance(const TLayoutRect& a, const TLayoutRect& b) {
    // Half the difference of the edge sums is the difference of the centres: 0 to 100 against 200
    // to 400 gives (100 - 600) / 2 = -250.
    const double dx = (static_cast<double>(a.Left) + a.Right - b.Left - b.Right) / 2;
    const double dy = (static_cast<double>(a.Top) + a.Bottom - b.Top - b.Bottom) / 2;
    return dx * dx + dy * dy;
}

}  // namespace

std::string WriteLayoutEntry(const TPanelLayout& l) {
    // The order of the four numbers in "place" must match the indices ReadLayoutEntry takes them
    // by.
    json doc = {
        {"format", kLayoutFormat},
        {"version", kLayoutVersion},
        {"used", l.Used},
        {"place", {l.Place.Left, l.Place.Top, l.Place.Right, l.Place.Bottom}},
        {"scroll", l.Scroll},
        {"dpi", l.Dpi},
        {"digits", l.Digits},
        {"valuesOnFace", l.ValuesOnFace},
        {"plotted", l.Plotted},
    };
    return doc.dump();
}

std::optional<TPanelLayout> ReadLayoutEntry(std::string_view text) {
    // With exceptions off, malformed text gives a discarded value, which the object test below
    // refuses.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    // Null for a missing field, so each test below checks the pointer before the type, and the
    // type before the value.
    const auto field = [&](const char* name) -> const json* {
        const auto it = doc.find(name);
        return it == doc.end() ? nullptr : &*it;
    };
    const json *format = field("format"), *version = field("version"), *used = field("used"), *place = field("place"),
               *scroll = field("scroll"), *dpi = field("dpi"), *digits = field("digits"), *face = field("valuesOnFace"),
               *plotted = field("plotted");
    if (!format || !format->is_string() || format->get_ref<const std::string&>() != kLayoutFormat) return std::nullopt;
    if (!version || !version->is_number_integer() || version->get<int64_t>() != kLayoutVersion) return std::nullopt;
    if (!used || !used->is_number_unsigned() || !place || !place->is_array() || place->size() != 4) return std::nullopt;
    if (!scroll || !Int32(*scroll) || scroll->get<int64_t>() < 0) return std::nullopt;
    // The lower bound also keeps zero out, since Restore divides by this number.
    if (!dpi || !dpi->is_number_integer() || dpi->get<int64_t>() < 48 || dpi->get<int64_t>() > 960) return std::nullopt;
    if (!digits || !digits->is_number_integer() || digits->get<int64_t>() < 0 || digits->get<int64_t>() > 17)
        return std::nullopt;
    if (!face || !face->is_boolean() || !plotted || !plotted->is_array()) return std::nullopt;
    for (const json& v : *place)
        if (!Int32(v)) return std::nullopt;
    TPanelLayout l;
    l.Place = {(*place)[0].get<int32_t>(), (*place)[1].get<int32_t>(), (*place)[2].get<int32_t>(),
               (*place)[3].get<int32_t>()};
    // An empty or inverted rectangle is refused: Left 10 with Right 10 has width 0.
    if (l.Place.Width() <= 0 || l.Place.Height() <= 0) return std::nullopt;
    for (const json& v : *plotted) {
        if (!v.is_number_unsigned() || v.get<uint64_t>() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
        l.Plotted.push_back(v.get<uint32_t>());
    }
    l.Used = used->get<uint64_t>();
    l.Scroll = scroll->get<int32_t>();
    l.Dpi = dpi->get<int32_t>();
    l.Digits = digits->get<int32_t>();
    l.ValuesOnFace = face->get<bool>();
    return l;
}

void TCircuitKey::Add(std::string_view name, uint8_t kind) {
    for (char c : name) Byte(static_cast<uint8_t>(c));
    // A name's end, so that "R1"+"2" and "R"+"12" differ.
    Byte(0);
    Byte(kind);
}

std::string TCircuitKey::Name() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s(16, '0');
    // Fills from the right, lowest four bits first, and keeps leading zeros so that names have one
    // length.
    for (int k = 0; k < 16; ++k) s[15 - k] = kHex[(hash_ >> (4 * k)) & 15];
    return s;
}

TLayoutRect BringInside(const TLayoutRect& place, const std::vector<TLayoutRect>& workAreas) {
    if (workAreas.empty()) return place;
    // Onto the area it overlaps most, else the nearest; whole, as a panel opens.
    const TLayoutRect* best = nullptr;
    // Starting at zero with a strict comparison leaves `best` null when areas merely touch, and
    // gives a tie to the earlier area.
    int64_t most = 0;
    for (const TLayoutRect& a : workAreas) {
        if (place.Left >= a.Left && place.Top >= a.Top && place.Right <= a.Right && place.Bottom <= a.Bottom) return place;
        const int64_t overlap =
            Overlap(place.Left, place.Right, a.Left, a.Right) * Overlap(place.Top, place.Bottom, a.Top, a.Bottom);
        if (overlap > most) {
            most = overlap;
            best = &a;
        }
    }
    if (best == nullptr) {
        best = &workAreas.front();
        for (const TLayoutRect& a : workAreas)
            if (Distance(place, a) < Distance(place, *best)) best = &a;
    }
    const TLayoutRect& a = *best;
    // The size is cut first so that the clamps' upper bounds stay at or above the lower ones. In
    // an area 0 to 1920, a place 1800 to 2600 keeps its width of 800 and moves to 1120.
    const int32_t width = std::min(place.Width(), a.Width()), height = std::min(place.Height(), a.Height());
    const int32_t left = std::clamp(place.Left, a.Left, a.Right - width);
    const int32_t top = std::clamp(place.Top, a.Top, a.Bottom - height);
    return {left, top, left + width, top + height};
}

std::vector<size_t> EntriesToDrop(const std::vector<uint64_t>& used, size_t keep) {
    // Also keeps the subtraction below from wrapping around.
    if (used.size() <= keep) return {};
    std::vector<size_t> order(used.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorts indices, not values, oldest first; equal ones keep their order. With used {5, 0, 9, 0}
    // and keep 2 the order is 1, 3, 0, 2, so 1 and 3 are dropped.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return used[a] < used[b]; });
    order.resize(used.size() - keep);
    return order;
}

}  // namespace varnodelt
