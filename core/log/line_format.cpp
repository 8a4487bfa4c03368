#include "core/log/line_format.hpp"

#include "core/time/format.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace ondrel::log {
namespace {

bool needs_quotes(std::string_view value) {
    if (value.empty()) return true;
    return std::any_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '"' || c == '=' || c == '\\';
    });
}

void append_text_value(std::string& out, std::string_view value) {
    if (!needs_quotes(value)) {
        out.append(value);
        return;
    }
    out.push_back('"');
    for (char c : value) {
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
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

void append_field(std::string& out, const Field& field) {
    out.append(field.name());
    out.push_back('=');
    switch (field.kind()) {
        case Field::Kind::Text: append_text_value(out, field.text()); break;
        case Field::Kind::Signed:
            fmt::format_to(std::back_inserter(out), "{}", field.signed_value());
            break;
        case Field::Kind::Unsigned:
            fmt::format_to(std::back_inserter(out), "{}", field.unsigned_value());
            break;
        case Field::Kind::Float:
            fmt::format_to(std::back_inserter(out), "{}", field.float_value());
            break;
        case Field::Kind::Bool: out.append(field.bool_value() ? "true" : "false"); break;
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
    out.append(time::format_rfc3339(time, time::Fraction::Micros, time::Zone::Z));
    out.push_back(' ');
    out.append(level_text(level));
    out.push_back(' ');
    out.append(target);
    out.push_back(':');
    if (!message.empty()) {
        out.push_back(' ');
        out.append(message);
    }
    for (const Field& field : fields) {
        out.push_back(' ');
        append_field(out, field);
    }
    out.push_back('\n');
}

}  // namespace ondrel::log
