#include "docs/package/docx_text.hpp"

#include <algorithm>

namespace ondrel::docs {

bool is_story_part(std::string_view name) {
    if (name == "word/document.xml" || name == "word/footnotes.xml" || name == "word/endnotes.xml") return true;
    for (const std::string_view prefix : {std::string_view("word/header"), std::string_view("word/footer")}) {
        if (!name.starts_with(prefix) || !name.ends_with(".xml")) continue;
        const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (name.size() >= prefix.size() + 4 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return true;
        }
    }
    return false;
}

std::string escape_docx_xml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace ondrel::docs
