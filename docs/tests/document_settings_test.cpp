// Document-wide settings: read from an opened package and written back by the save stages
// (protection, hyphenation, even-and-odd headers, page colour, watermark, column count), and the
// relationship ids those stages mint.
#include <gtest/gtest.h>

#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "docs/package/para_ids.hpp"
#include "docs/package/relationship_ids.hpp"
#include "docs/protection/password.hpp"
#include "docs/protection/read_protection.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/sections/settings_readers.hpp"
#include "docs/sections/settings_writer.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::sections {
namespace {

namespace wt = wml::testing;

constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::string settings_xml(std::string_view children) {
    return "<w:settings " + std::string(kW) + ">" + std::string(children) + "</w:settings>";
}

std::optional<std::string> entry(std::string_view package, std::string_view name) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::nullopt;
    auto bytes = zip::read_zip_entry(*archive, name);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::vector<std::string> entry_names(std::string_view package) {
    std::vector<std::string> names;
    auto archive = zip::Archive::open_view(package);
    if (!archive) return names;
    for (const auto& e : archive->entries()) names.push_back(e.name);
    return names;
}

std::string header_with(std::string_view body) {
    return "<w:hdr " + std::string(kW) + " xmlns:v=\"urn:schemas-microsoft-com:vml\">" + std::string(body) +
           "</w:hdr>";
}

// ---------------------------------------------------------------------------------------------
// Relationship ids and references

TEST(RelationshipIds, MintAppendAndPartNumbers) {
    EXPECT_EQ(mint_unique_rid(R"(<Relationship Id="rIdHF1"/><Relationship Id="rIdHF3"/>)"), "rIdHF2");
    EXPECT_EQ(mint_unique_rid(R"(<Relationship Id="rId1"/>)"), "rIdHF1");

    EXPECT_EQ(append_relationship("<a></Relationships><b></Relationships>", "rIdHF1", "T", "x.xml"),
              R"(<a></Relationships><b><Relationship Id="rIdHF1" Type="T" Target="x.xml"/></Relationships>)");
    EXPECT_EQ(append_relationship(R"(<Relationships xmlns="u"/>)", "rIdHF1", "T", "x.xml"),
              R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdHF1" Type="T" Target="x.xml"/></Relationships>)");

    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> names = {
        {"word/header12.xml", 12}, {"word/header07.xml", 7},   {"word/header+5.xml", 5},
        {"word/header.xml", {}},   {"word/header1.xml.rels", {}}, {"word/headerA.xml", {}},
        {"word/footer1.xml", {}},  {"word/header+.xml", {}},  {"word/header99999999999.xml", {}},
        {"header1.xml", {}},
    };
    for (const auto& [name, expected] : names) EXPECT_EQ(numbered_part_index("header", name), expected) << name;
}

TEST(RelationshipIds, ReferencesOfTheBodySection) {
    const std::string document = wt::document_xml(
        R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rIdOld"/></w:sectPr></w:pPr></w:p>)"
        R"(<w:sectPr><w:headerReference w:type="first" r:id="rId7"/><w:headerReference w:type='default' r:id="rId8"/>)"
        R"(<w:footerReference w:type="default" r:id="rId9"/></w:sectPr>)");
    const std::string rels = wt::relationships(wt::relationship("rId7", "header", "header2.xml") +
                                               wt::relationship("rId9", "footer", "footer1.xml"));
    // The single-quoted default header reference does not count, nor the earlier section's.
    EXPECT_EQ(sect_pr_header_footer_refs(document, true), std::nullopt);
    EXPECT_EQ(sect_pr_header_footer_refs(document, false), "rId9");
    EXPECT_EQ(reference_target(document, rels, "<w:headerReference", "first"),
              (std::pair<std::string, std::string>{"word/header2.xml", "rId7"}));
    EXPECT_EQ(reference_target(document, rels, "<w:headerReference", "even"), std::nullopt);
    EXPECT_EQ(reference_target(wt::document_xml("<w:p/>"), rels, "<w:headerReference", "first"), std::nullopt);
}

TEST(ParagraphIds, CollectedFromEveryPart) {
    std::unordered_set<std::uint32_t> ids;
    collect_para_ids(ids, R"(<w:p w14:paraId="1A2B3C4D"/><w:p w14:paraId="00000001"/><w:p w14:paraId="1a2b3c4d"/>)");
    collect_para_ids(ids, R"(<w:p w14:paraId="012345678"/><w:p w14:paraId="123456789"/><w:p w14:paraId="+7F"/>)"
                          R"(<w:p w14:paraId="FFFFFFFF"/><w:p w14:paraId="-1"/><w:p w14:paraId=""/><w:p w14:paraId="12G4"/>)"
                          R"(<w:p w14:textId="00000002"/><w:p w15:paraId="00000003"/><w:p w14:paraId='00000004'/>)"
                          "<w:p w14:paraId=\"\xff\"/><w:p w14:paraId=\"00000005\"/><w:p w14:paraId=\"00000006");
    EXPECT_EQ(ids, (std::unordered_set<std::uint32_t>{0x1A2B3C4D, 1, 0x12345678, 0x7F, 0xFFFFFFFF, 5}));
}

// ---------------------------------------------------------------------------------------------
// Readers

TEST(SettingsReaders, ColumnCountOfTheBodySection) {
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {R"(<w:sectPr><w:cols w:num="2" w:space="720"/></w:sectPr>)", 2},
        {R"(<w:sectPr><w:cols w:space="720"/></w:sectPr>)", 1},
        {R"(<w:sectPr><w:cols w:num="0"/></w:sectPr>)", 0},
        {R"(<w:sectPr><w:cols w:num="+3"/></w:sectPr>)", 3},
        {R"(<w:sectPr><w:cols w:num="x"/></w:sectPr>)", 1},
        {R"(<w:sectPr><w:cols w:num="4294967296"/></w:sectPr>)", 1},
        {R"(<w:p/>)", 1},
        {R"(<w:sectPr><w:pgSz w:w="1"/><w:sectPrChange w:id="1"><w:sectPr><w:cols w:num="3"/></w:sectPr></w:sectPrChange></w:sectPr>)",
         1},
    };
    for (const auto& [body, expected] : cases) EXPECT_EQ(read_column_count(wt::document_xml(body)), expected) << body;
}

