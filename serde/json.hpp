#pragma once
// The product's one JSON value: command arguments and results, settings values, HTTP bodies,
// manifests and catalogues all travel as a `Json`.
//
// A value is 16 bytes: numbers and strings of up to 14 bytes live inside it, longer strings,
// arrays and objects in one heap block each. Moving is a copy of those 16 bytes; copying is deep.
//
// Numbers keep the form they were written in: an unsigned integer (UInt), a negative integer that
// fits 64 bits (NegInt), or a float (every number with a fraction or exponent, and integers too
// wide for 64 bits). Readers of model records rely on that distinction (5 and 5.0 differ).
//
// Objects come in two orders:
// - sorted (the default, and what parse_json gives): members in ascending byte order of their
//   keys, each key once; setting a key that exists replaces its value, so the last of repeated
//   keys in a text wins;
// - as written: members in insertion (text) order, repeated keys kept. Readers of JSON text that
//   must see the order or the repetitions of the text ask the parser for this form.
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace ondrel::serde {

enum class JsonKind : std::uint8_t { Null, Bool, UInt, NegInt, Float, String, Array, Object };

class JsonMember;

class Json {
public:
    Json() noexcept { set_tag(Tag::Null); }
    Json(std::nullptr_t) noexcept : Json() {}
    Json(bool value) noexcept { set_tag(value ? Tag::True : Tag::False); }
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    Json(I value) noexcept {
        if constexpr (std::signed_integral<I>) {
            if (value < 0) {
                set_i64(static_cast<std::int64_t>(value));
                return;
            }
        }
        set_u64(static_cast<std::uint64_t>(value));
    }
    Json(double value) noexcept;
    Json(std::string_view text) {
        if (text.size() <= kShortMax) {
            __builtin_memcpy(raw_.bytes, text.data(), text.size());
            raw_.bytes[14] = static_cast<unsigned char>(text.size());
            set_tag(Tag::ShortString);
        } else {
            set_tag(Tag::Null);
            assign_string(text.data(), text.size());
        }
    }
    Json(const char* text) : Json(std::string_view(text)) {}
    Json(const std::string& text) : Json(std::string_view(text)) {}

    static Json array();
    static Json array(std::initializer_list<Json> items);
    // An empty object with sorted keys.
    static Json object();
    static Json object(std::initializer_list<std::pair<std::string_view, Json>> members);
    // An empty object that keeps insertion order and repeated keys.
    static Json object_as_written();
    // An array of the integers 0..255, one per byte, held as the bytes themselves: a file's bytes
    // travel as such an array, and a node per byte would take sixteen times their size. It reads
    // like any array; items() builds the element nodes the first time something asks for them.
    static Json byte_array(std::span<const std::uint8_t> bytes);

    Json(const Json& other);
    Json(Json&& other) noexcept {
        raw_ = other.raw_;
        other.set_tag(Tag::Null);
    }
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept {
        if (this != &other) {
            if (tag() >= Tag::LongString) release();
            raw_ = other.raw_;
            other.set_tag(Tag::Null);
        }
        return *this;
    }
    ~Json() {
        if (tag() >= Tag::LongString) release();
    }

    JsonKind kind() const noexcept;
    bool is_null() const noexcept { return tag() == Tag::Null; }
    bool is_bool() const noexcept { return tag() == Tag::False || tag() == Tag::True; }
    bool is_number() const noexcept { return tag() >= Tag::UInt && tag() <= Tag::Float; }
    bool is_integer() const noexcept { return tag() == Tag::UInt || tag() == Tag::NegInt; }
    bool is_string() const noexcept { return tag() == Tag::ShortString || tag() == Tag::LongString; }
    bool is_array() const noexcept { return tag() == Tag::Array || tag() == Tag::Bytes; }
    bool is_object() const noexcept {
        return tag() == Tag::SortedObject || tag() == Tag::WrittenObject;
    }
    // True for objects whose members are in ascending key order with each key once.
    bool keys_sorted() const noexcept { return tag() == Tag::SortedObject; }

    // Unchecked access: the value must be of the kind named (a programming error otherwise).
    bool as_bool() const noexcept { return tag() == Tag::True; }
    std::uint64_t as_u64() const noexcept { return load<std::uint64_t>(0); }
    std::int64_t as_i64() const noexcept { return load<std::int64_t>(0); }
    // Any number, converted to the nearest double.
    double as_f64() const noexcept;
    std::string_view as_string() const noexcept {
        if (tag() == Tag::ShortString) return {reinterpret_cast<const char*>(raw_.bytes), raw_.bytes[14]};
        if (tag() == Tag::LongString) return {load<const char*>(0), load<std::uint32_t>(8)};
        return {};
    }

    // Checked access: nothing when the value is not of that kind. get_u64 takes unsigned
    // integers, get_i64 any integer inside the signed 64-bit range, get_f64 any number.
    std::optional<bool> get_bool() const noexcept;
    std::optional<std::uint64_t> get_u64() const noexcept;
    std::optional<std::int64_t> get_i64() const noexcept;
    std::optional<double> get_f64() const noexcept;
    std::optional<std::string_view> get_string() const noexcept;

    // Arrays and objects: the element or member count; 0 for every other kind.
    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }

    // Arrays. The value must be an array. On a byte array the first call builds the element nodes
    // (once, safe from several threads); the non-const forms turn it into a plain array.
    std::span<const Json> items() const;
    std::span<Json> items();
    const Json& operator[](std::size_t index) const { return items()[index]; }
    Json& operator[](std::size_t index) { return items()[index]; }
    // The bytes of an array stored as bytes (parsed runs of integers 0..255, or byte_array()),
    // without building element nodes; nothing for any other value, even an array that holds only
    // small integers.
    std::optional<std::span<const std::uint8_t>> stored_bytes() const noexcept;
    void push_back(Json value);
    void reserve(std::size_t count);

    // Objects. The value must be an object.
    std::span<const JsonMember> members() const noexcept;
    std::span<JsonMember> members() noexcept;
    // The value under a key (the last one of repeated keys in an as-written object), or nothing.
    // Also nothing when this value is not an object.
    const Json* find(std::string_view key) const noexcept;
    Json* find(std::string_view key) noexcept;
    // The value under a key, or a null value when the key is absent or this is not an object.
    const Json& operator[](std::string_view key) const noexcept;
    const Json& operator[](const char* key) const noexcept { return (*this)[std::string_view(key)]; }
    // Inserts or replaces (sorted objects keep their order; as-written objects replace the last
    // occurrence or append). Returns the stored value.
    Json& set(std::string_view key, Json value);
    // Appends a member without looking for an earlier one: as-written objects only.
    void push_member(std::string_view key, Json value);
    // Removes every member with this key; true when one was there.
    bool erase(std::string_view key);
    // Turns every as-written object in this value into a sorted one (the last of repeated keys
    // wins).
    void sort_keys();

    // Structural equality: same kinds (5 and 5.0 differ), same texts, same elements; objects
    // compare by their sorted key set with the last of repeated keys, whatever their order.
    friend bool operator==(const Json& a, const Json& b) noexcept;

private:
    friend class JsonBuilder;
    enum class Tag : std::uint8_t {
        Null,
        False,
        True,
        UInt,
        NegInt,
        Float,
        ShortString,
        // Every tag from here on owns a heap block.
        LongString,
        Array,
        SortedObject,
        WrittenObject,
        Bytes,
    };
    struct ByteBlock;
    static constexpr std::size_t kShortMax = 14;
    struct Raw {
        alignas(8) unsigned char bytes[16];
    };

    Tag tag() const noexcept { return static_cast<Tag>(raw_.bytes[15]); }
    void set_tag(Tag t) noexcept { raw_.bytes[15] = static_cast<unsigned char>(t); }
    template <class T>
    T load(std::size_t at) const noexcept {
        T value;
        __builtin_memcpy(&value, raw_.bytes + at, sizeof(T));
        return value;
    }
    template <class T>
    void store(std::size_t at, T value) noexcept {
        __builtin_memcpy(raw_.bytes + at, &value, sizeof(T));
    }
    void set_u64(std::uint64_t v) noexcept {
        store(0, v);
        set_tag(Tag::UInt);
    }
    void set_i64(std::int64_t v) noexcept {
        store(0, v);
        set_tag(Tag::NegInt);
    }
    void assign_string(const char* data, std::size_t size);
    void release() noexcept;
    void copy_from(const Json& other);
    void expand_bytes();

    Raw raw_;
};

