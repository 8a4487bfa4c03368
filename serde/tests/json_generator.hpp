#pragma once
// Random JSON text for any type with a descriptor, built by walking its codec description: every
// record, list, map, enumeration and primitive it holds gets a value the codec accepts. Two
// streams of random numbers drive it: one chooses the content (which optional fields are given,
// which variant, which numbers and texts), the other how the content is written (object or array
// form of a record, key order, a unit name as text or as a one-key object, the tag of an
// adjacently tagged value first or last). Two generators with the same content seed and different
// form seeds therefore write one value in two spellings, which must read back to the same value.
//
// Hand-written codecs and free JSON values have no description to walk: they get null, unless the
// test gives spellings for that codec (or for a type around it) with with_samples().
#include "serde/codec.hpp"
#include "serde/serde.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::serde::testing_support {

class JsonGenerator {
public:
    enum class Forms : std::uint8_t { ObjectsOnly, Any };

    JsonGenerator(std::uint64_t content_seed, std::uint64_t form_seed, Forms forms)
        : content_(content_seed), form_(form_seed), forms_(forms) {}

    std::string value(const Codec& codec) { return value(codec, 0); }

    // Where `codec` is met, one of these texts, chosen by the content stream.
    JsonGenerator& with_samples(const Codec& codec, std::vector<std::string> texts) {
        samples_.emplace_back(&codec, std::move(texts));
        return *this;
    }

private:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    static constexpr int kDeepest = 6;

    std::string value(const Codec& codec, int depth) {
        for (const auto& [given, texts] : samples_) {
            if (given == &codec) return texts[below(texts.size())];
        }
        switch (codec.kind) {
            case CodecKind::Bool: return coin() ? "true" : "false";
            case CodecKind::UInt: return unsigned_number(static_cast<const IntCodec&>(codec));
            case CodecKind::Int: return signed_number(static_cast<const IntCodec&>(codec));
            case CodecKind::Float: return float_number(static_cast<const FloatCodec&>(codec));
            case CodecKind::Char: return to_json(std::string(1, static_cast<char>('a' + below(26))));
            case CodecKind::String: return to_json(text());
            case CodecKind::Json: return "null";
            case CodecKind::Optional: {
                const auto& c = static_cast<const OptionalCodec&>(codec);
                return below(3) == 0 ? "null" : value(c.inner(), depth + 1);
            }
            case CodecKind::Boxed: return value(static_cast<const BoxedCodec&>(codec).inner(), depth);
            case CodecKind::List: return list(static_cast<const ListCodec&>(codec), depth);
            case CodecKind::Map: return map(static_cast<const MapCodec&>(codec), depth);
            case CodecKind::Tuple: {
                const auto& c = static_cast<const TupleCodec&>(codec);
                std::string first = value(c.first(), depth + 1);
                return "[" + first + "," + value(c.second(), depth + 1) + "]";
            }
            case CodecKind::Record: return record(static_cast<const RecordCodec&>(codec), depth);
            case CodecKind::UnitEnum: return unit_name(static_cast<const UnitEnumCodec&>(codec).names);
            case CodecKind::Enum: return enumeration(static_cast<const EnumCodec&>(codec), depth);
            case CodecKind::Custom: return "null";
        }
        return "null";
    }

    std::string unsigned_number(const IntCodec& c) {
        switch (below(4)) {
            case 0: return std::to_string(c.max);
            case 1: return "0";
            default: return std::to_string(content_() % std::min<std::uint64_t>(c.max, 100000));
        }
    }

    std::string signed_number(const IntCodec& c) {
        switch (below(4)) {
            case 0: return std::to_string(c.min);
            case 1: return std::to_string(static_cast<std::int64_t>(c.max));
            default: return std::to_string(static_cast<std::int64_t>(below(2001)) - 1000);
        }
    }

    // Integers, fractions and exponents; null (NaN) where the codec takes it.
    std::string float_number(const FloatCodec& c) {
        switch (below(6)) {
            case 0: return std::to_string(static_cast<std::int64_t>(below(2001)) - 1000);
            case 1: return "1e3";
            case 2: return "-0.125";
            case 3: return c.null_is_nan ? "null" : "2.5E-3";
            default: return std::to_string(below(1000)) + "." + std::to_string(below(1000));
        }
    }

