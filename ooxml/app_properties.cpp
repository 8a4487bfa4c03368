#include "ooxml/app_properties.hpp"

#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "core/xml/writer.hpp"
#include "ooxml/detail/package_rebuild.hpp"
#include "ooxml/relationships.hpp"

#include <fmt/format.h>

namespace ondrel::ooxml {
namespace {

constexpr std::string_view kAppPropertiesPart = "docProps/app.xml";
constexpr std::string_view kAppSkeleton =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"></Properties>";
constexpr std::string_view kAppRelationship =
    "<Relationship Id=\"rIdOndrelApp\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
    "Target=\"docProps/app.xml\"/>";
constexpr std::string_view kAppOverride =
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";

AppPropertiesError from_step(const detail::PackageStepError& e) {
    return {e.kind == detail::PackageStepError::Kind::Zip ? AppPropertiesError::Kind::Zip
                                                          : AppPropertiesError::Kind::ZipIo,
            e.text};
}

constexpr std::size_t kNoProperty = kAppPropertyCount;

// The index of the property an element names, or kNoProperty.
std::size_t property_of(const xml::Event& ev) {
    if (!text::is_valid_utf8(ev.name)) return kNoProperty;
    for (std::size_t i = 0; i < kAppPropertyCount; ++i) {
        if (kAppPropertyNames[i] == ev.local_name()) return i;
    }
    return kNoProperty;
}

// Calls f with the bytes of each code point of valid UTF-8 text.
template <class F>
void for_each_code_point(std::string_view s, F f) {
    std::size_t start = 0;
    for (std::size_t i = 1; i <= s.size(); ++i) {
        if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            f(s.substr(start, i - start));
            start = i;
        }
    }
}

}  // namespace

std::string AppPropertiesError::message() const {
    switch (kind) {
    case Kind::PackageOpen: return "falha ao abrir pacote OOXML: " + detail;
    case Kind::XmlParse: return "falha ao parsear app.xml: " + detail;
    case Kind::XmlWrite: return "falha ao serializar app.xml: " + detail;
    case Kind::ZipIo: return "falha de I/O lendo/escrevendo zip: " + detail;
    case Kind::Zip: return "falha de zip: " + detail;
    }
    return {};
}

AppProperties compute_text_statistics(std::string_view input) {
    const std::string repaired = text::is_valid_utf8(input) ? std::string() : text::to_utf8_lossy(input);
    const std::string_view s = repaired.empty() ? input : std::string_view(repaired);
    std::uint64_t words = 0;
    std::uint64_t characters = 0;
    std::uint64_t all = 0;
    bool in_word = false;
    for_each_code_point(s, [&](std::string_view c) {
        ++all;
        const bool space = text::trim(c).empty();
        if (!space) ++characters;
        if (!space && !in_word) ++words;
        in_word = !space;
    });
    std::uint64_t paragraphs = 0;
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t end = std::min(s.find('\n', start), s.size());
        if (!text::trim(s.substr(start, end - start)).empty()) ++paragraphs;
        start = end + 1;
    }
    AppProperties props;
    props.words = words;
    props.characters = characters;
    props.characters_with_spaces = all;
    props.paragraphs = std::max<std::uint64_t>(paragraphs, 1);
    return props;
}

std::optional<std::string> app_property_value(std::size_t index, const AppProperties& p) {
    const std::optional<std::uint64_t> counts[] = {p.pages, p.words,  p.characters, p.characters_with_spaces,
                                                   p.lines, p.paragraphs, p.slides, p.notes,
                                                   p.hidden_slides, p.total_time};
    if (index == 0) return std::string(kApplicationName);
    if (index == 1) return std::string(kApplicationVersion);
    if (index >= kAppPropertyCount || !counts[index - 2]) return std::nullopt;
    return std::to_string(*counts[index - 2]);
}

