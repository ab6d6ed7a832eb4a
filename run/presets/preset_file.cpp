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

namespace {

// The file read as it is parsed, straight into its entries: no tree of the whole file is built.
// The same refusals as a file read whole: a key given twice counts by its last value, keys come
// in any order, and a file that is not JSON is that before anything else.
class TPresetSax {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    explicit TPresetSax(size_t bytes) : sizeHint_(bytes / 64) {}

    bool null() { return Scalar(TScalar{}); }
    bool boolean(bool) { return Scalar(TScalar{}); }
    bool number_integer(number_integer_t v) { return Scalar({.Type = TScalar::kInteger, .Int = v}); }
    bool number_unsigned(number_unsigned_t v) { return Scalar({.Type = TScalar::kUnsigned, .Unsigned = v}); }
    bool number_float(number_float_t v, const string_t&) { return Scalar({.Type = TScalar::kFloat, .Float = v}); }
    bool string(string_t& v) { return Scalar({.Type = TScalar::kString, .Text = &v}); }
    bool binary(binary_t&) { return Scalar(TScalar{}); }

    bool start_object(size_t) { return Open(true); }
    bool start_array(size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(string_t& k) {
        if (skip_ > 0) return true;
        if (at_ == TAt::Root) {
            rootKey_ = k == "format" ? TRootKey::Format
                     : k == "version" ? TRootKey::Version
                     : k == "inputs"  ? TRootKey::Inputs
                                      : TRootKey::Other;
        } else if (at_ == TAt::Entry) {
            entryKey_ = k == "name" ? TEntryKey::Name
                      : k == "index" ? TEntryKey::Index
                      : k == "kind"  ? TEntryKey::Kind
                      : k == "value" ? TEntryKey::Value
                                     : TEntryKey::Other;
        }
        return true;
    }

    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    TPresetRead Result(bool parsed) {
        TPresetRead r;
        const auto refuse = [&](TPresetRefusal why) {
            r.Refusal = why;
            return r;
        };
        if (!parsed) return refuse(TPresetRefusal::NotJson);
        if (!rootObject_ || !formatOk_ || !versionOk_ || version_ < 1) return refuse(TPresetRefusal::OtherFormat);
        if (version_ > kPresetVersion) return refuse(TPresetRefusal::LaterVersion);
        if (!inputsOk_) return refuse(TPresetRefusal::OtherFormat);
        if (refusal_ != TPresetRefusal::None) {
            r.Entry = refusedAt_;
            return refuse(refusal_);
        }
        r.Inputs = std::move(inputs_);
        return r;
    }

private:
    struct TScalar {
        enum { kOther, kInteger, kUnsigned, kFloat, kString } Type = kOther;
        int64_t Int = 0;
        uint64_t Unsigned = 0;
        double Float = 0;
        string_t* Text = nullptr;
    };
    // Where the parser is: the root object, the inputs' array, one entry, or elsewhere (skipped).
    enum class TAt : uint8_t { Start, Root, Inputs, Entry, Done };
    enum class TRootKey : uint8_t { Other, Format, Version, Inputs };
    enum class TEntryKey : uint8_t { Other, Name, Index, Kind, Value };
    enum class TField : uint8_t { Missing, Bad, Good };

    bool Scalar(const TScalar& v) {
        if (skip_ > 0) return true;
        switch (at_) {
            case TAt::Start: at_ = TAt::Done; break;  // a root that is no object
            case TAt::Root: RootValue(&v); break;
            case TAt::Inputs: EntryNotObject(); break;
            case TAt::Entry: EntryValue(&v); break;
            case TAt::Done: break;
        }
        return true;
    }

    bool Open(bool object) {
        if (skip_ > 0) {
            ++skip_;
            return true;
        }
        switch (at_) {
            case TAt::Start:
                if (object) {
                    at_ = TAt::Root;
                    rootObject_ = true;
                } else {
                    at_ = TAt::Done;
                    skip_ = 1;
                }
                return true;
            case TAt::Root:
                if (!object && rootKey_ == TRootKey::Inputs) {
                    // A later "inputs" replaces an earlier one whole.
                    inputsOk_ = true;
                    inputs_.clear();
                    inputs_.reserve(sizeHint_);
                    entries_ = 0;
                    refusal_ = TPresetRefusal::None;
                    refusedAt_ = 0;
                    at_ = TAt::Inputs;
                    return true;
                }
                RootValue(nullptr);
                break;
            case TAt::Inputs:
                if (object) {
                    at_ = TAt::Entry;
                    name_ = index_ = kind_ = value_ = TField::Missing;
                    return true;
                }
                EntryNotObject();
                break;
            case TAt::Entry: EntryValue(nullptr); break;
            case TAt::Done: break;
        }
        skip_ = 1;
        return true;
    }

    bool Close() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        switch (at_) {
            case TAt::Root: at_ = TAt::Done; break;
            case TAt::Inputs: at_ = TAt::Root; break;
            case TAt::Entry:
                EntryDone();
                at_ = TAt::Inputs;
                break;
            default: break;
        }
        return true;
    }

