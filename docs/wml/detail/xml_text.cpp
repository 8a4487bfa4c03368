#include "docs/wml/detail/xml_text.hpp"

namespace ondrel::docs::wml::detail {
namespace {

void append_escaped(std::string& out, std::string_view text, bool attribute) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            case '\t':
            case '\n':
            case '\r':
                if (attribute) {
                    // Attribute-value normalisation would turn them into blanks on reading.
                    out += c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
                } else {
                    out += c;
                }
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) break;  // not allowed in XML 1.0
                out += c;
        }
    }
}

}  // namespace

void append_escaped_text(std::string& out, std::string_view text) { append_escaped(out, text, false); }

void append_escaped_attribute(std::string& out, std::string_view value) {
    append_escaped(out, value, true);
}

void append_attribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_escaped_attribute(out, value);
    out += '"';
}

void append_attribute(std::string& out, std::string_view name, std::int64_t value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += std::to_string(value);
    out += '"';
}

}  // namespace ondrel::docs::wml::detail
