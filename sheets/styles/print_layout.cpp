#include "sheets/styles/print_layout.hpp"

#include "sheets/detail/utf8_check.hpp"
#include "sheets/detail/element_scan.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace ondrel::sheets::styles {
namespace {

constexpr std::string_view kNameEnd = "\t\r\n />";

// Appends (start, text) of every element of that name; an element whose end tag never comes is
// its start tag.
void collect(std::string_view xml, std::string_view name, std::vector<std::pair<std::size_t, std::string_view>>& out) {
    std::size_t pos = 0;
    while (const auto e = detail::next_element(xml, pos, name, kNameEnd, detail::Unclosed::is_its_start_tag)) {
        out.emplace_back(e->begin, xml.substr(e->begin, e->end - e->begin));
        pos = e->end;
    }
}

}  // namespace

Result<std::optional<std::string>, std::string> extract_print_layout_xml(std::string_view xml) {
    if (const auto bad = detail::utf8_error(xml)) {
        return std::unexpected("worksheet XML nao e' UTF-8: " + *bad);
    }
    static constexpr std::array<std::string_view, 6> kNames{"printOptions", "pageMargins", "pageSetup",
                                                            "headerFooter", "rowBreaks",   "colBreaks"};
    std::vector<std::pair<std::size_t, std::string_view>> found;
    for (const auto name : kNames) collect(xml, name, found);
    if (found.empty()) return std::optional<std::string>();
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [start, text] : found) out.append(text);
    return std::optional<std::string>(std::move(out));
}

std::string strip_sheet_prefix(std::string_view reference) {
    const std::size_t bang = reference.rfind('!');
    if (bang == std::string_view::npos) return std::string(reference);
    return std::string(reference.substr(bang + 1));
}

}  // namespace ondrel::sheets::styles
