#include "sheets/threaded_comments.hpp"

#include "sheets/xml_entities.hpp"

namespace ondrel::sheets {
namespace {

// The end of the start tag (one past its ">"), quotes respected; none without one.
std::optional<std::size_t> start_tag_end(std::string_view element) {
    char quote = '\0';
    for (std::size_t i = 0; i < element.size(); ++i) {
        const char c = element[i];
        if (quote != '\0') {
            if (c == quote) quote = '\0';
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::nullopt;
}

bool person_name_ends(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>'; }

}  // namespace

std::optional<std::string> raw_tag_attr(std::string_view start_tag, std::string_view name) {
    std::string pattern = " ";
    pattern += name;
    pattern += "=\"";
    const std::size_t at = start_tag.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t value = at + pattern.size();
    const std::size_t close = start_tag.find('"', value);
    if (close == std::string_view::npos) return std::nullopt;
    return std::move(unescape_xml(start_tag.substr(value, close - value))).to_string();
}

std::optional<PersonElement> read_person_element(std::span<const std::string_view>& elements) {
    while (!elements.empty()) {
        const std::string_view element = elements.front();
        elements = elements.subspan(1);
        if (element.empty()) continue;
        const auto end = start_tag_end(element);
        if (!end) continue;
        const std::string_view tag = element.substr(0, *end);
        auto id = raw_tag_attr(tag, "id");
        if (!id) continue;
        PersonElement out;
        out.person.id = std::move(*id);
        out.person.display_name = raw_tag_attr(tag, "displayName").value_or("");
        out.person.user_id = raw_tag_attr(tag, "userId");
        out.person.provider_id = raw_tag_attr(tag, "providerId");
        out.person_xml = std::string(element);
        return out;
    }
    return std::nullopt;
}

std::vector<std::string_view> person_element_texts(std::string_view persons_xml) {
    constexpr std::string_view kOpen = "<person";
    constexpr std::string_view kClose = "</person>";
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while ((pos = persons_xml.find(kOpen, pos)) != std::string_view::npos) {
        const std::size_t after = pos + kOpen.size();
        if (after >= persons_xml.size() || !person_name_ends(persons_xml[after])) {
            pos = after;  // personList and other longer names
            continue;
        }
        const std::string_view rest = persons_xml.substr(pos);
        const auto tag_end = start_tag_end(rest);
        if (!tag_end) break;
        std::size_t length = *tag_end;
        if (rest[*tag_end - 2] != '/') {
            const std::size_t close = rest.find(kClose, *tag_end);
            if (close == std::string_view::npos) break;
            length = close + kClose.size();
        }
        out.push_back(rest.substr(0, length));
        pos += length;
    }
    return out;
}

}  // namespace ondrel::sheets
