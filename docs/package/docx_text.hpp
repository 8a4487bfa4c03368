#pragma once
// Two text helpers shared by the save passes: which package entries hold story text (the parts
// whose paragraphs a pass that edits running text must visit), and escaping a text for an XML
// attribute value or element content.
#include <string>
#include <string_view>

namespace ondrel::docs {

// word/document.xml, word/footnotes.xml, word/endnotes.xml, word/header{N}.xml and
// word/footer{N}.xml with N empty or ASCII digits.
bool is_story_part(std::string_view name);
// "&" first, then "<", ">" and '"'; the apostrophe stays.
std::string escape_docx_xml(std::string_view text);

}  // namespace ondrel::docs
