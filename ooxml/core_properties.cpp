#include "ooxml/core_properties.hpp"

#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "core/time/format.hpp"
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "ooxml/detail/package_rebuild.hpp"

#include <array>
#include <charconv>

namespace ondrel::ooxml {
namespace {

constexpr std::size_t kOther = 7;

enum class Stamped { None, Modified, LastModifiedBy, Revision };

Stamped stamped_element(const xml::Event& ev) {
    if (!text::is_valid_utf8(ev.name)) return Stamped::None;
    const std::string_view local = ev.local_name();
    if (local == "modified") return Stamped::Modified;
    if (local == "lastModifiedBy") return Stamped::LastModifiedBy;
    if (local == "revision") return Stamped::Revision;
    return Stamped::None;
}

std::size_t field_of(const xml::Event& ev) {
    return text::is_valid_utf8(ev.name) ? core_property_index(ev.local_name()) : kOther;
}

CorePropertiesError parse_error(const xml::XmlError& e) {
    return {CorePropertiesError::Kind::XmlParse, e.message()};
}

// Reads a core.xml part event by event; the handler sees each event (and the byte-order mark the
// reader steps over comes first, as text to copy).
template <class Handler>
Result<void, CorePropertiesError> walk(std::string_view part, Handler&& handle) {
    xml::Reader reader(part, {.validate_utf8 = false});
    for (bool first = true;; first = false) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(parse_error(ev.error()));
        if (first && ev->begin > 0) handle(nullptr, part.substr(0, ev->begin));
        if (ev->kind == xml::EventKind::EndOfInput) return {};
        if (auto ok = handle(&*ev, ev->markup(part)); !ok) return ok;
    }
}

// The package with core.xml replaced by `part`; the other entries keep their compressed bytes.
Result<std::string, CorePropertiesError> rebuild_with(const zip::Archive& archive, std::size_t capacity,
                                                      std::string_view part, const time::Clock& clock) {
    const auto edit = [&](std::string_view name, std::string_view) -> std::optional<std::string> {
        if (name == kCorePropertiesPart) return std::string(part);
        return std::nullopt;
    };
    const auto editable = [](std::string_view name) { return name == kCorePropertiesPart; };
    auto rebuilt = detail::rebuild_package(archive, capacity, clock, editable, edit, std::nullopt);
    if (!rebuilt) return std::unexpected(detail::core_error(rebuilt.error()));
    return std::move(*rebuilt);
}

}  // namespace

namespace detail {
CorePropertiesError core_error(const PackageStepError& e) {
    return {e.kind == PackageStepError::Kind::Zip ? CorePropertiesError::Kind::Zip : CorePropertiesError::Kind::ZipIo,
            e.text};
}
}  // namespace detail

std::string CorePropertiesError::message() const {
    switch (kind) {
    case Kind::PackageOpen: return "falha ao abrir pacote OOXML: " + detail;
    case Kind::XmlParse: return "falha ao parsear core.xml: " + detail;
    case Kind::XmlWrite: return "falha ao serializar core.xml: " + detail;
    case Kind::ZipIo: return "falha de I/O lendo/escrevendo zip: " + detail;
    case Kind::Zip: return "falha de zip: " + detail;
    }
    return {};
}

std::size_t core_property_index(std::string_view local_name) {
    static constexpr std::array<std::string_view, kOther> names = {
        "creator", "lastModifiedBy", "title", "subject", "keywords", "description", "revision"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == local_name) return i;
    }
    return kOther;
}

std::string next_revision(std::string_view stored) {
    std::string_view s = text::is_valid_utf8(stored) ? text::trim(stored) : std::string_view();
    if (s.starts_with('+')) s.remove_prefix(1);
    std::uint64_t n = 0;
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return "1";
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size()) return "1";
    return std::to_string(n + 1);  // wraps to 0 at the top of the range
}

