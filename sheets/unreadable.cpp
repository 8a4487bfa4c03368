#include "sheets/unreadable.hpp"

#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "sheets/reader/sheet_paths.hpp"

namespace ondrel::sheets {
namespace {

bool name_end_char(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

bool probe_matches(std::string_view bytes, const ContentProbe& probe) {
    if (const auto* element = std::get_if<ElementProbe>(&probe)) {
        return locate_start_tag(bytes, element->local_name, TagPick::first).has_value();
    }
    for (const std::string& needle : std::get<NeedleProbe>(probe).needles) {
        if (!needle.empty() && bytes.find(needle) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

std::optional<TagPosition> locate_start_tag(std::string_view xml, std::string_view local_name, TagPick pick) {
    std::optional<TagPosition> found;
    std::size_t pos = 0;
    while ((pos = xml.find('<', pos)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(pos + 1);
        const auto skip_to = [&](std::string_view terminator) {
            const std::size_t end = xml.find(terminator, pos + 1);
            return end == std::string_view::npos ? std::string_view::npos : end + terminator.size();
        };
        std::size_t next = pos + 1;
        if (rest.starts_with("!--")) {
            next = skip_to("-->");
        } else if (rest.starts_with("![CDATA[")) {
            next = skip_to("]]>");
        } else if (rest.starts_with("!")) {
            next = skip_to(">");
        } else if (rest.starts_with("?")) {
            next = skip_to("?>");
        } else if (!rest.starts_with("/")) {
            std::size_t end = pos + 1;
            while (end < xml.size() && !name_end_char(xml[end])) ++end;
            std::string_view name = xml.substr(pos + 1, end - pos - 1);
            if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
            if (name == local_name) {
                found = TagPosition{pos, end};
                if (pick == TagPick::first) return found;
            }
        }
        if (next == std::string_view::npos) break;
        pos = next;
    }
    return found;
}

std::optional<std::string> extract_element_raw(const std::shared_ptr<const std::string>& package_bytes,
                                               std::size_t sheet_position, std::string_view local_name, TagPick pick) {
    const auto package = zip::open_package(package_bytes);
    if (!package) return std::nullopt;
    const auto part = reader::sheet_part_path(*package, sheet_position);
    if (!part || !zip::zip_entry_exists(*package, *part)) return std::nullopt;
    const auto bytes = zip::read_zip_entry(*package, *part);
    if (!bytes) return std::nullopt;
    const std::string_view xml = *bytes;
    const auto tag = locate_start_tag(xml, local_name, pick);
    if (!tag) return std::nullopt;
    const std::size_t close = xml.find('>', tag->open);
    if (close == std::string_view::npos) return std::nullopt;
    std::size_t end = close + 1;
    if (xml[close - 1] != '/') {
        const std::string closing = "</" + std::string(xml.substr(tag->open + 1, tag->name_end - tag->open - 1)) + ">";
        const std::size_t at = pick == TagPick::last ? xml.rfind(closing) : xml.find(closing, close + 1);
        if (at == std::string_view::npos || at <= close) return std::nullopt;
        end = at + closing.size();
    }
    const std::string_view element = xml.substr(tag->open, end - tag->open);
    if (!text::is_valid_utf8(element)) return std::nullopt;
    return std::string(element);
}

std::optional<UnreadablePart> probe_unreadable_content(const std::shared_ptr<const std::string>& package_bytes,
                                                       std::size_t sheet_position, std::string feature,
                                                       std::string detail, const ContentProbe& sheet_probe,
                                                       const std::optional<ExtraContentCheck>& extra) {
    const auto package = zip::open_package(package_bytes);
    if (!package) {
        return UnreadablePart{std::move(feature), "(pacote .xlsx)",
                              detail + "; e o pacote nao reabre para conferir o que se perde: " + package.error().message()};
    }
    std::vector<std::pair<std::string, const ContentProbe*>> checks;
    if (auto part = reader::sheet_part_path(*package, sheet_position)) checks.emplace_back(std::move(*part), &sheet_probe);
    if (extra) checks.emplace_back(extra->part, &extra->probe);
    for (const auto& [part, probe] : checks) {
        // An entry that is present but cannot even be opened is a loss, not an absence.
        if (!package->find(part)) continue;
        const auto bytes = zip::read_zip_entry(*package, part);
        if (!bytes) {
            return UnreadablePart{std::move(feature), part,
                                  detail + "; a part nem sequer pode ser relida para conferir o que se perde: " +
                                      bytes.error().message()};
        }
        if (probe_matches(*bytes, *probe)) return UnreadablePart{std::move(feature), part, std::move(detail)};
    }
    return std::nullopt;
}

}  // namespace ondrel::sheets
