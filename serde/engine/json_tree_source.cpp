#include "serde/engine/json_tree_source.hpp"

#include "serde/detail/messages.hpp"
#include "serde/engine/json_common.hpp"

namespace ondrel::serde::engine {

JsonTreeSource::JsonTreeSource(const Json& root) : cursor_(root, false) {}

JsonTreeSource::JsonTreeSource(Source& owner) { set_owner(&owner); }

std::string JsonTreeSource::found(const Cur& c) const {
    if (c.is_node()) return json_found(*c.node);
    return c.is_map() ? "map" : "sequence";
}

bool JsonTreeSource::type_error(const Cur& c, std::string_view expecting) {
    return fail(detail::invalid_type(found(c), expecting));
}

bool JsonTreeSource::peek(ValueKind& kind) {
    const Cur& c = cursor_.current();
    if (!c.is_node()) {
        kind = c.is_map() ? ValueKind::Map : ValueKind::Seq;
        return true;
    }
    switch (c.node->kind()) {
        case JsonKind::Null: kind = ValueKind::Null; break;
        case JsonKind::Bool: kind = ValueKind::Bool; break;
        case JsonKind::UInt: kind = ValueKind::UInt; break;
        case JsonKind::NegInt: kind = ValueKind::NegInt; break;
        case JsonKind::Float: kind = ValueKind::Float; break;
        case JsonKind::String: kind = ValueKind::Str; break;
        case JsonKind::Array: kind = ValueKind::Seq; break;
        case JsonKind::Object: kind = ValueKind::Map; break;
    }
    return true;
}

bool JsonTreeSource::read_bool(bool& out) {
    const Cur c = cursor_.take();
    return c.is_node() ? json_bool(*this, *c.node, out) : type_error(c, "a boolean");
}

bool JsonTreeSource::read_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) {
    const Cur c = cursor_.take();
    return c.is_node() ? json_uint(*this, *c.node, out, max, word) : type_error(c, word);
}

bool JsonTreeSource::read_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) {
    const Cur c = cursor_.take();
    return c.is_node() ? json_int(*this, *c.node, out, min, max, word) : type_error(c, word);
}

bool JsonTreeSource::read_float(double& out, std::string_view word) {
    const Cur c = cursor_.take();
    return c.is_node() ? json_float(*this, *c.node, out, word) : type_error(c, word);
}

bool JsonTreeSource::read_string(std::string& out, std::string_view expecting) {
    const Cur c = cursor_.take();
    return c.is_node() ? json_string(*this, *c.node, out, expecting) : type_error(c, expecting);
}

const Json* JsonTreeSource::materialise(const Cur& c) {
    if (c.is_node()) return c.node;
    Json& value = owned_.emplace_back();
    if (c.is_map()) {
        value = Json::object_as_written();
        for (const BufEntry& e : c.entries) {
            value.push_member(static_cast<const Json*>(e.key)->as_string(), *static_cast<const Json*>(e.value));
        }
    } else {
        value = Json::array();
        for (BufRef item : c.items) value.push_back(*static_cast<const Json*>(item));
    }
    return &value;
}

bool JsonTreeSource::read_json(Json& out) {
    out = *materialise(cursor_.take());
    out.sort_keys();
    return true;
}

bool JsonTreeSource::take_null(bool& was_null) {
    const Cur& c = cursor_.current();
    was_null = c.is_node() && c.node->is_null();
    return true;
}

bool JsonTreeSource::read_null(std::string_view expecting) {
    const Cur c = cursor_.take();
    if (c.is_node() && c.node->is_null()) return true;
    return type_error(c, expecting);
}

bool JsonTreeSource::skip() { return true; }

bool JsonTreeSource::reject_value(std::string_view expecting) { return type_error(cursor_.take(), expecting); }

bool JsonTreeSource::open_seq(std::string_view expecting, SeqUse, std::size_t& known_count) {
    const Cur c = cursor_.take();
    if (!c.is_seq()) return type_error(c, expecting);
    cursor_.enter(c);
    known_count = c.size();
    return true;
}

bool JsonTreeSource::next_element(bool& has) {
    has = cursor_.next_element();
    return true;
}

