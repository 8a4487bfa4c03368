#include "ooxml/core_properties_edit.hpp"

#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "ooxml/detail/package_rebuild.hpp"
#include "ooxml/relationships.hpp"

#include <fmt/format.h>

namespace ondrel::ooxml {
namespace {

constexpr std::string_view kCoreSkeleton =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>";
constexpr std::string_view kCoreRelationship =
    "<Relationship Id=\"rIdOndrelCore\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/>";
constexpr std::string_view kCoreOverride =
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";

constexpr std::string_view kDcNamespace = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kCpNamespace = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";

bool ends_name(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

std::string_view after_last_colon(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool all_absent(const CorePropertiesEdit& e) {
    return !e.title && !e.creator && !e.subject && !e.keywords && !e.description;
}

// The next "<" at or after `from` that is not inside a comment, a CDATA section or a processing
// instruction: a tag written inside a comment is not the element, and replacing it would cut the
// comment open and break the part.
std::size_t next_markup(std::string_view text, std::size_t from) {
    std::size_t lt = text.find('<', from);
    while (lt != std::string_view::npos) {
        const std::string_view rest = text.substr(lt);
        std::string_view close;
        if (rest.starts_with("<!--")) close = "-->";
        if (rest.starts_with("<![CDATA[")) close = "]]>";
        if (rest.starts_with("<?")) close = "?>";
        if (close.empty()) return lt;
        const std::size_t end = text.find(close, lt + 2);
        if (end == std::string_view::npos) return std::string_view::npos;
        lt = text.find('<', end + close.size());
    }
    return lt;
}

// Replaces the element whose local name is `local` with `element`; false when it is not found
// whole (no start tag, no ">" after the name, or no end tag of the same name).
bool replace_element(std::string& text, std::string_view local, std::string_view element) {
    std::size_t lt = next_markup(text, 0);
    while (lt != std::string::npos) {
        const std::size_t name_start = lt + 1;
        if (name_start < text.size() && (text[name_start] == '!' || text[name_start] == '/')) {
            lt = next_markup(text, name_start);
            continue;
        }
        std::size_t name_end = name_start;
        while (name_end < text.size() && !ends_name(text[name_end])) ++name_end;
        const std::string_view name = std::string_view(text).substr(name_start, name_end - name_start);
        if (after_last_colon(name) != local) {
            lt = next_markup(text, name_start);
            continue;
        }
        const std::size_t gt = text.find('>', name_end);
        if (gt == std::string::npos) return false;
        if (text[gt - 1] == '/') {
            text.replace(lt, gt + 1 - lt, element);
            return true;
        }
        const std::string end_tag = "</" + std::string(name) + ">";
        const std::size_t end = text.find(end_tag, gt + 1);
        if (end == std::string::npos) return false;
        text.replace(lt, end + end_tag.size() - lt, element);
        return true;
    }
    return false;
}

// Where the root's end tag begins: the first "</" whose name's local part is "coreProperties".
std::optional<std::size_t> root_end(std::string_view text) {
    for (std::size_t at = next_markup(text, 0); at != std::string_view::npos; at = next_markup(text, at + 1)) {
        if (!text.substr(at).starts_with("</")) continue;
        std::size_t end = at + 2;
        while (end < text.size() && !(ends_name(text[end]) && text[end] != '/')) ++end;
        if (after_last_colon(text.substr(at + 2, end - at - 2)) == "coreProperties") return at;
    }
    return std::nullopt;
}

// Whether the root's start tag binds `prefix` to `uri`.
bool root_declares(std::string_view text, std::string_view prefix, std::string_view uri) {
    for (std::size_t lt = next_markup(text, 0); lt != std::string_view::npos; lt = next_markup(text, lt + 1)) {
        if (lt + 1 < text.size() && (text[lt + 1] == '/' || text[lt + 1] == '!')) continue;
        std::size_t name_end = lt + 1;
        while (name_end < text.size() && !ends_name(text[name_end])) ++name_end;
        if (after_last_colon(text.substr(lt + 1, name_end - lt - 1)) != "coreProperties") continue;
        const std::string_view tag = text.substr(lt, text.find('>', name_end) - lt);
        const std::string binding = "xmlns:" + std::string(prefix) + "=";
        return tag.find(binding + "\"" + std::string(uri) + "\"") != std::string_view::npos ||
               tag.find(binding + "'" + std::string(uri) + "'") != std::string_view::npos;
    }
    return false;
}

// The offset of the first byte that does not belong to valid UTF-8: where the lossy repair first
// differs from the input.
std::size_t first_invalid_utf8(std::string_view bytes) {
    const std::string repaired = text::to_utf8_lossy(bytes);
    std::size_t i = 0;
    while (i < bytes.size() && i < repaired.size() && bytes[i] == repaired[i]) ++i;
    return i;
}

}  // namespace

Result<std::string, CorePropertiesError> set_core_properties_xml(std::string_view part, const CorePropertiesEdit& edit) {
    if (all_absent(edit)) return std::string(part);
    if (!text::is_valid_utf8(part)) {
        return std::unexpected(CorePropertiesError{
            CorePropertiesError::Kind::XmlParse,
            fmt::format("core.xml não é UTF-8: sequência inválida no byte {}", first_invalid_utf8(part))});
    }
    struct Field {
        const std::optional<std::string>& value;
        std::string_view local;
        std::string_view element;
    };
    const Field fields[] = {{edit.title, "title", "dc:title"},
                            {edit.creator, "creator", "dc:creator"},
                            {edit.subject, "subject", "dc:subject"},
                            {edit.keywords, "keywords", "cp:keywords"},
                            {edit.description, "description", "dc:description"}};
    std::string text(part);
    // Elements are written with the prefixes dc and cp; where the root does not bind them (other
    // writers declare the namespace on each element instead), the element binds its own prefix,
    // or the part would no longer be namespace-well-formed.
    const bool dc_bound = root_declares(text, "dc", kDcNamespace);
    const bool cp_bound = root_declares(text, "cp", kCpNamespace);
    std::string pending;
    for (const Field& f : fields) {
        if (!f.value) continue;
        const bool dc = f.element.starts_with("dc:");
        const std::string binding = (dc ? dc_bound : cp_bound)
                                        ? std::string()
                                        : fmt::format(" xmlns:{}=\"{}\"", dc ? "dc" : "cp", dc ? kDcNamespace : kCpNamespace);
        const std::string element = fmt::format("<{0}{2}>{1}</{0}>", f.element, escape_core_text(*f.value), binding);
        if (!replace_element(text, f.local, element)) pending += element;
    }
    if (pending.empty()) return text;
    const auto at = root_end(text);
    if (!at) {
        return std::unexpected(
            CorePropertiesError{CorePropertiesError::Kind::XmlParse, "core.xml sem elemento raiz coreProperties"});
    }
    text.insert(*at, pending);
    return text;
}

Result<std::string, CorePropertiesError> write_core_properties(std::string_view package, const CorePropertiesEdit& edit) {
    return write_core_properties(package, edit, time::system_clock());
}

Result<std::string, CorePropertiesError> write_core_properties(std::string_view package, const CorePropertiesEdit& edit,
                                                               const time::Clock& clock) {
    if (all_absent(edit)) return std::string(package);
    auto archive = detail::open_package_bytes(package);
    if (!archive) return std::unexpected(detail::core_error(archive.error()));
    auto stored = detail::read_part(*archive, kCorePropertiesPart);
    if (!stored) return std::unexpected(detail::core_error(stored.error()));
    const bool is_new = !stored->has_value();
    auto part = set_core_properties_xml(is_new ? kCoreSkeleton : std::string_view(**stored), edit);
    if (!part) return std::unexpected(part.error());

    auto rebuilt = detail::write_part(*archive, package.size(), clock, kCorePropertiesPart, *part, is_new,
                                      {kCoreOverride, kCoreRelationship});
    if (!rebuilt) return std::unexpected(detail::core_error(rebuilt.error()));
    return std::move(*rebuilt);
}

}  // namespace ondrel::ooxml
