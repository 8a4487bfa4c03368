#include "serde/engine/msgpack_buffered.hpp"

#include "core/text/utf8.hpp"
#include "serde/detail/messages.hpp"
#include "serde/engine/json_common.hpp"

namespace ondrel::serde::engine {

std::string mp_found(const MpValue& v) {
    using K = MpValue::Kind;
    switch (v.kind) {
        case K::Nil: return "unit value";
        case K::Bool: return detail::found_bool(v.b);
        case K::U8:
        case K::U16:
        case K::U32:
        case K::U64: return detail::found_uint(v.u);
        case K::I8:
        case K::I16:
        case K::I32:
        case K::I64: return detail::found_int(v.i);
        case K::F32:
        case K::F64: return detail::found_float(v.f);
        case K::Str: return detail::found_string(v.bytes);
        case K::Bin: return "byte array";
        case K::Ext: return "newtype struct";
        case K::Array: return "sequence";
        case K::Map: return "map";
    }
    return "unit value";
}

bool lookup_variant_bytes(Source& src, std::span<const std::string_view> names, std::string_view bytes,
                          std::size_t& index) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == bytes) {
            index = i;
            return true;
        }
    }
    return src.fail(detail::unknown_variant(text::to_utf8_lossy(bytes), names));
}

bool variant_by_index(Source& src, std::span<const std::string_view> names, std::uint64_t i, std::size_t& index) {
    if (i >= names.size()) return src.fail(detail::invalid_value(detail::found_uint(i), detail::variant_index_expected(names.size())));
    index = static_cast<std::size_t>(i);
    return true;
}

bool mp_to_json(Source& src, const MpValue& v, Json& out) {
    using K = MpValue::Kind;
    switch (v.kind) {
        case K::Nil: out = Json(); return true;
        case K::Bool: out = Json(v.b); return true;
        case K::U8:
        case K::U16:
        case K::U32:
        case K::U64: out = Json(v.u); return true;
        case K::I8:
        case K::I16:
        case K::I32:
        case K::I64: out = Json(v.i); return true;
        case K::F32:
        case K::F64: out = Json(v.f); return true;
        case K::Str: out = Json(v.bytes); return true;
        case K::Bin:
            out = Json::array();
            for (const char c : v.bytes) out.push_back(Json(static_cast<unsigned char>(c)));
            return true;
        case K::Ext: return src.fail(detail::invalid_type("newtype struct", "any valid JSON value"));
        case K::Array:
            out = Json::array();
            for (std::size_t i = 0; i < v.count; ++i) {
                Json item;
                if (!mp_to_json(src, v.items[i], item)) return false;
                out.push_back(std::move(item));
            }
            return true;
        case K::Map:
            out = Json::object();
            for (std::size_t i = 0; i < v.count; ++i) {
                const MpValue& key = v.items[2 * i];
                if (key.kind != K::Str) return src.fail(detail::invalid_type(mp_found(key), "a string"));
                Json item;
                if (!mp_to_json(src, v.items[2 * i + 1], item)) return false;
                out.set(key.bytes, std::move(item));
            }
            return true;
    }
    return false;
}

// ---- the source ----

std::string MsgpackBufferedSource::found(const Cur& c) const {
    if (c.is_node()) return mp_found(*c.node);
    return c.is_map() ? "map" : "sequence";
}

bool MsgpackBufferedSource::type_error(const Cur& c, std::string_view expecting) {
    return fail(detail::invalid_type(found(c), expecting));
}

bool MsgpackBufferedSource::peek(ValueKind& kind) {
    using K = MpValue::Kind;
    const Cur& c = cursor_.current();
    if (!c.is_node()) {
        kind = c.is_map() ? ValueKind::Map : ValueKind::Seq;
        return true;
    }
    switch (c.node->kind) {
        case K::Nil: kind = ValueKind::Null; break;
        case K::Bool: kind = ValueKind::Bool; break;
        case K::U8:
        case K::U16:
        case K::U32:
        case K::U64: kind = ValueKind::UInt; break;
        case K::I8:
        case K::I16:
        case K::I32:
        case K::I64: kind = c.node->i < 0 ? ValueKind::NegInt : ValueKind::UInt; break;
        case K::F32:
        case K::F64: kind = ValueKind::Float; break;
        case K::Str: kind = ValueKind::Str; break;
        case K::Bin: kind = ValueKind::Bytes; break;
        case K::Ext: kind = ValueKind::Ext; break;
        case K::Array: kind = ValueKind::Seq; break;
        case K::Map: kind = ValueKind::Map; break;
    }
    return true;
}

bool MsgpackBufferedSource::read_bool(bool& out) {
    const Cur c = cursor_.take();
    if (!is(c, MpValue::Kind::Bool)) return type_error(c, "a boolean");
    out = c.node->b;
    return true;
}

