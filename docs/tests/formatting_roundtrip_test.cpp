// Formatting the model keeps only raw comes back from open and save: paragraph and run property
// children, borders, shading, tab stops, drop caps and tracked formatting changes, paragraph by
// paragraph, in a package the linter accepts.
#include <gtest/gtest.h>

#include <set>

#include "core/zip/archive.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/reader/raw_fixups.hpp"
#include "docs/reader/raw_paragraph_walk.hpp"
#include "docs/passes/borders_shading.hpp"
#include "docs/passes/drop_cap_frames.hpp"
#include "docs/passes/format_change.hpp"
#include "docs/passes/page_fields.hpp"
#include "docs/passes/ppr_sequence.hpp"
#include "docs/passes/revision_ids.hpp"
#include "docs/passes/run_rpr_extras.hpp"
#include "docs/passes/tab_stops_writer.hpp"
#include "core/text/utf8.hpp"
#include "package_lint.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs {
namespace {

std::string main_part(std::string_view package) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return {};
    auto bytes = read_docx_entry(*archive, "word/document.xml");
    return bytes ? *bytes : std::string();
}

// The child elements of the first `element` (w:pPr or w:rPr) of a slice, as texts.
std::multiset<std::string> property_children(std::string_view xml, std::string_view element) {
    std::multiset<std::string> out;
    const std::string open = "<" + std::string(element);
    const auto at = xml.find(open + ">");
    if (at == std::string_view::npos) return out;
    const std::string close = "</" + std::string(element) + ">";
    std::size_t i = at + open.size() + 1;
    std::size_t depth = 0;
    std::size_t start = i;
    while (i < xml.size()) {
        if (depth == 0 && xml.substr(i).starts_with(close)) break;
        if (xml[i] != '<') {
            ++i;
            continue;
        }
        const auto gt = xml.find('>', i);
        const bool closing = xml[i + 1] == '/';
        const bool self_closing = xml[gt - 1] == '/';
        if (depth == 0) start = i;
        if (closing) --depth;
        if (!closing && !self_closing) ++depth;
        i = gt + 1;
        if (depth == 0) out.insert(std::string(xml.substr(start, i - start)));
    }
    return out;
}

// Each paragraph's property children, then each run's, paragraph by paragraph.
std::vector<std::vector<std::multiset<std::string>>> properties_by_paragraph(std::string_view document_xml) {
    const reader::RawParagraphIndex index = reader::index_raw_paragraphs(document_xml);
    std::vector<std::vector<std::multiset<std::string>>> out;
    for (const auto* list : {&index.body, &index.list, &index.cell}) {
        for (const std::string_view paragraph : *list) {
            std::vector<std::multiset<std::string>> sets = {property_children(paragraph, "w:pPr")};
            for (std::size_t at = paragraph.find("<w:r>"); at != std::string_view::npos;
                 at = paragraph.find("<w:r>", at + 1)) {
                sets.push_back(property_children(paragraph.substr(at, paragraph.find("</w:r>", at) - at), "w:rPr"));
            }
            out.push_back(std::move(sets));
        }
    }
    return out;
}

constexpr std::string_view kBody =
    R"(<w:p><w:pPr><w:keepNext/><w:pBdr><w:top w:val="single" w:sz="4" w:space="1" w:color="FF0000"/>)"
    R"(<w:bottom w:val="double" w:sz="6" w:space="0" w:color="auto" w:shadow="1"/></w:pBdr>)"
    R"(<w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/><w:tabs><w:tab w:val="right" w:pos="9360" w:leader="dot"/>)"
    R"(<w:tab w:val="center" w:pos="4680"/></w:tabs><w:bidi/><w:spacing w:before="120" w:after="240"/></w:pPr>)"
    R"(<w:r><w:rPr><w:smallCaps/><w:spacing w:val="20"/><w:shd w:val="clear" w:color="auto" w:fill="00FF00"/>)"
    R"(<w:lang w:val="pt-BR"/></w:rPr><w:t>Olá</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:framePr w:dropCap="drop" w:lines="3" w:wrap="around" w:vAnchor="text" w:hAnchor="margin"/></w:pPr>)"
    R"(<w:r><w:t>Capitular</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:keepLines/><w:pPrChange w:id="7" w:author="Ana" w:date="2024-01-01T00:00:00Z"><w:pPr/></w:pPrChange></w:pPr>)"
    R"(<w:r><w:t>antes </w:t></w:r><w:r><w:rPr><w:caps/><w:rPrChange w:id="9" w:author="Ana"><w:rPr/></w:rPrChange></w:rPr>)"
    R"(<w:t>mudou</w:t></w:r></w:p>)"
    R"(<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc>)"
    R"(<w:p><w:pPr><w:widowControl w:val="0"/></w:pPr><w:r><w:rPr><w:shd w:val="pct25" w:color="000000" w:fill="auto"/>)"
    R"(<w:kern w:val="28"/></w:rPr><w:t>célula</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
    R"(<w:p><w:pPr><w:pStyle w:val="ListBullet"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>)"
    R"(<w:keepNext/><w:jc w:val="center"/></w:pPr><w:r><w:t>item</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:rPr><w:rtl/></w:rPr><w:t>fim</w:t></w:r></w:p>)";

constexpr std::string_view kNumbering =
    R"(<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>)"
    R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>)";

