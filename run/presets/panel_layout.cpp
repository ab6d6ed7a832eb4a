/*
 * Keeps the panel's layout in the current user's registry, one binary value per circuit, named by
 * the circuit's hashed key. The constructor works out that name, which the other steps then share.
 * Restore reads the entry, fits it to the present monitors and resolution, and moves the window
 * before handing the views to ApplyViews. Keep goes the other way, writing the entry first and
 * then deleting the least recently used ones beyond the limit. Once Forget has run, Keep writes
 * nothing more for this object.
 */
#include "run/presets/panel_layout.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <type_traits>

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "run/base/component_controls.h"
#include "run/recording/csv.h"

namespace varnodelt {

using namespace platform;

namespace {

// An entry larger than this is no entry of this library's.
constexpr DWORD kEntryMaxBytes = 256u << 10;
// Plotted components kept: a plot of more is reopened with these.
constexpr size_t kPlottedKept = 4096;

std::vector<TLayoutRect> SystemWorkAreas() {
    std::vector<TLayoutRect> areas;
    EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR m, HDC, LPRECT, LPARAM p) -> BOOL {
        MONITORINFO info{};
        // GetMonitorInfoW fails unless the size is set beforehand.
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(m, &info)) {
            const RECT& r = info.rcWork;
            reinterpret_cast<std::vector<TLayoutRect>*>(p)->push_back({r.left, r.top, r.right, r.bottom});
        }
        // Goes on to the next monitor even when this one could not be queried.
        return TRUE;
    }, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

// Owns one open registry key for a scope. A null get() means that it could not be opened, and
// callers test it before reading or writing.
class TRegKey {
public:
    explicit TRegKey(bool create) {
        // Only Keep asks for creation; Restore and Forget open what exists, so they leave no empty
        // key behind.
        const LSTATUS s = create ? RegCreateKeyExW(HKEY_CURRENT_USER, TPanelLayoutKeeper::KeyPath, 0, nullptr, 0,
                                                   KEY_READ | KEY_WRITE, nullptr, &key_, nullptr)
                                 : RegOpenKeyExW(HKEY_CURRENT_USER, TPanelLayoutKeeper::KeyPath, 0,
                                                 KEY_READ | KEY_WRITE, &key_);
        if (s != ERROR_SUCCESS) key_ = nullptr;
    }
    ~TRegKey() {
        if (key_) RegCloseKey(key_);
    }
    TRegKey(const TRegKey&) = delete;
    TRegKey& operator=(const TRegKey&) = delete;
    HKEY get() const { return key_; }

    // An entry's text; none when it is missing, of another type or too large.
    std::optional<std::string> Read(const std::wstring& name) const {
        DWORD type = 0, size = 0;
        // The first call asks only for type and size, so the limit is applied before any memory is
        // taken.
        if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            type != REG_BINARY || size > kEntryMaxBytes)
            return std::nullopt;
        std::string text(size, '\0');
        // `size` goes in as the room available and comes back as the bytes read. A value that has
        // grown since the first call fails here, and one that has shrunk is cut to length below.
        if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        text.resize(size);
        return text;
    }

private:
    HKEY key_ = nullptr;
};

// Finds the kind's number by comparing the panel's pointer with each table entry's address; 0 when
// there is no match.
uint8_t RawKind(const TFenVarnodelt& panel, intptr_t t) {
    const TControlKind* kind = panel.KindOf(t);
    for (uint8_t k = KindCheckBox; k <= KindBar; ++k)
        if (kind != nullptr && kind == ControlKind(k)) return k;
    return 0;
}

}  // namespace

// Restore calls through this pointer, so another list of work areas can be put in its place.
std::vector<TLayoutRect> (*TPanelLayoutKeeper::WorkAreas)() = SystemWorkAreas;
const wchar_t* TPanelLayoutKeeper::KeyPath = TPanelLayoutKeeper::kKeyPath;

TPanelLayoutKeeper::TPanelLayoutKeeper(TFenVarnodelt& panel, TComponentControls& components) : panel_(panel) {
    TCircuitKey key;
    std::string name;
    for (size_t t = 0; t < components.Count(); ++t) {
        // Cleared first so that a component whose lookup throws still adds an empty name and its
        // kind to the key.
        name.clear();
        try {
            const AComposant& c = RefAc[t];
            // The name's UTF-8 (its field, then its number): an ASCII name byte for byte, without
            // the texts a conversion makes, which cost more than the rest of an opening's step.
            constexpr size_t kField = std::extent_v<decltype(AComposant::RTypCompo)>;
            char ascii[kField + 8];
            size_t n = 0;
            while (n < kField && c.RTypCompo[n] != 0 && c.RTypCompo[n] < 0x80) {
                ascii[n] = static_cast<char>(c.RTypCompo[n]);
                ++n;
            }
            // The loop ended at the field's end or its terminator, so all of it was ASCII: field
            // "R" with number 12 gives "R12". Any other character takes the slower conversion.
            if (n == kField || c.RTypCompo[n] == 0) {
                const std::to_chars_result end = std::to_chars(ascii + n, std::end(ascii), c.RangCompo);
                name.assign(ascii, end.ptr);
            } else {
                name = Utf8(ComponentName(c));
            }
        } catch (const ERangeError&) {
        }
        key.Add(name, RawKind(panel, static_cast<intptr_t>(t)));
    }
    const std::string n = key.Name();
    // Hexadecimal digits are ASCII, so widening them one by one is exact.
    name_.assign(n.begin(), n.end());
}