bool MsgpackBufferedSource::uint_from(const MpValue& v, std::uint64_t& out, std::uint64_t max, std::string_view word) {
    if (v.is_unsigned() && v.u <= max) {
        out = v.u;
        return true;
    }
    if (v.is_signed() && v.i >= 0 && static_cast<std::uint64_t>(v.i) <= max) {
        out = static_cast<std::uint64_t>(v.i);
        return true;
    }
    if (v.is_unsigned() || v.is_signed()) return fail(detail::invalid_value(mp_found(v), word));
    return fail(detail::invalid_type(mp_found(v), word));
}

bool MsgpackBufferedSource::int_from(const MpValue& v, std::int64_t& out, std::int64_t min, std::int64_t max,
                                     std::string_view word) {
    if (v.is_unsigned() && v.u <= static_cast<std::uint64_t>(max)) {
        out = static_cast<std::int64_t>(v.u);
        return true;
    }
    if (v.is_signed() && v.i >= min && v.i <= max) {
        out = v.i;
        return true;
    }
    if (v.is_unsigned() || v.is_signed()) return fail(detail::invalid_value(mp_found(v), word));
    return fail(detail::invalid_type(mp_found(v), word));
}

bool MsgpackBufferedSource::string_from(const MpValue& v, std::string& out, std::string_view expecting) {
    if (v.kind == MpValue::Kind::Str) {
        out = v.bytes;
        return true;
    }
    if (v.kind == MpValue::Kind::Bin) {
        if (!text::is_valid_utf8(v.bytes)) return fail(detail::invalid_value("byte array", expecting));
        out = v.bytes;
        return true;
    }
    return fail(detail::invalid_type(mp_found(v), expecting));
}

bool MsgpackBufferedSource::read_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) {
    const Cur c = cursor_.take();
    return c.is_node() ? uint_from(*c.node, out, max, word) : type_error(c, word);
}

bool MsgpackBufferedSource::read_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) {
    const Cur c = cursor_.take();
    return c.is_node() ? int_from(*c.node, out, min, max, word) : type_error(c, word);
}

bool MsgpackBufferedSource::read_float(double& out, std::string_view word) {
    const Cur c = cursor_.take();
    if (!c.is_node()) return type_error(c, word);
    const MpValue& v = *c.node;
    if (v.is_unsigned()) {
        out = static_cast<double>(v.u);
    } else if (v.is_signed()) {
        out = static_cast<double>(v.i);
    } else if (v.kind == MpValue::Kind::F32 || v.kind == MpValue::Kind::F64) {
        out = v.f;
    } else {
        return type_error(c, word);
    }
    return true;
}

bool MsgpackBufferedSource::read_string(std::string& out, std::string_view expecting) {
    const Cur c = cursor_.take();
    return c.is_node() ? string_from(*c.node, out, expecting) : type_error(c, expecting);
}

const MpValue* MsgpackBufferedSource::materialise(const Cur& c) {
    if (c.is_node()) return c.node;
    MpValue& v = arena_.single();
    std::vector<MpValue>& items = arena_.new_block();
    if (c.is_map()) {
        v.kind = MpValue::Kind::Map;
        v.count = c.entries.size();
        for (const BufEntry& e : c.entries) {
            items.push_back(*static_cast<const MpValue*>(e.key));
            items.push_back(*static_cast<const MpValue*>(e.value));
        }
    } else {
        v.kind = MpValue::Kind::Array;
        v.count = c.items.size();
        for (BufRef item : c.items) items.push_back(*static_cast<const MpValue*>(item));
    }
    v.items = items.data();
    return &v;
}

bool MsgpackBufferedSource::read_json(Json& out) { return mp_to_json(*this, *materialise(cursor_.take()), out); }

bool MsgpackBufferedSource::take_null(bool& was_null) {
    was_null = is(cursor_.current(), MpValue::Kind::Nil);
    return true;
}

bool MsgpackBufferedSource::read_null(std::string_view expecting) {
    const Cur c = cursor_.take();
    return is(c, MpValue::Kind::Nil) || type_error(c, expecting);
}

bool MsgpackBufferedSource::skip() { return true; }

bool MsgpackBufferedSource::reject_value(std::string_view expecting) { return type_error(cursor_.take(), expecting); }

bool MsgpackBufferedSource::open_seq(std::string_view expecting, SeqUse, std::size_t& known_count) {
    const Cur c = cursor_.take();
    if (!c.is_seq()) return type_error(c, expecting);
    cursor_.enter(c);
    known_count = c.size();
    return true;
}

bool MsgpackBufferedSource::next_element(bool& has) {
    has = cursor_.next_element();
    return true;
}

bool MsgpackBufferedSource::close_fixed_seq(std::size_t wanted) {
    const bool surplus = cursor_.has_surplus();
    const std::size_t length = cursor_.length();
    cursor_.leave();
    if (!surplus) return true;
    return fail(detail::invalid_length(length, detail::elements_in_sequence(wanted)));
}

void MsgpackBufferedSource::close_seq() { cursor_.leave(); }

