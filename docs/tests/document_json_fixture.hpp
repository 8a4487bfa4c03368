#pragma once
// Model values of the document tests with every field set, shared by the JSON tests and their
// interop checks: what a golden text or a round trip is written from.
#include "docs/model/document.hpp"

#include <optional>
#include <string_view>

namespace ondrel::docs::document_json_fixture {

inline PageBorderEdge full_edge() { return {BorderStyle::from_text("double"), 24, "auto", 31, R"(w:shadow="1")"}; }

inline SectionProperties full_section_properties() {
    SectionProperties p;
    p.page_size = {12240, 15840};
    p.margins = {-720, 1440, 1440, 1440, 708, 709, 10};
    p.orientation = PageOrientation::Landscape;
    p.columns = 2;
    p.title_pg = true;
    p.page_borders = PageBorders{full_edge(), std::nullopt, std::nullopt, full_edge(), PageBorderOffset::Text,
                                 R"(w:display="firstPage")"};
    p.line_numbering = LineNumbering{5, 1, 360, LineNumberRestart::NewPage};
    p.columns_layout = ColumnsLayout{2, 720, true, true, {ColumnDef{4000, 360}, ColumnDef{5000, 0}}};
    p.page_size_raw_xml = "<w:pgSz/>";
    p.page_margin_raw_xml = "<w:pgMar/>";
    p.page_num_type_raw_xml = "<w:pgNumType/>";
    p.doc_grid_raw_xml = "<w:docGrid/>";
    p.section_start = SectionStart::OddPage;
    return p;
}

inline StyleDefinition full_style() {
    return {"Heading1", StyleType::Character, true, true, "heading 1", "", "Normal", "<w:b/>", "<w:keepNext/>",
            "<w:qFormat/>"};
}

inline StyleFormat full_style_format() {
    return {Indent{1, 2, 3, 4}, ParagraphSpacing{240, 120, 276, LineRule::AtLeast}, false, true, true, false, 32,
            "2F5496", "Calibri Light", ParagraphAlignment::Center};
}

inline Comment full_comment() {
    return {"1", "Ana", "2024-05-01T10:00:00Z", "Ver isto", 3, "prévia", 0, 18446744073709551615ull, 4, "0", true,
            1714557600};
}

// Every top-level key set: sections with borders and line numbering, three header variants,
// numbering ids 1 and 1000, a cascade, protection with a new password, comments with a reply.
inline Document full_document() {
    Document d;
    d.blocks = {Block{Paragraph{.runs = {Run{.text = "Corpo", .footnote_ref = 1}}}}};
    d.headers = {Block{Paragraph{.runs = {Run{.text = "Cabeçalho"}}}}};
    d.footers = {Block{PageBreak{}}};
    d.header_variants = {{Block{Paragraph{}}}, {Block{Heading{}}}, {Block{PageBreak{}}}};
    d.footer_variants = {{}, {Block{Paragraph{}}}, {}};
    d.comments = {full_comment(), Comment{.id = "2", .author = "Rui", .text = "Feito", .parent_id = "1"}};
    d.footnotes = {Footnote{1, "nota"}};
    d.footnotes_dirty = true;
    d.watermark = "RASCUNHO";
    d.watermark_style = WatermarkStyle{"Arial", "C0C0C0", 40, true};
    d.columns = 2;
    d.bibliography = {BibEntry{"Sil21", BibType::Article, "Silva", "2021", "T", std::nullopt}};
    d.endnotes = {Endnote{7, "fim"}};
    d.endnotes_dirty = true;
    d.sections = {Section{full_section_properties(),
                          {SectionHeaderFooter{HeaderFooterKind::Default, "rId1", "header1.xml"},
                           SectionHeaderFooter{HeaderFooterKind::First, "rId2", "header2.xml"},
                           SectionHeaderFooter{HeaderFooterKind::Even, "rId3", "header3.xml"}},
                          {}},
                  Section{}};
    d.custom_xml_entries = {CustomXmlEntry{"customXml/item1.xml", 512}};
    d.styles = {full_style(), StyleDefinition{.style_id = "Normal"}};
    d.styles_preamble = StylesPreamble{"<w:docDefaults/>", std::nullopt, std::nullopt};
    d.doc_defaults = DocDefaults{"Calibri", 22, std::nullopt, std::nullopt, 160};
    d.style_cascade = {{"Normal", StyleFormat{}}, {"Heading1", full_style_format()}};
    d.numbering = {{1000, {NumberingLevel{0, "bullet", "", 1, std::nullopt, std::nullopt, std::nullopt}}},
                   {1, {NumberingLevel{0, "decimal", "%1.", 1, Indent{720, std::nullopt, std::nullopt, 360}, "tab", 1}}}};
    d.protection = DocumentProtection{ProtectionEdit::Comments, true, R"(w:hash="x")", "segredo"};
    d.hyphenation = DocumentHyphenation{true, 360, false, true, false};
    d.page_background = "FFFFF0";
    d.format_changes = {FormatChangeAnchor{0, 0, "Ana", std::nullopt, "<w:rPrChange/>"}};
    d.even_and_odd_headers = true;
    d.read_only_recommended = true;
    d.remove_personal_data = true;
    d.core_properties = CorePropertiesEdit{.title = "Relatório"};
    return d;
}

// The keys of the document, in the order the front end expects them.
inline constexpr std::string_view kDocumentKeys[] = {
    "blocks", "headers", "footers", "header_variants", "footer_variants", "comments", "footnotes",
    "footnotes_dirty", "watermark", "watermark_style", "columns", "bibliography", "endnotes", "endnotes_dirty",
    "sections", "custom_xml_entries", "styles", "styles_preamble", "doc_defaults", "style_cascade", "numbering",
    "protection", "hyphenation", "page_background", "format_changes", "even_and_odd_headers",
    "read_only_recommended", "remove_personal_data", "core_properties"};

}  // namespace ondrel::docs::document_json_fixture
