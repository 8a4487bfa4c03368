// Story-part serialisation of the package builder. Element and attribute order follows the
// WordprocessingML schema sequences (w:pPr, w:rPr, w:tcPr, w:sectPr, wp:anchor), which Word
// enforces and the later save stages assume.
#include "docs/wml/detail/story_writer.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "docs/wml/detail/xml_text.hpp"

namespace ondrel::docs::wml::detail {
namespace {

constexpr std::string_view kPictureUri = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr std::string_view kDrawingMainNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
// Text width of the default page (A4 less both side margins), for tables without a grid.
constexpr std::int64_t kDefaultTextWidth = 11906 - 1800 - 1800;

// Toggles are written bare when on and with w:val="0" when explicitly off.
void toggle(std::string& out, std::string_view name, const Toggle& value) {
    if (!value) return;
    out += '<';
    out += name;
    if (!*value) out += " w:val=\"0\"";
    out += "/>";
}

void value_element(std::string& out, std::string_view name, std::string_view value) {
    out += '<';
    out += name;
    append_attribute(out, "w:val", value);
    out += "/>";
}

void value_element(std::string& out, std::string_view name, std::int64_t value) {
    out += '<';
    out += name;
    append_attribute(out, "w:val", value);
    out += "/>";
}

std::string_view header_footer_type_text(HeaderFooterType type) {
    switch (type) {
        case HeaderFooterType::Default: return "default";
        case HeaderFooterType::First: return "first";
        case HeaderFooterType::Even: return "even";
    }
    return "default";
}

void border(std::string& out, std::string_view side, const std::optional<Border>& border) {
    if (!border) return;
    out += "<w:";
    out += side;
    append_attribute(out, "w:val", border->style.value_or("single"));
    if (border->size) append_attribute(out, "w:sz", *border->size);
    if (border->space) append_attribute(out, "w:space", *border->space);
    append_attribute(out, "w:color", border->color.value_or("auto"));
    out += "/>";
}

void wrap_element(std::string& out, AnchorWrapType wrap) {
    constexpr std::string_view polygon =
        " wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/>"
        "<wp:lineTo x=\"21600\" y=\"0\"/><wp:lineTo x=\"21600\" y=\"21600\"/>"
        "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon>";
    switch (wrap) {
        case AnchorWrapType::None: out += "<wp:wrapNone/>"; return;
        case AnchorWrapType::Square: out += "<wp:wrapSquare wrapText=\"bothSides\"/>"; return;
        case AnchorWrapType::Tight:
            out += "<wp:wrapTight";
            out += polygon;
            out += "</wp:wrapTight>";
            return;
        case AnchorWrapType::Through:
            out += "<wp:wrapThrough";
            out += polygon;
            out += "</wp:wrapThrough>";
            return;
        case AnchorWrapType::TopAndBottom: out += "<wp:wrapTopAndBottom/>"; return;
    }
}

void anchor_axis(std::string& out, std::string_view element, const AnchorAxis& axis,
                 std::string_view default_frame) {
    out += '<';
    out += element;
    append_attribute(out, "relativeFrom", axis.relative_from.empty() ? default_frame : axis.relative_from);
    out += '>';
    if (axis.align && !axis.offset) {
        out += "<wp:align>";
        append_escaped_text(out, *axis.align);
        out += "</wp:align>";
    } else {
        out += "<wp:posOffset>";
        out += std::to_string(axis.offset.value_or(0));
        out += "</wp:posOffset>";
    }
    out += "</";
    out += element;
    out += '>';
}

// The widths of the grid columns: the table's own grid, or the text width shared out evenly
// over as many columns as the widest row spans.
std::vector<std::int64_t> grid_of(const Table& table) {
    if (!table.grid.empty()) return table.grid;
    std::int64_t columns = 1;
    for (const TableRow& row : table.rows) {
        std::int64_t spanned = 0;
        for (const TableCell& cell : row.cells) {
            spanned += std::clamp<std::int64_t>(cell.properties.grid_span.value_or(1), 1, 63);
        }
        columns = std::max(columns, spanned);
    }
    return std::vector<std::int64_t>(static_cast<std::size_t>(columns), kDefaultTextWidth / columns);
}

}  // namespace

StoryWriter::StoryWriter(StoryKind kind, std::string part_name,
                         const std::map<std::string, std::string>& pictures, IdCounters& ids)
    : kind_(kind), part_name_(std::move(part_name)), pictures_(pictures), ids_(ids) {}

void StoryWriter::fail(std::string message) {
    if (!error_) error_ = BuildError(std::move(message));
}

void StoryWriter::relationship(std::string id, std::string_view type, std::string target,
                               TargetMode mode) {
    for (const Relationship& known : relationships_) {
        if (known.id != id) continue;
        if (known.type != type || known.target != target || known.mode != mode) {
            fail("a relação " + id + " de " + part_name_ + " aparece com dois destinos diferentes");
        }
        return;
    }
    relationships_.push_back({std::move(id), std::string(type), std::move(target), mode});
}

void StoryWriter::blocks(const std::vector<BlockChild>& blocks) {
    for (const BlockChild& child : blocks) block(child);
}

void StoryWriter::block(const BlockChild& child) {
    if (const auto* p = std::get_if<Paragraph>(&child.value)) return paragraph(*p);
    if (const auto* t = std::get_if<Table>(&child.value)) return table(*t);
    if (const auto* s = std::get_if<StructuredDocumentTag>(&child.value)) return sdt(*s);
    // OtherBlock: a name only; nothing to write.
}

void StoryWriter::paragraph(const Paragraph& paragraph) {
    xml_ += "<w:p>";
    append_paragraph_properties(xml_, paragraph.properties,
                                [this](const SectionProperties& s) { section(s); });
    inline_children(paragraph.children);
    xml_ += "</w:p>";
}

void append_paragraph_properties(std::string& out, const ParagraphProperties& p,
                                 const std::function<void(const SectionProperties&)>& section) {
    if (p == ParagraphProperties{}) return;
    out += "<w:pPr>";
    if (p.style) value_element(out, "w:pStyle", *p.style);
    if (p.numbering) {
        out += "<w:numPr>";
        if (p.numbering->level) value_element(out, "w:ilvl", *p.numbering->level);
        if (p.numbering->num_id) value_element(out, "w:numId", *p.numbering->num_id);
        out += "</w:numPr>";
    }
    if (p.spacing) {
        out += "<w:spacing";
        if (p.spacing->before) append_attribute(out, "w:before", *p.spacing->before);
        if (p.spacing->after) append_attribute(out, "w:after", *p.spacing->after);
        if (p.spacing->line) append_attribute(out, "w:line", *p.spacing->line);
        if (p.spacing->line_rule) append_attribute(out, "w:lineRule", *p.spacing->line_rule);
        out += "/>";
    }
    if (p.indentation) {
        out += "<w:ind";
        if (p.indentation->start) append_attribute(out, "w:left", *p.indentation->start);
        if (p.indentation->end) append_attribute(out, "w:right", *p.indentation->end);
        if (p.indentation->hanging) {
            append_attribute(out, "w:hanging", *p.indentation->hanging);
        } else if (p.indentation->first_line) {
            append_attribute(out, "w:firstLine", *p.indentation->first_line);
        }
        out += "/>";
    }
    if (p.justification) value_element(out, "w:jc", *p.justification);
    if (p.section && section) section(*p.section);
    out += "</w:pPr>";
}

void StoryWriter::inline_children(const std::vector<ParagraphChild>& children) {
    for (const ParagraphChild& child : children) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, Run>) {
                    run(c);
                } else if constexpr (std::is_same_v<T, Insertion> || std::is_same_v<T, Deletion>) {
                    const std::string_view name = std::is_same_v<T, Insertion> ? "w:ins" : "w:del";
                    xml_ += '<';
                    xml_ += name;
                    append_attribute(xml_, "w:id",
                                     c.id.empty() ? std::to_string(ids_.revision++) : c.id);
                    append_attribute(xml_, "w:author", c.author);
                    if (c.date) append_attribute(xml_, "w:date", *c.date);
                    xml_ += '>';
                    inline_children(c.children);
                    xml_ += "</";
                    xml_ += name;
                    xml_ += '>';
                } else if constexpr (std::is_same_v<T, Hyperlink>) {
                    xml_ += "<w:hyperlink";
                    if (c.rel_id) {
                        append_attribute(xml_, "r:id", *c.rel_id);
                        relationship(*c.rel_id, kHyperlinkRelationship, c.target, TargetMode::External);
                    }
                    if (c.anchor) append_attribute(xml_, "w:anchor", *c.anchor);
                    append_attribute(xml_, "w:history", "1");
                    xml_ += '>';
                    inline_children(c.children);
                    xml_ += "</w:hyperlink>";
                } else if constexpr (std::is_same_v<T, BookmarkStart>) {
                    xml_ += "<w:bookmarkStart";
                    append_attribute(xml_, "w:id", static_cast<std::int64_t>(c.id));
                    append_attribute(xml_, "w:name", c.name);
                    xml_ += "/>";
                } else if constexpr (std::is_same_v<T, BookmarkEnd>) {
                    xml_ += "<w:bookmarkEnd";
                    append_attribute(xml_, "w:id", static_cast<std::int64_t>(c.id));
                    xml_ += "/>";
                } else if constexpr (std::is_same_v<T, CommentRangeStart>) {
                    xml_ += "<w:commentRangeStart";
                    append_attribute(xml_, "w:id", c.id);
                    xml_ += "/>";
                } else if constexpr (std::is_same_v<T, CommentRangeEnd>) {
                    xml_ += "<w:commentRangeEnd";
                    append_attribute(xml_, "w:id", c.id);
                    xml_ += "/>";
                }
                // OtherInline: a name only; nothing to write.
            },
            child.value);
    }
}

