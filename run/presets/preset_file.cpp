#include "run/presets/preset_file.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "run/recording/csv.h"

namespace varnodelt {

namespace {

using nlohmann::json;

constexpr std::string_view kKindNames[] = {"switch", "dial"};

std::optional<TInputKind> KindNamed(const std::string& name) {
    for (size_t k = 0; k < std::size(kKindNames); ++k)
        if (name == kKindNames[k]) return static_cast<TInputKind>(k);
    return std::nullopt;
}

void AppendValue(std::string& out, double value) {
    // JSON reads "-0" as the integer 0: the sign goes with a fraction.
    if (value == 0 && std::signbit(value)) {
        out += "-0.0";
        return;
    }
    AppendCsvNumber(out, value);
}

}  // namespace

std::string WritePreset(const std::vector<TPresetInput>& inputs) {
    // One entry a line: a file of many inputs stays readable and diffable.
    std::string out = "{\n  \"format\": ";
    out += json(kPresetFormat).dump();
    out += ",\n  \"version\": " + std::to_string(kPresetVersion) + ",\n  \"inputs\": [";
    for (size_t k = 0; k < inputs.size(); ++k) {
        const TPresetInput& in = inputs[k];
        out += k == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
        out += json(in.Name).dump(-1, ' ', false, json::error_handler_t::replace);
        out += ", \"index\": " + std::to_string(in.Index);
        out += ", \"kind\": \"";
        out += kKindNames[static_cast<size_t>(in.Kind)];
        out += "\", \"value\": ";
        AppendValue(out, in.Value);
        out += "}";
    }
    out += inputs.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

TPresetRead ReadPreset(std::string_view bytes) {
    TPresetRead r;
    if (bytes.size() > kPresetMaxBytes) {
        r.Refusal = TPresetRefusal::TooLarge;
        return r;
    }
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    const json doc = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded()) {
        r.Refusal = TPresetRefusal::NotJson;
        return r;
    }
    const auto format = doc.is_object() ? doc.find("format") : doc.end();
    if (format == doc.end() || !format->is_string() || format->get_ref<const std::string&>() != kPresetFormat) {
        r.Refusal = TPresetRefusal::OtherFormat;
        return r;
    }
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() < 1) {
        r.Refusal = TPresetRefusal::OtherFormat;
        return r;
    }
    if (version->get<int64_t>() > kPresetVersion) {
        r.Refusal = TPresetRefusal::LaterVersion;
        return r;
    }
    const auto inputs = doc.find("inputs");
    if (inputs == doc.end() || !inputs->is_array()) {
        r.Refusal = TPresetRefusal::OtherFormat;
        return r;
    }
    std::vector<TPresetInput> read;
    read.reserve(inputs->size());
    for (const json& e : *inputs) {
        const auto refuse = [&](TPresetRefusal why) {
            r.Refusal = why;
            r.Entry = read.size();
            return r;
        };
        if (!e.is_object()) return refuse(TPresetRefusal::BadEntry);
        const auto name = e.find("name"), index = e.find("index"), kind = e.find("kind"), value = e.find("value");
        if (name == e.end() || !name->is_string() || index == e.end() || !index->is_number_unsigned() ||
            index->get<uint64_t>() > std::numeric_limits<uint32_t>::max() || kind == e.end() || !kind->is_string())
            return refuse(TPresetRefusal::BadEntry);
        const std::optional<TInputKind> k = KindNamed(kind->get_ref<const std::string&>());
        if (!k) return refuse(TPresetRefusal::BadEntry);
        if (value == e.end() || !value->is_number()) return refuse(TPresetRefusal::BadValue);
        const double v = value->get<double>();
        // A number beyond the double's range reads as infinite.
        if (!std::isfinite(v) || (*k == TInputKind::Switch && v != 0 && v != 1)) return refuse(TPresetRefusal::BadValue);
        read.push_back({name->get<std::string>(), static_cast<uint32_t>(index->get<uint64_t>()), *k, v});
    }
    r.Inputs = std::move(read);
    return r;
}

TPresetMatch MatchPreset(const std::vector<TPresetInput>& entries, const std::vector<TCircuitInput>& circuit) {
    struct Key {
        std::string_view Name;
        TInputKind Kind;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            return std::hash<std::string_view>()(k.Name) * 3 + static_cast<size_t>(k.Kind);
        }
    };
    // The circuit's inputs by name and kind, in the table's order; a taken one is marked.
    std::unordered_map<Key, std::vector<size_t>, Hash> byName;
    byName.reserve(circuit.size());
    for (size_t c = 0; c < circuit.size(); ++c) byName[{circuit[c].Name, circuit[c].Kind}].push_back(c);
    std::vector<uint8_t> taken(circuit.size(), 0);
    constexpr size_t kNone = SIZE_MAX;
    std::vector<size_t> chosen(entries.size(), kNone);

    // First the entries that name their input exactly, so that a repeated name's entries are not
    // taken by an earlier entry that fits none of them.
    std::unordered_map<uint32_t, size_t> byIndex;
    byIndex.reserve(circuit.size());
    for (size_t c = 0; c < circuit.size(); ++c) byIndex.emplace(circuit[c].Index, c);
    for (size_t e = 0; e < entries.size(); ++e) {
        const auto it = byIndex.find(entries[e].Index);
        if (it == byIndex.end()) continue;
        const size_t c = it->second;
        if (!taken[c] && circuit[c].Kind == entries[e].Kind && circuit[c].Name == entries[e].Name) {
            taken[c] = 1;
            chosen[e] = c;
        }
    }
    // Then the others, each the first of its name not yet taken: a cursor per name, so that many
    // inputs of one name cost no more than many names.
    std::unordered_map<Key, size_t, Hash> next;
    for (size_t e = 0; e < entries.size(); ++e) {
        if (chosen[e] != kNone) continue;
        const Key key{entries[e].Name, entries[e].Kind};
        const auto it = byName.find(key);
        if (it == byName.end()) continue;
        size_t& at = next[key];
        while (at < it->second.size() && taken[it->second[at]]) ++at;
        if (at == it->second.size()) continue;
        const size_t c = it->second[at++];
        taken[c] = 1;
        chosen[e] = c;
    }

    TPresetMatch m;
    for (size_t e = 0; e < entries.size(); ++e) {
        if (chosen[e] == kNone)
            m.Missed.push_back(entries[e].Name);
        else
            m.Apply.push_back({circuit[chosen[e]].Index, entries[e].Kind, entries[e].Value});
    }
    return m;
}

}  // namespace varnodelt