    // A value of the root object; null for an object or array.
    void RootValue(const TScalar* v) {
        switch (rootKey_) {
            case TRootKey::Format: formatOk_ = v != nullptr && v->Type == TScalar::kString && *v->Text == kPresetFormat; break;
            case TRootKey::Version:
                versionOk_ = v != nullptr && (v->Type == TScalar::kInteger || v->Type == TScalar::kUnsigned);
                if (versionOk_) version_ = v->Type == TScalar::kInteger ? v->Int : static_cast<int64_t>(v->Unsigned);
                break;
            case TRootKey::Inputs:
                inputsOk_ = false;
                inputs_.clear();
                break;
            case TRootKey::Other: break;
        }
    }

    void EntryNotObject() {
        Refuse(TPresetRefusal::BadEntry);
        ++entries_;
    }

    void EntryValue(const TScalar* v) {
        const auto type = v == nullptr ? TScalar::kOther : v->Type;
        switch (entryKey_) {
            case TEntryKey::Name:
                name_ = type == TScalar::kString ? TField::Good : TField::Bad;
                if (name_ == TField::Good) entry_.Name = *v->Text;
                break;
            case TEntryKey::Index:
                index_ = type == TScalar::kUnsigned && v->Unsigned <= std::numeric_limits<uint32_t>::max() ? TField::Good
                                                                                                         : TField::Bad;
                if (index_ == TField::Good) entry_.Index = static_cast<uint32_t>(v->Unsigned);
                break;
            case TEntryKey::Kind: {
                const std::optional<TInputKind> k = type == TScalar::kString ? KindNamed(*v->Text) : std::nullopt;
                kind_ = k ? TField::Good : TField::Bad;
                if (k) entry_.Kind = *k;
                break;
            }
            case TEntryKey::Value:
                value_ = TField::Good;
                if (type == TScalar::kInteger)
                    entry_.Value = static_cast<double>(v->Int);
                else if (type == TScalar::kUnsigned)
                    entry_.Value = static_cast<double>(v->Unsigned);
                else if (type == TScalar::kFloat)
                    entry_.Value = v->Float;
                else
                    value_ = TField::Bad;
                break;
            case TEntryKey::Other: break;
        }
    }

    void EntryDone() {
        if (name_ != TField::Good || index_ != TField::Good || kind_ != TField::Good)
            Refuse(TPresetRefusal::BadEntry);
        // A number beyond the double's range reads as infinite.
        else if (value_ != TField::Good || !std::isfinite(entry_.Value) ||
                 (entry_.Kind == TInputKind::Switch && entry_.Value != 0 && entry_.Value != 1))
            Refuse(TPresetRefusal::BadValue);
        else if (refusal_ == TPresetRefusal::None)
            inputs_.push_back(entry_);
        ++entries_;
    }

    // The first entry refused is the one told; the rest is parsed only to know the file is JSON.
    void Refuse(TPresetRefusal why) {
        if (refusal_ != TPresetRefusal::None) return;
        refusal_ = why;
        refusedAt_ = entries_;
        inputs_.clear();
        inputs_.shrink_to_fit();
    }

    size_t sizeHint_;
    TAt at_ = TAt::Start;
    size_t skip_ = 0;  // depth within a value that is skipped
    TRootKey rootKey_ = TRootKey::Other;
    TEntryKey entryKey_ = TEntryKey::Other;
    bool rootObject_ = false, formatOk_ = false, versionOk_ = false, inputsOk_ = false;
    int64_t version_ = 0;
    std::vector<TPresetInput> inputs_;
    size_t entries_ = 0;  // of the inputs' array, so far
    TPresetRefusal refusal_ = TPresetRefusal::None;
    size_t refusedAt_ = 0;
    TPresetInput entry_;
    TField name_ = TField::Missing, index_ = TField::Missing, kind_ = TField::Missing, value_ = TField::Missing;
};

}  // namespace

TPresetRead ReadPreset(std::string_view bytes) {
    if (bytes.size() > kPresetMaxBytes) {
        TPresetRead r;
        r.Refusal = TPresetRefusal::TooLarge;
        return r;
    }
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    TPresetSax sax(bytes.size());
    const bool parsed = json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &sax);
    return sax.Result(parsed);
}