namespace {

// Optional and non-breaking hyphens are run elements of their own in WordprocessingML while the
// model keeps them as characters of the text: the text is written in pieces around them. Writing
// the elements here spares the save a later pass that would inflate every part to look for them.
void append_run_text(std::string& xml, std::string_view element, std::string_view text) {
    constexpr std::string_view kSoftHyphen = "\xC2\xAD";        // U+00AD
    constexpr std::string_view kNoBreakHyphen = "\xE2\x80\x91";  // U+2011
    const auto piece_of = [&](std::string_view piece) {
        xml += '<';
        xml += element;
        xml += " xml:space=\"preserve\">";
        append_escaped_text(xml, piece);
        xml += "</";
        xml += element;
        xml += '>';
    };
    std::size_t start = 0;
    for (std::size_t i = text.find_first_of("\xC2\xE2"); i != std::string_view::npos;
         i = text.find_first_of("\xC2\xE2", i)) {
        const bool soft = text.substr(i).starts_with(kSoftHyphen);
        if (!soft && !text.substr(i).starts_with(kNoBreakHyphen)) {
            ++i;
            continue;
        }
        if (i > start) piece_of(text.substr(start, i - start));
        xml += soft ? "<w:softHyphen/>" : "<w:noBreakHyphen/>";
        i += soft ? kSoftHyphen.size() : kNoBreakHyphen.size();
        start = i;
    }
    // A text without hyphens is one element, even when empty.
    if (start < text.size() || start == 0) piece_of(text.substr(start));
}

}  // namespace

