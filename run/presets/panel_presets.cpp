#include "run/presets/panel_presets.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "panel/siblings.h"
#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/module/entry.h"
#include "run/base/component_controls.h"
#include "run/base/dial_value.h"
#include "run/base/file_dialog.h"
#include "run/base/math_lock.h"
#include "run/recording/csv.h"
#include "run/recording/panel_recording.h"

namespace varnodelt {

using namespace platform;

namespace {

constexpr int32_t kNoPosition = INT32_MIN;
// A hold of the maths mutex ends once this much has passed; the clock is read every few writes.
constexpr double kHoldSeconds = 0.0005;
constexpr size_t kClockEvery = 64;

std::optional<TInputKind> InputKind(const TFenVarnodelt& panel, intptr_t t) {
    if (!panel.HasControl(t)) return std::nullopt;
    const TControlKind* kind = panel.KindOf(t);
    if (kind == ControlKind(KindCheckBox)) return TInputKind::Switch;
    if (kind == ControlKind(KindDial)) return TInputKind::Dial;
    return std::nullopt;
}

// The range a dial of component t has once built, as its shaping gives it: 0 to 100 but for a
// stepped dial, which has one position per step.
std::pair<int, int> DialRange(const TFenVarnodelt& panel, intptr_t t, const TTypeCompoDonVisual& d) {
    if (d.LogOnOff || panel.LinearDial(t)) return {0, 100};
    return {0, TruncToInt32((d.Max - d.Min) / d.Ecart)};
}

// A dial's value label as OnChangeRota writes it; none where the maths library's writer is missing.
std::optional<std::wstring> DialLabel(const TTypeCompoDonVisual& d, double value) {
    FloatToStrElcFn elc = nullptr;
    if (d.OutValL && (elc = FindFloatToStrElc()) == nullptr) return std::nullopt;
    return KeptLeftToRight(DialNumberText(d, elc, value) + L" " + FieldText(d.TypeOpC));
}

// Holds of the maths mutex of about half a millisecond each, one after the other.
class TBatchedLock {
public:
    TBatchedLock() { QueryPerformanceFrequency(&frequency_); }
    ~TBatchedLock() { Release(); }
    // Held for the next write, taken anew once the hold has lasted its time; false when it cannot be.
    bool Next() {
        if (held_ && ++count_ % kClockEvery == 0) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            if (static_cast<double>(now.QuadPart - since_.QuadPart) >= kHoldSeconds * frequency_.QuadPart) Release();
        }
        if (held_) return true;
        const DWORD r = WaitForSingleObject(MathMutex, INFINITE);
        if (r == WAIT_ABANDONED) ReleaseMutex(MathMutex);
        held_ = r == WAIT_OBJECT_0;
        QueryPerformanceCounter(&since_);
        return held_;
    }
    void Release() {
        if (held_) ReleaseMutex(MathMutex);
        held_ = false;
    }

private:
    LARGE_INTEGER frequency_{}, since_{};
    size_t count_ = 0;
    bool held_ = false;
};

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return L"";
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(std::max(n, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The names missed, the first few of them.
std::wstring Joined(const std::vector<std::string>& names) {
    std::wstring out;
    for (size_t k = 0; k < names.size(); ++k) {
        if (k == 8) return out + L", …";
        if (k > 0) out += L", ";
        out += Wide(names[k]);
    }
    return out;
}

// A name of the panel's (UTF-16) is `utf8`: ASCII compared in place, as most names are.
bool SameName(std::wstring_view name, std::string_view utf8) {
    if (name.size() != utf8.size()) {
        // Only a name beyond ASCII has more bytes than code units.
        for (const wchar_t c : name)
            if (static_cast<uint32_t>(c) >= 0x80) return Utf8(name) == utf8;
        return false;
    }
    for (size_t k = 0; k < name.size(); ++k) {
        if (static_cast<uint32_t>(name[k]) >= 0x80) return Utf8(name) == utf8;
        if (static_cast<unsigned char>(utf8[k]) != static_cast<uint32_t>(name[k])) return false;
    }
    return true;
}

// The panel's components as matching reads them, their names from the panel's table of names,
// or from the host's records where that table cannot be made; a component the host's table does
// not hold is no input.
class TPanelCircuit final : public TCircuitTable {
public:
    TPanelCircuit(const TFenVarnodelt& panel, size_t count, const TNameTable* names)
        : panel_(panel), count_(count), names_(names != nullptr && names->Count() == count ? names : nullptr) {}
    size_t Count() const override { return count_; }
    std::optional<TInputKind> KindOf(uint32_t c) const override {
        const std::optional<TInputKind> kind = InputKind(panel_, c);
        try {
            if (kind) static_cast<void>(RefAc[c]);
        } catch (const ERangeError&) {
            return std::nullopt;
        }
        return kind;
    }
    void NameOf(uint32_t c, std::string& into) const override {
        try {
            into = Utf8(names_ != nullptr ? std::wstring(names_->Name(c)) : ComponentName(RefAc[c]));
        } catch (const ERangeError&) {
            into.clear();
        }
    }
    bool NameIs(uint32_t c, std::string_view name, std::string& scratch) const override {
        if (names_ != nullptr) return SameName(names_->Name(c), name);
        return TCircuitTable::NameIs(c, name, scratch);
    }

private:
    const TFenVarnodelt& panel_;
    size_t count_;
    const TNameTable* names_;
};

}  // namespace

TPanelPresets::TPanelPresets(TFenVarnodelt& panel, TComponentControls& components,
                             std::function<void(uint32_t, double)> recordSent,
                             std::function<void(const std::wstring&)> showTip)
    : panel_(panel), components_(components), recordSent_(std::move(recordSent)), showTip_(std::move(showTip)) {
    const size_t n = components_.Count();
    // Counted first, so that the table takes what it keeps and no more: what a doubling vector
    // frees stays committed in the C runtime's heap for the panel's life.
    size_t inputs = 0;
    for (size_t t = 0; t < n; ++t) inputs += InputKind(panel_, static_cast<intptr_t>(t)).has_value();
    initialInputs_.reserve(inputs);
    initialValues_.reserve(inputs);
    for (size_t t = 0; t < n; ++t) {
        if (!InputKind(panel_, static_cast<intptr_t>(t))) continue;
        try {
            const double sent = RefAc[t].TypeEnvCtrl;
            initialInputs_.push_back(static_cast<uint32_t>(t));
            initialValues_.push_back(sent);
        } catch (const ERangeError&) {
        }
    }
}

std::optional<TPanelPresets::TSend> TPanelPresets::InitialSend(uint32_t t, double value) const {
    const std::optional<TInputKind> kind = InputKind(panel_, static_cast<intptr_t>(t));
    if (!kind) return std::nullopt;
    TSend s{t, *kind, 0, value};
    if (*kind == TInputKind::Dial) {
        const TTypeCompoDonVisual& d = Visu()[t];
        // The position construction shapes a dial with.
        s.Position = panel_.LinearDial(static_cast<intptr_t>(t)) ? (d.Taux != 0 ? d.Taux : 50) : 0;
    }
    return s;
}

void TPanelPresets::AddMenuItems(HMENU menu) const {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // The shortcut after a tab, where menus show it.
    const auto item = [&](UINT command, uint16_t text, uint16_t key) {
        AppendMenuW(menu, MF_STRING, command, (LangStr(text) + L"\t" + LangStr(key)).c_str());
    };
    item(kMenuSave, kTextSaveSettings, kTextSaveSettingsKey);
    item(kMenuLoad, kTextLoadSettings, kTextLoadSettingsKey);
    item(kMenuReset, kTextResetInputs, kTextResetInputsKey);
}

bool TPanelPresets::MenuChosen(UINT command) {
    switch (command) {
        case kMenuSave:
            if (const std::wstring path = AskFile(true); !path.empty()) SaveTo(path);
            return true;
        case kMenuLoad:
            if (const std::wstring path = AskFile(false); !path.empty()) LoadFrom(path);
            return true;
        case kMenuReset: Reset(); return true;
        default: return false;
    }
}

bool TPanelPresets::KeyDown(UINT vk) {
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (vk == 'S' && shift) return MenuChosen(kMenuSave);
    if (vk == 'O' && !shift) return MenuChosen(kMenuLoad);
    if (vk == VK_DELETE && shift) return MenuChosen(kMenuReset);
    return false;
}

std::wstring TPanelPresets::AskFile(bool save) const {
    std::wstring suggested;
    if (save) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        // The caption as the panel has it, without a recording's mark.
        const std::wstring caption = panel_.Caption();
        suggested = DatedFileName(caption.substr(0, caption.find(L" \u25CF ")), now, L".json");
    }
    return AskFilePath({.Owner = panel_.Handle(),
                        .Save = save,
                        .Suggested = suggested,
                        .FilterName = LangStr(kTextSettingsFiles),
                        .Extension = L"json",
                        .Title = LangStr(save ? kTextSaveSettingsTitle : kTextLoadSettingsTitle)});
}

std::vector<TPresetInput> TPanelPresets::Inputs() {
    std::vector<TPresetInput> inputs;
    std::vector<uint32_t> components;
    for (size_t t = 0; t < components_.Count(); ++t)
        if (const std::optional<TInputKind> kind = InputKind(panel_, static_cast<intptr_t>(t))) {
            try {
                inputs.push_back({Utf8(ComponentName(RefAc[t])), static_cast<uint32_t>(t), *kind, 0});
            } catch (const ERangeError&) {
            }
        }
    // The values as the simulation reads them, in holds of their own.
    TBatchedLock lock;
    for (TPresetInput& in : inputs) {
        if (!lock.Next()) break;
        try {
            in.Value = RefAc[in.Index].TypeEnvCtrl;
        } catch (const ERangeError&) {
        }
    }
    return inputs;
}

bool TPanelPresets::SaveTo(const std::wstring& path) {
    const std::string text = WritePreset(Inputs());
    const auto failed = [&](const std::wstring& why) {
        MessageBoxW(panel_.Handle(), FillIn(LangStr(kTextSettingsNotSaved), {why}).c_str(),
                    LangStr(kTextSaveSettingsTitle).c_str(), MB_OK | MB_ICONERROR);
        return false;
    };
    // A file this panel could not read back is not written.
    if (text.size() > kPresetMaxBytes)
        return failed(FillIn(LangStr(kTextSettingsTooLarge), {std::to_wstring(kPresetMaxBytes >> 20)}));
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        return failed(LangStr(error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? kTextRecordNotWritable
                                                                                                 : kTextRecordCannotOpen));
    }
    DWORD written = 0;
    if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !FlushFileBuffers(file.get())) {
        const DWORD error = GetLastError();
        file.reset();
        DeleteFileW(path.c_str());  // no half of a file left to be loaded later
        return failed(LangStr(error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? kTextRecordDiskFull
                                                                                            : kTextRecordWriteFailed));
    }
    return true;
}

