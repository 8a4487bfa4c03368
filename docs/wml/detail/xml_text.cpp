#include "docs/wml/detail/xml_text.hpp"

namespace ondrel::docs::wml::detail {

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

std::string root_start(std::string_view name, std::string_view namespaces) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    out += '<';
    out += name;
    out += namespaces;
    out += '>';
    return out;
}

std::string ns(std::string_view prefix, std::string_view uri) {
    std::string out = " xmlns";
    if (!prefix.empty()) {
        out += ':';
        out += prefix;
    }
    out += "=\"";
    out += uri;
    out += '"';
    return out;
}

}  // namespace ondrel::docs::wml::detail