void append_missing_app_properties(xml::Writer& out, const std::array<bool, kAppPropertyCount>& seen,
                                   const AppProperties& props) {
    for (std::size_t i = 0; i < kAppPropertyCount; ++i) {
        if (seen[i]) continue;
        if (const auto value = app_property_value(i, props)) out.element(kAppPropertyNames[i], *value);
    }
}

Result<std::string, AppPropertiesError> rewrite_app_xml(std::string_view part, const AppProperties& props) {
    std::string out;
    out.reserve(part.size());
    xml::Writer writer(out);
    xml::Reader reader(part, {.validate_utf8 = false});
    std::array<bool, kAppPropertyCount> seen{};
    std::size_t current = kNoProperty;
    bool text_written = false;
    std::size_t depth = 0;
    bool first = true;
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(AppPropertiesError{AppPropertiesError::Kind::XmlParse, ev.error().message()});
        if (first) {
            out.append(part.substr(0, ev->begin));  // a byte-order mark the reader stepped over
            first = false;
        }
        switch (ev->kind) {
        case xml::EventKind::EndOfInput: return out;
        case xml::EventKind::StartTag:
            current = property_of(*ev);
            if (current != kNoProperty) seen[current] = true;
            text_written = false;
            ++depth;
            out.append(ev->markup(part));
            break;
        case xml::EventKind::Text: {
            const auto value = app_property_value(current, props);
            if (value) {
                xml::append_escaped_text(out, *value);
            } else {
                out.append(ev->markup(part));
            }
            if (current != kNoProperty) text_written = true;
            break;
        }
        case xml::EventKind::EndTag:
            if (current != kNoProperty && !text_written) {
                if (const auto value = app_property_value(current, props)) xml::append_escaped_text(out, *value);
            }
            if (depth == 1) append_missing_app_properties(writer, seen, props);
            out.append(ev->markup(part));
            if (depth > 0) --depth;
            current = kNoProperty;
            text_written = false;
            break;
        case xml::EventKind::EmptyTag: {
            const std::size_t property = property_of(*ev);
            const bool root = property == kNoProperty && depth == 0 && ev->local_name() == "Properties";
            if (property != kNoProperty) seen[property] = true;
            const auto value = app_property_value(property, props);
            if (!value && !root) {
                out.append(ev->markup(part));
                break;
            }
            // Written out as a start tag, the content, and an end tag of the same name.
            out += '<';
            out.append(ev->name);
            out.append(ev->body);
            out += '>';
            if (value) {
                xml::append_escaped_text(out, *value);
            } else {
                append_missing_app_properties(writer, {}, props);
            }
            out += "</";
            out.append(text::is_valid_utf8(ev->name) ? ev->name : std::string_view("Properties"));
            out += '>';
            break;
        }
        default: out.append(ev->markup(part)); break;
        }
    }
}

Result<std::string, AppPropertiesError> write_app_properties(std::string_view package, const AppProperties& props) {
    return write_app_properties(package, props, time::system_clock());
}

Result<std::string, AppPropertiesError> write_app_properties(std::string_view package, const AppProperties& props,
                                                             const time::Clock& clock) {
    auto archive = detail::open_package_bytes(package);
    if (!archive) return std::unexpected(from_step(archive.error()));
    auto stored = detail::read_part(*archive, kAppPropertiesPart);
    if (!stored) return std::unexpected(from_step(stored.error()));
    const bool is_new = !stored->has_value();
    auto rewritten = rewrite_app_xml(is_new ? kAppSkeleton : std::string_view(**stored), props);
    if (!rewritten) return std::unexpected(rewritten.error());
    if (!is_new && *rewritten == **stored) return std::string(package);

    auto rebuilt = detail::write_part(*archive, package.size(), clock, kAppPropertiesPart, *rewritten, is_new,
                                      {kAppOverride, kAppRelationship});
    if (!rebuilt) return std::unexpected(from_step(rebuilt.error()));
    return std::move(*rebuilt);
}

}  // namespace ondrel::ooxml
