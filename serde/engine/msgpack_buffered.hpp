#pragma once
// Buffered copies of MessagePack values, and the source that reads them. A buffered value keeps
// the width of its integer encoding, since it decides whether a key can name a field by position
// (only 8- and 64-bit unsigned integers do), and keeps a str whose bytes are not UTF-8 as bytes.
// Read from a buffered copy, every unfit value fails as "invalid type" (never "wrong msgpack
// marker"), byte strings are not read as arrays, and surplus array elements read
// "N elements in sequence".
#include "serde/engine/tree_cursor.hpp"
#include "serde/source.hpp"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::serde::engine {

struct MpValue {
    enum class Kind : std::uint8_t { Nil, Bool, U8, U16, U32, U64, I8, I16, I32, I64, F32, F64, Str, Bin, Ext, Array, Map };
    Kind kind = Kind::Nil;
    bool b = false;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
    std::string_view bytes;          // Str, Bin, Ext (views into the input)
    const MpValue* items = nullptr;  // Array: count values; Map: count pairs as key, value, key, value...
    std::size_t count = 0;

    bool is_unsigned() const { return kind >= Kind::U8 && kind <= Kind::U64; }
    bool is_signed() const { return kind >= Kind::I8 && kind <= Kind::I64; }
};

// Owns the buffered values of one read.
class MpArena {
public:
    MpValue& single() { return singles_.emplace_back(); }
    std::vector<MpValue>& new_block() { return blocks_.emplace_back(); }

private:
    std::deque<MpValue> singles_;
    std::deque<std::vector<MpValue>> blocks_;
};

std::string mp_found(const MpValue& v);

class MsgpackBufferedSource final : public Source {
public:
    explicit MsgpackBufferedSource(Source& owner) { set_owner(&owner); }
    MpArena& arena() { return arena_; }

    bool peek(ValueKind& kind) override;
    bool read_bool(bool& out) override;
    bool read_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) override;
    bool read_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) override;
    bool read_float(double& out, std::string_view word) override;
    bool read_string(std::string& out, std::string_view expecting) override;
    bool read_json(Json& out) override;
    bool take_null(bool& was_null) override;
    bool read_null(std::string_view expecting) override;
    bool skip() override;
    bool reject_value(std::string_view expecting) override;
    bool open_seq(std::string_view expecting, SeqUse use, std::size_t& known_count) override;
    bool next_element(bool& has) override;
    bool close_fixed_seq(std::size_t wanted) override;
    void close_seq() override;
    bool open_map(std::string_view expecting) override;
    bool next_entry(bool& has) override;
    bool read_field_key(FieldKey& key) override;
    bool reject_key(std::string_view expecting) override;
    bool read_map_key_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) override;
    bool read_map_key_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) override;
    bool read_map_key_string(std::string& out) override;
    void close_map() override;
    bool open_record(std::string_view expecting, RecordForm& form) override;
    bool open_enum(std::span<const std::string_view> names, std::size_t& index, bool& has_content) override;
    bool read_unit_content() override;
    bool close_enum(bool has_content) override;
    bool read_variant_id(std::span<const std::string_view> names, std::size_t& index) override;
    bool read_tag_value(std::span<const std::string_view> names, std::size_t& index) override;
    bool buffer_value(BufRef& out) override;
    bool buffer_key(const FieldKey& key, BufRef& out) override;
    Source& buffered() override { return *this; }
    FieldKey describe_buffered_key(BufRef key) override;
    void push_value(BufRef value) override;
    void push_map(std::span<const BufEntry> entries) override;
    void push_seq(std::span<const BufRef> items) override;
    void pop_view() override;

private:
    struct Traits {
        static bool is_map(const MpValue& n) { return n.kind == MpValue::Kind::Map; }
        static bool is_seq(const MpValue& n) { return n.kind == MpValue::Kind::Array; }
        static std::size_t count(const MpValue& n) { return is_map(n) || is_seq(n) ? n.count : 0; }
        static const MpValue* element(const MpValue& n, std::size_t i) { return &n.items[i]; }
        static std::pair<const MpValue*, const MpValue*> entry(const MpValue& n, std::size_t i) {
            return {&n.items[2 * i], &n.items[2 * i + 1]};
        }
    };
    using Cursor = TreeCursor<MpValue, Traits>;
    using Cur = Cursor::Cur;

    std::string found(const Cur& c) const;
    bool type_error(const Cur& c, std::string_view expecting);
    const MpValue* materialise(const Cur& c);
    bool uint_from(const MpValue& v, std::uint64_t& out, std::uint64_t max, std::string_view word);
    bool int_from(const MpValue& v, std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word);
    bool string_from(const MpValue& v, std::string& out, std::string_view expecting);
    bool identifier_from(const MpValue& v, std::span<const std::string_view> names, std::size_t& index);
    bool is(const Cur& c, MpValue::Kind kind) const { return c.is_node() && c.node->kind == kind; }

    Cursor cursor_;
    MpArena arena_;
};

// A variant named by raw bytes; the name in the message has bad sequences replaced.
bool lookup_variant_bytes(Source& src, std::span<const std::string_view> names, std::string_view bytes,
                          std::size_t& index);
bool variant_by_index(Source& src, std::span<const std::string_view> names, std::uint64_t i, std::size_t& index);
// A buffered value as a free JSON value.
bool mp_to_json(Source& src, const MpValue& v, Json& out);

}  // namespace ondrel::serde::engine
