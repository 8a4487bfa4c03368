#include "serde/engine/msgpack_source.hpp"

#include "core/text/utf8.hpp"
#include "serde/detail/messages.hpp"
#include "serde/detail/utf8_error.hpp"
#include "serde/engine/json_common.hpp"
#include "serde/msgpack.hpp"
#include "serde/number_text.hpp"

#include <algorithm>
#include <bit>

namespace ondrel::serde::engine {
namespace {

bool is_pos_fix(std::uint8_t m) { return m <= 0x7f; }
bool is_neg_fix(std::uint8_t m) { return m >= 0xe0; }
bool is_uint(std::uint8_t m) { return is_pos_fix(m) || (m >= 0xcc && m <= 0xcf); }
bool is_int(std::uint8_t m) { return is_uint(m) || is_neg_fix(m) || (m >= 0xd0 && m <= 0xd3); }
bool is_float(std::uint8_t m) { return m == 0xca || m == 0xcb; }
bool is_str(std::uint8_t m) { return (m >= 0xa0 && m <= 0xbf) || (m >= 0xd9 && m <= 0xdb); }
bool is_bin(std::uint8_t m) { return m >= 0xc4 && m <= 0xc6; }
bool is_array(std::uint8_t m) { return (m >= 0x90 && m <= 0x9f) || m == 0xdc || m == 0xdd; }
bool is_map(std::uint8_t m) { return (m >= 0x80 && m <= 0x8f) || m == 0xde || m == 0xdf; }
bool is_ext(std::uint8_t m) { return (m >= 0xc7 && m <= 0xc9) || (m >= 0xd4 && m <= 0xd8); }
bool is_nil_bool_number(std::uint8_t m) { return m == 0xc0 || m == 0xc2 || m == 0xc3 || is_int(m) || is_float(m); }

constexpr std::uint8_t kReserved = 0xc1;

std::string wrong_marker(std::uint8_t m) { return "wrong msgpack marker " + msgpack_marker_name(m); }

std::string utf8_error(std::string_view bytes) {
    return "string found to be invalid utf8: " + detail::describe_utf8_fault(detail::find_utf8_fault(bytes));
}

}  // namespace

MsgpackSource::MsgpackSource(std::span<const std::uint8_t> bytes)
    : p_(bytes.data()), end_(bytes.data() + bytes.size()), buffered_(*this) {}

// ---- input ----

bool MsgpackSource::take_marker(std::uint8_t& m) {
    if (have_marker_) {
        have_marker_ = false;
        m = marker_;
        return true;
    }
    if (p_ >= end_) return fail("IO error while reading marker: failed to fill whole buffer");
    m = *p_++;
    return true;
}

bool MsgpackSource::read_be(int size, std::uint64_t& out) {
    if (end_ - p_ < size) return fail("IO error while reading data: failed to fill whole buffer");
    out = 0;
    for (int i = 0; i < size; ++i) out = (out << 8) | *p_++;
    return true;
}

bool MsgpackSource::read_body(std::uint64_t size, std::string_view& out) {
    if (static_cast<std::uint64_t>(end_ - p_) < size) return fail("IO error while reading data: unexpected end of file");
    out = {reinterpret_cast<const char*>(p_), static_cast<std::size_t>(size)};
    p_ += size;
    return true;
}

bool MsgpackSource::read_length(std::uint8_t m, std::uint64_t& n) {
    if (m >= 0x80 && m <= 0x9f) {
        n = m & 0x0f;
        return true;
    }
    if (m >= 0xa0 && m <= 0xbf) {
        n = m & 0x1f;
        return true;
    }
    switch (m) {
        case 0xc4:
        case 0xc7:
        case 0xd9: return read_be(1, n);
        case 0xc5:
        case 0xc8:
        case 0xda:
        case 0xdc:
        case 0xde: return read_be(2, n);
        case 0xc6:
        case 0xc9:
        case 0xdb:
        case 0xdd:
        case 0xdf: return read_be(4, n);
        case 0xd4: n = 1; return true;
        case 0xd5: n = 2; return true;
        case 0xd6: n = 4; return true;
        case 0xd7: n = 8; return true;
        case 0xd8: n = 16; return true;
        default: n = 0; return true;
    }
}

bool MsgpackSource::enter() {
    if (budget_ <= 1) return fail("depth limit exceeded");
    --budget_;
    return true;
}

bool MsgpackSource::read_number(std::uint8_t m, Number& out) {
    if (is_pos_fix(m)) {
        out = {Number::Kind::UInt, m, 0, 0, 1};
        return true;
    }
    if (is_neg_fix(m)) {
        out = {Number::Kind::Int, 0, static_cast<std::int8_t>(m), 0, 1};
        return true;
    }
    std::uint64_t raw = 0;
    switch (m) {
        case 0xcc:
        case 0xcd:
        case 0xce:
        case 0xcf: {
            const int size = 1 << (m - 0xcc);
            if (!read_be(size, raw)) return false;
            out = {Number::Kind::UInt, raw, 0, 0, static_cast<std::uint8_t>(size)};
            return true;
        }
        case 0xd0:
        case 0xd1:
        case 0xd2:
        case 0xd3: {
            const int size = 1 << (m - 0xd0);
            if (!read_be(size, raw)) return false;
            // Sign-extend from the encoded width.
            const int shift = 64 - 8 * size;
            const auto value = static_cast<std::int64_t>(raw << shift) >> shift;
            out = {Number::Kind::Int, 0, value, 0, static_cast<std::uint8_t>(size)};
            return true;
        }
        case 0xca:
            if (!read_be(4, raw)) return false;
            out = {Number::Kind::Float, 0, 0, std::bit_cast<float>(static_cast<std::uint32_t>(raw)), 4};
            return true;
        case 0xcb:
            if (!read_be(8, raw)) return false;
            out = {Number::Kind::Float, 0, 0, std::bit_cast<double>(raw), 8};
            return true;
        default: return fail(wrong_marker(m));
    }
}

bool MsgpackSource::describe(std::uint8_t m, std::string& found) {
    if (m == 0xc0) {
        found = "unit value";
    } else if (m == 0xc2 || m == 0xc3) {
        found = detail::found_bool(m == 0xc3);
    } else if (is_int(m) || is_float(m)) {
        Number n{};
        if (!read_number(m, n)) return false;
        found = n.kind == Number::Kind::UInt  ? detail::found_uint(n.u)
                : n.kind == Number::Kind::Int ? detail::found_int(n.i)
                                              : detail::found_float(n.f);
    } else if (is_str(m)) {
        std::uint64_t size = 0;
        std::string_view body;
        if (!read_length(m, size) || !read_body(size, body)) return false;
        if (!text::is_valid_utf8(body)) return fail(utf8_error(body));
        found = detail::found_string(body);
    } else if (is_bin(m)) {
        std::uint64_t size = 0;
        std::string_view body;
        if (!read_length(m, size) || !read_body(size, body)) return false;
        found = "byte array";
    } else if (is_array(m) || is_map(m)) {
        if (!enter()) return false;
        found = is_array(m) ? "sequence" : "map";
    } else if (is_ext(m)) {
        std::uint64_t size = 0;
        if (!read_length(m, size) || !enter()) return false;
        found = "newtype struct";
    } else {
        return fail(wrong_marker(m));
    }
    return true;
}

bool MsgpackSource::type_error(std::uint8_t m, std::string_view expecting) {
    std::string found;
    if (!describe(m, found)) return false;
    return fail(detail::invalid_type(found, expecting));
}

bool MsgpackSource::scalar_error(std::uint8_t m, std::string_view expecting) {
    if (!is_nil_bool_number(m)) return fail(wrong_marker(m));
    return type_error(m, expecting);
}

bool MsgpackSource::take_byte(std::uint8_t& b) {
    if (!byte_pending_) return false;
    byte_pending_ = false;
    b = byte_;
    return true;
}

bool MsgpackSource::skip_value(std::uint8_t m) {
    if (m == kReserved) return fail(wrong_marker(m));
    if (m == 0xc0 || m == 0xc2 || m == 0xc3 || is_pos_fix(m) || is_neg_fix(m)) return true;
    if (is_int(m) || is_float(m)) {
        Number n{};
        return read_number(m, n);
    }
    std::uint64_t size = 0;
    if (!read_length(m, size)) return false;
    std::string_view body;
    if (is_str(m) || is_bin(m)) return read_body(size, body);
    if (is_ext(m)) {
        std::uint64_t type = 0;
        if (!enter()) return false;
        const bool ok = read_be(1, type) && read_body(size, body);
        leave();
        return ok;
    }
    if (!enter()) return false;
    const std::uint64_t values = is_map(m) ? 2 * size : size;
    for (std::uint64_t i = 0; i < values; ++i) {
        std::uint8_t inner = 0;
        if (!take_marker(inner) || !skip_value(inner)) return false;
    }
    leave();
    return true;
}

bool MsgpackSource::decode(std::uint8_t m, MpValue& out) {
    using K = MpValue::Kind;
    out = MpValue{};
    if (m == kReserved) return fail(wrong_marker(m));
    if (m == 0xc0) return true;
    if (m == 0xc2 || m == 0xc3) {
        out.kind = K::Bool;
        out.b = m == 0xc3;
        return true;
    }
    if (is_int(m) || is_float(m)) {
        Number n{};
        if (!read_number(m, n)) return false;
        static constexpr K kUnsigned[] = {K::U8, K::U8, K::U16, K::U16, K::U32, K::U32, K::U32, K::U32, K::U64};
        static constexpr K kSigned[] = {K::I8, K::I8, K::I16, K::I16, K::I32, K::I32, K::I32, K::I32, K::I64};
        if (n.kind == Number::Kind::UInt) {
            out.kind = kUnsigned[n.width];
            out.u = n.u;
        } else if (n.kind == Number::Kind::Int) {
            out.kind = kSigned[n.width];
            out.i = n.i;
        } else {
            out.kind = n.width == 4 ? K::F32 : K::F64;
            out.f = n.f;
        }
        return true;
    }
    std::uint64_t size = 0;
    if (!read_length(m, size)) return false;
    if (is_str(m) || is_bin(m)) {
        if (!read_body(size, out.bytes)) return false;
        // A str whose bytes are not UTF-8 is kept as a byte string.
        out.kind = is_str(m) && text::is_valid_utf8(out.bytes) ? K::Str : K::Bin;
        return true;
    }
    if (is_ext(m)) {
        std::uint64_t type = 0;
        if (!enter()) return false;
        const bool ok = read_be(1, type) && read_body(size, out.bytes);
        leave();
        out.kind = K::Ext;
        return ok;
    }
    if (!enter()) return false;
    const std::uint64_t values = is_map(m) ? 2 * size : size;
    // Every value takes at least a byte: a count beyond the bytes left cannot be honest, and the
    // read fails at the end of the input before the block would fill.
    if (values > static_cast<std::uint64_t>(end_ - p_)) return fail("IO error while reading marker: failed to fill whole buffer");
    std::vector<MpValue>& items = buffered_.arena().new_block();
    items.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(values, 16384)));
    for (std::uint64_t i = 0; i < values; ++i) {
        std::uint8_t inner = 0;
        MpValue item;
        if (!take_marker(inner) || !decode(inner, item)) return false;
        items.push_back(item);
    }
    leave();
    out.kind = is_map(m) ? K::Map : K::Array;
    out.items = items.data();
    out.count = static_cast<std::size_t>(size);
    return true;
}

