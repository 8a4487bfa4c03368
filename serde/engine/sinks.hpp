#pragma once
// The two sinks: compact JSON text and MessagePack bytes.
#include "serde/detail/text_out.hpp"
#include "serde/msgpack.hpp"
#include "serde/sink.hpp"

#include <string>
#include <vector>

namespace ondrel::serde::engine {

// Compact text, or indented: two spaces per level, one member or element per line, ": " after
// keys, [] and {} for empty arrays and objects, no line break after the last bracket.
class JsonTextSink final : public Sink {
public:
    explicit JsonTextSink(std::string& out, bool pretty = false) : out_(out), pretty_(pretty) {}
    void write_null() override;
    void write_bool(bool value) override;
    void write_u64(std::uint64_t value) override;
    void write_i64(std::int64_t value) override;
    void write_f64(double value) override;
    void write_f32(float value) override;
    void write_string(std::string_view text) override;
    void write_json(const Json& value) override;
    void begin_seq(std::size_t count) override;
    void end_seq() override;
    void begin_map(std::size_t count) override;
    void end_map() override;
    void write_key(std::string_view key) override;
    void write_key_u64(std::uint64_t key) override;
    void write_key_i64(std::int64_t key) override;
    bool needs_counts() const override { return false; }

private:
    // A comma before every element of an array but the first (keys of objects place their own).
    void before_value() {
        if (levels_.empty() || levels_.back().map) return;
        if (levels_.back().count++ > 0) out_.put(',');
        if (pretty_) new_line(levels_.size());
    }
    void before_key() {
        if (levels_.back().count++ > 0) out_.put(',');
        if (pretty_) new_line(levels_.size());
    }
    void after_key() { out_.put(pretty_ ? std::string_view(": ") : std::string_view(":")); }
    void close(char bracket) {
        const bool had_members = levels_.back().count > 0;
        levels_.pop_back();
        if (pretty_ && had_members) new_line(levels_.size());
        out_.put(bracket);
    }
    void new_line(std::size_t depth) {
        out_.put('\n');
        for (std::size_t i = 0; i < depth; ++i) out_.put("  ");
    }
    struct Level {
        bool map;
        std::uint32_t count;
    };
    detail::TextOut out_;
    bool pretty_;
    std::vector<Level> levels_;
};

class MsgpackSink final : public Sink {
public:
    explicit MsgpackSink(std::vector<std::uint8_t>& out) : w_(out) {}
    void write_null() override { w_.write_nil(); }
    void write_bool(bool value) override { w_.write_bool(value); }
    void write_u64(std::uint64_t value) override { w_.write_uint(value); }
    void write_i64(std::int64_t value) override { w_.write_int(value); }
    void write_f64(double value) override { w_.write_f64(value); }
    void write_f32(float value) override { w_.write_f32(value); }
    void write_string(std::string_view text) override { w_.write_str(text); }
    void write_json(const Json& value) override;
    void begin_seq(std::size_t count) override { w_.write_array_header(count); }
    void end_seq() override {}
    void begin_map(std::size_t count) override { w_.write_map_header(count); }
    void end_map() override {}
    void write_key(std::string_view key) override { w_.write_str(key); }
    void write_key_u64(std::uint64_t key) override { w_.write_uint(key); }
    void write_key_i64(std::int64_t key) override { w_.write_int(key); }

private:
    MsgpackWriter w_;
};

}  // namespace ondrel::serde::engine
