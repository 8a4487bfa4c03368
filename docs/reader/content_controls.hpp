#pragma once
// Inline content controls of the body paragraphs read as form fields: text boxes, check boxes and
// drop-down lists (w:sdt with w:text, w14:checkbox or w:dropDownList in its properties). Controls
// in tables, around paragraphs, or of other kinds stay as the rest of the reader keeps them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/model/run.hpp"
#include "docs/reader/raw_paragraph_walk.hpp"

namespace ondrel::docs::reader {

struct ScannedFormField {
    std::string display_text;
    FormField field;
    std::uint64_t paragraph_index = 0;
    bool operator==(const ScannedFormField&) const = default;
};

// The value after the first `name="` of a tag (the name may end a longer one), as written.
std::optional<std::string_view> sdt_attr_value(std::string_view tag, std::string_view name);
// The character data of the control's w:sdtContent, joined and unescaped.
std::string sdt_content_text(std::string_view sdt);
// The controls of the body paragraphs, numbered by the body walk, in document order.
std::vector<ScannedFormField> scan_content_controls(const RawParagraphIndex& index);
// Each field to the first run of its paragraph without one whose text is the display text (as is
// or trimmed), else to a new run at the end.
void attach_form_fields(const std::vector<std::vector<Run>*>& paragraphs, const std::vector<ScannedFormField>& found);

}  // namespace ondrel::docs::reader