void StoryWriter::run(const Run& run) {
    xml_ += "<w:r>";
    append_run_properties(xml_, run.properties);
    for (const RunChild& child : run.children) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, Text>) {
                    append_run_text(xml_, "w:t", c.text);
                } else if constexpr (std::is_same_v<T, DeletedText>) {
                    append_run_text(xml_, "w:delText", c.text);
                } else if constexpr (std::is_same_v<T, Tab>) {
                    xml_ += "<w:tab/>";
                } else if constexpr (std::is_same_v<T, Break>) {
                    if (c.type == BreakType::Page) {
                        xml_ += "<w:br w:type=\"page\"/>";
                    } else if (c.type == BreakType::Column) {
                        xml_ += "<w:br w:type=\"column\"/>";
                    } else {
                        xml_ += "<w:br/>";
                    }
                } else if constexpr (std::is_same_v<T, Symbol>) {
                    xml_ += "<w:sym";
                    append_attribute(xml_, "w:font", c.font);
                    append_attribute(xml_, "w:char", c.char_code);
                    xml_ += "/>";
                } else if constexpr (std::is_same_v<T, Drawing>) {
                    drawing(c);
                }
                // OtherRunChild: a name only; nothing to write.
            },
            child);
    }
    xml_ += "</w:r>";
}

