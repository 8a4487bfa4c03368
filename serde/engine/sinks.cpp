#include "serde/engine/sinks.hpp"

#include "serde/json_builder.hpp"

#include <cstring>

namespace ondrel::serde::engine {

void JsonTextSink::write_null() {
    before_value();
    out_.put("null");
}

void JsonTextSink::write_bool(bool value) {
    before_value();
    out_.put(value ? std::string_view("true") : std::string_view("false"));
}

void JsonTextSink::write_u64(std::uint64_t value) {
    before_value();
    detail::write_json_u64(out_, value);
}

void JsonTextSink::write_i64(std::int64_t value) {
    before_value();
    detail::write_json_i64(out_, value);
}

void JsonTextSink::write_f64(double value) {
    before_value();
    detail::write_json_f64(out_, value);
}

void JsonTextSink::write_f32(float value) {
    before_value();
    detail::write_json_f32(out_, value);
}

void JsonTextSink::write_string(std::string_view text) {
    before_value();
    detail::write_json_string(out_, text);
}

void JsonTextSink::write_json(const Json& value) {
    before_value();
    if (pretty_) {
        detail::write_json_tree_pretty(out_, value, static_cast<int>(levels_.size()));
    } else {
        detail::write_json_tree(out_, value, true);
    }
}

void JsonTextSink::begin_seq(std::size_t) {
    before_value();
    out_.put('[');
    levels_.push_back({false, 0});
}

void JsonTextSink::end_seq() { close(']'); }

void JsonTextSink::begin_map(std::size_t) {
    before_value();
    out_.put('{');
    levels_.push_back({true, 0});
}

void JsonTextSink::end_map() { close('}'); }

namespace {

// A key that goes out as it stands: printable ASCII without a quote or a backslash, which every
// record key is.
bool plain_key(std::string_view key) {
    for (const char c : key) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || b == '"' || b == '\\') return false;
    }
    return true;
}

}  // namespace

void JsonTextSink::write_key(std::string_view key) {
    if (!pretty_ && plain_key(key)) {
        // The separator, the quoted key and the colon in one copy.
        Level& level = levels_.back();
        char* p = out_.room(key.size() + 4);
        if (level.count++ > 0) *p++ = ',';
        *p++ = '"';
        std::memcpy(p, key.data(), key.size());
        p += key.size();
        *p++ = '"';
        *p++ = ':';
        out_.commit(p);
        return;
    }
    before_key();
    detail::write_json_string(out_, key);
    after_key();
}

void JsonTextSink::write_key_u64(std::uint64_t key) {
    before_key();
    out_.put('"');
    detail::write_json_u64(out_, key);
    out_.put('"');
    after_key();
}

void JsonTextSink::write_key_i64(std::int64_t key) {
    before_key();
    out_.put('"');
    detail::write_json_i64(out_, key);
    out_.put('"');
    after_key();
}

namespace {

void write_tree(MsgpackWriter& w, const Json& value) {
    switch (value.kind()) {
        case JsonKind::Null: w.write_nil(); return;
        case JsonKind::Bool: w.write_bool(value.as_bool()); return;
        case JsonKind::UInt: w.write_uint(value.as_u64()); return;
        case JsonKind::NegInt: w.write_int(value.as_i64()); return;
        case JsonKind::Float: w.write_f64(value.as_f64()); return;
        case JsonKind::String: w.write_str(value.as_string()); return;
        case JsonKind::Array:
            w.write_array_header(value.size());
            for (const Json& item : value.items()) write_tree(w, item);
            return;
        case JsonKind::Object: {
            const auto members = JsonBuilder::canonical_members(value.members());
            w.write_map_header(members.size());
            for (const JsonMember* m : members) {
                w.write_str(m->key());
                write_tree(w, m->value);
            }
            return;
        }
    }
}

}  // namespace

void MsgpackSink::write_json(const Json& value) { write_tree(w_, value); }

}  // namespace ondrel::serde::engine
