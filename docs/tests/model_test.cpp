#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "docs/model/document.hpp"
#include "docs/model/enum_text.hpp"

namespace ondrel::docs {
namespace {

// A document that reaches every nesting path of the model: a table inside a table cell, a content
// control's blocks, header variants, runs with pictures and revisions, styles and numbering.
Document sample_document() {
    Run run{.text = "olá", .bold = true};
    run.revision = Revision{RevisionType::Deletion, "Ana", "2024-01-01T00:00:00Z"};
    Run picture{.text = "\xEF\xBF\xBC"};
    picture.inline_image = Image{.source_path_in_zip = "word/media/image1.png", .image_id = "k",
                                 .mime_type = "image/png", .width_emu = 10, .height_emu = 20};

    Paragraph para;
    para.runs = {run, picture};
    para.bookmarks = {{BookmarkStart{1, "b"}, 0}, {BookmarkEnd{1}, 2}};
    para.borders = ParagraphBorders{.top = BorderProperties{.style = BorderStyle::Kind::Single}};

    TableCell inner_cell;
    inner_cell.blocks = {Block{para}};
    Table inner;
    inner.rows = {TableRow{.cells = {inner_cell}}};
    TableCell outer_cell;
    outer_cell.blocks = {Block{inner}, Block{PageBreak{}}};
    outer_cell.shading = "FF0000";
    Table outer;
    outer.rows = {TableRow{.cells = {outer_cell}}};

    RawXml control{.content = "<w:sdt/>", .kind = RawXmlKind::ContentControl};
    control.content_blocks = std::vector<Block>{Block{para}};

    Document doc;
    doc.blocks = {Block{para}, Block{outer}, Block{control},
                  Block{List{ListKind::Numbered, {ListItem{.runs = {run}, .level = 1}}, 3}}};
    doc.header_variants.first = {Block{Heading{.level = 2, .runs = {run}}}};
    doc.sections = {Section{}};
    doc.styles = {StyleDefinition{.style_id = "Normal", .default_ = true}};
    doc.style_cascade["Normal"] = StyleFormat{.bold = false};
    doc.numbering[3] = {NumberingLevel{.level = 0, .format = "decimal", .text = "%1."}};
    return doc;
}

Paragraph& first_paragraph(Document& doc) { return std::get<Paragraph>(doc.blocks[0].value); }

Table& inner_table(Document& doc) {
    auto& outer = std::get<Table>(doc.blocks[1].value);
    return std::get<Table>(outer.rows[0].cells[0].blocks[0].value);
}

TEST(DocsModel, DefaultsAreWhatAMissingKeyReadsAs) {
    const Document doc;
    EXPECT_EQ(doc.columns, 1u);
    EXPECT_TRUE(doc.blocks.empty());
    EXPECT_FALSE(doc.watermark.has_value());
    EXPECT_FALSE(doc.footnotes_dirty);

    const SectionProperties props;
    EXPECT_EQ(props.columns, 1u);
    EXPECT_EQ(props.page_size, (PageSize{11906, 16838}));
    EXPECT_EQ(props.margins, (PageMargins{1440, 1800, 1440, 1800, 720, 720, 0}));
    EXPECT_EQ(props.orientation, PageOrientation::Portrait);

    // A section without properties: the same page, but no column count.
    SectionProperties section_props = Section{}.properties;
    EXPECT_EQ(section_props.columns, 0u);
    section_props.columns = 1;
    EXPECT_EQ(section_props, props);

    EXPECT_EQ(Shading{}.pattern.kind(), ShadingPattern::Kind::Clear);
    EXPECT_EQ(TabStop{}.alignment, TabAlignment::Start);
    EXPECT_EQ(TabStop{}.leader, TabLeader::None);
    EXPECT_EQ(StyleDefinition{}.style_type, StyleType::Paragraph);
    EXPECT_EQ(BibEntry{}.type, BibType::Book);
    EXPECT_EQ(PageBorders{}.offset_from, PageBorderOffset::Page);
    EXPECT_EQ(LineNumbering{}.restart, LineNumberRestart::Continuous);
    EXPECT_EQ(Comment{}.created_at, 0u);
}

TEST(DocsModel, EqualityNoticesEveryNestedField) {
    const Document base = sample_document();
    ASSERT_EQ(sample_document(), base);

    const std::vector<std::pair<std::string, std::function<void(Document&)>>> edits = {
        {"run text", [](Document& d) { first_paragraph(d).runs[0].text = "ola"; }},
        {"revision author",
         [](Document& d) { first_paragraph(d).runs[0].revision->author = "Bia"; }},
        {"revision kind",
         [](Document& d) { first_paragraph(d).runs[0].revision->type = RevisionType::Insertion; }},
        {"inline picture size",
         [](Document& d) { first_paragraph(d).runs[1].inline_image->height_emu = 21; }},
        {"bookmark start becomes end",
         [](Document& d) { first_paragraph(d).bookmarks[0].boundary = BookmarkEnd{1}; }},
        {"border style",
         [](Document& d) {
             first_paragraph(d).borders->top->style = BorderStyle::from_text("single ");
         }},
        {"nested table run",
         [](Document& d) {
             std::get<Paragraph>(inner_table(d).rows[0].cells[0].blocks[0].value).runs[0].italic =
                 true;
         }},
        {"nested table row property",
         [](Document& d) { inner_table(d).rows[0].raw_tr_pr_xml = "<w:trPr/>"; }},
        {"cell shading",
         [](Document& d) { std::get<Table>(d.blocks[1].value).rows[0].cells[0].shading.reset(); }},
        {"block kind in cell",
         [](Document& d) {
             std::get<Table>(d.blocks[1].value).rows[0].cells[0].blocks[1] =
                 Block{SectionBreak{}};
         }},
        {"content control blocks",
         [](Document& d) { std::get<RawXml>(d.blocks[2].value).content_blocks->clear(); }},
        {"content control blocks absent vs empty",
         [](Document& d) {
             std::get<RawXml>(d.blocks[2].value).content_blocks = std::vector<Block>{};
         }},
        {"list item level",
         [](Document& d) { std::get<List>(d.blocks[3].value).items[0].level = 0; }},
        {"first-page header", [](Document& d) { d.header_variants.first.clear(); }},
        {"first-page header moved to even",
         [](Document& d) { std::swap(d.header_variants.first, d.header_variants.even); }},
        {"section columns", [](Document& d) { d.sections[0].properties.columns = 1; }},
        {"style default flag", [](Document& d) { d.styles[0].default_ = false; }},
        {"cascade bold false vs absent",
         [](Document& d) { d.style_cascade["Normal"].bold.reset(); }},
        {"numbering key", [](Document& d) { d.numbering[4] = d.numbering[3]; }},
        {"document columns", [](Document& d) { d.columns = 2; }},
        {"empty location differs from none", [](Document& d) { d.page_background = ""; }},
    };
    for (const auto& [what, edit] : edits) {
        Document changed = base;
        edit(changed);
        EXPECT_NE(changed, base) << what;
    }
}

TEST(DocsModel, OpenEnumerationsKeepUnknownTexts) {
    struct Case {
        std::string_view text;
        BorderStyle::Kind kind;
    };
    const Case cases[] = {
        {"nil", BorderStyle::Kind::Nil},          {"double", BorderStyle::Kind::Double},
        {"dotDotDash", BorderStyle::Kind::DotDotDash}, {"inset", BorderStyle::Kind::Inset},
        {"Single", BorderStyle::Kind::Other},     {"", BorderStyle::Kind::Other},
        {"apples", BorderStyle::Kind::Other},
    };
    for (const auto& c : cases) {
        const BorderStyle style = BorderStyle::from_text(c.text);
        EXPECT_EQ(style.kind(), c.kind) << c.text;
        EXPECT_EQ(style.text(), c.text);
    }
    EXPECT_EQ(enum_texts<BorderStyle::Kind>().size(), 27u);
    EXPECT_NE(BorderStyle::from_text("apples"), BorderStyle::from_text("pears"));

    EXPECT_EQ(ShadingPattern::from_text("clear").kind(), ShadingPattern::Kind::Clear);
    EXPECT_EQ(ShadingPattern::from_text("nil").kind(), ShadingPattern::Kind::Nil);
    const ShadingPattern pct = ShadingPattern::from_text("pct10");
    EXPECT_EQ(pct.kind(), ShadingPattern::Kind::Other);
    EXPECT_EQ(pct.text(), "pct10");
    EXPECT_EQ(ShadingPattern::from_text("Clear").text(), "Clear");
}

TEST(DocsModel, EnumerationTextsRoundTrip) {
    EXPECT_EQ(to_text(TabLeader::MiddleDot), "middle_dot");
    EXPECT_EQ(to_text(AnchorWrap::InFront), "inFront");
    EXPECT_EQ(to_text(HeaderFooterKind::Default), "default");
    EXPECT_EQ(to_text(VMerge::Continue), "continue");
    EXPECT_EQ(to_text(RawXmlKind::Unknown), "unknown");
    EXPECT_EQ(enum_from_text<ImageWrap>("topAndBottom"), ImageWrap::TopAndBottom);
    EXPECT_EQ(enum_from_text<ImageWrap>("Square"), std::nullopt);
    EXPECT_EQ(enum_from_text<TabAlignment>("left"), std::nullopt);
    EXPECT_EQ(block_tag(Block{TableOfFigures{}}), "table_of_figures");
    EXPECT_EQ(block_tag(Block{PageBreak{}}), "page_break");
}

}  // namespace
}  // namespace ondrel::docs