std::string escape_core_text(std::string_view text) {
    const std::string escaped = xml::escape_text(text);
    std::string out;
    out.reserve(escaped.size());
    for (const char c : escaped) {
        if (c == '"') {
            out += "&quot;";
        } else if (c == '\'') {
            out += "&apos;";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

Result<std::string, CorePropertiesError> rewrite_core_xml(std::string_view part,
                                                          const std::optional<std::string>& author,
                                                          const time::Clock& clock) {
    const std::string stamp = time::format_utc(clock.now(), "%Y-%m-%dT%H:%M:%SZ");
    const auto replacement = [&](Stamped element, std::optional<std::string_view> stored) -> std::optional<std::string> {
        switch (element) {
        case Stamped::Modified: return stamp;
        case Stamped::LastModifiedBy: return author ? std::optional<std::string>(escape_core_text(*author)) : std::nullopt;
        case Stamped::Revision: return next_revision(stored.value_or(""));
        case Stamped::None: return std::nullopt;
        }
        return std::nullopt;
    };
    std::string out;
    out.reserve(part.size());
    Stamped current = Stamped::None;
    bool text_written = false;
    auto walked = walk(part, [&](const xml::Event* ev, std::string_view bytes) -> Result<void, CorePropertiesError> {
        if (!ev) {
            out.append(bytes);
            return {};
        }
        switch (ev->kind) {
        case xml::EventKind::StartTag:
            current = stamped_element(*ev);
            text_written = false;
            out.append(bytes);
            break;
        case xml::EventKind::Text: {
            const auto value = replacement(current, ev->body);
            out.append(value ? std::string_view(*value) : bytes);
            if (current != Stamped::None) text_written = true;
            break;
        }
        case xml::EventKind::EndTag:
            if (current != Stamped::None && !text_written) {
                if (const auto value = replacement(current, std::nullopt)) out.append(*value);
            }
            out.append(bytes);
            current = Stamped::None;
            text_written = false;
            break;
        case xml::EventKind::EmptyTag: {
            const auto value = replacement(stamped_element(*ev), std::nullopt);
            if (!value) {
                out.append(bytes);
                break;
            }
            out += '<';
            out.append(ev->name);
            out.append(ev->body);
            out += '>';
            out.append(*value);
            out += "</";
            out.append(ev->name);
            out += '>';
            break;
        }
        default: out.append(bytes); break;
        }
        return {};
    });
    if (!walked) return std::unexpected(walked.error());
    return out;
}

Result<std::string, CorePropertiesError> update_core_properties(std::string_view package,
                                                                const std::optional<std::string>& author) {
    return update_core_properties(package, author, time::system_clock());
}

Result<std::string, CorePropertiesError> update_core_properties(std::string_view package,
                                                                const std::optional<std::string>& author,
                                                                const time::Clock& clock) {
    auto archive = detail::open_package_bytes(package);
    if (!archive) return std::unexpected(detail::core_error(archive.error()));
    auto stored = detail::read_part(*archive, kCorePropertiesPart);
    if (!stored) return std::unexpected(detail::core_error(stored.error()));
    if (!*stored) return std::string(package);
    auto rewritten = rewrite_core_xml(**stored, author, clock);
    if (!rewritten) return std::unexpected(rewritten.error());
    if (*rewritten == **stored) return std::string(package);
    return rebuild_with(*archive, package.size(), *rewritten, clock);
}

Result<CorePropertiesReport, CorePropertiesError> collect_personal_fields(std::string_view part) {
    CorePropertiesReport report;
    std::array<std::optional<std::string>*, kOther> fields = {
        &report.creator,  &report.last_modified_by, &report.title,   &report.subject,
        &report.keywords, &report.description,      &report.revision};
    std::size_t current = kOther;
    auto walked = walk(part, [&](const xml::Event* ev, std::string_view) -> Result<void, CorePropertiesError> {
        if (!ev) return {};
        switch (ev->kind) {
        case xml::EventKind::StartTag: current = field_of(*ev); break;
        case xml::EventKind::EndTag:
        case xml::EventKind::EmptyTag: current = kOther; break;
        case xml::EventKind::Text: {
            if (current == kOther) break;
            if (!text::is_valid_utf8(ev->body)) {
                return std::unexpected(CorePropertiesError{CorePropertiesError::Kind::XmlParse,
                                                           "texto que não é UTF-8 válido"});
            }
            auto value = xml::unescape_strict(ev->body);
            if (!value) return std::unexpected(parse_error(value.error()));
            const std::string_view trimmed = text::trim(*value);
            if (!trimmed.empty()) *fields[current] = std::string(trimmed);
            break;
        }
        default: break;
        }
        return {};
    });
    if (!walked) return std::unexpected(walked.error());
    return report;
}

Result<std::string, CorePropertiesError> clear_personal_fields(std::string_view part, ScrubSwitches switches) {
    if (!switches.remove_authors && !switches.remove_keywords_and_description && !switches.remove_revision) {
        return std::string(part);
    }
    const auto cleared = [&](std::size_t field) {
        return ((field == 0 || field == 1) && switches.remove_authors) ||
               ((field == 4 || field == 5) && switches.remove_keywords_and_description) ||
               (field == 6 && switches.remove_revision);
    };
    std::string out;
    out.reserve(part.size());
    std::size_t clearing = kOther;
    bool dropping_revision = false;
    auto walked = walk(part, [&](const xml::Event* ev, std::string_view bytes) -> Result<void, CorePropertiesError> {
        // A removed revision goes whole: readers parse it as a number (python-docx fails on an
        // empty one), and a missing revision means no count, which is what removal asks for.
        if (ev && switches.remove_revision && field_of(*ev) == 6) {
            if (ev->kind == xml::EventKind::StartTag) dropping_revision = true;
            if (ev->kind == xml::EventKind::EndTag) dropping_revision = false;
            return {};
        }
        if (dropping_revision) return {};
        if (ev && ev->kind == xml::EventKind::StartTag && cleared(field_of(*ev))) clearing = field_of(*ev);
        if (ev && ev->kind == xml::EventKind::Text && clearing != kOther) return {};
        if (ev && ev->kind == xml::EventKind::EndTag) clearing = kOther;
        out.append(bytes);
        return {};
    });
    if (!walked) return std::unexpected(walked.error());
    return out;
}

Result<ScrubOutcome, CorePropertiesError> scrub_core_properties(std::string_view package, ScrubSwitches switches) {
    return scrub_core_properties(package, switches, time::system_clock());
}

Result<ScrubOutcome, CorePropertiesError> scrub_core_properties(std::string_view package, ScrubSwitches switches,
                                                                const time::Clock& clock) {
    auto archive = detail::open_package_bytes(package);
    if (!archive) return std::unexpected(detail::core_error(archive.error()));
    auto stored = detail::read_part(*archive, kCorePropertiesPart);
    if (!stored) return std::unexpected(detail::core_error(stored.error()));
    if (!*stored) return ScrubOutcome{std::string(package), {}, false};
    auto report = collect_personal_fields(**stored);
    if (!report) return std::unexpected(report.error());
    if (!switches.remove_authors && !switches.remove_keywords_and_description && !switches.remove_revision) {
        return ScrubOutcome{std::string(package), std::move(*report), false};
    }
    auto cleared = clear_personal_fields(**stored, switches);
    if (!cleared) return std::unexpected(cleared.error());
    auto rebuilt = rebuild_with(*archive, package.size(), *cleared, clock);
    if (!rebuilt) return std::unexpected(rebuilt.error());
    return ScrubOutcome{std::move(*rebuilt), std::move(*report), true};
}

}  // namespace ondrel::ooxml