// ---- the Source interface ----

bool MsgpackSource::peek(ValueKind& kind) {
    if (byte_pending_) {
        kind = ValueKind::UInt;
        return true;
    }
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    put_back(m);
    if (m == kReserved) return fail(wrong_marker(m));
    if (m == 0xc0) kind = ValueKind::Null;
    else if (m == 0xc2 || m == 0xc3) kind = ValueKind::Bool;
    else if (is_uint(m)) kind = ValueKind::UInt;
    else if (is_int(m)) kind = ValueKind::NegInt;
    else if (is_float(m)) kind = ValueKind::Float;
    else if (is_str(m)) kind = ValueKind::Str;
    else if (is_bin(m)) kind = ValueKind::Bytes;
    else if (is_array(m)) kind = ValueKind::Seq;
    else if (is_map(m)) kind = ValueKind::Map;
    else kind = ValueKind::Ext;
    return true;
}

bool MsgpackSource::read_bool(bool& out) {
    std::uint8_t b = 0;
    if (take_byte(b)) return fail(detail::invalid_type(detail::found_uint(b), "a boolean"));
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    if (m == 0xc2 || m == 0xc3) {
        out = m == 0xc3;
        return true;
    }
    return scalar_error(m, "a boolean");
}

bool MsgpackSource::take_integer(Number& n, std::string_view word) {
    std::uint8_t b = 0;
    if (take_byte(b)) {
        n = {Number::Kind::UInt, b, 0, 0, 1};
        return true;
    }
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    if (!is_int(m)) return scalar_error(m, word);
    return read_number(m, n);
}

