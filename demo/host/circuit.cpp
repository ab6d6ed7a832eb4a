/*
 * Builds the part lists the demo host lays out, either a fixed sample or one parsed from UTF-8
 * text. ReadCircuitFile takes in the whole file and hands its text to ParseCircuit, which turns
 * each line that holds words into one part and gives up at the first unusable one, naming its line
 * in `error`. A parsed line becomes a free part that carries its own settings record, while sample
 * parts and nolib lines carry no settings.
 */
#include "demo/host/circuit.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace demohost {

using namespace demoparts;

Circuit SampleCircuit() {
    auto part = [](const wchar_t* name, uint16_t rank, uint16_t number, Library library = Library::Components) {
        Part p;
        p.library = library;
        p.name = name;
        p.rank = rank;
        p.number = number;
        return p;
    };
    return {
        part(L"SW", 1, kSwitchClosed),
        part(L"SW", 2, kSwitchOpen),
        part(L"OPAMP", 1, 0, Library::Maths),
        part(L"LED", 1, kLedRed),
        part(L"LED", 2, kLedGreen),
        part(L"VS", 1, kVoltageDial),
        part(L"R", 1, kResistorDial),
        part(L"WIRE", 1, kWire),
        part(L"DIG", 1, kDigit),
        part(L"DIG", 2, kDigitPoint),
        part(L"LEVEL", 1, kLevelBar),
        part(L"TANK", 1, kTankBar),
    };
}

namespace {

// The first conversion call only measures, the second fills a string of exactly that size. Empty
// input returns early because MultiByteToWideChar treats a length of 0 as an error.
std::wstring Widen(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// The whole word must be used up: "12" passes, "12V" fails because `end` stops at the V, and a
// bare "0x" fails because strtod stops at the x. `out` is written even when the result is false.
bool ToNumber(const std::string& word, double& out) {
    char* end = nullptr;
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    out = hex ? static_cast<double>(std::strtoull(word.c_str(), &end, 16)) : std::strtod(word.c_str(), &end);
    return end != word.c_str() && *end == '\0';
}

}  // namespace

std::optional<Circuit> ParseCircuit(const std::string& text, std::wstring& error) {
    Circuit circuit;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The cut comes before the split into words, so a '#' inside a word ends the line too:
        // "R#1 2" leaves just "R".
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        // `continue` still runs ++number, so blank and comment lines count and the reported line
        // number matches the file.
        if (words.empty()) continue;
        const std::wstring where = L"line " + std::to_wstring(number) + L": ";
        if (words.size() < 3) {
            error = where + L"needs at least kind, name and rank";
            return std::nullopt;
        }
        Part p;
        p.name = Widen(words[1]);
        // The limit counts UTF-16 units after widening, not the UTF-8 bytes of the file;
        // BuildTables copies no more than 10.
        if (p.name.size() > 10) {
            error = where + L"a name has at most 10 characters";
            return std::nullopt;
        }
        double rank = 0;
        if (!ToNumber(words[2], rank) || rank < 0 || rank > 65535) {
            error = where + L"the rank is a number from 0 to 65535";
            return std::nullopt;
        }
        p.rank = static_cast<uint16_t>(rank);
        // Such a part is complete here: it keeps number 0 and no settings, and words after the
        // rank are ignored.
        if (words[0] == "nolib") {
            p.library = Library::Maths;
            circuit.push_back(p);
            continue;
        }
        double kind = 0;
        if (!ToNumber(words[0], kind) || kind < 0 || kind > 255) {
            error = where + L"the kind is a number from 0 to 255, or nolib";
            return std::nullopt;
        }
        // Word k goes to values[k - 3], so the colour, word 5, lands in values[2]. Missing words
        // leave their zero.
        double values[7] = {};  // min max colour taux ecart log outvall
        for (size_t k = 3; k < words.size() && k < 10; ++k) {
            if (!ToNumber(words[k], values[k - 3])) {
                error = where + L"\"" + Widen(words[k]) + L"\" is not a number";
                return std::nullopt;
            }
        }
        // Zeroed first, so a unit of up to 30 characters copied into the 31 of Unit stays
        // terminated.
        FreePart s{};
        std::memcpy(s.Magic, kFreePartMagic, sizeof s.Magic);
        s.Kind = static_cast<uint8_t>(kind);
        s.Min = values[0];
        s.Max = values[1];
        // Going through 64 bits lets a colour above 0x7FFFFFFF keep its low 32 bits.
        s.Couleur = static_cast<int32_t>(static_cast<int64_t>(values[2]));
        s.Taux = static_cast<int32_t>(values[3]);
        s.Ecart = values[4];
        s.LogOnOff = values[5] != 0;
        s.OutValL = values[6] != 0;
        // The unit is word 10, so it can be given only after all seven numbers.
        if (words.size() > 10 && words[10] != "-") {
            const std::wstring unit = Widen(words[10]);
            if (unit.size() > 30) {
                error = where + L"a unit has at most 30 characters";
                return std::nullopt;
            }
            std::wmemcpy(s.Unit, unit.data(), unit.size());
        }
        p.number = kFreePart;
        p.settings = s;
        circuit.push_back(p);
    }
    if (circuit.empty()) {
        error = L"the circuit has no component";
        return std::nullopt;
    }
    return circuit;
}

std::optional<Circuit> ReadCircuitFile(const std::wstring& path, std::wstring& error) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file) {
        error = L"cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseCircuit(text.str(), error);
}

}  // namespace demohost