// One member of an object. The key cannot be changed in place, since sorted objects depend on it.
class JsonMember {
public:
    JsonMember(std::string_view key, Json value) : key_(key), value(std::move(value)) {}
    std::string_view key() const noexcept { return key_.as_string(); }
    // The key as a string value (readers that keep keys as values use it).
    const Json& key_json() const noexcept { return key_; }

private:
    friend class Json;
    friend class JsonBuilder;
    JsonMember() = default;
    JsonMember(Json&& key, Json&& value) noexcept : key_(std::move(key)), value(std::move(value)) {}
    Json key_;

public:
    Json value;
};

// ---- Text ----

struct ParseOptions {
    // Sorted objects (ascending key order, the last of repeated keys wins) or as written.
    bool keep_text_order = false;
    // Arrays of at least this many integers 0..255 (written without sign, fraction or exponent)
    // are stored as bytes (see Json::byte_array); 0 stores every array as nodes. Command
    // arguments carry files' bytes this way.
    std::uint32_t byte_array_min = 0;
    // Arrays and objects nested deeper than this are refused. The readers of model records
    // recurse once per level, so this bounds their stack as well.
    std::uint32_t max_depth = 1024;
};

// A text that is not JSON: the reason in Portuguese, and where it was found (line and column
// counted from 1, the column in characters; offset in bytes from 0).
struct JsonParseError {
    std::string reason;
    std::size_t line = 0;
    std::size_t column = 0;
    std::size_t offset = 0;
    // "<reason> na linha L, coluna C"
    std::string message() const;
};

// Parses one JSON value (RFC 8259): the text must be valid UTF-8, strings may not hold raw control
// characters or lone surrogate escapes, numbers out of the double range are refused, and nothing
// but white space may follow the value.
std::expected<Json, JsonParseError> parse_json(std::string_view text, ParseOptions options = {});

// Compact text (no white space), members in their stored order.
std::string to_json_text(const Json& value);
void write_json(std::string& out, const Json& value);
// Compact text with every object's members in ascending key order (the last of repeated keys),
// whatever the object's own order: the canonical form of a free JSON value.
void write_json_canonical(std::string& out, const Json& value);
// Indented text: two spaces per level, ": " after keys, empty arrays and objects as [] and {}.
std::string to_json_text_pretty(const Json& value);

}  // namespace ondrel::serde
