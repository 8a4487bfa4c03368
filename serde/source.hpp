#pragma once
// Where a reader takes values from: a parsed JSON tree, JSON text, MessagePack bytes, or a buffered
// copy of part of one of them. The engine asks a source for "the next value" as a given kind
// (a u32, a record, a sequence...) and the source answers in its format's terms, with its format's
// error texts: the same descriptor read from JSON and from MessagePack fails with the texts each
// format's readers are specified to give.
//
// A source is a cursor: opening a sequence or a map moves into it, next_element / next_entry step
// to the following element, closing moves back out. Every method returns false after recording
// the first error (see fail()); the caller then stops and returns false too.
//
// Buffered copies: tagged and untagged enumerations and flattened records must see a whole value
// before they know how to read it. They take it with buffer_value / buffer_key as handles (BufRef),
// then read it through buffered(), the source of this format family that reads such copies and
// that is positioned on one with push_value / push_map / push_seq.
#include "serde/codec.hpp"
#include "serde/json.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::serde {

enum class ValueKind : std::uint8_t { Null, Bool, UInt, NegInt, Float, Str, Bytes, Seq, Map, Ext };

// A map key as a record sees it.
struct FieldKey {
    enum class Form : std::uint8_t {
        Text,   // a JSON key, a MessagePack str
        Bytes,  // a MessagePack bin (compared like text)
        Index,  // an unsigned integer that may name a field or variant by position
        Other,  // any other key: still pending in the source (reject_key or buffer_key follows)
    };
    Form form = Form::Other;
    std::string_view text;   // Text, Bytes
    std::uint64_t index = 0;  // Index
    bool valid_utf8 = true;  // Text, Bytes
    std::uint8_t width = 0;  // Index read from MessagePack: the bytes of its encoding (1 for fixint)
};

using BufRef = const void*;
struct BufEntry {
    BufRef key;
    BufRef value;
    bool taken = false;  // claimed by a flattened record
};

class Source {
public:
    enum class SeqUse : std::uint8_t { List, Record, Tuple };
    enum class RecordForm : std::uint8_t { Map, Seq };

    virtual ~Source() = default;

    // ---- errors ----
    // Records the failure (the first one stands) and returns false. Readers of JSON text add the
    // position; sources of buffered copies pass the failure to the source that owns them.
    virtual bool fail(std::string message);
    bool failed() const { return root().failed_; }
    const std::string& error() const { return root().error_; }
    // Forgets a failure: an untagged enumeration tries its next variant.
    void clear_error();

    // ---- looking ahead ----
    virtual bool peek(ValueKind& kind) = 0;

    // ---- scalars ----
    virtual bool read_bool(bool& out) = 0;
    // `word` names the type in messages ("u32"); out-of-range values fail as invalid values.
    virtual bool read_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) = 0;
    virtual bool read_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) = 0;
    virtual bool read_float(double& out, std::string_view word) = 0;
    virtual bool read_string(std::string& out, std::string_view expecting) = 0;
    virtual bool read_json(Json& out) = 0;
    // Optional values: a null (nil) is consumed and reported; anything else stays to be read.
    virtual bool take_null(bool& was_null) = 0;
    // The content of a variant without data in an adjacently tagged enumeration: null only.
    virtual bool read_null(std::string_view expecting) = 0;
    virtual bool skip() = 0;
    // Consumes the next value and fails with "invalid type: <it>, expected <expecting>".
    virtual bool reject_value(std::string_view expecting) = 0;

    // ---- sequences ----
    // known_count: the element count when the format announces it, else 0.
    virtual bool open_seq(std::string_view expecting, SeqUse use, std::size_t& known_count) = 0;
    virtual bool next_element(bool& has) = 0;
    // After the last element a record or tuple wants: elements left over fail with the format's
    // length text, `wanted` being the record's field count.
    virtual bool close_fixed_seq(std::size_t wanted) = 0;
    // After next_element reported the end.
    virtual void close_seq() = 0;

    // ---- maps ----
    virtual bool open_map(std::string_view expecting) = 0;
    virtual bool next_entry(bool& has) = 0;
    virtual bool read_field_key(FieldKey& key) = 0;
    // A key of Form::Other, still pending: consumes it and fails naming `expecting`.
    virtual bool reject_key(std::string_view expecting) = 0;
    // Keys of number-keyed and text-keyed maps.
    virtual bool read_map_key_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) = 0;
    virtual bool read_map_key_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) = 0;
    virtual bool read_map_key_string(std::string& out) = 0;
    virtual void close_map() = 0;

    // ---- records ----
    virtual bool open_record(std::string_view expecting, RecordForm& form) = 0;

    // ---- enumerations ----
    // A variant name given alone, or as the single key of a map whose value is the content
    // (has_content: the content is the next value, then close_enum).
    virtual bool open_enum(std::span<const std::string_view> names, std::size_t& index, bool& has_content) = 0;
    // The content of a variant without data in that map form.
    virtual bool read_unit_content() = 0;
    virtual bool close_enum(bool has_content) = 0;
    // A tag value: internally tagged enumerations, and the first element of the array form of
    // adjacently tagged ones.
    virtual bool read_variant_id(std::span<const std::string_view> names, std::size_t& index) = 0;
    // The tag value in the map form of an adjacently tagged enumeration.
    virtual bool read_tag_value(std::span<const std::string_view> names, std::size_t& index) = 0;

    // ---- buffered copies ----
    virtual bool buffer_value(BufRef& out) = 0;
    // The key just read by read_field_key (or, for Form::Other, the pending key).
    virtual bool buffer_key(const FieldKey& key, BufRef& out) = 0;
    virtual Source& buffered() = 0;
    // On a source of buffered copies (buffered() of any source):
    virtual FieldKey describe_buffered_key(BufRef key);
    virtual void push_value(BufRef value);
    virtual void push_map(std::span<const BufEntry> entries);
    virtual void push_seq(std::span<const BufRef> items);
    virtual void pop_view();

protected:
    // A source of buffered copies reports its failures through the source that owns it.
    void set_owner(Source* owner) { owner_ = owner; }
    Source& root() { return owner_ != nullptr ? owner_->root() : *this; }
    const Source& root() const { return owner_ != nullptr ? owner_->root() : *this; }

private:
    Source* owner_ = nullptr;
    bool failed_ = false;
    std::string error_;
};

// Reads the next value of the source as `codec` describes into `out` (a default-constructed
// value of the codec's type). For hand-written codecs that read their parts with the engine.
bool read_value(Source& source, const Codec& codec, void* out);

}  // namespace ondrel::serde