void append_run_properties(std::string& out, const RunProperties& r) {
    if (r == RunProperties{}) return;
    out += "<w:rPr>";
    if (r.style) value_element(out, "w:rStyle", *r.style);
    if (r.font_ascii || r.font_h_ansi) {
        out += "<w:rFonts";
        if (r.font_ascii) append_attribute(out, "w:ascii", *r.font_ascii);
        if (r.font_h_ansi) append_attribute(out, "w:hAnsi", *r.font_h_ansi);
        out += "/>";
    }
    toggle(out, "w:b", r.bold);
    toggle(out, "w:bCs", r.bold_cs);
    toggle(out, "w:i", r.italic);
    toggle(out, "w:iCs", r.italic_cs);
    toggle(out, "w:strike", r.strike);
    if (r.color) value_element(out, "w:color", *r.color);
    if (r.size) value_element(out, "w:sz", *r.size);
    if (r.size_cs) value_element(out, "w:szCs", *r.size_cs);
    if (r.highlight) value_element(out, "w:highlight", *r.highlight);
    if (r.underline && r.underline->empty()) out += "<w:u/>";
    if (r.underline && !r.underline->empty()) value_element(out, "w:u", *r.underline);
    if (r.vert_align) value_element(out, "w:vertAlign", *r.vert_align);
    out += "</w:rPr>";
}