TEST(SettingsReaders, PageBackgroundColour) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {R"(<w:background w:color="auto"/>)", {}},     {R"(<w:background w:color=" "/>)", {}},
        {R"(<w:background w:color="c0c0c0"/>)", "C0C0C0"}, {R"(<w:background w:themeColor="accent1"/>)", {}},
        {"", {}},
    };
    for (const auto& [element, expected] : cases) {
        EXPECT_EQ(page_background_color("<w:document>" + element + "<w:body/></w:document>"), expected) << element;
    }
}

TEST(SettingsReaders, WatermarkTextInArchiveOrder) {
    const std::string second_first = wt::zip_of({
        {"word/header2.xml", header_with(R"(<v:textpath string="segundo"/>)")},
        {"word/header1.xml", header_with(R"(<v:textpath string="primeiro"/>)")},
    });
    EXPECT_EQ(read_watermark_text(second_first), "segundo");
    const std::string escaped = wt::zip_of({
        {"word/header1.xml", header_with(R"(<w:p/>)")},
        {"word/header3.xml", header_with(R"(<v:textpath string="A &amp; &quot;B&quot; &amp;lt; &apos;"/>)")},
    });
    EXPECT_EQ(read_watermark_text(escaped), "A & \"B\" &lt; &apos;");
    EXPECT_EQ(read_watermark_text(wt::zip_of({{"word/header1.xml", header_with("<w:p/>")}})), std::nullopt);
    EXPECT_EQ(read_watermark_text("not a zip"), std::nullopt);
}