// False means that nothing was applied and the panel stays as it was.
bool TPanelLayoutKeeper::Restore() {
    const HWND h = panel_.Handle();
    if (h == nullptr) return false;
    TRegKey key(false);
    if (!key.get()) return false;
    const std::optional<std::string> text = key.Read(name_);
    const std::optional<TPanelLayout> entry = text ? ReadLayoutEntry(*text) : std::nullopt;
    // A damaged or foreign entry is left to be written over at close.
    if (!entry) return false;
    TLayoutRect place = entry->Place;
    const int dpi = panel_.PixelsPerInch();
    if (entry->Dpi != dpi) {
        // Kept at other pixels per inch: the place's corner, at the size the panel has now.
        RECT now;
        GetWindowRect(h, &now);
        place.Right = place.Left + (now.right - now.left);
        place.Bottom = place.Top + (now.bottom - now.top);
    }
    // Done after the size is settled, because the fit depends on it; the monitors may have changed
    // since the entry was kept.
    place = BringInside(place, WorkAreas());
    panel_.KeepPlace();
    SetWindowPos(h, nullptr, place.Left, place.Top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    // The scroll is in pixels, so it is scaled with the resolution: 300 kept at 96 becomes 450 at
    // 144.
    panel_.VertScrollBar().SetPosition(entry->Dpi == dpi ? entry->Scroll : MulDiv(entry->Scroll, dpi, entry->Dpi));
    if (ApplyViews) ApplyViews(*entry);
    return true;
}

void TPanelLayoutKeeper::Keep() {
    const HWND h = panel_.Handle();
    // A minimised window's rectangle is not its real place, so the entry already kept is left
    // alone.
    if (forgotten_ || h == nullptr || IsIconic(h)) return;
    TPanelLayout entry;
    RECT r;
    if (!GetWindowRect(h, &r)) return;
    entry.Place = {r.left, r.top, r.right, r.bottom};
    entry.Scroll = panel_.VertScrollBar().Position();
    entry.Dpi = panel_.PixelsPerInch();
    if (ReadViews) ReadViews(entry);
    if (entry.Plotted.size() > kPlottedKept) entry.Plotted.resize(kPlottedKept);

    TRegKey key(true);
    if (!key.get()) return;
    // The entries there: a damaged or foreign one counts as the least recently used.
    std::vector<std::wstring> names;
    // Runs parallel to `names`: index k in both is the same entry, which the deletion at the end
    // relies on.
    std::vector<uint64_t> used;
    for (DWORD k = 0;; ++k) {
        wchar_t name[256];
        // The call overwrites this with the name's length, so it is set anew on each turn.
        DWORD length = 256;
        const LSTATUS s = RegEnumValueW(key.get(), k, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (s == ERROR_NO_MORE_ITEMS) break;
        if (s != ERROR_SUCCESS) continue;
        // This circuit's own entry is about to be replaced, so it neither counts towards the limit
        // nor can be dropped.
        if (name_ == name) continue;
        const std::optional<std::string> text = key.Read(name);
        const std::optional<TPanelLayout> other = text ? ReadLayoutEntry(*text) : std::nullopt;
        names.emplace_back(name);
        used.push_back(other ? other->Used : 0);
    }
    // A counter stands in for a clock: with others at 3 and 7 this entry gets 8, and the first one
    // gets 1.
    entry.Used = used.empty() ? 1 : *std::max_element(used.begin(), used.end()) + 1;
    const std::string text = WriteLayoutEntry(entry);
    if (RegSetValueExW(key.get(), name_.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(text.data()),
                       static_cast<DWORD>(text.size())) != ERROR_SUCCESS)
        return;
    // One place is reserved for the entry just written. Deleting waits until the enumeration is
    // over, as removing values during it would shift the indices.
    for (size_t k : EntriesToDrop(used, kLayoutsKept - 1)) RegDeleteValueW(key.get(), names[k].c_str());
}

void TPanelLayoutKeeper::Forget() {
    // Set before the key is opened, so a later Keep does not bring the entry back, whatever
    // becomes of the deletion.
    forgotten_ = true;
    TRegKey key(false);
    if (key.get()) RegDeleteValueW(key.get(), name_.c_str());
}

void TPanelLayoutKeeper::AddMenuItems(HMENU menu) const {
    AppendMenuW(menu, MF_STRING, kMenuForget, LangStr(kTextForgetLayout).c_str());
}

bool TPanelLayoutKeeper::MenuChosen(UINT command) {
    // False tells the caller that the command is not one of this object's.
    if (command != kMenuForget) return false;
    Forget();
    return true;
}

}  // namespace varnodelt