bool MsgpackSource::read_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) {
    Number n{};
    if (!take_integer(n, word)) return false;
    const bool fits = n.kind == Number::Kind::UInt ? n.u <= max : n.i >= 0 && static_cast<std::uint64_t>(n.i) <= max;
    if (!fits) {
        return fail(detail::invalid_value(n.kind == Number::Kind::UInt ? detail::found_uint(n.u) : detail::found_int(n.i), word));
    }
    out = n.kind == Number::Kind::UInt ? n.u : static_cast<std::uint64_t>(n.i);
    return true;
}

bool MsgpackSource::read_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) {
    Number n{};
    if (!take_integer(n, word)) return false;
    const bool fits = n.kind == Number::Kind::UInt ? n.u <= static_cast<std::uint64_t>(max) : n.i >= min && n.i <= max;
    if (!fits) {
        return fail(detail::invalid_value(n.kind == Number::Kind::UInt ? detail::found_uint(n.u) : detail::found_int(n.i), word));
    }
    out = n.kind == Number::Kind::UInt ? static_cast<std::int64_t>(n.u) : n.i;
    return true;
}

bool MsgpackSource::read_float(double& out, std::string_view word) {
    std::uint8_t b = 0;
    if (take_byte(b)) {
        out = b;
        return true;
    }
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    if (!is_int(m) && !is_float(m)) {
        if (m == 0xc0 || m == 0xc2 || m == 0xc3) return type_error(m, word);
        return fail(wrong_marker(m));
    }
    Number n{};
    if (!read_number(m, n)) return false;
    out = n.kind == Number::Kind::UInt ? static_cast<double>(n.u)
          : n.kind == Number::Kind::Int ? static_cast<double>(n.i)
                                        : n.f;
    return true;
}

