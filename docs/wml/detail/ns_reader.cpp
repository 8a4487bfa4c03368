#include "docs/wml/detail/ns_reader.hpp"

#include <limits>

#include "core/xml/escape.hpp"

namespace ondrel::docs::wml::detail {
namespace {

struct KnownNamespace {
    std::string_view uri;
    Ns ns;
};

// Transitional and strict names of the namespaces the package reader models.
constexpr KnownNamespace kKnown[] = {
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", Ns::W},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", Ns::W},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Ns::R},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", Ns::R},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", Ns::WP},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", Ns::WP},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", Ns::A},
    {"http://purl.oclc.org/ooxml/drawingml/main", Ns::A},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", Ns::PIC},
    {"http://purl.oclc.org/ooxml/drawingml/picture", Ns::PIC},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", Ns::MC},
    {"http://schemas.openxmlformats.org/package/2006/relationships", Ns::Relationships},
    {"http://schemas.openxmlformats.org/officeDocument/2006/math", Ns::Math},
    {"http://purl.oclc.org/ooxml/officeDocument/math", Ns::Math},
};

Ns namespace_of(std::string_view uri) {
    for (const auto& known : kKnown) {
        if (known.uri == uri) return known.ns;
    }
    return Ns::Other;
}

std::string_view display_prefix(Ns ns) {
    switch (ns) {
        case Ns::W: return "w";
        case Ns::R: return "r";
        case Ns::WP: return "wp";
        case Ns::A: return "a";
        case Ns::PIC: return "pic";
        case Ns::MC: return "mc";
        case Ns::Math: return "m";
        default: return {};
    }
}

std::pair<std::string_view, std::string_view> split(std::string_view qualified) {
    const std::size_t colon = qualified.find(':');
    if (colon == std::string_view::npos) return {{}, qualified};
    return {qualified.substr(0, colon), qualified.substr(colon + 1)};
}

}  // namespace

NsReader::NsReader(std::string_view xml, std::size_t max_depth)
    : reader_(xml, xml::ReaderOptions{.max_depth = max_depth}) {}

Ns NsReader::lookup(std::string_view prefix) const {
    if (prefix == "xml") return Ns::XML;
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
        if (it->prefix == prefix) return it->ns;
    }
    return prefix.empty() ? Ns::None : Ns::Other;
}

void NsReader::bind(const xml::Event& tag, std::size_t depth) {
    auto cursor = tag.attributes();
    while (auto attribute = cursor.next()) {
        if (!*attribute) continue;
        const std::string_view name = (*attribute)->name;
        if (name == "xmlns") {
            bindings_.push_back({{}, namespace_of(xml::unescape((*attribute)->raw_value)), depth});
        } else if (name.starts_with("xmlns:")) {
            bindings_.push_back({name.substr(6), namespace_of(xml::unescape((*attribute)->raw_value)), depth});
        }
    }
}

Result<xml::Event, xml::XmlError> NsReader::next() {
    if (pop_after_) {
        while (!bindings_.empty() && bindings_.back().depth >= *pop_after_) bindings_.pop_back();
        pop_after_.reset();
    }
    auto event = reader_.next();
    if (!event) return event;
    switch (event->kind) {
        case xml::EventKind::StartTag: bind(*event, reader_.depth()); break;
        case xml::EventKind::EmptyTag:
            bind(*event, reader_.depth() + 1);
            pop_after_ = reader_.depth() + 1;
            break;
        case xml::EventKind::EndTag:
            while (!bindings_.empty() && bindings_.back().depth > reader_.depth()) bindings_.pop_back();
            break;
        default: break;
    }
    return event;
}

Name NsReader::name(const xml::Event& tag) const {
    const auto [prefix, local] = split(tag.name);
    return {lookup(prefix), local};
}

std::string NsReader::display_name(const xml::Event& tag) const {
    const Name n = name(tag);
    const std::string_view prefix = display_prefix(n.ns);
    if (prefix.empty()) return std::string(tag.name);
    return std::string(prefix) + ":" + std::string(n.local);
}

std::optional<std::string> NsReader::attribute(const xml::Event& tag, Ns ns,
                                               std::string_view local) const {
    auto cursor = tag.attributes();
    while (auto attribute = cursor.next()) {
        if (!*attribute) continue;
        const auto [prefix, name] = split((*attribute)->name);
        if (name != local) continue;
        // Unprefixed attributes belong to no namespace.
        const Ns attribute_ns = prefix.empty() ? Ns::None : lookup(prefix);
        if (attribute_ns == ns) return xml::unescape((*attribute)->raw_value);
    }
    return std::nullopt;
}

Result<void, xml::XmlError> NsReader::skip(const xml::Event& tag) {
    if (tag.kind != xml::EventKind::StartTag) return {};
    const std::size_t depth = reader_.depth();
    for (;;) {
        auto event = next();
        if (!event) return std::unexpected(event.error());
        if (event->kind == xml::EventKind::EndOfInput) return {};
        if (event->kind == xml::EventKind::EndTag && reader_.depth() < depth) return {};
    }
}

Result<std::string, xml::XmlError> NsReader::text(const xml::Event& tag) {
    std::string out;
    if (tag.kind != xml::EventKind::StartTag) return out;
    const std::size_t depth = reader_.depth();
    for (;;) {
        auto event = next();
        if (!event) return std::unexpected(event.error());
        switch (event->kind) {
            case xml::EventKind::EndOfInput: return out;
            case xml::EventKind::Text:
                if (reader_.depth() == depth) xml::append_unescaped(out, event->body);
                break;
            case xml::EventKind::CData:
                if (reader_.depth() == depth) out += event->body;
                break;
            case xml::EventKind::EndTag:
                if (reader_.depth() < depth) return out;
                break;
            default: break;
        }
    }
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    bool saturated = false;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            saturated = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (saturated || magnitude > max) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(magnitude);
    }
    if (saturated || magnitude > max) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(magnitude);
}

bool on_off(const std::optional<std::string>& value) {
    if (!value) return true;
    return *value != "0" && *value != "false" && *value != "off" && *value != "none";
}

}  // namespace ondrel::docs::wml::detail