bool MsgpackBufferedSource::open_map(std::string_view expecting) {
    const Cur c = cursor_.take();
    if (!c.is_map()) return type_error(c, expecting);
    cursor_.enter(c);
    return true;
}

bool MsgpackBufferedSource::next_entry(bool& has) {
    has = cursor_.next_entry();
    return true;
}

FieldKey MsgpackBufferedSource::describe_buffered_key(BufRef ref) {
    const auto& v = *static_cast<const MpValue*>(ref);
    FieldKey key;
    switch (v.kind) {
        case MpValue::Kind::Str:
            key.form = FieldKey::Form::Text;
            key.text = v.bytes;
            break;
        case MpValue::Kind::Bin:
            key.form = FieldKey::Form::Bytes;
            key.text = v.bytes;
            key.valid_utf8 = text::is_valid_utf8(v.bytes);
            break;
        case MpValue::Kind::U8:
        case MpValue::Kind::U64:
            key.form = FieldKey::Form::Index;
            key.index = v.u;
            key.width = v.kind == MpValue::Kind::U8 ? 1 : 8;
            break;
        default: key.form = FieldKey::Form::Other; break;
    }
    return key;
}

bool MsgpackBufferedSource::read_field_key(FieldKey& key) {
    key = describe_buffered_key(cursor_.key());
    return true;
}

bool MsgpackBufferedSource::reject_key(std::string_view expecting) {
    return fail(detail::invalid_type(mp_found(*cursor_.key()), expecting));
}

bool MsgpackBufferedSource::read_map_key_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) {
    return uint_from(*cursor_.key(), out, max, word);
}

bool MsgpackBufferedSource::read_map_key_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) {
    return int_from(*cursor_.key(), out, min, max, word);
}

bool MsgpackBufferedSource::read_map_key_string(std::string& out) { return string_from(*cursor_.key(), out, "a string"); }

void MsgpackBufferedSource::close_map() { cursor_.leave(); }

bool MsgpackBufferedSource::open_record(std::string_view expecting, RecordForm& form) {
    const Cur c = cursor_.take();
    if (!c.is_map() && !c.is_seq()) return type_error(c, expecting);
    form = c.is_map() ? RecordForm::Map : RecordForm::Seq;
    cursor_.enter(c);
    return true;
}

bool MsgpackBufferedSource::identifier_from(const MpValue& v, std::span<const std::string_view> names, std::size_t& index) {
    switch (v.kind) {
        case MpValue::Kind::Str: return lookup_variant(*this, names, v.bytes, index);
        case MpValue::Kind::Bin: return lookup_variant_bytes(*this, names, v.bytes, index);
        case MpValue::Kind::U8:
        case MpValue::Kind::U64: return variant_by_index(*this, names, v.u, index);
        default: return fail(detail::invalid_type(mp_found(v), "variant identifier"));
    }
}

bool MsgpackBufferedSource::open_enum(std::span<const std::string_view> names, std::size_t& index, bool& has_content) {
    const Cur c = cursor_.take();
    has_content = false;
    if (is(c, MpValue::Kind::Str)) return lookup_variant(*this, names, c.node->bytes, index);
    if (!c.is_map()) return type_error(c, "string or map");
    if (c.size() != 1) return fail(detail::invalid_value("map", "map with a single key"));
    cursor_.enter(c);
    cursor_.next_entry();
    has_content = true;
    return identifier_from(*cursor_.key(), names, index);
}

bool MsgpackBufferedSource::read_unit_content() {
    const Cur c = cursor_.take();
    if (is(c, MpValue::Kind::Nil) || (c.is_map() && c.size() == 0)) return true;
    return type_error(c, "unit");
}

bool MsgpackBufferedSource::close_enum(bool has_content) {
    if (has_content) cursor_.leave();
    return true;
}

bool MsgpackBufferedSource::read_variant_id(std::span<const std::string_view> names, std::size_t& index) {
    const Cur c = cursor_.take();
    return c.is_node() ? identifier_from(*c.node, names, index) : type_error(c, "variant identifier");
}

bool MsgpackBufferedSource::read_tag_value(std::span<const std::string_view> names, std::size_t& index) {
    return read_variant_id(names, index);
}

bool MsgpackBufferedSource::buffer_value(BufRef& out) {
    out = materialise(cursor_.take());
    return true;
}

bool MsgpackBufferedSource::buffer_key(const FieldKey&, BufRef& out) {
    out = cursor_.key();
    return true;
}

void MsgpackBufferedSource::push_value(BufRef value) { cursor_.push_value(value); }
void MsgpackBufferedSource::push_map(std::span<const BufEntry> entries) { cursor_.push_map(entries); }
void MsgpackBufferedSource::push_seq(std::span<const BufRef> items) { cursor_.push_seq(items); }
void MsgpackBufferedSource::pop_view() { cursor_.pop_view(); }

}  // namespace ondrel::serde::engine