bool MsgpackSource::read_string(std::string& out, std::string_view expecting) {
    std::uint8_t b = 0;
    if (take_byte(b)) return fail(detail::invalid_type(detail::found_uint(b), expecting));
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    if (!is_str(m) && !is_bin(m)) return type_error(m, expecting);
    std::uint64_t size = 0;
    std::string_view body;
    if (!read_length(m, size) || !read_body(size, body)) return false;
    if (!text::is_valid_utf8(body)) {
        return fail(is_str(m) ? utf8_error(body) : detail::invalid_value("byte array", expecting));
    }
    out = body;
    return true;
}

bool MsgpackSource::read_json(Json& out) {
    BufRef value = nullptr;
    if (!buffer_value(value)) return false;
    return mp_to_json(*this, *static_cast<const MpValue*>(value), out);
}

bool MsgpackSource::take_null(bool& was_null) {
    was_null = false;
    if (byte_pending_) return fail(detail::invalid_type(detail::found_uint(byte_), "option"));
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    was_null = m == 0xc0;
    if (!was_null) put_back(m);
    return true;
}

bool MsgpackSource::read_null(std::string_view expecting) {
    std::uint8_t b = 0;
    if (take_byte(b)) return fail(detail::invalid_type(detail::found_uint(b), expecting));
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    if (m == 0xc0) return true;
    return type_error(m, expecting);
}

bool MsgpackSource::skip() {
    std::uint8_t b = 0;
    if (take_byte(b)) return true;
    std::uint8_t m = 0;
    return take_marker(m) && skip_value(m);
}

