#pragma once
// Reads from a parsed JSON tree: the IPC value tree of a command argument (direct), or a buffered
// copy (a tagged enumeration's object, a flattened record's keys, an untagged value). The buffered
// path accepts a little more and words two texts differently: a tag may be a variant's position,
// a unit variant may be given as {}, and surplus array elements read "N elements in sequence".
#include "serde/engine/tree_cursor.hpp"
#include "serde/source.hpp"

#include <deque>

namespace ondrel::serde::engine {

class JsonTreeSource final : public Source {
public:
    // Reads `root` on the direct path.
    explicit JsonTreeSource(const Json& root);
    // A source of buffered copies for `owner`, which receives its failures.
    explicit JsonTreeSource(Source& owner);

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
        static bool is_map(const Json& n) { return n.is_object(); }
        static bool is_seq(const Json& n) { return n.is_array(); }
        static std::size_t count(const Json& n) { return n.size(); }
        static const Json* element(const Json& n, std::size_t i) { return &n.items()[i]; }
        static std::pair<const Json*, const Json*> entry(const Json& n, std::size_t i) {
            const JsonMember& m = n.members()[i];
            return {&m.key_json(), &m.value};
        }
    };
    using Cursor = TreeCursor<Json, Traits>;
    using Cur = Cursor::Cur;

    std::string found(const Cur& c) const;
    bool type_error(const Cur& c, std::string_view expecting);
    const Json* materialise(const Cur& c);

    Cursor cursor_;
    std::deque<Json> owned_;
};

}  // namespace ondrel::serde::engine
