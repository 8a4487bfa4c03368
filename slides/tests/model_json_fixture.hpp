#pragma once
// Reading and writing presentation-model values in tests: on both reading routes (a value read
// alone from the parsed tree, as a command argument arrives, and the same value inside a tagged
// object, where the engine reads a buffered copy), hand-written goldens, and random values built
// by walking the descriptors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "serde/source.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides::test {

// A value inside a tagged object, as a record sits inside a shape: {"v":...,"type":"inside"}.
template <class T>
struct Inside {
    T v{};
};
template <class T>
struct InTagged {
    std::variant<Inside<T>> value;
};

template <class T>
const serde::Codec& serde_codec(const Inside<T>*) {
    static const auto codec = serde::dsl::record<Inside<T>>("InTagged", "Inside").field("v", &Inside<T>::v);
    return codec;
}
template <class T>
const serde::Codec& serde_codec(const InTagged<T>*) {
    static const auto codec =
        serde::dsl::enum_of<InTagged<T>>("InTagged", serde::dsl::internally_tagged("type")).variant("inside");
    return codec;
}

// What reading `text` gives, written back: the JSON text, or the error message.
template <class T>
std::string via_parsed(std::string_view text) {
    auto json = serde::parse_json(text);
    if (!json) return "texto de teste inválido";
    auto value = serde::from_json<T>(*json);
    return value ? serde::to_json(*value) : value.error().message();
}

template <class T>
std::string via_buffered(std::string_view text) {
    auto json = serde::parse_json("{\"v\":" + std::string(text) + ",\"type\":\"inside\"}");
    if (!json) return "texto de teste inválido";
    auto value = serde::from_json<InTagged<T>>(*json);
    return value ? serde::to_json(std::get<0>(value->value).v) : value.error().message();
}

struct Row {
    const char* input;
    const char* want;                   // written text, or the exact error
    const char* want_parsed = nullptr;  // where the parsed tree differs from the buffered copy
};

template <class T>
void check_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(via_buffered<T>(row.input), row.want);
        EXPECT_EQ(via_parsed<T>(row.input), row.want_parsed != nullptr ? row.want_parsed : row.want);
    }
}

// A value written by hand-made model and its hand-written text; the text also reads back to it.
template <class T>
void check_golden(const T& value, std::string_view text) {
    EXPECT_EQ(serde::to_json(value), text);
    auto json = serde::parse_json(text);
    ASSERT_TRUE(json.has_value());
    auto back = serde::from_json<T>(*json);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, value);
}

// A record's name in messages and the size of its array form.
struct RecordName {
    const serde::Codec& codec;
    const char* expecting;
    std::size_t fields;
};

inline void check_record_names(std::initializer_list<RecordName> cases) {
    for (const RecordName& c : cases) {
        SCOPED_TRACE(c.expecting);
        ASSERT_EQ(c.codec.kind, serde::CodecKind::Record);
        const auto& rec = static_cast<const serde::RecordCodec&>(c.codec);
        EXPECT_EQ(rec.expecting, c.expecting);
        EXPECT_EQ(rec.fields.size(), c.fields);
        EXPECT_EQ(rec.counted, std::string(c.expecting) + " with " + std::to_string(c.fields) +
                                   (c.fields == 1 ? " element" : " elements"));
    }
}

// Random values that follow the descriptors. Values behind hand-written codecs keep their
// defaults (a group's children, chart values, finite-only numbers): tests build those by hand.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    void fill(const serde::Codec& codec, void* out, int depth) {
        using K = serde::CodecKind;
        switch (codec.kind) {
            case K::Bool:
                *static_cast<bool*>(out) = coin();
                return;
            case K::UInt:
            case K::Int:
                integer(static_cast<const serde::IntCodec&>(codec), out);
                return;
            case K::Float:
                *static_cast<double*>(out) = number();
                return;
            case K::String:
                *static_cast<std::string*>(out) = text();
                return;
            case K::Optional: {
                const auto& opt = static_cast<const serde::OptionalCodec&>(codec);
                if (depth < 8 && coin()) fill(opt.inner(), opt.emplace(out), depth + 1);
                else opt.reset(out);
                return;
            }
            case K::Boxed: {
                const auto& box = static_cast<const serde::BoxedCodec&>(codec);
                fill(box.inner(), box.emplace(out), depth + 1);
                return;
            }
            case K::List: {
                const auto& list = static_cast<const serde::ListCodec&>(codec);
                const int n = depth > 4 ? 0 : static_cast<int>(rng_() % 4);
                for (int i = 0; i < n; ++i) fill(list.element(), list.append(out), depth + 1);
                return;
            }
            case K::Tuple: {
                const auto& tuple = static_cast<const serde::TupleCodec&>(codec);
                fill(tuple.first(), tuple.get(out, 0), depth + 1);
                fill(tuple.second(), tuple.get(out, 1), depth + 1);
                return;
            }
            case K::Record: {
                const auto& rec = static_cast<const serde::RecordCodec&>(codec);
                for (const serde::FieldDesc& field : rec.fields) fill(field.codec(), serde::field_in(field, out), depth + 1);
                return;
            }
            case K::UnitEnum: {
                const auto& e = static_cast<const serde::UnitEnumCodec&>(codec);
                const std::uint64_t index = rng_() % e.names.size();
                std::memcpy(out, &index, e.size);  // little-endian: the low bytes
                return;
            }
            case K::Enum: {
                const auto& e = static_cast<const serde::EnumCodec&>(codec);
                const std::size_t index = rng_() % e.variants.size();
                void* content = e.emplace(out, index);
                if (e.variants[index].shape != serde::VariantShape::Unit) fill(e.variants[index].codec(), content, depth + 1);
                return;
            }
            case K::Custom:
            case K::Map:   // keyed maps and free JSON values are built by hand in the tests
            case K::Json:
                return;
            default:
                ADD_FAILURE() << "the presentation model holds no value of codec kind " << static_cast<int>(codec.kind);
        }
    }

    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

private:
    bool coin() { return (rng_() & 1u) != 0; }

    void integer(const serde::IntCodec& codec, void* out) {
        std::uint64_t bits = rng_();
        bits = (bits << 32) | rng_();
        if (rng_() % 3 == 0) bits %= 10;  // small values too, and zero
        if (codec.kind == serde::CodecKind::UInt) {
            if (codec.max != std::numeric_limits<std::uint64_t>::max()) bits %= codec.max + 1;
        } else {
            const std::int64_t span_min = codec.min;
            const auto max = static_cast<std::int64_t>(codec.max);
            if (codec.size < 8) {
                const auto range = static_cast<std::uint64_t>(max - span_min) + 1;
                bits = static_cast<std::uint64_t>(span_min + static_cast<std::int64_t>(bits % range));
            }
        }
        std::memcpy(out, &bits, codec.size);
    }

    double number() {
        static constexpr double values[] = {0.0, -0.0, 0.5, -2.25, 1e16, 2.5e-7, 123456.789, 1e15};
        return values[rng_() % std::size(values)];
    }

    std::string text() {
        static constexpr std::string_view pieces[] = {"a", "Olá", "\"", "\\", "\t", "\n", "\x01", "\x1f", "\x7f", "€", "/", " ", "<a:b/>"};
        std::string out;
        const int n = static_cast<int>(rng_() % 5);
        for (int i = 0; i < n; ++i) out += pieces[rng_() % std::size(pieces)];
        return out;
    }

    std::mt19937 rng_;
};

}  // namespace ondrel::slides::test
