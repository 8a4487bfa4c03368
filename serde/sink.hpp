#pragma once
// Where a writer puts values: JSON text or MessagePack bytes. Counts are given up front because
// MessagePack headers carry them; the JSON sink ignores them.
#include "serde/codec.hpp"
#include "serde/json.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ondrel::serde {

class Sink {
public:
    virtual ~Sink() = default;
    virtual void write_null() = 0;
    virtual void write_bool(bool value) = 0;
    virtual void write_u64(std::uint64_t value) = 0;
    virtual void write_i64(std::int64_t value) = 0;
    virtual void write_f64(double value) = 0;
    virtual void write_f32(float value) = 0;
    virtual void write_string(std::string_view text) = 0;
    virtual void write_json(const Json& value) = 0;
    virtual void begin_seq(std::size_t count) = 0;
    virtual void end_seq() = 0;
    virtual void begin_map(std::size_t count) = 0;
    virtual void end_map() = 0;
    // Keys: a record's field name or a text key; the number keys of number-keyed maps.
    virtual void write_key(std::string_view key) = 0;
    virtual void write_key_u64(std::uint64_t key) = 0;
    virtual void write_key_i64(std::int64_t key) = 0;
    // Whether begin_seq and begin_map must be given the exact count (MessagePack headers carry it;
    // JSON text does not, and a writer then spares the pass over a record's skip rules).
    virtual bool needs_counts() const { return true; }
};

// Writes a value as `codec` describes. For hand-written codecs that write their parts with the
// engine.
void write_value(Sink& sink, const Codec& codec, const void* value);

}  // namespace ondrel::serde
