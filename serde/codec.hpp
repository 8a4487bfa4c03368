#pragma once
// How a C++ type travels: the runtime descriptions that the serialisation engine walks to write
// and read JSON and MessagePack. A model type gets its description from a descriptor written with
// the builders of serde/dsl.hpp; the engine (serde/engine/) is ordinary compiled code that reads
// these descriptions, so no per-type template machinery is instantiated beyond small accessors.
//
// Descriptions refer to one another through CodecRef, a function returning the codec, called when
// the engine needs it: a record may therefore hold lists or boxes of its own type.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::serde {

class Codec;
class Source;
class Sink;
using CodecRef = const Codec& (*)();

enum class CodecKind : std::uint8_t {
    Bool,
    UInt,
    Int,
    Float,
    Char,    // char32_t, one code point
    String,  // std::string
    Json,    // a free JSON value (serde::Json)
    Optional,
    Boxed,
    List,
    Map,
    Tuple,
    Record,
    UnitEnum,
    Enum,
    Custom,
};

class Codec {
public:
    explicit constexpr Codec(CodecKind k) : kind(k) {}
    Codec& operator=(const Codec&) = delete;
    const CodecKind kind;

protected:
    // Descriptors are built by value and then kept in a function-local static.
    Codec(const Codec&) = default;
    ~Codec() = default;
};

// Integers of 1, 2, 4 or 8 bytes; `word` names the type in messages ("u32", "usize", "i16").
class IntCodec final : public Codec {
public:
    constexpr IntCodec(bool is_signed, std::uint8_t size, std::string_view word, std::int64_t min, std::uint64_t max)
        : Codec(is_signed ? CodecKind::Int : CodecKind::UInt), size(size), word(word), min(min), max(max) {}
    std::uint8_t size;
    std::string_view word;
    std::int64_t min;   // signed only
    std::uint64_t max;  // unsigned: the largest value; signed: the largest value as unsigned
};

class FloatCodec final : public Codec {
public:
    constexpr FloatCodec(std::uint8_t size, std::string_view word, bool null_is_nan = false)
        : Codec(CodecKind::Float), size(size), word(word), null_is_nan(null_is_nan) {}
    std::uint8_t size;  // 4 or 8
    std::string_view word;
    // A null (nil) reads as NaN: the writers put a non-finite float out as null, and a record that
    // needs the value must still read back what was written.
    bool null_is_nan;
};

class SimpleCodec final : public Codec {
public:
    explicit constexpr SimpleCodec(CodecKind k) : Codec(k) {}
};

// The primitive codecs; the integer ones by width, and "usize" for 64-bit sizes and indexes.
const Codec& bool_codec();
const Codec& char_codec();
const Codec& string_codec();
const Codec& json_codec();
const Codec& u8_codec();
const Codec& u16_codec();
const Codec& u32_codec();
const Codec& u64_codec();
const Codec& usize_codec();
const Codec& i8_codec();
const Codec& i16_codec();
const Codec& i32_codec();
const Codec& i64_codec();
const Codec& f32_codec();
const Codec& f64_codec();
// f64 that also reads null as NaN, for required float positions (see FloatCodec::null_is_nan).
const Codec& f64_null_as_nan_codec();

// std::optional<T> and the like: absent is null (JSON) or nil (MessagePack).
class OptionalCodec : public Codec {
public:
    explicit OptionalCodec(CodecRef inner) : Codec(CodecKind::Optional), inner(inner) {}
    virtual bool has_value(const void* opt) const = 0;
    virtual const void* value(const void* opt) const = 0;
    virtual void* emplace(void* opt) const = 0;  // a default inner value, ready to be filled
    virtual void reset(void* opt) const = 0;
    CodecRef inner;

protected:
    ~OptionalCodec() = default;
};

// std::unique_ptr<T> / std::shared_ptr<T>: travels as the T it points to (never null on the wire;
// an empty pointer is written as a default T).
class BoxedCodec : public Codec {
public:
    explicit BoxedCodec(CodecRef inner) : Codec(CodecKind::Boxed), inner(inner) {}
    virtual const void* value(const void* box) const = 0;  // nullptr when empty
    virtual void* emplace(void* box) const = 0;
    CodecRef inner;

protected:
    ~BoxedCodec() = default;
};

// std::vector<T>.
class ListCodec : public Codec {
public:
    ListCodec(CodecRef element, std::size_t element_size)
        : Codec(CodecKind::List), element(element), element_size(element_size) {}
    virtual std::size_t size(const void* list) const = 0;
    virtual const void* at(const void* list, std::size_t i) const = 0;
    virtual void* append(void* list) const = 0;  // a default element at the end
    virtual void reserve(void* list, std::size_t count) const = 0;
    CodecRef element;
    std::size_t element_size;

protected:
    ~ListCodec() = default;
};

// std::map<K, V> with integer or text keys. On JSON the keys are the decimal text of the number
// ("number in quotes"); on MessagePack they are integers. Entries are written in ascending key
// order; on reading, a repeated key keeps its last value.
class MapCodec : public Codec {
public:
    struct Key {
        std::uint64_t u = 0;
        std::int64_t i = 0;
        std::string_view text;
    };
    using Visit = void (*)(void* context, const Key& key, const void* value);
    MapCodec(CodecRef key, CodecRef value) : Codec(CodecKind::Map), key(key), value(value) {}
    virtual std::size_t size(const void* map) const = 0;
    virtual void for_each(const void* map, Visit visit, void* context) const = 0;
    // The value slot for a key (created default, or the existing one, which is then reset).
    virtual void* slot(void* map, const Key& key) const = 0;
    CodecRef key;  // an IntCodec or the string codec
    CodecRef value;

protected:
    ~MapCodec() = default;
};