void StoryWriter::drawing(const Drawing& d) {
    if (!d.picture_rel_id) return;  // only pictures can be built
    const auto bytes = pictures_.find(*d.picture_rel_id);
    if (bytes == pictures_.end()) {
        fail("a imagem " + *d.picture_rel_id + " não tem bytes registrados");
        return;
    }
    const std::string_view prefix = kind_ == StoryKind::Header   ? "header"
                                    : kind_ == StoryKind::Footer ? "footer"
                                                                 : "";
    const std::string id = std::string(prefix) + *d.picture_rel_id;
    relationship(id, kImageRelationship, "media/" + id + ".png", TargetMode::Internal);
    media_.emplace("word/media/" + id + ".png", bytes->second);

    const std::uint32_t doc_pr_id = d.id != 0 ? d.id : ++ids_.drawing;
    const std::string name = d.name.empty() ? "Figura " + std::to_string(doc_pr_id) : d.name;
    const auto cx = static_cast<std::int64_t>(d.width_emu);
    const auto cy = static_cast<std::int64_t>(d.height_emu);

    xml_ += "<w:drawing>";
    if (d.anchor) {
        const Anchor& a = *d.anchor;
        xml_ += "<wp:anchor";
        append_attribute(xml_, "distT", a.dist_t);
        append_attribute(xml_, "distB", a.dist_b);
        append_attribute(xml_, "distL", a.dist_l);
        append_attribute(xml_, "distR", a.dist_r);
        xml_ += " simplePos=\"0\"";
        append_attribute(xml_, "relativeHeight", 251658240 + static_cast<std::int64_t>(doc_pr_id));
        append_attribute(xml_, "behindDoc", a.behind_doc ? "1" : "0");
        xml_ += " locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>";
        anchor_axis(xml_, "wp:positionH", a.horizontal, "column");
        anchor_axis(xml_, "wp:positionV", a.vertical, "paragraph");
    } else {
        xml_ += "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">";
    }
    xml_ += "<wp:extent";
    append_attribute(xml_, "cx", cx);
    append_attribute(xml_, "cy", cy);
    xml_ += "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>";
    if (d.anchor) wrap_element(xml_, d.anchor->wrap);
    xml_ += "<wp:docPr";
    append_attribute(xml_, "id", static_cast<std::int64_t>(doc_pr_id));
    append_attribute(xml_, "name", name);
    if (d.description) append_attribute(xml_, "descr", *d.description);
    if (d.title) append_attribute(xml_, "title", *d.title);
    xml_ += "/><wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"";
    xml_ += kDrawingMainNs;
    xml_ += "\" noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic xmlns:a=\"";
    xml_ += kDrawingMainNs;
    xml_ += "\"><a:graphicData uri=\"";
    xml_ += kPictureUri;
    xml_ += "\"><pic:pic xmlns:pic=\"";
    xml_ += kPictureUri;
    xml_ += "\"><pic:nvPicPr><pic:cNvPr";
    append_attribute(xml_, "id", static_cast<std::int64_t>(doc_pr_id));
    append_attribute(xml_, "name", name);
    xml_ += "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip";
    append_attribute(xml_, "r:embed", id);
    xml_ += "/><a:srcRect/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
            "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext";
    append_attribute(xml_, "cx", cx);
    append_attribute(xml_, "cy", cy);
    xml_ += "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
            "</a:graphicData></a:graphic>";
    xml_ += d.anchor ? "</wp:anchor>" : "</wp:inline>";
    xml_ += "</w:drawing>";
}