bool MsgpackSource::reject_value(std::string_view expecting) {
    std::uint8_t b = 0;
    if (take_byte(b)) return fail(detail::invalid_type(detail::found_uint(b), expecting));
    std::uint8_t m = 0;
    return take_marker(m) && type_error(m, expecting);
}

bool MsgpackSource::push_bytes_frame(std::uint8_t m) {
    std::uint64_t size = 0;
    std::string_view body;
    if (!read_length(m, size) || !read_body(size, body)) return false;
    frames_.push_back({Frame::Kind::Bytes, size, size, reinterpret_cast<const std::uint8_t*>(body.data())});
    return true;
}

bool MsgpackSource::open_seq(std::string_view expecting, SeqUse, std::size_t& known_count) {
    std::uint8_t b = 0;
    if (take_byte(b)) return fail(detail::invalid_type(detail::found_uint(b), expecting));
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    std::uint64_t size = 0;
    if (is_array(m)) {
        if (!enter() || !read_length(m, size)) return false;
        frames_.push_back({Frame::Kind::Seq, size, size, nullptr});
    } else if (is_bin(m)) {
        if (!push_bytes_frame(m)) return false;
        size = frames_.back().total;
    } else {
        return type_error(m, expecting);
    }
    known_count = static_cast<std::size_t>(size);
    return true;
}

bool MsgpackSource::next_element(bool& has) {
    Frame& f = frames_.back();
    has = f.remaining > 0;
    if (!has) return true;
    if (f.kind == Frame::Kind::Bytes) {
        byte_ = f.bytes[f.total - f.remaining];
        byte_pending_ = true;
    }
    --f.remaining;
    return true;
}

bool MsgpackSource::close_fixed_seq(std::size_t wanted) {
    const Frame f = frames_.back();
    frames_.pop_back();
    if (f.kind == Frame::Kind::Bytes) return true;  // bytes past the last field are ignored
    leave();
    if (f.remaining == 0) return true;
    std::string message = "array had incorrect length, expected ";
    append_u64(message, wanted);
    return fail(std::move(message));
}

void MsgpackSource::close_seq() {
    if (frames_.back().kind != Frame::Kind::Bytes) leave();
    frames_.pop_back();
}

bool MsgpackSource::open_map(std::string_view expecting) {
    std::uint8_t b = 0;
    if (take_byte(b)) return fail(detail::invalid_type(detail::found_uint(b), expecting));
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    if (!is_map(m)) return type_error(m, expecting);
    std::uint64_t size = 0;
    if (!enter() || !read_length(m, size)) return false;
    frames_.push_back({Frame::Kind::Map, size, size, nullptr});
    return true;
}

bool MsgpackSource::next_entry(bool& has) {
    Frame& f = frames_.back();
    has = f.remaining > 0;
    if (has) --f.remaining;
    return true;
}

bool MsgpackSource::read_field_key(FieldKey& key) {
    key = FieldKey{};
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    if (is_str(m) || is_bin(m)) {
        std::uint64_t size = 0;
        if (!read_length(m, size) || !read_body(size, key.text)) return false;
        key.form = is_str(m) ? FieldKey::Form::Text : FieldKey::Form::Bytes;
        key.valid_utf8 = text::is_valid_utf8(key.text);
        return true;
    }
    if (is_uint(m)) {
        Number n{};
        if (!read_number(m, n)) return false;
        key.form = FieldKey::Form::Index;
        key.index = n.u;
        key.width = n.width;
        return true;
    }
    put_back(m);
    key.form = FieldKey::Form::Other;
    return true;
}

bool MsgpackSource::reject_key(std::string_view expecting) {
    std::uint8_t m = 0;
    return take_marker(m) && type_error(m, expecting);
}

bool MsgpackSource::read_map_key_uint(std::uint64_t& out, std::uint64_t max, std::string_view word) {
    return read_uint(out, max, word);
}

bool MsgpackSource::read_map_key_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view word) {
    return read_int(out, min, max, word);
}

bool MsgpackSource::read_map_key_string(std::string& out) { return read_string(out, "a string"); }

void MsgpackSource::close_map() {
    frames_.pop_back();
    leave();
}

