#pragma once
// MessagePack encoding with the smallest forms: positive fixint / uint 8..64 for unsigned values
// (and non-negative signed ones), negative fixint / int 8..64 for negative values, float 64 never
// narrowed, fixstr / str 8..32, fixarray / array 16..32, fixmap / map 16..32, all big-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::serde {

class MsgpackWriter {
public:
    explicit MsgpackWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void write_nil() { out_.push_back(0xc0); }
    void write_bool(bool value) { out_.push_back(value ? 0xc3 : 0xc2); }
    void write_uint(std::uint64_t value);
    void write_int(std::int64_t value);
    void write_f64(double value);
    void write_f32(float value);
    void write_str(std::string_view text);
    void write_bin(std::string_view bytes);
    void write_array_header(std::size_t count);
    void write_map_header(std::size_t count);

private:
    void put_be(std::uint8_t marker, std::uint64_t value, int bytes);
    std::vector<std::uint8_t>& out_;
};

// The name of a marker byte in reader messages: "FixPos(5)", "FixStr(3)", "Null", "U16", "Reserved"...
std::string msgpack_marker_name(std::uint8_t marker);

}  // namespace ondrel::serde
