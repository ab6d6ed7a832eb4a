// A settings file of the panel's inputs: JSON in UTF-8, one entry per dial and switch with its
// exact value, and how a file's entries find the inputs of the circuit open now. Plain C++ with
// no system call, so that it builds and is fuzzed anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnodelt {

inline constexpr std::string_view kPresetFormat = "varnodelt-settings";
inline constexpr int kPresetVersion = 1;
// A file above this is refused before it is parsed: 65,535 inputs with long names fit well under.
inline constexpr size_t kPresetMaxBytes = 10u << 20;

enum class TInputKind : uint8_t { Switch, Dial };

struct TPresetInput {
    std::string Name;  // UTF-8, as the panel names the component
    uint32_t Index = 0;
    TInputKind Kind = TInputKind::Dial;
    double Value = 0;
};

// The file's text: every input in order, each value the shortest text that reads back as the
// same double. Names are escaped as JSON has it; a name that is not UTF-8 is written with U+FFFD.
std::string WritePreset(const std::vector<TPresetInput>& inputs);

// Why a file is refused as a whole.
enum class TPresetRefusal : uint8_t {
    None,
    TooLarge,      // above kPresetMaxBytes
    NotJson,       // not JSON text (truncated, not UTF-8, ...)
    OtherFormat,   // JSON, but not a settings file of this library
    LaterVersion,  // a settings file of a later version
    BadEntry,      // an entry without its name, index, kind or value, or of a kind no input has
    BadValue,      // a value that is not a finite number (a switch: 0 or 1)
};

struct TPresetRead {
    TPresetRefusal Refusal = TPresetRefusal::None;
    std::vector<TPresetInput> Inputs;  // all of the file's, or none when refused
    size_t Entry = 0;                  // the entry refused (BadEntry, BadValue), from 0
};

// Reads a file's bytes, with or without a UTF-8 byte-order mark.
TPresetRead ReadPreset(std::string_view bytes);

// An input of the circuit open now, as matching sees it: component `Index` of the host's table.
struct TCircuitInput {
    std::string Name;
    uint32_t Index = 0;
    TInputKind Kind = TInputKind::Dial;
};

struct TPresetMatch {
    struct Set {
        uint32_t Component;  // the index in the host's table
        TInputKind Kind;
        double Value;
    };
    std::vector<Set> Apply;           // in the file's order
    std::vector<std::string> Missed;  // names of the entries that found no input, in the file's order
};

// Each entry finds the input of its name and kind; where the circuit has that name more than once,
// the one at the entry's index, else the first of them not yet taken. An input takes one entry.
TPresetMatch MatchPreset(const std::vector<TPresetInput>& entries, const std::vector<TCircuitInput>& circuit);

// The circuit open now as the host's table has it, component c at index c: its names are made
// only as matching compares them.
class TCircuitTable {
public:
    virtual ~TCircuitTable() = default;
    virtual size_t Count() const = 0;
    // None where component c is not an input.
    virtual std::optional<TInputKind> KindOf(uint32_t c) const = 0;
    // Component c's name (UTF-8) into `into`, replacing what it held.
    virtual void NameOf(uint32_t c, std::string& into) const = 0;
    // Whether component c's name is `name`; `scratch` may be used to make it.
    virtual bool NameIs(uint32_t c, std::string_view name, std::string& scratch) const {
        NameOf(c, scratch);
        return scratch == name;
    }
};
TPresetMatch MatchPreset(const std::vector<TPresetInput>& entries, const TCircuitTable& circuit);

}  // namespace varnodelt