bool MsgpackSource::open_record(std::string_view expecting, RecordForm& form) {
    std::uint8_t b = 0;
    if (take_byte(b)) return fail(detail::invalid_type(detail::found_uint(b), expecting));
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    std::uint64_t size = 0;
    if (is_map(m)) {
        if (!enter() || !read_length(m, size)) return false;
        frames_.push_back({Frame::Kind::Map, size, size, nullptr});
        form = RecordForm::Map;
        return true;
    }
    if (is_array(m)) {
        if (!enter() || !read_length(m, size)) return false;
        frames_.push_back({Frame::Kind::Seq, size, size, nullptr});
        form = RecordForm::Seq;
        return true;
    }
    if (is_bin(m)) {
        form = RecordForm::Seq;
        return push_bytes_frame(m);
    }
    return type_error(m, expecting);
}

bool MsgpackSource::identifier(std::span<const std::string_view> names, std::size_t& index) {
    std::uint8_t b = 0;
    if (take_byte(b)) return variant_by_index(*this, names, b, index);
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    if (is_str(m) || is_bin(m)) {
        std::uint64_t size = 0;
        std::string_view body;
        if (!read_length(m, size) || !read_body(size, body)) return false;
        if (is_bin(m)) return lookup_variant_bytes(*this, names, body, index);
        if (!text::is_valid_utf8(body)) return fail(utf8_error(body));
        return lookup_variant(*this, names, body, index);
    }
    if (is_uint(m)) {
        Number n{};
        if (!read_number(m, n)) return false;
        return variant_by_index(*this, names, n.u, index);
    }
    return type_error(m, "variant identifier");
}

bool MsgpackSource::open_enum(std::span<const std::string_view> names, std::size_t& index, bool& has_content) {
    has_content = false;
    std::uint8_t m = 0;
    if (byte_pending_) return identifier(names, index);
    if (!take_marker(m)) return false;
    if (!is_map(m)) {
        put_back(m);
        return identifier(names, index);
    }
    // The map that names a variant takes no level of nesting.
    std::uint64_t size = 0;
    if (!read_length(m, size)) return false;
    if (size != 1) {
        std::string message = "array had incorrect length, expected ";
        append_u64(message, size);
        return fail(std::move(message));
    }
    has_content = true;
    return identifier(names, index);
}

bool MsgpackSource::read_unit_content() {
    std::uint8_t m = 0;
    if (!take_marker(m)) return false;
    if (m == 0xc0) return true;
    return fail(wrong_marker(m));
}

bool MsgpackSource::close_enum(bool) { return true; }

bool MsgpackSource::read_variant_id(std::span<const std::string_view> names, std::size_t& index) {
    return identifier(names, index);
}

bool MsgpackSource::read_tag_value(std::span<const std::string_view> names, std::size_t& index) {
    return identifier(names, index);
}

bool MsgpackSource::buffer_value(BufRef& out) {
    MpValue& value = buffered_.arena().single();
    std::uint8_t b = 0;
    if (take_byte(b)) {
        value.kind = MpValue::Kind::U8;
        value.u = b;
        out = &value;
        return true;
    }
    std::uint8_t m = 0;
    if (!take_marker(m) || !decode(m, value)) return false;
    out = &value;
    return true;
}

bool MsgpackSource::buffer_key(const FieldKey& key, BufRef& out) {
    if (key.form == FieldKey::Form::Other) return buffer_value(out);
    MpValue& value = buffered_.arena().single();
    if (key.form == FieldKey::Form::Index) {
        static constexpr MpValue::Kind kWidths[] = {MpValue::Kind::U8,  MpValue::Kind::U8,  MpValue::Kind::U16,
                                                    MpValue::Kind::U16, MpValue::Kind::U32, MpValue::Kind::U32,
                                                    MpValue::Kind::U32, MpValue::Kind::U32, MpValue::Kind::U64};
        value.kind = kWidths[key.width];
        value.u = key.index;
    } else {
        value.kind = key.form == FieldKey::Form::Text && key.valid_utf8 ? MpValue::Kind::Str : MpValue::Kind::Bin;
        value.bytes = key.text;
    }
    out = &value;
    return true;
}

}  // namespace ondrel::serde::engine