void TPanelPresets::Refused(const std::wstring& why) const {
    MessageBoxW(panel_.Handle(), FillIn(LangStr(kTextSettingsNotLoaded), {why}).c_str(),
                LangStr(kTextLoadSettingsTitle).c_str(), MB_OK | MB_ICONERROR);
}

std::wstring TPanelPresets::LoadFrom(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size)) {
        Refused(LangStr(kTextSettingsCannotOpen));
        return L"";
    }
    // Refused before a byte is read: a large file is not one of these.
    if (static_cast<uint64_t>(size.QuadPart) > kPresetMaxBytes) {
        Refused(FillIn(LangStr(kTextSettingsTooLarge), {std::to_wstring(kPresetMaxBytes >> 20)}));
        return L"";
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size())) {
        Refused(LangStr(kTextSettingsCannotOpen));
        return L"";
    }
    file.reset();

    const TPresetRead r = ReadPreset(bytes);
    switch (r.Refusal) {
        case TPresetRefusal::None: break;
        case TPresetRefusal::TooLarge:
            Refused(FillIn(LangStr(kTextSettingsTooLarge), {std::to_wstring(kPresetMaxBytes >> 20)}));
            return L"";
        case TPresetRefusal::NotJson: Refused(LangStr(kTextSettingsNotJson)); return L"";
        case TPresetRefusal::OtherFormat: Refused(LangStr(kTextSettingsOtherFormat)); return L"";
        case TPresetRefusal::LaterVersion: Refused(LangStr(kTextSettingsLaterVersion)); return L"";
        case TPresetRefusal::BadEntry:
            Refused(FillIn(LangStr(kTextSettingsBadEntry), {std::to_wstring(r.Entry + 1)}));
            return L"";
        case TPresetRefusal::BadValue:
            Refused(FillIn(LangStr(kTextSettingsBadValue), {std::to_wstring(r.Entry + 1)}));
            return L"";
    }

    // The names the panel keeps for searching and copying, made now if no search made them.
    const TNameTable* names = nullptr;
    try {
        names = &components_.Names();
    } catch (const ERangeError&) {
    }
    TPresetMatch m = MatchPreset(r.Inputs, TPanelCircuit(panel_, components_.Count(), names));
    std::vector<TSend> sends;
    sends.reserve(m.Apply.size());
    for (const TPresetMatch::Set& set : m.Apply) {
        try {
            TSend s{set.Component, set.Kind, 0, set.Value};
            if (set.Kind == TInputKind::Dial) {
                // The nearest position within the dial's range, as typing the value gives it.
                const TTypeCompoDonVisual& d = Visu()[set.Component];
                const auto [low, high] = DialRange(panel_, set.Component, d);
                const std::optional<int> p = DialPositionFor(d, low, high, set.Value);
                if (!p) {
                    m.Missed.push_back(Utf8(ComponentName(RefAc[set.Component])));
                    continue;
                }
                s.Position = *p;
                s.Value = DialValueAt(d, *p, high);
            }
            sends.push_back(s);
        } catch (const ERangeError&) {
        }
    }
    Send(sends);
    const std::wstring summary =
        m.Missed.empty() ? FillIn(LangStr(kTextSettingsApplied), {std::to_wstring(sends.size())})
                         : FillIn(LangStr(kTextSettingsPartly),
                                  {std::to_wstring(sends.size()), std::to_wstring(m.Missed.size()), Joined(m.Missed)});
    if (showTip_) showTip_(summary);
    return summary;
}