// std::pair<A, B>: a two-element array.
class TupleCodec : public Codec {
public:
    TupleCodec(CodecRef first, CodecRef second) : Codec(CodecKind::Tuple), first(first), second(second) {}
    virtual const void* get(const void* pair, int index) const = 0;
    void* get(void* pair, int index) const { return const_cast<void*>(get(static_cast<const void*>(pair), index)); }
    CodecRef first;
    CodecRef second;

protected:
    ~TupleCodec() = default;
};

// ---- records ----

enum class Presence : std::uint8_t {
    Required,   // absent: "missing field"; short array: "invalid length"
    Optional,   // absent key: none; but a short array must still reach it
    Defaulted,  // absent key or short array: the record's default for the field
};

enum class Skip : std::uint8_t {
    Never,      // always written (an absent optional as null / nil)
    IfNone,     // an absent optional is left out
    IfEmpty,    // an empty list, map or text is left out
    IfFalse,    // false is left out
    IfDefault,  // a value equal to the record's default is left out
};

struct FieldDesc {
    std::string_view key;
    std::string_view alias;  // a second key accepted on reading, or empty
    std::size_t offset;
    CodecRef codec;
    Presence presence;
    Skip skip;
    bool flatten;  // the field's own keys stand in the enclosing object
    // A field reached through the record's accessors instead of an offset (a member kept in a
    // side record that only some records allocate): `get` gives it in a const record, `slot` in a
    // record being read, and is called only for a key that is present.
    const void* (*get)(const void* record) = nullptr;
    void* (*slot)(void* record) = nullptr;
};

inline const void* field_in(const FieldDesc& f, const void* record) {
    return f.get != nullptr ? f.get(record) : static_cast<const char*>(record) + f.offset;
}
inline void* field_in(const FieldDesc& f, void* record) {
    return f.slot != nullptr ? f.slot(record) : static_cast<char*>(record) + f.offset;
}

// Whether two values of a codec's type are equal, as the codec sees them (Skip::IfDefault compares
// a field with the same field of a default record).
bool values_equal(const Codec& codec, const void* a, const void* b);

class RecordCodec : public Codec {
public:
    RecordCodec() : Codec(CodecKind::Record) {}
    std::string expecting;  // "struct Sheet", "struct variant CfRuleKind::TopN"
    std::string counted;    // "struct Sheet with 36 elements"
    std::vector<FieldDesc> fields;
    bool deny_unknown_fields = false;
    bool has_flatten = false;
    bool map_only = false;  // no array form
    bool seq_only = false;  // a tuple struct: only the array form, read and written
    // A check of the whole record once its fields are read: false with `message` set fails the
    // read with that message (for bounds no single field can express).
    bool (*check)(const void* record, std::string& message) = nullptr;
    const void* default_instance = nullptr;

protected:
    RecordCodec(const RecordCodec&) = default;
    RecordCodec(RecordCodec&&) = default;
    ~RecordCodec() = default;
};

// ---- enumerations ----

// An enumeration without data, stored as its underlying integer (0 = first name).
class UnitEnumCodec : public Codec {
public:
    UnitEnumCodec() : Codec(CodecKind::UnitEnum) {}
    std::string_view name;
    std::vector<std::string_view> names;
    std::uint8_t size = 4;  // of the underlying type

protected:
    UnitEnumCodec(const UnitEnumCodec&) = default;
    UnitEnumCodec(UnitEnumCodec&&) = default;
    ~UnitEnumCodec() = default;
};

enum class EnumRepr : std::uint8_t {
    External,  // {"variant": content}, or "variant" for a variant without data
    Internal,  // {"<tag>": "variant", ...fields of the variant}
    Adjacent,  // {"<tag>": "variant", "<content>": content}
    Untagged,  // the content alone; the first variant that reads wins
};

enum class VariantShape : std::uint8_t { Unit, Newtype, Record };

struct VariantDesc {
    std::string_view name;     // on the wire
    std::string_view display;  // in messages: "unit variant CellValue::Empty"
    VariantShape shape;
    CodecRef codec;  // the content; unused for Unit
};

// std::variant-based enumerations with data.
class EnumCodec : public Codec {
public:
    EnumCodec() : Codec(CodecKind::Enum) {}
    virtual std::size_t index(const void* value) const = 0;
    virtual const void* content(const void* value) const = 0;  // of the held alternative
    virtual void* emplace(void* value, std::size_t index) const = 0;
    std::string name;       // "CfRuleKind"
    std::string expecting;  // "internally tagged enum CfRuleKind"
    EnumRepr repr = EnumRepr::External;
    std::string_view tag;      // Internal, Adjacent
    std::string_view content_key;  // Adjacent
    std::vector<VariantDesc> variants;
    std::vector<std::string_view> names;  // variants[i].name, for messages

protected:
    EnumCodec(const EnumCodec&) = default;
    EnumCodec(EnumCodec&&) = default;
    ~EnumCodec() = default;
};

// A hand-written codec for a special wire form.
class CustomCodec : public Codec {
public:
    CustomCodec() : Codec(CodecKind::Custom) {}
    // Reads the next value of the source into `out`; false with the error set on the source.
    virtual bool read(Source& source, void* out) const = 0;
    virtual void write(Sink& sink, const void* value) const = 0;
    // For Skip::IfEmpty.
    virtual bool is_empty(const void*) const { return false; }

protected:
    ~CustomCodec() = default;
};

}  // namespace ondrel::serde
