#pragma once
// Runs of the word-processor model (the unit of uniformly formatted text inside a paragraph,
// heading or list item), their tracked revisions and legacy form fields, and the document's
// comments and note texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "docs/model/formatting.hpp"
#include "docs/model/image.hpp"

namespace ondrel::docs {

enum class VertAlign : std::uint8_t { Subscript, Superscript, Baseline };

enum class RevisionType : std::uint8_t { Insertion, Deletion };

// A tracked insertion or deletion containing a run. Both kinds carry the same fields.
struct Revision {
    RevisionType type = RevisionType::Insertion;
    std::string author;
    std::optional<std::string> timestamp_utc;

    bool operator==(const Revision&) const = default;
};

enum class FormFieldKind : std::uint8_t { Text, Checkbox, Dropdown };

struct FormField {
    FormFieldKind kind = FormFieldKind::Text;
    std::string name;
    std::string value;
    std::vector<std::string> options;

    bool operator==(const FormField&) const = default;
};

// A run that shows a picture holds the single character U+FFFC; a break run holds the empty text.
// A column break sets both page_break and column_break.
struct Run {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<std::uint16_t> size;  // half-points
    std::optional<std::string> color;
    std::optional<std::string> href;
    std::optional<Revision> revision;
    std::optional<std::uint32_t> footnote_ref;
    std::optional<std::uint32_t> endnote_ref;
    std::optional<std::string> field_instr;
    std::optional<FormField> form_field;
    std::optional<std::string> font_family;
    std::optional<std::string> highlight;
    std::optional<Shading> shading;
    std::optional<VertAlign> vert_align;
    bool line_break = false;
    bool page_break = false;
    bool column_break = false;
    std::optional<std::string> rpr_extras_xml;
    std::optional<bool> rtl;
    bool hyperlink_style = false;
    std::optional<Image> inline_image;
    std::optional<std::string> inline_drawing_xml;

    bool operator==(const Run&) const = default;
};

struct Comment {
    std::string id;
    std::string author;
    std::string date;
    std::string text;
    std::optional<std::uint64_t> range_paragraph_index;
    std::string range_text_preview;
    std::optional<std::uint64_t> start_offset;
    std::optional<std::uint64_t> end_offset;
    std::optional<std::uint64_t> end_paragraph_index;
    std::optional<std::string> parent_id;
    bool resolved = false;
    std::uint64_t created_at = 0;

    bool operator==(const Comment&) const = default;
};

struct Footnote {
    std::uint32_t id = 0;
    std::string text;

    bool operator==(const Footnote&) const = default;
};

struct Endnote {
    std::uint32_t id = 0;
    std::string text;

    bool operator==(const Endnote&) const = default;
};

}  // namespace ondrel::docs