bool JsonTreeSource::close_fixed_seq(std::size_t wanted) {
    const bool surplus = cursor_.has_surplus();
    const std::size_t length = cursor_.length();
    const bool buffered = cursor_.buffered();
    cursor_.leave();
    if (!surplus) return true;
    return fail(detail::invalid_length(length, buffered ? detail::elements_in_sequence(wanted) : "fewer elements in array"));
}

void JsonTreeSource::close_seq() { cursor_.leave(); }

bool JsonTreeSource::open_map(std::string_view expecting) {
    const Cur c = cursor_.take();
    if (!c.is_map()) return type_error(c, expecting);
    cursor_.enter(c);
    return true;
}

bool JsonTreeSource::next_entry(bool& has) {
    has = cursor_.next_entry();
    return true;
}

bool JsonTreeSource::read_field_key(FieldKey& key) {
    key = describe_buffered_key(cursor_.key());
    return true;
}

bool JsonTreeSource::reject_key(std::string_view expecting) {
    return fail(detail::invalid_type(json_found(*cursor_.key()), expecting));
}

bool JsonTreeSource::read_map_key_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) {
    return read_uint_key(*this, cursor_.key()->as_string(), max, word, true, out);
}

bool JsonTreeSource::read_map_key_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) {
    return read_int_key(*this, cursor_.key()->as_string(), min, max, word, true, out);
}

bool JsonTreeSource::read_map_key_string(std::string& out) {
    out = cursor_.key()->as_string();
    return true;
}

void JsonTreeSource::close_map() { cursor_.leave(); }

bool JsonTreeSource::open_record(std::string_view expecting, RecordForm& form) {
    const Cur c = cursor_.take();
    if (!c.is_map() && !c.is_seq()) return type_error(c, expecting);
    form = c.is_map() ? RecordForm::Map : RecordForm::Seq;
    cursor_.enter(c);
    return true;
}

bool JsonTreeSource::open_enum(std::span<const std::string_view> names, std::size_t& index, bool& has_content) {
    const Cur c = cursor_.take();
    has_content = false;
    if (c.is_node() && c.node->is_string()) return lookup_variant(*this, names, c.node->as_string(), index);
    if (!c.is_map()) return type_error(c, "string or map");
    if (c.size() != 1) return fail(detail::invalid_value("map", "map with a single key"));
    cursor_.enter(c);
    cursor_.next_entry();
    has_content = true;
    return lookup_variant(*this, names, cursor_.key()->as_string(), index);
}

bool JsonTreeSource::read_unit_content() {
    const Cur c = cursor_.take();
    if (c.is_node() && c.node->is_null()) return true;
    // A buffered copy also takes an empty object for the unit value.
    if (cursor_.buffered() && c.is_map() && c.size() == 0) return true;
    return type_error(c, "unit");
}

bool JsonTreeSource::close_enum(bool has_content) {
    if (has_content) cursor_.leave();
    return true;
}

bool JsonTreeSource::read_variant_id(std::span<const std::string_view> names, std::size_t& index) {
    const Cur c = cursor_.take();
    if (!c.is_node()) return type_error(c, "variant identifier");
    return json_variant_id(*this, *c.node, names, cursor_.buffered(), index);
}

bool JsonTreeSource::read_tag_value(std::span<const std::string_view> names, std::size_t& index) {
    bool has_content = false;
    if (!open_enum(names, index, has_content)) return false;
    if (has_content && !read_unit_content()) return false;
    return close_enum(has_content);
}

bool JsonTreeSource::buffer_value(BufRef& out) {
    out = materialise(cursor_.take());
    return true;
}

bool JsonTreeSource::buffer_key(const FieldKey&, BufRef& out) {
    out = cursor_.key();
    return true;
}

FieldKey JsonTreeSource::describe_buffered_key(BufRef key) {
    FieldKey k;
    k.form = FieldKey::Form::Text;
    k.text = static_cast<const Json*>(key)->as_string();
    return k;
}

void JsonTreeSource::push_value(BufRef value) { cursor_.push_value(value); }
void JsonTreeSource::push_map(std::span<const BufEntry> entries) { cursor_.push_map(entries); }
void JsonTreeSource::push_seq(std::span<const BufRef> items) { cursor_.push_seq(items); }
void JsonTreeSource::pop_view() { cursor_.pop_view(); }

}  // namespace ondrel::serde::engine
