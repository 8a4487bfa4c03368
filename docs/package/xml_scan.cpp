// Byte-search scanning of WordprocessingML text; the matching rules are in xml_scan.hpp.
#include "docs/package/xml_scan.hpp"

#include "core/text/utf8.hpp"

namespace ondrel::docs {
namespace {

constexpr std::string_view kNameDelimiters = "\t\n\r />";

bool is_name_delimiter(char c) { return kNameDelimiters.find(c) != std::string_view::npos; }

}  // namespace

std::optional<std::size_t> find_element_start(std::string_view xml, std::string_view name) {
    const std::string pattern = "<" + std::string(name);
    std::size_t from = 0;
    while (true) {
        const auto at = xml.find(pattern, from);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t after = at + pattern.size();
        if (after < xml.size() && is_name_delimiter(xml[after])) return at;
        from = after;
    }
}

std::optional<ElementSpan> element_span(std::string_view xml, std::size_t start) {
    if (start >= xml.size()) return std::nullopt;
    const auto name_end = xml.find_first_of(kNameDelimiters, start + 1);
    std::string name(xml.substr(start + 1, name_end == std::string_view::npos ? std::string_view::npos
                                                                              : name_end - start - 1));
    const auto gt = xml.find('>', start);
    if (gt == std::string_view::npos) return std::nullopt;
    if (gt > start && xml[gt - 1] == '/') return ElementSpan{std::move(name), gt + 1};
    const std::string closing = "</" + name + ">";
    const auto close = xml.find(closing, gt);
    const std::size_t end = close == std::string_view::npos ? gt + 1 : close + closing.size();
    return ElementSpan{std::move(name), end};
}

std::optional<std::string_view> start_tag_w_val(std::string_view xml) {
    const std::string_view tag = xml.substr(0, xml.find('>'));
    constexpr std::string_view kVal = "w:val=\"";
    const auto at = tag.find(kVal);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + kVal.size();
    const auto close = tag.find('"', begin);
    if (close == std::string_view::npos) return std::nullopt;
    return tag.substr(begin, close - begin);
}

namespace {

std::optional<std::string_view> first_element(std::string_view xml, std::string_view name) {
    const auto start = find_element_start(xml, name);
    if (!start) return std::nullopt;
    const auto span = element_span(xml, *start);
    if (!span) return std::nullopt;
    return xml.substr(*start, span->end - *start);
}

}  // namespace

std::optional<std::string> child_w_val(std::string_view xml, std::string_view name) {
    const auto element = first_element(xml, name);
    if (!element) return std::nullopt;
    const auto value = start_tag_w_val(*element);
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::optional<bool> child_toggle(std::string_view xml, std::string_view name) {
    const auto element = first_element(xml, name);
    if (!element) return std::nullopt;
    const auto value = start_tag_w_val(*element);
    if (!value) return true;
    const std::string_view trimmed = text::trim(*value);
    return !(trimmed == "0" || trimmed == "off" || trimmed == "false");
}

std::vector<std::pair<std::size_t, std::size_t>> run_spans(std::string_view xml) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    constexpr std::string_view kOpen = "<w:r";
    constexpr std::string_view kClose = "</w:r>";
    std::size_t from = 0;
    while (from < xml.size()) {
        const auto at = xml.find(kOpen, from);
        if (at == std::string_view::npos) break;
        const std::size_t after = at + kOpen.size();
        if (after < xml.size() && xml[after] != '>' && xml[after] != ' ') {
            from = after;
            continue;
        }
        const auto close = xml.find(kClose, at);
        const std::size_t end = close == std::string_view::npos ? xml.size() : close + kClose.size();
        spans.emplace_back(at, end);
        from = end;
    }
    return spans;
}

std::optional<std::string> quoted_attr_value(std::string_view xml, std::string_view attribute) {
    for (const char quote : {'"', '\''}) {
        const std::string pattern = std::string(attribute) + "=" + quote;
        const auto at = xml.find(pattern);
        if (at == std::string_view::npos) continue;
        const std::size_t begin = at + pattern.size();
        const auto close = xml.find(quote, begin);
        return std::string(xml.substr(begin, close == std::string_view::npos ? std::string_view::npos : close - begin));
    }
    return std::nullopt;
}

}  // namespace ondrel::docs
