// The demo's circuits: the built-in sample and circuits read from a text file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "demo/common/demo_parts.h"

namespace demohost {

// Which library a component belongs to.
enum class Library { Components, Maths };

struct Part {
    Library library = Library::Components;
    std::wstring name;  // RTypCompo, at most 10 units
    uint16_t rank = 1;  // RangCompo: the panel shows name then rank
    uint16_t number = 0;  // RNumCompo: the part number in the component library
    std::optional<demoparts::FreePart> settings;  // the free part's settings
};

using Circuit = std::vector<Part>;

// Two switches, two LEDs, a voltage dial, a resistance dial over six decades, two digits (the
// second with its point), a level bar and an upright tank bar, a part of the maths library (no
// visual description there) and a wire (kind 0).
Circuit SampleCircuit();

// A circuit file: UTF-8 text, one component per line, '#' starts a comment, blank lines skipped:
//   kind name rank [min max colour taux ecart log outvall unit]
// kind: 0..255 as the component library answers it (1 check box, 2 LED, 3 dial, 4 digit, 5 bar,
// anything else no control), or "nolib" for a component of the maths library, which has no
// visual description. colour: decimal or 0x-hex, 0x00BBGGRR. log, outvall: 0 or 1. unit: one
// word, "-" for none. Missing numbers are 0, a missing unit none.
// Example:  3 VS 1 0 12 0xE0E0E0 25 0 0 0 V
// Returns nullopt with `error` set (line number and reason) when the file cannot be used.
std::optional<Circuit> ReadCircuitFile(const std::wstring& path, std::wstring& error);
// The same from the file's text.
std::optional<Circuit> ParseCircuit(const std::string& text, std::wstring& error);

}  // namespace demohost