void StoryWriter::table(const Table& table) {
    const std::vector<std::int64_t> grid = grid_of(table);
    xml_ += "<w:tbl><w:tblPr>";
    if (table.style) value_element(xml_, "w:tblStyle", *table.style);
    xml_ += "<w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
    for (const std::string_view side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        xml_ += "<w:";
        xml_ += side;
        xml_ += " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    }
    xml_ += "</w:tblBorders><w:tblLayout w:type=\"autofit\"/><w:tblLook w:val=\"04A0\" "
            "w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"1\" w:lastColumn=\"0\" "
            "w:noHBand=\"0\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
    for (const std::int64_t width : grid) {
        xml_ += "<w:gridCol";
        append_attribute(xml_, "w:w", width);
        xml_ += "/>";
    }
    xml_ += "</w:tblGrid>";
    for (const TableRow& row : table.rows) {
        xml_ += "<w:tr>";
        std::size_t column = 0;
        for (const TableCell& c : row.cells) {
            const auto span = static_cast<std::size_t>(
                std::clamp<std::int64_t>(c.properties.grid_span.value_or(1), 1, 63));
            std::int64_t width = 0;
            for (std::size_t i = column; i < column + span && i < grid.size(); ++i) width += grid[i];
            column += span;
            cell(c, width);
        }
        xml_ += "</w:tr>";
    }
    xml_ += "</w:tbl>";
}

void StoryWriter::cell(const TableCell& cell, std::int64_t default_width) {
    const TableCellProperties& p = cell.properties;
    xml_ += "<w:tc><w:tcPr><w:tcW";
    append_attribute(xml_, "w:w", p.width ? p.width->width : default_width);
    append_attribute(xml_, "w:type", p.width ? std::string_view(p.width->type) : "dxa");
    xml_ += "/>";
    if (p.grid_span && *p.grid_span > 1) value_element(xml_, "w:gridSpan", *p.grid_span);
    if (p.vertical_merge) value_element(xml_, "w:vMerge", *p.vertical_merge);
    if (p.borders) {
        xml_ += "<w:tcBorders>";
        border(xml_, "top", p.borders->top);
        border(xml_, "left", p.borders->left);
        border(xml_, "bottom", p.borders->bottom);
        border(xml_, "right", p.borders->right);
        xml_ += "</w:tcBorders>";
    }
    if (p.shading) {
        xml_ += "<w:shd";
        append_attribute(xml_, "w:val", p.shading->pattern.value_or("clear"));
        append_attribute(xml_, "w:color", p.shading->color.value_or("auto"));
        append_attribute(xml_, "w:fill", p.shading->fill.value_or("auto"));
        xml_ += "/>";
    }
    xml_ += "</w:tcPr>";
    blocks(cell.content);
    // A cell must end with a paragraph; Word refuses the file otherwise.
    if (cell.content.empty() || !std::holds_alternative<Paragraph>(cell.content.back().value)) {
        xml_ += "<w:p/>";
    }
    xml_ += "</w:tc>";
}

void StoryWriter::sdt(const StructuredDocumentTag& sdt) {
    xml_ += "<w:sdt><w:sdtPr>";
    if (sdt.properties.alias) value_element(xml_, "w:alias", *sdt.properties.alias);
    if (sdt.properties.tag) value_element(xml_, "w:tag", *sdt.properties.tag);
    if (sdt.properties.doc_part_gallery) {
        xml_ += "<w:docPartObj>";
        value_element(xml_, "w:docPartGallery", *sdt.properties.doc_part_gallery);
        xml_ += "<w:docPartUnique/></w:docPartObj>";
    }
    xml_ += "</w:sdtPr><w:sdtContent>";
    blocks(sdt.content);
    xml_ += "</w:sdtContent></w:sdt>";
}

void StoryWriter::section(const SectionProperties& s, bool last) {
    xml_ += "<w:sectPr>";
    const auto reference = [&](std::string_view element, const std::vector<HeaderFooterReference>& given,
                               const std::optional<std::string>& own) {
        const bool named_default = std::any_of(given.begin(), given.end(), [](const HeaderFooterReference& r) {
            return r.type == HeaderFooterType::Default;
        });
        if (!own || (!last && !named_default)) return;
        xml_ += element;
        append_attribute(xml_, "w:type", header_footer_type_text(HeaderFooterType::Default));
        append_attribute(xml_, "r:id", *own);
        xml_ += "/>";
    };
    reference("<w:headerReference", s.headers, references_.header);
    reference("<w:footerReference", s.footers, references_.footer);
    if (s.section_type) value_element(xml_, "w:type", *s.section_type);
    if (s.page_size) {
        xml_ += "<w:pgSz";
        append_attribute(xml_, "w:w", s.page_size->width);
        append_attribute(xml_, "w:h", s.page_size->height);
        if (s.page_size->landscape) append_attribute(xml_, "w:orient", "landscape");
        xml_ += "/>";
    }
    if (s.margins) {
        const PageMargins& m = *s.margins;
        xml_ += "<w:pgMar";
        append_attribute(xml_, "w:top", m.top);
        append_attribute(xml_, "w:right", m.right);
        append_attribute(xml_, "w:bottom", m.bottom);
        append_attribute(xml_, "w:left", m.left);
        append_attribute(xml_, "w:header", m.header);
        append_attribute(xml_, "w:footer", m.footer);
        append_attribute(xml_, "w:gutter", m.gutter);
        xml_ += "/>";
    }
    if (s.columns || s.column_space) {
        xml_ += "<w:cols";
        if (s.columns) append_attribute(xml_, "w:num", *s.columns);
        if (s.column_space) append_attribute(xml_, "w:space", *s.column_space);
        xml_ += "/>";
    }
    toggle(xml_, "w:titlePg", s.title_page);
    xml_ += "</w:sectPr>";
}

}  // namespace ondrel::docs::wml::detail