TEST(SettingsReaders, WatermarkStyleDiffersFromTheTemplate) {
    struct Case {
        std::string shape;
        std::optional<WatermarkStyle> expected;
    };
    const auto shape = [](std::string_view attrs, std::string_view inner) {
        return "<v:shape id=\"x\" " + std::string(attrs) + ">" + std::string(inner) +
               "<v:textpath style=\"font-family:&quot;Calibri&quot;;font-size:1pt\" string=\"T\"/></v:shape>";
    };
    constexpr std::string_view kRotated = R"(style="rotation:315")";
    const std::string half = R"(<v:fill opacity=".5"/>)";
    const std::vector<Case> cases = {
        {shape(R"(style="rotation:315" fillcolor="silver")", half), std::nullopt},
        {shape(R"(style="rotation:315" fillcolor="#c0c0c0")", half), std::nullopt},
        {shape(R"(style="rotation:315" fillcolor="#ff0000")", half), WatermarkStyle{.font_family = {}, .color = "FF0000", .opacity_pct = {}, .horizontal = false}},
        {shape(R"(style="rotation:315" fillcolor="##00ff00")", half), WatermarkStyle{.font_family = {}, .color = "00FF00", .opacity_pct = {}, .horizontal = false}},
        {shape(kRotated, R"(<v:fill opacity="32768f"/>)"), std::nullopt},
        {shape(kRotated, R"(<v:fill opacity="0.25"/>)"), WatermarkStyle{.font_family = {}, .color = {}, .opacity_pct = 25, .horizontal = false}},
        {shape(kRotated, R"(<v:fill opacity="1.7"/>)"), WatermarkStyle{.font_family = {}, .color = {}, .opacity_pct = 100, .horizontal = false}},
        {shape(kRotated, ""), WatermarkStyle{.font_family = {}, .color = {}, .opacity_pct = 100, .horizontal = false}},
        {shape(R"(style="rotation:-45")", half), std::nullopt},
        {shape("", half), WatermarkStyle{.font_family = {}, .color = {}, .opacity_pct = {}, .horizontal = true}},
        {R"(<v:shape id="x" style="rotation:315"><v:fill opacity=".5"/><v:textpath style="font-family:'Arial Black';font-size:1pt" string="T"/></v:shape>)",
         WatermarkStyle{.font_family = "Arial Black", .color = {}, .opacity_pct = {}, .horizontal = false}},
        {R"(<v:shape id="x" style="rotation:315"><v:fill opacity=".5"/><v:textpath style="font-family:&quot;CALIBRI&quot;" string="T"/></v:shape>)",
         std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string package = wt::zip_of({{"word/header1.xml", header_with("<w:p><w:r><w:pict>" + c.shape + "</w:pict></w:r></w:p>")}});
        EXPECT_EQ(parse_watermark_vml(package), c.expected) << c.shape;
    }
}

TEST(SettingsReaders, HyphenationAndSwitches) {
    const auto h = [](bool automatic, std::optional<std::int32_t> zone, bool caps, bool auto_present, bool caps_present) {
        return DocumentHyphenation{automatic, zone, caps, auto_present, caps_present};
    };
    const std::vector<std::pair<std::string, std::optional<DocumentHyphenation>>> hyphenation = {
        {R"(<w:hyphenationZone w:val="357"/>)", h(false, 357, false, false, false)},
        {R"(<w:autoHyphenation w:val="false"/>)", h(false, {}, false, true, false)},
        {R"(<w:autoHyphenation/><w:doNotHyphenateCaps w:val="off"/>)", h(true, {}, true, true, true)},
        {R"(<w:autoHyphenation w:val="0"/><w:hyphenationZone w:val="-5"/>)", h(false, -5, false, true, false)},
        {R"(<w:autoHyphenationX/><w:consecutiveHyphenLimit w:val="2"/>)", std::nullopt},
        {R"(<w:hyphenationZone w:val="x"/>)", std::nullopt},
    };
    for (const auto& [children, expected] : hyphenation) {
        EXPECT_EQ(parse_hyphenation_settings(settings_xml(children)), expected) << children;
    }

    const std::vector<std::pair<std::string, bool>> recommended = {
        {R"(<w:writeProtection w:recommended="on"/>)", true},  {R"(<w:writeProtection w:recommended="1"/>)", true},
        {R"(<w:writeProtection w:recommended="0"/>)", false},  {R"(<w:writeProtection w:recommended='1'/>)", false},
        {R"(<w:writeProtection/>)", false},                      {R"(<w:writeProtectionX w:recommended="1"/>)", false},
    };
    for (const auto& [children, expected] : recommended) {
        EXPECT_EQ(write_protection_recommended(settings_xml(children)), expected) << children;
    }
    const std::vector<std::pair<std::string, bool>> even_odd = {
        {R"(<w:evenAndOddHeaders/>)", true},           {R"(<w:evenAndOddHeaders w:val="1"/>)", true},
        {R"(<w:evenAndOddHeaders w:val="0"/>)", false}, {R"(<w:evenAndOddHeaders w:val="false"/>)", false},
        {R"(<w:evenAndOddHeadersX/>)", false},          {"", false},
    };
    for (const auto& [children, expected] : even_odd) {
        EXPECT_EQ(even_and_odd_headers_on(settings_xml(children)), expected) << children;
    }
}

TEST(SettingsReaders, OpenedDocumentCarriesEverySetting) {
    const std::string settings = settings_xml(
        R"(<w:writeProtection w:recommended="true"/><w:documentProtection w:edit="comments" w:enforcement="1"/>)"
        R"(<w:autoHyphenation/><w:evenAndOddHeaders/>)");
    std::string document = wt::document_xml(R"(<w:p><w:r><w:t>x</w:t></w:r></w:p><w:sectPr><w:cols w:num="2"/></w:sectPr>)");
    document.replace(document.find("<w:body>"), 8, R"(<w:background w:color="ff0000"/><w:body>)");
    const std::string package = wt::zip_of({
        {"[Content_Types].xml", "<Types/>"},
        {"_rels/.rels", wt::relationships(wt::relationship("rId1", "officeDocument", "word/document.xml"))},
        {"word/document.xml", document},
        {"word/settings.xml", settings},
        {"word/header1.xml", header_with(R"(<w:p><w:r><w:pict><v:shape id="a" style="rotation:315" fillcolor="#C0C0C0"><v:fill opacity=".5"/><v:textpath string="RASCUNHO"/></v:shape></w:pict></w:r></w:p>)")},
    });
    auto parsed = reader::parse_docx(package);
    ASSERT_TRUE(parsed) << parsed.error();
    const Document& d = parsed->document;
    ASSERT_TRUE(d.protection);
    EXPECT_EQ(d.protection->edit, ProtectionEdit::Comments);
    EXPECT_TRUE(d.read_only_recommended);
    EXPECT_TRUE(d.even_and_odd_headers);
    ASSERT_TRUE(d.hyphenation);
    EXPECT_TRUE(d.hyphenation->auto_hyphenation);
    EXPECT_EQ(d.columns, 2U);
    EXPECT_EQ(d.page_background, "FF0000");
    EXPECT_EQ(d.watermark, "RASCUNHO");
    EXPECT_EQ(d.watermark_style, std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Settings writers

TEST(SettingsWriter, ChildrenGoBeforeTheirSchemaSuccessors) {
    struct Case {
        std::string settings;
        std::string name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"<w:settings><w:zoom/><w:defaultTabStop/><w:compat/></w:settings>", "<w:evenAndOddHeaders",
         "<w:settings><w:zoom/><w:defaultTabStop/><E/><w:compat/></w:settings>"},
        {"<w:settings><w:zoom/><w14:docId/></w:settings>", "<w:evenAndOddHeaders",
         "<w:settings><w:zoom/><E/><w14:docId/></w:settings>"},
        {"<w:settings><w:zoom/></w:settings>", "<w:evenAndOddHeaders", "<w:settings><w:zoom/><E/></w:settings>"},
        {"<w:settings><w:zoom/><w:defaultTabStop/></w:settings>", "<w:documentProtection",
         "<w:settings><w:zoom/><E/><w:defaultTabStop/></w:settings>"},
        // An element whose name only begins like a successor's is no successor.
        {"<w:settings><w:compatX/></w:settings>", "<w:evenAndOddHeaders", "<w:settings><w:compatX/><E/></w:settings>"},
        {R"(<w:settings a="1"/>)", "<w:autoHyphenation", R"(<w:settings a="1"><E/></w:settings>)"},
        {"<w:document/>", "<w:autoHyphenation", "<w:document/>"},
    };
    for (const Case& c : cases) EXPECT_EQ(insert_settings_child(c.settings, c.name, "<E/>"), c.expected) << c.settings;
}

TEST(SettingsWriter, ProtectionElementRewrite) {
    const DocumentProtection kept{.edit = ProtectionEdit::TrackedChanges, .enforced = true,
                                  .raw_attrs = R"(w:hash="abc" w:salt="def" w:x='1')", .set_password = {}};
    EXPECT_EQ(document_protection_element(kept, ""),
              R"(<w:documentProtection w:edit="trackedChanges" w:enforcement="1" w:hash="abc" w:salt="def" w:x='1'/>)");

    // Unchanged input, unchanged text: what the reader took apart the writer puts back.
    const std::string original = settings_xml(
        R"(<w:zoom/><w:documentProtection w:edit="readOnly" w:enforcement="1" w:cryptSpinCount="10" w:hash="h"/><w:defaultTabStop/>)");
    const auto read = protection::protection_from_attributes(R"(w:edit="readOnly" w:enforcement="1" w:cryptSpinCount="10" w:hash="h")");
    EXPECT_EQ(set_document_protection_in_settings(original, read, ""), original);
    EXPECT_EQ(set_document_protection_in_settings(original, std::nullopt, ""),
              settings_xml("<w:zoom/><w:defaultTabStop/>"));

    DocumentProtection fresh = kept;
    fresh.set_password = "segredo";
    const std::string salt = "0123456789abcdef";
    const std::string element = document_protection_element(fresh, salt);
    EXPECT_TRUE(element.starts_with(
        R"(<w:documentProtection w:edit="trackedChanges" w:enforcement="1" w:x="1" w:cryptProviderType="rsaFull" w:cryptAlgorithmClass="hash" w:cryptAlgorithmType="typeAny" w:cryptAlgorithmSid="14" w:cryptSpinCount="100000" w:hash=")"))
        << element;
    EXPECT_EQ(element.find("w:hash=\"abc\""), std::string::npos);
    EXPECT_NE(element.find("w:salt=\"MDEyMzQ1Njc4OWFiY2RlZg==\""), std::string::npos);
    const auto written = protection::protection_from_attributes(
        element.substr(std::string_view("<w:documentProtection").size(),
                       element.size() - std::string_view("<w:documentProtection").size() - 2));
    EXPECT_EQ(protection::verify_protection_password(written, "segredo"), protection::PasswordVerdict::Right);
    EXPECT_EQ(protection::verify_protection_password(written, "Segredo"), protection::PasswordVerdict::Wrong);

    // Inserted in schema order when the part has none.
    EXPECT_EQ(set_document_protection_in_settings(settings_xml("<w:zoom/><w:defaultTabStop/>"),
                                                  DocumentProtection{}, ""),
              settings_xml(R"(<w:zoom/><w:documentProtection w:edit="readOnly" w:enforcement="0"/><w:defaultTabStop/>)"));
}

TEST(SettingsWriter, ProtectionStageOnPackages) {
    const std::string plain = wt::package("<w:p/>", "", {{"word/settings.xml", settings_xml("<w:zoom/>")}});
    const auto unchanged = apply_document_protection(plain, std::nullopt, "");
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(*unchanged, plain);

    DocumentProtection with_password{.edit = ProtectionEdit::ReadOnly, .enforced = true, .raw_attrs = "", .set_password = "x"};
    const auto first_salt = protection_salt();
    const auto second_salt = protection_salt();
    ASSERT_TRUE(first_salt && second_salt);
    EXPECT_EQ(first_salt->size(), kProtectionSaltSize);
    const auto a = apply_document_protection(plain, with_password, *first_salt);
    const auto b = apply_document_protection(plain, with_password, *second_salt);
    ASSERT_TRUE(a && b);
    const auto read_a = protection::read_document_protection(*a);
    const auto read_b = protection::read_document_protection(*b);
    ASSERT_TRUE(read_a && read_b);
    EXPECT_NE(read_a->raw_attrs, read_b->raw_attrs);
    EXPECT_EQ(protection::verify_protection_password(*read_a, "x"), protection::PasswordVerdict::Right);

    // Without a settings part, one is added and named by the main part and the content types.
    const std::string bare = wt::zip_of({{"[Content_Types].xml", "<Types></Types>"},
                                         {"word/document.xml", wt::document_xml("<w:p/>")},
                                         {"word/_rels/document.xml.rels", wt::relationships(wt::relationship("rIdHF1", "styles", "styles.xml"))}});
    const auto added = apply_document_protection(bare, DocumentProtection{}, "");
    ASSERT_TRUE(added);
    EXPECT_EQ(entry_names(*added).back(), "word/settings.xml");
    EXPECT_NE(entry(*added, "word/settings.xml")->find(R"(<w:documentProtection w:edit="readOnly" w:enforcement="0"/></w:settings>)"),
              std::string::npos);
    EXPECT_NE(entry(*added, "word/_rels/document.xml.rels")->find(R"(Id="rIdHF2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml")"),
              std::string::npos);
    EXPECT_NE(entry(*added, "[Content_Types].xml")->find(R"(PartName="/word/settings.xml")"), std::string::npos);
}

TEST(SettingsWriter, Hyphenation) {
    const DocumentHyphenation full{true, 357, false, true, true};
    struct Case {
        std::string children;
        std::optional<DocumentHyphenation> model;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"(<w:autoHyphenation/><w:hyphenationZone w:val="357"/>)", std::nullopt, ""},
        {R"(<w:zoom/><w:defaultTabStop w:val="708"/><w:consecutiveHyphenLimit w:val="2"/><w:compat/>)", full,
         R"(<w:zoom/><w:defaultTabStop w:val="708"/><w:autoHyphenation/><w:consecutiveHyphenLimit w:val="2"/><w:hyphenationZone w:val="357"/><w:doNotHyphenateCaps w:val="false"/><w:compat/>)"},
        {R"(<w:autoHyphenation></w:autoHyphenation><w:compat/>)", DocumentHyphenation{false, -5, false, false, false},
         R"(<w:hyphenationZone w:val="-5"/><w:compat/>)"},
        {R"(<w:autoHyphenation/>)", DocumentHyphenation{false, {}, false, false, false}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(write_hyphenation_settings(settings_xml(c.children), c.model), settings_xml(c.expected)) << c.children;
    }

    const std::string ordered = wt::package("<w:p/>", "", {{"word/settings.xml", settings_xml(
        R"(<w:defaultTabStop/><w:autoHyphenation/><w:hyphenationZone w:val="357"/><w:doNotHyphenateCaps w:val="false"/>)")}});
    const auto same = apply_hyphenation_settings(ordered, full);
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, ordered);
    // The same settings written another way are left as they are.
    const std::string spelled = wt::package("<w:p/>", "", {{"word/settings.xml", settings_xml(
        R"(<w:doNotHyphenateCaps w:val="0"/><w:autoHyphenation w:val="true"/><w:hyphenationZone w:val="+357"/>)")}});
    EXPECT_EQ(apply_hyphenation_settings(spelled, full).value(), spelled);
    const std::string nothing = wt::package("<w:p/>", "", {{"word/settings.xml", settings_xml("<w:zoom/>")}});
    EXPECT_EQ(apply_hyphenation_settings(nothing, std::nullopt).value(), nothing);
}

TEST(SettingsWriter, EvenAndOddHeaders) {
    EXPECT_EQ(set_even_and_odd_headers_in_settings(settings_xml(R"(<w:evenAndOddHeaders w:val="0"/><w:compat/>)"), true),
              settings_xml("<w:evenAndOddHeaders/><w:compat/>"));
    EXPECT_EQ(set_even_and_odd_headers_in_settings(settings_xml(R"(<w:evenAndOddHeaders/><w:zoom/><w:evenAndOddHeaders w:val="1"/>)"), false),
              settings_xml("<w:zoom/>"));
    EXPECT_EQ(set_even_and_odd_headers_in_settings(settings_xml("<w:evenAndOddHeadersX/>"), false),
              settings_xml("<w:evenAndOddHeadersX/>"));

    const std::string bare = wt::zip_of({{"word/document.xml", wt::document_xml("<w:p/>")}});
    EXPECT_EQ(set_even_and_odd_headers(bare, false).value(), bare);
    const auto on = set_even_and_odd_headers(bare, true);
    ASSERT_TRUE(on);
    EXPECT_EQ(entry_names(*on), (std::vector<std::string>{"word/document.xml", "word/settings.xml", "word/_rels/document.xml.rels"}));
    EXPECT_TRUE(even_and_odd_headers_enabled(*on));
    EXPECT_NE(entry(*on, "word/_rels/document.xml.rels")->find(R"(Id="rIdHF1")"), std::string::npos);
}

TEST(SettingsWriter, PageBackground) {
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> colours = {
        {"#ff0000", "FF0000"}, {" 00ff00 ", "00FF00"}, {"##abcdef", "ABCDEF"},
        {"red", {}},           {"fff", {}},            {"auto", {}}, {std::nullopt, {}},
    };
    for (const auto& [input, expected] : colours) EXPECT_EQ(normalized_background_color(input), expected);

    const std::string root = "<w:document " + std::string(kW) + ">";
    struct Case {
        std::string inner;
        std::optional<std::string> colour;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"<w:body/>", "FF0000", R"(<w:background w:color="FF0000"/><w:body/>)"},
        {R"(<w:background w:color="FFFF00"/><w:body/>)", std::nullopt, "<w:body/>"},
        {R"(<w:background w:color="FF0000"><v:background/></w:background><w:body/>)", "0000FF",
         R"(<w:background w:color="0000FF"/><w:body/>)"},
        {R"(<w:background w:themeColor="accent1"/><w:body/>)", "0000FF",
         R"(<w:background w:themeColor="accent1" w:color="0000FF"/><w:body/>)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set_page_background_in_document(root + c.inner + "</w:document>", c.colour),
                  root + c.expected + "</w:document>")
            << c.inner;
    }

    EXPECT_EQ(set_display_background_shape(settings_xml(R"(<w:displayBackgroundShape w:val="0"/>)"), true),
              settings_xml(R"(<w:displayBackgroundShape w:val="0"/>)"));
    EXPECT_EQ(set_display_background_shape(settings_xml("<w:displayBackgroundShape/><w:displayBackgroundShape/>"), false),
              settings_xml("<w:displayBackgroundShape/>"));

    const auto package = [&](std::string_view inner, std::string_view settings) {
        return wt::zip_of({{"word/document.xml", root + std::string(inner) + "</w:document>"},
                           {"word/settings.xml", settings_xml(settings)}});
    };
    const std::string set = package(R"(<w:background w:color="0000FF"/><w:body/>)", "<w:zoom/><w:displayBackgroundShape/>");
    EXPECT_EQ(apply_page_background(set, "0000ff").value(), set);
    const std::string themed = package(R"(<w:background w:color="0000ff" w:themeColor="accent1"/><w:body/>)",
                                       "<w:displayBackgroundShape/>");
    EXPECT_EQ(apply_page_background(themed, "0000FF").value(), themed);
    const std::string automatic = package(R"(<w:background w:color="auto"/><w:body/>)", "<w:displayBackgroundShape/>");
    EXPECT_EQ(apply_page_background(automatic, std::nullopt).value(), automatic);
    const auto coloured = apply_page_background(package("<w:body/>", "<w:zoom/><w:defaultTabStop/>"), "#ff0000");
    ASSERT_TRUE(coloured);
    EXPECT_EQ(entry(*coloured, "word/settings.xml"),
              settings_xml("<w:zoom/><w:displayBackgroundShape/><w:defaultTabStop/>"));
    EXPECT_EQ(page_background_color(*entry(*coloured, "word/document.xml")), "FF0000");
    const auto missing = apply_page_background(wt::zip_of({{"word/settings.xml", settings_xml("")}}), "FF0000");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), kMissingDocumentText);
}

TEST(SettingsWriter, ColumnsOfTheFinalSection) {
    const std::vector<std::tuple<std::string, std::uint32_t, std::string>> tags = {
        {R"(<w:cols w:space="720"/>)", 2, R"(<w:cols w:space="720" w:num="2"/>)"},
        {R"(<w:cols w:sep="1" w:space="720">)", 3, R"(<w:cols w:num="3" w:sep="1" w:space="720">)"},
        {R"(<w:cols/>)", 2, R"(<w:cols w:num="2"/>)"},
        {R"(<w:cols w:num='1'>)", 2, R"(<w:cols w:num="2">)"},
    };
    for (const auto& [tag, count, expected] : tags) EXPECT_EQ(set_cols_num(tag, count), expected) << tag;

    const std::string earlier = R"(<w:p><w:pPr><w:sectPr><w:cols w:num="1"/></w:sectPr></w:pPr></w:p>)";
    const std::vector<std::tuple<std::string, std::uint32_t, std::string>> bodies = {
        {earlier + "<w:sectPr/>", 5, earlier + R"(<w:sectPr><w:cols w:num="3"/></w:sectPr>)"},
        {"<w:sectPr/>", 1, "<w:sectPr/>"},
        {"<w:sectPr/>", 0, "<w:sectPr/>"},
        {R"(<w:sectPr><w:pgSz/><w:cols w:space="708"/></w:sectPr>)", 2,
         R"(<w:sectPr><w:pgSz/><w:cols w:space="708" w:num="2"/></w:sectPr>)"},
        {R"(<w:sectPr><w:pgSz/><w:sectPrChange><w:sectPr><w:cols w:num="1"/></w:sectPr></w:sectPrChange></w:sectPr>)", 2,
         R"(<w:sectPr><w:cols w:num="2"/><w:pgSz/><w:sectPrChange><w:sectPr><w:cols w:num="1"/></w:sectPr></w:sectPrChange></w:sectPr>)"},
    };
    for (const auto& [body, columns, expected] : bodies) {
        EXPECT_EQ(set_final_section_columns(wt::document_xml(body), columns), wt::document_xml(expected)) << body;
    }
}

TEST(SettingsWriter, WatermarkTemplate) {
    const std::string plain = watermark_paragraph_xml("Tom & \"Jerry\" <a> rotation:315; Calibri", std::nullopt);
    EXPECT_NE(plain.find(R"(string="Tom &amp; &quot;Jerry&quot; &lt;a> rotation:315; Calibri"/>)"), std::string::npos);
    EXPECT_NE(plain.find(R"(<v:fill opacity=".5"/>)"), std::string::npos);
    EXPECT_NE(plain.find(R"(fillcolor="#C0C0C0")"), std::string::npos);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 7);

    const auto styled = [](WatermarkStyle style) { return watermark_paragraph_xml("T", style); };
    const std::string base = watermark_paragraph_xml("T", std::nullopt);
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string out = base;
        out.replace(out.find(from), from.size(), to);
        return out;
    };
    EXPECT_EQ(styled({.font_family = {}, .color = {}, .opacity_pct = 5, .horizontal = false}),
              replaced(R"(opacity=".5")", R"(opacity=".05")"));
    EXPECT_EQ(styled({.font_family = {}, .color = {}, .opacity_pct = 250, .horizontal = false}),
              replaced(R"(<v:fill opacity=".5"/>)", ""));
    EXPECT_EQ(styled({.font_family = {}, .color = "#FF0000", .opacity_pct = {}, .horizontal = false}), base);
    EXPECT_EQ(styled({.font_family = {}, .color = "ff0000", .opacity_pct = {}, .horizontal = false}),
              replaced("#C0C0C0", "#FF0000"));
    EXPECT_EQ(styled({.font_family = {}, .color = {}, .opacity_pct = {}, .horizontal = true}),
              replaced("rotation:315;", ""));
    EXPECT_EQ(styled({.font_family = "A&B", .color = {}, .opacity_pct = {}, .horizontal = false}),
              replaced("&quot;Calibri&quot;", "&quot;A&amp;B&quot;"));

    // What the writer wrote reads back as the same text and no style.
    const std::string package = wt::zip_of({{"word/header1.xml", header_with(plain)}});
    EXPECT_EQ(read_watermark_text(package), "Tom & \"Jerry\" <a> rotation:315; Calibri");
    EXPECT_EQ(parse_watermark_vml(package), std::nullopt);

    const std::string kept = R"(<w:p><w:r><w:pict><v:textpath string="logo"/></w:pict></w:r></w:p>)";
    const std::string gone = R"(<w:p w:rsidR="1"><w:pPr/><w:r><w:pict><v:shape id="PowerPlusWaterMarkObject"><v:textpath string="x"/></v:shape></w:pict></w:r></w:p>)";
    EXPECT_EQ(strip_watermark_paragraphs(kept + gone + base + kept), kept + kept);
}

TEST(SettingsWriter, WatermarkAndColumnsStage) {
    const std::string bare = wt::zip_of({{"[Content_Types].xml", "<Types></Types>"},
                                         {"word/document.xml", wt::document_xml("<w:p/><w:sectPr/>")}});
    const auto once = apply_watermark_and_columns(bare, "RASCUNHO", std::nullopt, 2);
    ASSERT_TRUE(once);
    EXPECT_EQ(entry_names(*once), (std::vector<std::string>{"[Content_Types].xml", "word/document.xml",
                                                            "word/header1.xml", "word/_rels/document.xml.rels"}));
    EXPECT_EQ(*entry(*once, "word/document.xml"),
              wt::document_xml(R"(<w:p/><w:sectPr><w:headerReference w:type="default" r:id="rIdWmHeader1"/><w:cols w:num="2"/></w:sectPr>)"));
    EXPECT_NE(entry(*once, "[Content_Types].xml")->find("/word/header1.xml"), std::string::npos);
    const auto twice = apply_watermark_and_columns(*once, "RASCUNHO", std::nullopt, 2);
    ASSERT_TRUE(twice);
    const std::string header = *entry(*twice, "word/header1.xml");
    EXPECT_EQ(header.find("WordPictureWatermark"), header.rfind("WordPictureWatermark"));
    EXPECT_EQ(*entry(*twice, "word/document.xml"), *entry(*once, "word/document.xml"));

    // A relationship that already reaches header1.xml is the one the reference names.
    const std::string targeted = wt::zip_of({{"word/document.xml", wt::document_xml("<w:sectPr></w:sectPr>")},
                                             {"word/_rels/document.xml.rels", wt::relationships(wt::relationship("rId4", "header", "header1.xml"))}});
    const auto named = apply_watermark_and_columns(targeted, "X", std::nullopt, 1);
    ASSERT_TRUE(named);
    EXPECT_NE(entry(*named, "word/document.xml")->find(R"(r:id="rId4")"), std::string::npos);
    EXPECT_EQ(*entry(*named, "word/_rels/document.xml.rels"), wt::relationships(wt::relationship("rId4", "header", "header1.xml")));

    EXPECT_EQ(apply_watermark_and_columns("not a zip", std::nullopt, std::nullopt, 1).value(), "not a zip");
    const std::string headed = wt::zip_of({{"word/header1.xml", "<w:hdr " + std::string(kW) + "/>"}});
    const auto header_only = apply_watermark_and_columns(headed, "X", std::nullopt, 1);
    ASSERT_TRUE(header_only);
    EXPECT_NE(entry(*header_only, "word/header1.xml")->find(R"(xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o=)"),
              std::string::npos);
    const auto no_document = apply_watermark_and_columns(wt::zip_of({{"a", "b"}}), "X", std::nullopt, 1);
    ASSERT_FALSE(no_document);
    EXPECT_EQ(no_document.error(), kMissingDocumentText);
}

}  // namespace
}  // namespace ondrel::docs::sections
