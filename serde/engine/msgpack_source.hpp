#pragma once
// Reads MessagePack bytes in one forward pass, with a one-marker look-ahead and a nesting budget
// of 1024 (entering an array, map or ext value takes one level; the 1024th open level fails with
// "depth limit exceeded", whether the value is read, skipped or about to be refused).
//
// Accepts more than the writer produces: records as maps (keys by name, as str or bin, or by
// position as an unsigned integer), as arrays, or as byte strings read as arrays of u8; texts as
// str or as bin holding UTF-8; every integer form for every integer field within range. A value a
// scalar field cannot use at all fails with "wrong msgpack marker <name>".
#include "serde/engine/msgpack_buffered.hpp"
#include "serde/source.hpp"

#include <span>
#include <vector>

namespace ondrel::serde::engine {

class MsgpackSource final : public Source {
public:
    explicit MsgpackSource(std::span<const std::uint8_t> bytes);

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
    Source& buffered() override { return buffered_; }

private:
    // A number read after its marker.
    struct Number {
        enum class Kind : std::uint8_t { UInt, Int, Float } kind;
        std::uint64_t u = 0;
        std::int64_t i = 0;
        double f = 0;
        std::uint8_t width = 1;  // bytes of the encoding (1 for fixint)
    };
    struct Frame {
        enum class Kind : std::uint8_t { Seq, Map, Bytes } kind;
        std::uint64_t remaining;
        std::uint64_t total;
        const std::uint8_t* bytes;
    };

    bool take_marker(std::uint8_t& m);
    void put_back(std::uint8_t m) {
        have_marker_ = true;
        marker_ = m;
    }
    bool read_be(int size, std::uint64_t& out);
    bool read_body(std::uint64_t size, std::string_view& out);
    bool read_length(std::uint8_t m, std::uint64_t& n);  // of a str/bin/array/map/ext marker
    bool enter();
    void leave() { ++budget_; }
    bool read_number(std::uint8_t m, Number& out);
    // Consumes the value that starts with marker m and words it for a message (a str that is not
    // UTF-8 fails with its own error; containers take a level of nesting first).
    bool describe(std::uint8_t m, std::string& found);
    bool type_error(std::uint8_t m, std::string_view expecting);
    // For the readers of numbers and booleans: nil, booleans and numbers are described, any other
    // marker is "wrong msgpack marker".
    bool scalar_error(std::uint8_t m, std::string_view expecting);
    bool take_byte(std::uint8_t& b);
    // An integer for an integer field: the pending byte of a byte string, or any integer form.
    bool take_integer(Number& n, std::string_view word);
    bool skip_value(std::uint8_t m);
    bool decode(std::uint8_t m, MpValue& out);
    bool identifier(std::span<const std::string_view> names, std::size_t& index);
    bool push_bytes_frame(std::uint8_t m);

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool have_marker_ = false;
    std::uint8_t marker_ = 0;
    std::uint16_t budget_ = 1024;
    std::vector<Frame> frames_;
    bool byte_pending_ = false;
    std::uint8_t byte_ = 0;
    MsgpackBufferedSource buffered_;
};

}  // namespace ondrel::serde::engine
