// The styles part: text scanners, the three readers, the cascade, the built-in styles, the writer
// and the save stage that carries the part from the opened file to the saved one.
#include <gtest/gtest.h>

#include "core/zip/archive.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/styles/builtin_styles.hpp"
#include "docs/styles/style_cascade.hpp"
#include "docs/styles/styles_scan.hpp"
#include "docs/styles/styles_writer.hpp"
#include "docs/tests/wml_test_support.hpp"

namespace ondrel::docs::styles {
namespace {

using Opt = std::optional<std::string>;

std::string styles_root(std::string_view extra, std::string_view inner) {
    std::string root(STYLES_ROOT_TAG);
    root.insert(root.size() - 1, extra);
    return "<?xml version=\"1.0\"?>" + root + std::string(inner) + "</w:styles>";
}

TEST(StylesScanners, FindElementsAndAttributesByFixedPatterns) {
    EXPECT_EQ(xml_attr_value(R"(<w:x w:val="a&amp;b&apos;&#38;"/>)", "w:val"), Opt("a&b&apos;&#38;"));
    EXPECT_EQ(xml_attr_value(R"(<w:x w:val='single'/>)", "w:val"), std::nullopt);
    EXPECT_EQ(xml_attr_value(R"(<w:x w:val="open)", "w:val"), std::nullopt);

    // A longer name never matches; a ">" inside a quoted value does not close the tag.
    EXPECT_EQ(find_start_tag(R"(<w:iCs/><w:i w:val="a>b"/>)", "w:i"), Opt(R"(<w:i w:val="a>b"/>)"));
    EXPECT_EQ(find_start_tag("<w:iCs/>", "w:i"), std::nullopt);
    EXPECT_EQ(find_start_tag("<w:i w:val=\"0\"", "w:i"), std::nullopt);

    EXPECT_EQ(element_inner_xml("<w:rPr><w:b/></w:rPr>", "w:rPr"), Opt("<w:b/>"));
    EXPECT_EQ(element_inner_xml("<w:rPr/>", "w:rPr"), Opt(""));
    EXPECT_EQ(element_inner_xml("<w:rPr><w:b/>", "w:rPr"), std::nullopt);

    EXPECT_EQ(element_outer_xml("x<w:docDefaults/>y", "w:docDefaults"), Opt("<w:docDefaults/>"));
    EXPECT_EQ(element_outer_xml("<w:a\n k=\"1\">t</w:a>z", "w:a"), Opt("<w:a\n k=\"1\">t</w:a>"));
    // Only the first occurrence is tried: a longer name first gives none.
    EXPECT_EQ(element_outer_xml("<w:ab/><w:a/>", "w:a"), std::nullopt);

    EXPECT_EQ(element_val(R"(<w:nameX w:val="n"/>)", "w:name"), Opt("n"));
}

TEST(StylesScanners, SplitChildElementsKeepsMarkupAsWritten) {
    struct Case {
        std::string_view fragment;
        std::vector<ChildElement> children;
    };
    const Case cases[] = {
        {"\n  <w:a/>\n  <w:b x=\"1\">t</w:b>  ", {{"w:a", "<w:a/>"}, {"w:b", "<w:b x=\"1\">t</w:b>"}}},
        {"text<w:a/>tail", {{"", "text"}, {"w:a", "<w:a/>"}}},
        {"</w:stray><w:a/>", {{"", "</w:stray>"}, {"w:a", "<w:a/>"}}},
        // The first end tag of the same name ends the child.
        {"<w:a><w:a>x</w:a></w:a>", {{"w:a", "<w:a><w:a>x</w:a>"}, {"", "</w:a>"}}},
        {"<w:open>no end", {{"w:open", "<w:open>"}}},
        {"<w:a", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_child_elements(c.fragment), c.children) << c.fragment;
}

TEST(StylesReader, StyleDefinitionsFollowTheScannerRules) {
    const std::string text = styles_root(
        "",
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal">)"
        "\n  <w:name w:val=\"Normal\"/>\n  <w:qFormat/>\n  <w:uiPriority w:val=\"1\"/>\n"
        R"(<w:rPr/></w:style>)"
        R"(<w:style w:type="paragraph"/>)"
        R"(<w:style w:type="Character" w:default="on" w:customStyle="true" w:styleId="">)"
        R"(<w:basedOn w:val="Normal"/><w:next w:val="A&amp;B"/><w:pPr><w:jc w:val="center"/></w:pPr>)"
        R"(<w:name w:val="second"/><w:rsid w:val="00AB"/></w:style>)"
        R"(<w:style w:styleId='Quoted'><w:name w:val="q"/></w:style>)"
        R"(<w:style w:type="table" w:styleId="T"/>)");
    const auto styles = parse_style_definitions(text);
    ASSERT_EQ(styles.size(), 3U);

    EXPECT_EQ(styles[0], (StyleDefinition{.style_id = "Normal",
                                          .default_ = true,
                                          .name = "Normal",
                                          .run_props_xml = "",
                                          .raw_children = R"(<w:qFormat/><w:uiPriority w:val="1"/>)"}));
    EXPECT_EQ(styles[1], (StyleDefinition{.style_id = "",
                                          .style_type = StyleType::Paragraph,
                                          .custom = true,
                                          .name = "second",
                                          .based_on = "Normal",
                                          .next = "A&B",
                                          .para_props_xml = R"(<w:jc w:val="center"/>)",
                                          .raw_children = R"(<w:rsid w:val="00AB"/>)"}));
    EXPECT_EQ(styles[2], (StyleDefinition{.style_id = "T", .style_type = StyleType::Table}));
}

TEST(StylesReader, AStylesPartCutShortKeepsTheStylesBeforeTheCut) {
    const std::string whole = R"(<w:style w:styleId="A"><w:name w:val="a"/></w:style>)";
    for (const std::string_view tail : {R"(<w:style w:styleId="B"><w:name w:val="b"/>)", R"(<w:style w:styleId="B)"}) {
        const auto styles = parse_style_definitions("<w:styles>" + whole + std::string(tail));
        ASSERT_EQ(styles.size(), 1U) << tail;
        EXPECT_EQ(styles[0].style_id, "A");
    }
}

TEST(StylesReader, PreambleKeepsOnlyTheRootAttributesTheWriterDoesNotWrite) {
    const std::string extra = R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" mc:Ignorable='w14')";
    const auto preamble = parse_styles_preamble(
        styles_root(extra, "<w:docDefaults/><w:latentStyles w:count=\"1\"><w:lsdException/></w:latentStyles>"));
    ASSERT_TRUE(preamble);
    EXPECT_EQ(preamble->root_extra_attrs,
              Opt(R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" mc:Ignorable="w14")"));
    EXPECT_EQ(preamble->doc_defaults_xml, Opt("<w:docDefaults/>"));
    EXPECT_EQ(preamble->latent_styles_xml, Opt("<w:latentStyles w:count=\"1\"><w:lsdException/></w:latentStyles>"));

    EXPECT_EQ(parse_styles_preamble(styles_root("", "")), std::nullopt);
    // A self-closing docDefaults carries no defaults.
    EXPECT_EQ(parse_doc_defaults(styles_root("", "<w:docDefaults/>")), std::nullopt);
}

TEST(StylesReader, DocumentDefaultsReadEachFieldOnItsOwn) {
    const auto defaults_of = [](std::string_view rpr, std::string_view ppr) {
        return parse_doc_defaults(styles_root("", "<w:docDefaults><w:rPrDefault><w:rPr>" + std::string(rpr) +
                                                      "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>" +
                                                      std::string(ppr) + "</w:pPr></w:pPrDefault></w:docDefaults>"));
    };
    struct Case {
        std::string_view rpr;
        std::string_view ppr;
        std::optional<DocDefaults> expected;
    };
    const Case cases[] = {
        {R"(<w:rFonts w:ascii="Arial" w:hAnsi="Times"/><w:szCs w:val="30"/><w:sz w:val="+24"/>)",
         R"(<w:spacing w:after="160" w:line="259" w:lineRule="auto"/>)",
         DocDefaults{.font_family = "Arial", .size_half_points = 24, .line_twips = 259, .line_rule = LineRule::Auto,
                     .after_twips = 160}},
        // A bad size leaves the others; the theme part is not read, so a theme font stays unset.
        {R"(<w:rFonts w:ascii="" w:asciiTheme="minorHAnsi"/><w:sz w:val="-2"/>)",
         R"(<w:spacing w:line="1.5" w:lineRule="atLeast"/>)", DocDefaults{.line_rule = LineRule::AtLeast}},
        {R"(<w:sz w:val="4294967296"/>)", R"(<w:spacing w:lineRule="Auto"/>)", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(defaults_of(c.rpr, c.ppr), c.expected) << c.rpr << c.ppr;
}

TEST(StylesReader, PackagesWithoutAReadableStylesPartGiveNothing) {
    const std::string missing = wml::testing::package("");
    const std::string not_utf8 = wml::testing::package("", "", {{"word/styles.xml", "<w:styles>\xff</w:styles>"}});
    for (const std::string& package : {missing, not_utf8, std::string("not a zip")}) {
        EXPECT_TRUE(read_style_definitions(package).empty());
        EXPECT_EQ(read_styles_preamble(package), std::nullopt);
        EXPECT_EQ(read_styles_part(package), std::nullopt);
    }
}

StyleDefinition style(std::string id, std::optional<std::string> based_on, Opt ppr, Opt rpr) {
    return StyleDefinition{
        .style_id = std::move(id), .based_on = std::move(based_on), .run_props_xml = rpr, .para_props_xml = ppr};
}

TEST(StyleCascade, InheritanceOverridesFieldByField) {
    const std::vector<StyleDefinition> styles = {
        style("Base", std::nullopt, R"(<w:ind w:left="720"/><w:jc w:val="both"/><w:keepNext/>)",
              R"(<w:b/><w:sz w:val="24"/><w:rFonts w:ascii="Arial"/><w:color w:val="FF0000"/>)"),
        style("Child", "Base", R"(<w:ind w:hanging="360"/><w:jc w:val="middle"/><w:keepNext w:val="off"/>)",
              R"(<w:b w:val="0"/><w:iCs/><w:szCs w:val="40"/><w:sz w:val="70000"/><w:rFonts w:ascii="" w:hAnsi="Times"/>)"),
        style("Start", std::nullopt, R"(<w:ind w:left="x" w:start="-100" w:end="50"/><w:spacing w:lineRule="exact"/>)",
              R"(<w:rFonts w:hAnsi="Times"/><w:color w:val=""/>)"),
        style("Orphan", "Missing", std::nullopt, "<w:i/>"),
        style("Nothing", "Missing", "<w:pStyle w:val=\"x\"/>", std::nullopt),
        style("Char", std::nullopt, "<w:contextualSpacing w:val=\"false\"/>", std::nullopt),
        // A ">" inside a quoted value does not end the tag; a leading "+" is a plain number.
        style("Spaced", std::nullopt,
              R"(<w:spacing w:x=">" w:before="+120" w:lineRule="atLeast"/><w:contextualSpacing/>)", std::nullopt),
    };
    const StyleCascade cascade = resolve_style_cascade(styles);

    const StyleFormat base{.indent = Indent{.left = 720},
                           .keep_next = true,
                           .bold = true,
                           .size = 24,
                           .color = "FF0000",
                           .font_family = "Arial",
                           .alignment = ParagraphAlignment::Justify};
    StyleFormat child = base;
    child.indent->hanging = 360;
    child.keep_next = false;
    child.bold = false;
    const StyleCascade expected = {
        {"Base", base},
        {"Child", child},
        {"Start", StyleFormat{.indent = Indent{.left = -100, .right = 50},
                              .spacing = ParagraphSpacing{.line_rule = LineRule::Exact},
                              .font_family = "Times"}},
        {"Orphan", StyleFormat{.italic = true}},
        {"Char", StyleFormat{.contextual_spacing = false}},
        {"Spaced", StyleFormat{.spacing = ParagraphSpacing{.before_twips = 120, .line_rule = LineRule::AtLeast},
                               .contextual_spacing = true}},
    };
    EXPECT_EQ(cascade, expected);
    EXPECT_TRUE(resolve_style_cascade({}).empty());
}

TEST(StyleCascade, CyclesAndLongChainsEnd) {
    // Each of two styles based on the other resolves with its own properties over the other's.
    const auto pair = resolve_style_cascade({style("A", "B", std::nullopt, "<w:b/><w:i/>"),
                                             style("B", "A", std::nullopt, "<w:b w:val=\"false\"/>"),
                                             style("Self", "Self", std::nullopt, "<w:i w:val=\"0\"/>")});
    EXPECT_EQ(pair.at("A"), (StyleFormat{.bold = true, .italic = true}));
    EXPECT_EQ(pair.at("B"), (StyleFormat{.bold = false, .italic = true}));
    EXPECT_EQ(pair.at("Self"), (StyleFormat{.italic = false}));

    // S0 is based on S1, ..., S39 sets bold and S31 sets the size: only the first 32 count.
    std::vector<StyleDefinition> chain;
    for (int i = 0; i < 40; ++i) {
        Opt rpr;
        if (i == 31) rpr = "<w:sz w:val=\"20\"/>";
        if (i == 39) rpr = "<w:b/>";
        chain.push_back(style("S" + std::to_string(i), i < 39 ? Opt("S" + std::to_string(i + 1)) : std::nullopt,
                              std::nullopt, rpr));
    }
    const auto cascade = resolve_style_cascade(chain);
    EXPECT_EQ(cascade.at("S0"), (StyleFormat{.size = 20}));
    EXPECT_EQ(cascade.at("S8"), (StyleFormat{.bold = true, .size = 20}));
}

TEST(StyleCascade, TheLaterOfTwoStylesWithOneIdWins) {
    const auto cascade = resolve_style_cascade({style("Dup", std::nullopt, std::nullopt, "<w:b/>"),
                                                style("Kid", "Dup", std::nullopt, std::nullopt),
                                                style("Dup", std::nullopt, std::nullopt, "<w:i/>")});
    EXPECT_EQ(cascade.at("Dup"), (StyleFormat{.italic = true}));
    EXPECT_EQ(cascade.at("Kid"), (StyleFormat{.italic = true}));
}

Document body_of(std::vector<Block> blocks) {
    Document document;
    document.blocks = std::move(blocks);
    return document;
}

std::vector<std::string> ids_of(const std::vector<StyleDefinition>& styles) {
    std::vector<std::string> out;
    for (const auto& s : styles) out.push_back(s.style_id);
    return out;
}

TEST(BuiltinStyles, OnlyMissingBuiltinStylesTheBodyUsesAreAdded) {
    Table table;
    table.rows.push_back(TableRow{.cells = {TableCell{.blocks = {Block{Heading{.level = 9}}}}}});
    struct Case {
        std::string_view name;
        Document document;
        std::optional<std::vector<std::string>> ids;
    };
    Document defined = body_of({Block{Heading{.level = 1, .style_id = "Heading1"}}});
    defined.styles = {style("Heading1", std::nullopt, std::nullopt, std::nullopt)};
    Document with_normal = body_of({Block{Paragraph{.style_id = "Quote"}}, Block{TableOfContents{}}});
    with_normal.styles = {style("Mine", std::nullopt, std::nullopt, std::nullopt),
                          style("Normal", std::nullopt, std::nullopt, "<w:b/>")};
    Case cases[] = {
        {"no style ids", body_of({Block{Paragraph{}}}), std::nullopt},
        {"level 2 heading without id", body_of({Block{Heading{.level = 2}}}),
         std::vector<std::string>{"Normal", "Heading2"}},
        {"level 0 and a cell heading of level 9",
         body_of({Block{Heading{.level = 0}}, Block{std::move(table)}}),
         std::vector<std::string>{"Normal", "Heading1", "Heading6"}},
        {"already defined", std::move(defined), std::nullopt},
        {"ids outside the table", body_of({Block{Paragraph{.style_id = "heading1"}}}), std::nullopt},
        {"Normal present, table order", std::move(with_normal),
         std::vector<std::string>{"Mine", "Normal", "Quote", "TOC1"}},
    };
    for (Case& c : cases) {
        const auto result = default_styles(c.document);
        ASSERT_EQ(result.has_value(), c.ids.has_value()) << c.name;
        if (!result) continue;
        EXPECT_EQ(ids_of(result->first), *c.ids) << c.name;
        apply_default_styles(c.document);
        EXPECT_EQ(c.document.styles, result->first) << c.name;
        EXPECT_EQ(c.document.style_cascade, resolve_style_cascade(result->first)) << c.name;
    }
}

TEST(BuiltinStyles, AddedStylesAndPreamble) {
    Document document = body_of({Block{TableOfContents{}}, Block{Paragraph{.style_id = "Quote"}}});
    const auto added = default_styles(document);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->second, StylesPreamble{.doc_defaults_xml = std::string(DEFAULT_DOC_DEFAULTS_XML)});
    ASSERT_EQ(ids_of(added->first), (std::vector<std::string>{"Normal", "Quote", "TOC1"}));
    EXPECT_EQ(added->first[0], (StyleDefinition{.style_id = "Normal", .default_ = true, .name = "Normal",
                                                .raw_children = "<w:qFormat/>"}));
    const StyleDefinition& toc = added->first[2];
    EXPECT_EQ(toc.run_props_xml, std::nullopt);
    EXPECT_EQ(toc.raw_children, "<w:uiPriority w:val=\"39\"/>");
    EXPECT_EQ(added->first[1].raw_children, "<w:uiPriority w:val=\"9\"/><w:qFormat/>");
    EXPECT_EQ(added->first[1].based_on, Opt("Normal"));
    EXPECT_EQ(added->first[1].next, Opt("Normal"));

    // A preamble of the document's own stays as it is.
    document.styles_preamble = StylesPreamble{.latent_styles_xml = "<w:latentStyles/>"};
    EXPECT_EQ(default_styles(document)->second, *document.styles_preamble);
}

TEST(BuiltinStyles, NewDocumentFont) {
    Document document;
    apply_new_document_font(document, " Arial ", 12);
    const std::string props =
        R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:eastAsia="Arial" w:cs="Arial"/><w:sz w:val="24"/><w:szCs w:val="24"/>)";
    EXPECT_EQ(document.doc_defaults, (DocDefaults{.font_family = "Arial", .size_half_points = 24}));
    EXPECT_EQ(document.styles_preamble,
              (StylesPreamble{.doc_defaults_xml = "<w:docDefaults><w:rPrDefault><w:rPr>" + props +
                                                  "</w:rPr></w:rPrDefault></w:docDefaults>"}));
    ASSERT_EQ(document.styles.size(), 1U);
    EXPECT_EQ(document.styles[0].run_props_xml, Opt(props));
    EXPECT_EQ(document.style_cascade.at("Normal"), (StyleFormat{.size = 24, .font_family = "Arial"}));

    Document big;
    apply_new_document_font(big, "A&B<", 5000);
    EXPECT_EQ(big.doc_defaults, (DocDefaults{.font_family = "A&B<", .size_half_points = 3276}));
    EXPECT_NE(big.styles[0].run_props_xml->find(R"(w:ascii="A&amp;B&lt;")"), std::string::npos);

    // A size alone writes only the sizes; a font alone only the escaped font names.
    Document size_only;
    apply_new_document_font(size_only, std::nullopt, 5000);
    EXPECT_EQ(size_only.doc_defaults, (DocDefaults{.size_half_points = 3276}));
    EXPECT_EQ(size_only.styles.at(0).run_props_xml, Opt(R"(<w:sz w:val="3276"/><w:szCs w:val="3276"/>)"));
    EXPECT_EQ(size_only.style_cascade.at("Normal"), (StyleFormat{.size = 3276}));
    Document font_only;
    // Unicode white space around the name is trimmed as well.
    apply_new_document_font(font_only, "\u00A0A&B<C\u2003", std::nullopt);
    EXPECT_EQ(font_only.doc_defaults, (DocDefaults{.font_family = "A&B<C"}));
    EXPECT_EQ(font_only.styles.at(0).run_props_xml,
              Opt(R"(<w:rFonts w:ascii="A&amp;B&lt;C" w:hAnsi="A&amp;B&lt;C" w:eastAsia="A&amp;B&lt;C" w:cs="A&amp;B&lt;C"/>)"));
    EXPECT_TRUE(font_only.styles.at(0).default_);

    Document untouched;
    untouched.blocks = {Block{Paragraph{}}};
    untouched.styles = {style("Keep", std::nullopt, std::nullopt, std::nullopt)};
    const Document before = untouched;
    apply_new_document_font(untouched, "  ", 0);
    apply_new_document_font(untouched, "", std::nullopt);
    apply_new_document_font(untouched, std::nullopt, std::nullopt);
    EXPECT_EQ(untouched, before);
}

TEST(StylesWriter, OneNormalStyleIsWrittenExactly) {
    const StyleDefinition normal{.style_id = "Normal", .default_ = true, .name = "Normal", .raw_children = "<w:qFormat/>"};
    EXPECT_EQ(write_styles_xml({normal}, std::nullopt),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + std::string(STYLES_ROOT_TAG) +
                  R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style></w:styles>)");
}

TEST(StylesWriter, ChildrenComeInSchemaOrder) {
    struct Case {
        std::string_view name;
        StyleDefinition style;
        std::string_view element;
        std::string reread_children;
    };
    const Case cases[] = {
        {"groups reordered",
         {.style_id = "T",
          .style_type = StyleType::Table,
          .custom = true,
          .name = "",
          .based_on = "B",
          .next = "N",
          .run_props_xml = "",
          .para_props_xml = "<w:jc w:val=\"left\"/>",
          .raw_children = "<w:tblPr><w:tblInd/></w:tblPr><w:qFormat/><w:aliases w:val=\"x\"/>"},
         R"(<w:style w:type="table" w:customStyle="1" w:styleId="T"><w:aliases w:val="x"/><w:basedOn w:val="B"/>)"
         R"(<w:next w:val="N"/><w:qFormat/><w:pPr><w:jc w:val="left"/></w:pPr><w:rPr></w:rPr>)"
         R"(<w:tblPr><w:tblInd/></w:tblPr></w:style>)",
         R"(<w:aliases w:val="x"/><w:qFormat/><w:tblPr><w:tblInd/></w:tblPr>)"},
        {"escaped values",
         {.style_id = "a&b'", .style_type = StyleType::Character, .name = "x\"y"},
         R"(<w:style w:type="character" w:styleId="a&amp;b'"><w:name w:val="x&quot;y"/></w:style>)", ""},
        {"numbering", {.style_id = "L", .style_type = StyleType::Numbering}, R"(<w:style w:type="numbering" w:styleId="L"></w:style>)", ""},
    };
    for (const Case& c : cases) {
        const std::string text = write_styles_xml({c.style}, std::nullopt);
        EXPECT_NE(text.find(c.element), std::string::npos) << c.name << "\n" << text;
        // What is written reads back as the same style, its other children in written order.
        const auto back = parse_style_definitions(text);
        ASSERT_EQ(back.size(), 1U) << c.name;
        StyleDefinition expected = c.style;
        expected.raw_children = c.reread_children;
        EXPECT_EQ(back[0], expected) << c.name;
    }
}

TEST(StylesWriter, PreambleWritesItsOwnPiecesOnly) {
    const StyleDefinition one{.style_id = "S"};
    const std::string with_all = write_styles_xml(
        {one}, StylesPreamble{.doc_defaults_xml = "<w:docDefaults>d</w:docDefaults>",
                              .latent_styles_xml = "<w:latentStyles/>",
                              .root_extra_attrs = R"( xmlns:w14="u" mc:Ignorable="w14")"});
    std::string root(STYLES_ROOT_TAG);
    root.insert(root.size() - 1, R"( xmlns:w14="u" mc:Ignorable="w14")");
    EXPECT_NE(with_all.find(root + "<w:docDefaults>d</w:docDefaults><w:latentStyles/><w:style "), std::string::npos);
    const std::string latent_only = write_styles_xml({one}, StylesPreamble{.latent_styles_xml = "<w:latentStyles/>"});
    EXPECT_EQ(latent_only.find("w:docDefaults"), std::string::npos);
    EXPECT_NE(latent_only.find(std::string(STYLES_ROOT_TAG) + "<w:latentStyles/>"), std::string::npos);
}

std::vector<zip::Entry> entries_of(std::string_view package) {
    auto archive = zip::Archive::open_view(package);
    EXPECT_TRUE(archive);
    if (!archive) return {};
    return {archive->entries().begin(), archive->entries().end()};
}

TEST(StylesPass, RewritesOnlyTheStylesPart) {
    const std::string with = wml::testing::package("", "", {{"word/styles.xml", "<w:styles/>"}, {"word/z.xml", "z"}});
    const std::string without = wml::testing::package("");
    const std::vector<StyleDefinition> list = {StyleDefinition{.style_id = "Normal", .name = "Normal"}};

    EXPECT_EQ(styles_pass(with, {}, std::nullopt).value(), with);
    for (const std::string& package : {with, without}) {
        const auto out = styles_pass(package, list, std::nullopt);
        ASSERT_TRUE(out) << out.error().message();
        const auto before = entries_of(package);
        const auto after = entries_of(*out);
        const bool had = package == with;
        ASSERT_EQ(after.size(), before.size() + (had ? 0 : 1));
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].name, before[i].name);
            if (before[i].name == "word/styles.xml") continue;
            EXPECT_EQ(after[i].crc32, before[i].crc32) << before[i].name;
            EXPECT_EQ(after[i].method, before[i].method) << before[i].name;
            EXPECT_EQ(after[i].dos_time, before[i].dos_time) << before[i].name;
            EXPECT_EQ(after[i].dos_date, before[i].dos_date) << before[i].name;
        }
        if (!had) {
            EXPECT_EQ(after.back().name, "word/styles.xml");
        }
        EXPECT_EQ(read_style_definitions(*out), list);
    }
    EXPECT_FALSE(styles_pass("not a zip", list, std::nullopt));
}

TEST(StylesRoundTrip, OpenAndSaveKeepTheStylesPartAndRecogniseHeadings) {
    const std::string extra = R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" mc:Ignorable="w14")";
    const std::string part = styles_root(
        extra,
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>)"
        R"(<w:latentStyles w:defQFormat="0"><w:lsdException w:name="Normal" w:uiPriority="0"/></w:latentStyles>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Titulo1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
        R"(<w:uiPriority w:val="9"/><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:customStyle="1" w:styleId="Fake"><w:name w:val="heading 2"/></w:style>)"
        R"(<w:style w:type="character" w:styleId="Link"><w:name w:val="HyperLink"/><w:rPr><w:color w:val="0563C1"/></w:rPr></w:style>)");
    const std::string source = wml::testing::package(
        R"(<w:p><w:pPr><w:pStyle w:val="Titulo1"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Fake"/></w:pPr><w:r><w:t>Body</w:t></w:r></w:p>)",
        "", {{"word/styles.xml", part}});
    auto parsed = reader::parse_docx(source);
    ASSERT_TRUE(parsed) << parsed.error();
    const Document& document = parsed->document;
    ASSERT_EQ(document.blocks.size(), 2U);
    const auto* heading = std::get_if<Heading>(&document.blocks[0].value);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->level, 1);
    // A custom style named like a heading is no heading.
    EXPECT_TRUE(std::holds_alternative<Paragraph>(document.blocks[1].value));
    EXPECT_EQ(document.styles, parse_style_definitions(part));
    EXPECT_EQ(document.doc_defaults, (DocDefaults{.size_half_points = 22}));
    EXPECT_EQ(document.style_cascade.at("Titulo1"), (StyleFormat{.bold = true, .size = 32}));

    auto saved = api::write_docx(document, std::nullopt, nullptr);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(read_style_definitions(*saved), document.styles);
    EXPECT_EQ(read_styles_preamble(*saved), document.styles_preamble);
    const auto text = sections::read_entry_text(*saved, "word/styles.xml");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(extra + ">"), std::string::npos);
}

TEST(StylesRoundTrip, ASavedImportGetsTheBuiltinStylesItsBodyUses) {
    const Document document = body_of({Block{Heading{.level = 3, .runs = {docs::Run{.text = "T"}}}}});
    auto saved = api::write_docx(document, std::nullopt, nullptr);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(ids_of(read_style_definitions(*saved)), (std::vector<std::string>{"Normal", "Heading3"}));
    EXPECT_EQ(read_styles_preamble(*saved), StylesPreamble{.doc_defaults_xml = std::string(DEFAULT_DOC_DEFAULTS_XML)});
}

}  // namespace
}  // namespace ondrel::docs::styles
