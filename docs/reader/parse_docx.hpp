#pragma once
// The DOCX reader's single entry: the bytes of a WordprocessingML package (.docx, .docm, .dotx,
// .dotm) into the word-processor model, with the bytes of the pictures it shows. The object-model
// reader gives the structure (paragraphs, runs, tables, numbering, content controls); the raw
// parts give what it does not keep (relationships per part, picture bytes, section XML).
//
// Only a package the object-model reader refuses fails the read (its text is the error); a
// missing or damaged numbering, styles or relationships part leaves its fields at their defaults.
#include <map>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::reader {

struct ParsedDocx {
    Document document;
    // Media key (the model's Image::image_id) to the picture's bytes.
    std::map<std::string, std::string> media_bytes;
};

Result<ParsedDocx, std::string> parse_docx(std::string_view package);

// The w:sectPr elements that end sections at paragraphs, in document order, each whole (the
// body's own last w:sectPr is not among them).
std::vector<std::string> paragraph_sect_pr_xmls(std::string_view document_xml);

}  // namespace ondrel::docs::reader