TEST(FormattingRoundTrip, PropertyElementsSurviveOpenAndSaveParagraphByParagraph) {
    const std::string source =
        wml::testing::package(kBody, wml::testing::relationship("rIdN", "numbering", "numbering.xml"),
                              {{"word/numbering.xml", std::string(kNumbering)}});
    auto parsed = reader::parse_docx(source);
    ASSERT_TRUE(parsed) << parsed.error();
    auto saved = api::write_docx(parsed->document, std::nullopt, nullptr);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(docs::testing::lint_package(*saved), std::vector<std::string>{});

    const std::string before = main_part(source);
    const std::string after = main_part(*saved);
    for (const std::string_view marker : {"__PSHD", "__RSHD", "__RPRX", "__TABSTOP", "__DROPCAP"}) {
        EXPECT_EQ(after.find(marker), std::string::npos) << marker;
    }
    const auto expected = properties_by_paragraph(before);
    const auto got = properties_by_paragraph(after);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i], expected[i]) << "paragraph " << i << "\n" << after;
    }
}

std::string entry(std::string_view package, std::string_view name) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return {};
    auto bytes = read_docx_entry(*archive, name);
    return bytes ? *bytes : std::string();
}

TEST(FormattingRoundTrip, FooterPageTokensAndFooterRevisions) {
    Document document;
    // A tracked paragraph mark kept raw carries id 1, as does the writer's first insertion.
    document.blocks = {Block{Paragraph{.runs = {docs::Run{.text = "corpo"}},
                                       .ppr_extras_xml = R"(<w:rPr><w:ins w:id="1" w:author="A" w:date="2024-01-01T00:00:00Z"/></w:rPr>)"}}};
    // The footer's own property markers are replaced there too, never left as text.
    const Shading grey{.fill = "CCCCCC"};
    document.footers = {Block{Paragraph{.runs = {docs::Run{.text = "{PAGE} de {NUMPAGES}", .revision = Revision{.author = "B"},
                                                           .shading = grey, .rpr_extras_xml = "<w:smallCaps/>"}},
                                        .shading = grey,
                                        .tab_stops = {TabStop{.position_twips = 720}}}}};
    auto saved = api::write_docx(document, std::nullopt, nullptr);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(docs::testing::lint_package(*saved), std::vector<std::string>{});
    std::string footer;
    if (auto archive = zip::Archive::open_view(*saved)) {
        for (const zip::Entry& e : archive->entries()) {
            if (e.name.starts_with("word/footer")) footer = entry(*saved, e.name);
        }
    }
    EXPECT_NE(footer.find(R"(<w:fldSimple w:instr="PAGE">)"), std::string::npos) << footer;
    EXPECT_NE(footer.find(R"(<w:fldSimple w:instr="NUMPAGES">)"), std::string::npos) << footer;
    EXPECT_EQ(footer.find("{PAGE}"), std::string::npos);
    for (const std::string_view marker : {"__PSHD", "__RSHD", "__RPRX", "__TABSTOP"}) {
        EXPECT_EQ(footer.find(marker), std::string::npos) << marker << "\n" << footer;
    }
    EXPECT_NE(footer.find("<w:smallCaps/>"), std::string::npos);
    EXPECT_NE(footer.find(R"(<w:tab w:val="start" w:pos="720"/>)"), std::string::npos);
    const std::string body = entry(*saved, "word/document.xml");
    const auto id_of = [](std::string_view xml) {
        const auto at = xml.find("<w:ins w:id=\"");
        return at == std::string_view::npos ? std::string() : std::string(xml.substr(at + 13, xml.find('"', at + 13) - at - 13));
    };
    EXPECT_FALSE(id_of(body).empty());
    EXPECT_FALSE(id_of(footer).empty());
    EXPECT_NE(id_of(body), id_of(footer));
}

// Every cut of a rich body (a part truncated anywhere) goes through the scans and the marker
// stages without reading past its end, and UTF-8 in gives UTF-8 out.
TEST(FormattingRoundTrip, TruncatedPartsAreHandled) {
    const std::string body = wml::testing::document_xml(
        std::string(kBody) +
        R"(<w:p><w:pPr><w:pPrChange w:id="1"/></w:pPr><w:r><w:t>__PSHD:0__ __RSHD:0__ __RPRX:0__ __TABSTOP:0__ __DROPCAP:2__ {PAGE}</w:t></w:r></w:p>)");
    const std::vector<writer::ParagraphPropertyEntry> entries = {{.shading = Shading{}, .extras_xml = "<w:keepNext/>"}};
    for (std::size_t cut = 0; cut <= body.size(); ++cut) {
        const std::string_view part = std::string_view(body).substr(0, cut);
        const reader::RawParagraphIndex index = reader::index_raw_paragraphs(part);
        Document document;
        document.blocks = {Block{Paragraph{.runs = {docs::Run{.text = "a"}}}}};
        reader::apply_main_part_scans(document.blocks, part);
        const auto anchors = passes::scan_format_changes(part);
        const std::string outputs[] = {
            passes::reinject_format_changes(part, anchors),
            passes::replace_shading_markers(part, entries, {Shading{}}),
            passes::replace_rpr_extras_markers(part, {"<w:caps/>"}),
            passes::replace_tab_stop_markers(part, {{TabStop{}}}),
            passes::replace_drop_cap_markers(part),
            passes::replace_page_tokens(part),
            passes::reorder_ppr_children(part).value_or(""),
        };
        if (!text::is_valid_utf8(part)) continue;  // a cut inside a character
        for (const std::string& out : outputs) {
            ASSERT_TRUE(text::is_valid_utf8(out)) << cut;
        }
        (void)passes::dedupe_revision_ids({part});
        (void)index;
    }
}

}  // namespace
}  // namespace ondrel::docs