namespace {

struct TNameKey {
    std::string Name;
    TInputKind Kind;
    bool operator==(const TNameKey&) const = default;
};
struct TNameKeyHash {
    size_t operator()(const TNameKey& k) const { return std::hash<std::string>()(k.Name) * 3 + static_cast<size_t>(k.Kind); }
};

// Matching over circuit positions 0..Count()-1: C gives each position's index, kind (none: not an
// input) and name, and the position of an index. A name is made only where it is compared, and
// every name of the circuit only for the entries its index did not find.
template <class C>
TPresetMatch Match(const std::vector<TPresetInput>& entries, const C& circuit) {
    const size_t n = circuit.Count();
    std::vector<uint8_t> taken(n, 0);
    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint32_t> chosen(entries.size(), kNone);
    std::string name;

    // First the entries that name their input exactly, so that a repeated name's entries are not
    // taken by an earlier entry that fits none of them.
    size_t left = 0;
    for (size_t e = 0; e < entries.size(); ++e) {
        const TPresetInput& in = entries[e];
        const std::optional<uint32_t> c = circuit.PositionOf(in.Index);
        if (c && !taken[*c] && circuit.Kind(*c) == in.Kind && circuit.NameIs(*c, in.Name, name)) {
            taken[*c] = 1;
            chosen[e] = *c;
            continue;
        }
        ++left;
    }
    // Then the others, each the first of its name not yet taken, in the circuit's order: the
    // circuit's inputs left by the names those entries look for, with a cursor per name, so that
    // many inputs of one name cost no more than many names.
    if (left > 0) {
        struct TNamed {
            std::vector<uint32_t> Positions;
            size_t Next = 0;
        };
        std::unordered_map<TNameKey, TNamed, TNameKeyHash> byName;
        for (size_t e = 0; e < entries.size(); ++e)
            if (chosen[e] == kNone) byName.try_emplace({entries[e].Name, entries[e].Kind});
        TNameKey key;
        for (uint32_t c = 0; c < n; ++c) {
            if (taken[c]) continue;
            const std::optional<TInputKind> kind = circuit.Kind(c);
            if (!kind) continue;
            circuit.Name(c, key.Name);
            key.Kind = *kind;
            if (const auto it = byName.find(key); it != byName.end()) it->second.Positions.push_back(c);
        }
        for (size_t e = 0; e < entries.size(); ++e) {
            if (chosen[e] != kNone) continue;
            TNamed& named = byName.find({entries[e].Name, entries[e].Kind})->second;
            if (named.Next == named.Positions.size()) continue;
            chosen[e] = named.Positions[named.Next++];
        }
    }

    TPresetMatch m;
    m.Apply.reserve(entries.size());
    for (size_t e = 0; e < entries.size(); ++e) {
        if (chosen[e] == kNone)
            m.Missed.push_back(entries[e].Name);
        else
            m.Apply.push_back({circuit.Index(chosen[e]), entries[e].Kind, entries[e].Value});
    }
    return m;
}

// A circuit given as a list: positions are the list's, found by index through a table.
class TListedCircuit {
public:
    explicit TListedCircuit(const std::vector<TCircuitInput>& inputs) : inputs_(inputs) {
        byIndex_.reserve(inputs.size());
        for (size_t c = 0; c < inputs.size(); ++c) byIndex_.emplace(inputs[c].Index, static_cast<uint32_t>(c));
    }
    size_t Count() const { return inputs_.size(); }
    std::optional<uint32_t> PositionOf(uint32_t index) const {
        const auto it = byIndex_.find(index);
        return it == byIndex_.end() ? std::nullopt : std::optional<uint32_t>(it->second);
    }
    std::optional<TInputKind> Kind(uint32_t c) const { return inputs_[c].Kind; }
    void Name(uint32_t c, std::string& into) const { into = inputs_[c].Name; }
    bool NameIs(uint32_t c, std::string_view name, std::string&) const { return inputs_[c].Name == name; }
    uint32_t Index(uint32_t c) const { return inputs_[c].Index; }

private:
    const std::vector<TCircuitInput>& inputs_;
    std::unordered_map<uint32_t, uint32_t> byIndex_;  // the first position of each index
};

// A circuit of components 0..Count()-1, each at its own index.
class TTableCircuit {
public:
    explicit TTableCircuit(const TCircuitTable& table) : table_(table), count_(table.Count()) {}
    size_t Count() const { return count_; }
    std::optional<uint32_t> PositionOf(uint32_t index) const {
        return index < count_ ? std::optional<uint32_t>(index) : std::nullopt;
    }
    std::optional<TInputKind> Kind(uint32_t c) const { return table_.KindOf(c); }
    void Name(uint32_t c, std::string& into) const { table_.NameOf(c, into); }
    bool NameIs(uint32_t c, std::string_view name, std::string& scratch) const { return table_.NameIs(c, name, scratch); }
    uint32_t Index(uint32_t c) const { return c; }

private:
    const TCircuitTable& table_;
    size_t count_;
};

}  // namespace

TPresetMatch MatchPreset(const std::vector<TPresetInput>& entries, const std::vector<TCircuitInput>& circuit) {
    return Match(entries, TListedCircuit(circuit));
}

TPresetMatch MatchPreset(const std::vector<TPresetInput>& entries, const TCircuitTable& circuit) {
    return Match(entries, TTableCircuit(circuit));
}

}  // namespace varnodelt
