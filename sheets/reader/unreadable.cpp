#include "sheets/reader/unreadable.hpp"

#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"

namespace ondrel::sheets::reader {
namespace {

bool name_end_char(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

bool probe_matches(std::string_view bytes, const ContentProbe& probe) {
    if (const auto* element = std::get_if<ElementProbe>(&probe)) {
        return locate_start_tag(bytes, element->local_name, false).has_value();
    }
    for (const std::string& needle : std::get<NeedleProbe>(probe).needles) {
        if (!needle.empty() && bytes.find(needle) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

std::optional<TagPosition> locate_start_tag(std::string_view xml, std::string_view local_name, bool last) {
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
                if (!last) return found;
            }
        }
        if (next == std::string_view::npos) break;
        pos = next;
    }
    return found;
}

std::optional<UnreadablePart> probe_unreadable_content(const zip::Archive& package, std::string_view sheet_part,
                                                       std::string feature, std::string detail,
                                                       const std::vector<ContentCheck>& checks) {
    for (const ContentCheck& check : checks) {
        const std::string part = check.part.empty() ? std::string(sheet_part) : check.part;
        if (part.empty() || !zip::zip_entry_exists(package, part)) continue;
        auto bytes = zip::read_zip_entry(package, part);
        if (!bytes) {
            return UnreadablePart{std::move(feature), part,
                                  detail + "; a part nem sequer pode ser relida para conferir o que se perde: " +
                                      bytes.error().message()};
        }
        if (probe_matches(*bytes, check.probe)) return UnreadablePart{std::move(feature), part, std::move(detail)};
    }
    return std::nullopt;
}

std::optional<std::string> cut_raw_element(std::string_view xml, std::string_view local_name, bool last) {
    const auto tag = locate_start_tag(xml, local_name, last);
    if (!tag) return std::nullopt;
    const std::size_t close = xml.find('>', tag->open);
    if (close == std::string_view::npos) return std::nullopt;
    std::size_t end = close + 1;
    if (xml[close - 1] != '/') {
        const std::string closing = "</" + std::string(xml.substr(tag->open + 1, tag->name_end - tag->open - 1)) + ">";
        const std::size_t at = last ? xml.rfind(closing) : xml.find(closing, close + 1);
        if (at == std::string_view::npos || at < close) return std::nullopt;
        end = at + closing.size();
    }
    const std::string_view element = xml.substr(tag->open, end - tag->open);
    if (!text::is_valid_utf8(element)) return std::nullopt;
    return std::string(element);
}

}  // namespace ondrel::sheets::reader
