#include "serde/msgpack.hpp"

#include "serde/number_text.hpp"

#include <bit>
#include <cstring>

namespace ondrel::serde {

void MsgpackWriter::put_be(std::uint8_t marker, std::uint64_t value, int bytes) {
    std::uint8_t buffer[9];
    buffer[0] = marker;
    for (int i = 0; i < bytes; ++i) buffer[1 + i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
    out_.insert(out_.end(), buffer, buffer + 1 + bytes);
}

void MsgpackWriter::write_uint(std::uint64_t value) {
    if (value < 0x80) {
        out_.push_back(static_cast<std::uint8_t>(value));
    } else if (value <= 0xFF) {
        put_be(0xcc, value, 1);
    } else if (value <= 0xFFFF) {
        put_be(0xcd, value, 2);
    } else if (value <= 0xFFFFFFFF) {
        put_be(0xce, value, 4);
    } else {
        put_be(0xcf, value, 8);
    }
}

void MsgpackWriter::write_int(std::int64_t value) {
    if (value >= 0) {
        write_uint(static_cast<std::uint64_t>(value));
        return;
    }
    const auto bits = static_cast<std::uint64_t>(value);
    if (value >= -32) {
        out_.push_back(static_cast<std::uint8_t>(bits));
    } else if (value >= -128) {
        put_be(0xd0, bits, 1);
    } else if (value >= -32768) {
        put_be(0xd1, bits, 2);
    } else if (value >= -2147483648LL) {
        put_be(0xd2, bits, 4);
    } else {
        put_be(0xd3, bits, 8);
    }
}

void MsgpackWriter::write_f64(double value) { put_be(0xcb, std::bit_cast<std::uint64_t>(value), 8); }

void MsgpackWriter::write_f32(float value) { put_be(0xca, std::bit_cast<std::uint32_t>(value), 4); }

void MsgpackWriter::write_str(std::string_view text) {
    const std::size_t n = text.size();
    if (n < 32) {
        out_.push_back(static_cast<std::uint8_t>(0xa0 | n));
    } else if (n <= 0xFF) {
        put_be(0xd9, n, 1);
    } else if (n <= 0xFFFF) {
        put_be(0xda, n, 2);
    } else {
        put_be(0xdb, n, 4);
    }
    out_.insert(out_.end(), text.begin(), text.end());
}

void MsgpackWriter::write_bin(std::string_view bytes) {
    const std::size_t n = bytes.size();
    if (n <= 0xFF) {
        put_be(0xc4, n, 1);
    } else if (n <= 0xFFFF) {
        put_be(0xc5, n, 2);
    } else {
        put_be(0xc6, n, 4);
    }
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void MsgpackWriter::write_array_header(std::size_t count) {
    if (count < 16) {
        out_.push_back(static_cast<std::uint8_t>(0x90 | count));
    } else if (count <= 0xFFFF) {
        put_be(0xdc, count, 2);
    } else {
        put_be(0xdd, count, 4);
    }
}

void MsgpackWriter::write_map_header(std::size_t count) {
    if (count < 16) {
        out_.push_back(static_cast<std::uint8_t>(0x80 | count));
    } else if (count <= 0xFFFF) {
        put_be(0xde, count, 2);
    } else {
        put_be(0xdf, count, 4);
    }
}

std::string msgpack_marker_name(std::uint8_t m) {
    const auto with_value = [](const char* family, std::int64_t v) {
        std::string out = family;
        out += '(';
        append_i64(out, v);
        out += ')';
        return out;
    };
    if (m <= 0x7f) return with_value("FixPos", m);
    if (m <= 0x8f) return with_value("FixMap", m & 0x0f);
    if (m <= 0x9f) return with_value("FixArray", m & 0x0f);
    if (m <= 0xbf) return with_value("FixStr", m & 0x1f);
    if (m >= 0xe0) return with_value("FixNeg", static_cast<std::int8_t>(m));
    static constexpr const char* kNames[] = {
        "Null",  "Reserved", "False",   "True",    "Bin8",    "Bin16",    "Bin32", "Ext8",  "Ext16",   "Ext32",   "F32",
        "F64",   "U8",       "U16",     "U32",     "U64",     "I8",       "I16",   "I32",   "I64",     "FixExt1", "FixExt2",
        "FixExt4", "FixExt8", "FixExt16", "Str8",  "Str16",   "Str32",    "Array16", "Array32", "Map16", "Map32"};
    return kNames[m - 0xc0];
}

}  // namespace ondrel::serde