    std::string list(const ListCodec& c, int depth) {
        const std::size_t n = depth >= kDeepest ? 0 : below(4);
        std::string out = "[";
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) out += ',';
            out += value(c.element(), depth + 1);
        }
        return out + "]";
    }

    std::string map(const MapCodec& c, int depth) {
        const std::size_t n = depth >= kDeepest ? 0 : below(3);
        std::vector<std::string> keys;
        Entries entries;
        for (std::size_t i = 0; i < n; ++i) {
            std::string key = c.key().kind == CodecKind::String ? text() : std::to_string(below(1000));
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            keys.push_back(key);
            entries.emplace_back(to_json(key), value(c.value(), depth + 1));
        }
        return object(entries);
    }

    // The fields a record holds, each given or left to its default by the content stream. A
    // required field is always given; a flattened record's keys join the record's own.
    struct Given {
        std::vector<std::string> values;  // empty text: not given
        Entries entries;                  // the object form's keys and values
    };

    Given fields_of(const RecordCodec& rec, int depth) {
        Given given;
        for (const FieldDesc& f : rec.fields) {
            if (f.flatten) {
                Given inner = fields_of(static_cast<const RecordCodec&>(f.codec()), depth + 1);
                given.values.emplace_back();
                given.entries.insert(given.entries.end(), inner.entries.begin(), inner.entries.end());
                continue;
            }
            if (f.presence != Presence::Required && coin()) {
                given.values.emplace_back();
                continue;
            }
            std::string text = value(f.codec(), depth + 1);
            given.entries.emplace_back(to_json(std::string(f.key)), text);
            given.values.push_back(std::move(text));
        }
        return given;
    }

    bool array_form(const RecordCodec& rec) {
        if (rec.seq_only) return true;  // a tuple struct has no object form
        return forms_ == Forms::Any && !rec.has_flatten && !rec.map_only && form_coin();
    }

    // The array form: values up to the last given one, the record's default standing in for
    // the fields not given before it.
    static std::string positional(const RecordCodec& rec, const Given& given, std::string_view tag) {
        std::size_t end = 0;
        for (std::size_t i = 0; i < given.values.size(); ++i) {
            if (!given.values[i].empty()) end = i + 1;
        }
        std::string out = "[";
        if (!tag.empty()) out += to_json(std::string(tag));
        for (std::size_t i = 0; i < end; ++i) {
            if (i > 0 || !tag.empty()) out += ',';
            if (!given.values[i].empty()) {
                out += given.values[i];
            } else {
                write_json_text(out, rec.fields[i].codec(), field_in(rec.fields[i], rec.default_instance));
            }
        }
        return out + "]";
    }

    std::string record(const RecordCodec& rec, int depth) {
        Given given = fields_of(rec, depth);
        if (array_form(rec)) return positional(rec, given, {});
        return object(given.entries);
    }

    std::string unit_name(const std::vector<std::string_view>& names) {
        const std::string name = to_json(std::string(names[below(names.size())]));
        return forms_ == Forms::Any && form_coin() ? "{" + name + ":null}" : name;
    }

    std::string enumeration(const EnumCodec& e, int depth) {
        const std::size_t index = below(e.variants.size());
        const VariantDesc& v = e.variants[index];
        const std::string name = to_json(std::string(v.name));
        const bool unit = v.shape == VariantShape::Unit;
        switch (e.repr) {
            case EnumRepr::External:
                return unit ? name : "{" + name + ":" + value(v.codec(), depth + 1) + "}";
            case EnumRepr::Internal: {
                if (unit) return "{" + to_json(std::string(e.tag)) + ":" + name + "}";
                const auto& rec = static_cast<const RecordCodec&>(v.codec());
                Given given = fields_of(rec, depth);
                if (array_form(rec)) return positional(rec, given, v.name);
                given.entries.emplace_back(to_json(std::string(e.tag)), name);
                return object(given.entries);
            }
            case EnumRepr::Adjacent: {
                const std::string content = unit ? "null" : value(v.codec(), depth + 1);
                if (forms_ == Forms::Any && form_coin()) return "[" + name + "," + content + "]";
                Entries entries{{to_json(std::string(e.tag)), name}};
                if (!unit || (forms_ == Forms::Any && form_coin())) {
                    entries.emplace_back(to_json(std::string(e.content_key)), content);
                }
                return object(entries);
            }
            case EnumRepr::Untagged: return unit ? "null" : value(v.codec(), depth + 1);
        }
        return "null";
    }

    // An object of the entries, in a shuffled order unless only objects in declaration order
    // are asked for.
    std::string object(Entries entries) {
        if (forms_ == Forms::Any) std::shuffle(entries.begin(), entries.end(), form_);
        std::string out = "{";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0) out += ',';
            out += entries[i].first + ":" + entries[i].second;
        }
        return out + "}";
    }

    // Texts with the characters that escaping and UTF-8 lengths depend on.
    std::string text() {
        static constexpr const char* kPieces[] = {"a", "Z", "0", " ", "\"", "\\", "/", "\n", "\t", "\x01",
                                                  "é", "€", "\xF0\x9D\x84\x9E", "=SOMA(A1:B2)", "$A$1"};
        std::string out;
        const std::size_t n = below(6);
        for (std::size_t i = 0; i < n; ++i) out += kPieces[below(std::size(kPieces))];
        return out;
    }

    bool coin() { return (content_() & 1) != 0; }
    bool form_coin() { return (form_() & 1) != 0; }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(content_() % n); }

    std::vector<std::pair<const Codec*, std::vector<std::string>>> samples_;
    std::mt19937_64 content_;
    std::mt19937_64 form_;
    Forms forms_;
};

}  // namespace ondrel::serde::testing_support
