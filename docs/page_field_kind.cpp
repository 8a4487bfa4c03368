#include "docs/page_field_kind.hpp"

#include <cctype>
#include <string>

namespace ondrel::docs {

PageFieldKind page_field_kind(std::optional<std::string_view> instruction) {
    if (!instruction) return PageFieldKind::Other;
    const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::string_view text = *instruction;
    std::size_t start = 0;
    while (start < text.size() && is_space(text[start])) ++start;
    std::size_t end = start;
    std::string word;
    while (end < text.size() && !is_space(text[end])) {
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[end])));
        ++end;
    }
    if (word == "PAGE") return PageFieldKind::Page;
    if (word == "NUMPAGES") return PageFieldKind::NumPages;
    if (word == "SECTIONPAGES") return PageFieldKind::SectionPages;
    return PageFieldKind::Other;
}

}  // namespace ondrel::docs
