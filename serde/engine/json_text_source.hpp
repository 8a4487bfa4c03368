#pragma once
// Reads JSON text directly, without building a tree first: object keys in the order of the text,
// a key given twice fails with "duplicate field", and every failure ends with
// " at line L column C" (where reading stopped; columns in characters). Values that must be seen
// whole first (tagged enumerations, flattened keys) are parsed into trees as written and read
// through a JsonTreeSource on the buffered path.
#include "serde/detail/json_lexer.hpp"
#include "serde/engine/json_tree_source.hpp"
#include "serde/source.hpp"

#include <deque>
#include <string>
#include <vector>

namespace ondrel::serde::engine {

class JsonTextSource final : public Source {
public:
    explicit JsonTextSource(std::string_view text, std::uint32_t max_depth = 1024);
    // After the value: only white space may follow.
    bool finish();

    bool fail(std::string message) override;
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
    struct Frame {
        bool map;
        bool first = true;
        bool ended = false;
        std::size_t seen = 0;  // elements read so far
    };

    bool syntax_error();
    // The next scalar as a value; an array or object is not consumed and stands as an empty one,
    // which is all a message needs of it.
    bool token(Json& out);
    bool open(char bracket);
    bool step(bool& has);
    bool parse(Json& out, bool keep_text_order);

    detail::JsonLexer lexer_;
    std::uint32_t max_depth_;
    std::vector<Frame> frames_;
    std::string key_;
    std::deque<Json> owned_;
    JsonTreeSource buffered_;
};

}  // namespace ondrel::serde::engine