std::wstring TPanelPresets::Reset() {
    std::vector<TSend> sends;
    sends.reserve(initialInputs_.size());
    for (size_t i = 0; i < initialInputs_.size(); ++i) try {
            if (const std::optional<TSend> s = InitialSend(initialInputs_[i], initialValues_[i])) sends.push_back(*s);
        } catch (const ERangeError&) {
        }
    Send(sends);
    const std::wstring summary = FillIn(LangStr(kTextSettingsApplied), {std::to_wstring(sends.size())});
    if (showTip_) showTip_(summary);
    return summary;
}

void TPanelPresets::Send(const std::vector<TSend>& sends) {
    // What the run's history is told of the inputs not built, once the holds are over: a hold
    // is the writes alone.
    std::vector<std::pair<uint32_t, double>> sent;
    sent.reserve(sends.size());
    SendEach(sends, sent);
    if (recordSent_)
        for (const auto& [t, v] : sent) recordSent_(t, v);
}

void TPanelPresets::SendEach(const std::vector<TSend>& sends, std::vector<std::pair<uint32_t, double>>& recorded) {
    // Made at the first load or reset, outside the holds: most panels never have one.
    if (pendingSet_.empty()) {
        pending_.assign(components_.Count(), kNoPosition);
        pendingSet_.assign(components_.Count(), 0);
    }
    TBatchedLock lock;
    for (const TSend& s : sends) {
        try {
            const TComponentSlot slot = panel_.BuiltControls(s.T);
            if (slot.Control == nullptr) {
                // Not built: the value goes to the host now, the control shows it once built.
                if (!lock.Next()) return;
                RefAc[s.T].TypeEnvCtrl = s.Value;
                pending_[s.T] = s.Position;
                pendingSet_[s.T] = 1;
                recorded.emplace_back(s.T, s.Value);
                continue;
            }
            // A built control through its handler: a dial's takes the mutex itself; a switch's
            // writes without it, so it is held here, that the simulation never sees a change
            // outside a hold.
            if (s.Kind == TInputKind::Dial) {
                lock.Release();
                static_cast<TDial&>(*slot.Control).SetPosition(s.Position);  // OnChangeRota when it moves
            } else {
                if (!lock.Next()) return;
                static_cast<TCheckBox&>(*slot.Control).SetChecked(s.Value != 0);  // OnClickInt when it changes
                lock.Release();
            }
            // Unmoved, or a value no position gives (construction's, for a reset): written as such.
            double sent;
            {
                MathLockGuard guard;
                if (!guard.Held()) return;
                sent = RefAc[s.T].TypeEnvCtrl;
                if (std::bit_cast<uint64_t>(sent) == std::bit_cast<uint64_t>(s.Value)) continue;
                RefAc[s.T].TypeEnvCtrl = s.Value;
            }
            if (recordSent_) recordSent_(s.T, s.Value);
            if (s.Kind == TInputKind::Dial && slot.ValueLabel != nullptr)
                if (const auto text = DialLabel(Visu()[s.T], s.Value)) slot.ValueLabel->SetCaption(*text);
        } catch (const ERangeError&) {
        }
    }
}

void TPanelPresets::Built(intptr_t t, const TComponentSlot& slot) {
    if (t < 0 || static_cast<size_t>(t) >= pendingSet_.size() || !pendingSet_[t] || slot.Control == nullptr) return;
    pendingSet_[t] = 0;
    // Shown as it was sent: its handler is not run again, the value is in the host's record.
    try {
        const double sent = RefAc[t].TypeEnvCtrl;
        if (InputKind(panel_, t) == TInputKind::Dial) {
            auto& dial = static_cast<TDial&>(*slot.Control);
            TNotifyEvent onChange = std::move(dial.OnChange);
            dial.OnChange = nullptr;
            dial.SetPosition(pending_[t]);
            dial.OnChange = std::move(onChange);
            if (slot.ValueLabel != nullptr)
                if (const auto text = DialLabel(Visu()[t], sent)) slot.ValueLabel->SetCaption(*text);
        } else {
            auto& box = static_cast<TCheckBox&>(*slot.Control);
            TNotifyEvent onClick = std::move(box.OnClick);
            box.OnClick = nullptr;
            box.SetChecked(sent != 0);
            box.OnClick = std::move(onClick);
        }
    } catch (const ERangeError&) {
    }
}

}  // namespace varnodelt
