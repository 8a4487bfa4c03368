#include "core/log/line_format.hpp"

#include "core/time/format.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

namespace ondrel::log {
namespace {

using Buffer = std::string;

void put(Buffer& out, std::string_view text) { out.append(text); }

// The date and time of day change once a second: each thread keeps the last one it wrote.
struct SecondText {
    std::int64_t seconds = INT64_MIN;
    std::string text;  // "2026-12-15T23:44:06"
};
thread_local SecondText t_second;

void put_timestamp(Buffer& out, time::UtcTime time) {
    if (time.seconds != t_second.seconds) {
        t_second.text = time::format_utc(time, "%Y-%m-%dT%H:%M:%S");
        t_second.seconds = time.seconds;
    }
    put(out, t_second.text);
    char micros[8] = {'.', '0', '0', '0', '0', '0', '0', 'Z'};
    std::uint32_t rest = time.nanos / 1000;
    for (int i = 6; i >= 1; --i, rest /= 10) micros[i] = static_cast<char>('0' + rest % 10);
    put(out, std::string_view(micros, 8));
}

bool needs_quotes(std::string_view value) {
    if (value.empty()) return true;
    return std::any_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '"' || c == '=' || c == '\\';
    });
}

void put_text_value(Buffer& out, std::string_view value) {
    if (!needs_quotes(value)) {
        put(out, value);
        return;
    }
    out.push_back('"');
    for (char c : value) {
        switch (c) {
            case '"': put(out, "\\\""); break;
            case '\\': put(out, "\\\\"); break;
            case '\n': put(out, "\\n"); break;
            case '\r': put(out, "\\r"); break;
            case '\t': put(out, "\\t"); break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<unsigned>(c));
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

void put_field(Buffer& out, const Field& field) {
    put(out, field.name());
    out.push_back('=');
    switch (field.kind()) {
        case Field::Kind::Text: put_text_value(out, field.text()); break;
        case Field::Kind::Signed: put(out, fmt::format_int(field.signed_value()).str()); break;
        case Field::Kind::Unsigned: put(out, fmt::format_int(field.unsigned_value()).str()); break;
        case Field::Kind::Float:
            fmt::format_to(std::back_inserter(out), "{}", field.float_value());
            break;
        case Field::Kind::Bool: put(out, field.bool_value() ? "true" : "false"); break;
    }
}

}  // namespace

std::string_view level_text(Level level) {
    switch (level) {
        case Level::Trace: return "TRACE";
        case Level::Debug: return "DEBUG";
        case Level::Info: return " INFO";
        case Level::Warn: return " WARN";
        case Level::Error: return "ERROR";
        case Level::Off: break;
    }
    return "  OFF";
}

void append_line(std::string& out, time::UtcTime time, Level level, std::string_view target,
                 std::string_view message, std::span<const Field> fields) {
    Buffer& line = out;
    line.reserve(line.size() + 96 + target.size() + message.size() + 24 * fields.size());
    put_timestamp(line, time);
    line.push_back(' ');
    put(line, level_text(level));
    line.push_back(' ');
    put(line, target);
    line.push_back(':');
    if (!message.empty()) {
        line.push_back(' ');
        put(line, message);
    }
    for (const Field& field : fields) {
        line.push_back(' ');
        put_field(line, field);
    }
    line.push_back('\n');
}

}  // namespace ondrel::log
