// Comparing two document models: what each alignment step appends to the body, the merged list,
// the fields of the result, and two .docx files compared through the document API.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "docs/api/save_docx.hpp"
#include "docs/compare/compare_files.hpp"
#include "docs/compare/document_comparison.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docx_reader_support.hpp"

namespace ondrel::docs::compare {
namespace {

using reader::testing::describe;

Block para(std::string text) { return Block{Paragraph{.runs = {docs::Run{.text = std::move(text)}}}}; }
Block heading(std::string text) { return Block{Heading{.level = 1, .runs = {docs::Run{.text = std::move(text)}}}}; }
Block image(std::string id) { return Block{Image{.source_path_in_zip = std::move(id), .image_id = "k", .width_emu = 1, .height_emu = 1}}; }
Block table(std::string cell_a, std::string cell_b) {
    return Block{Table{.rows = {TableRow{.cells = {TableCell{.blocks = {para(std::move(cell_a))}},
                                                    TableCell{.blocks = {para(std::move(cell_b))}}}}}}};
}
Block list(std::vector<std::string> items, std::uint64_t num_id) {
    List out{.kind = ListKind::Numbered, .num_id = num_id};
    for (auto& item : items) out.items.push_back(ListItem{.runs = {docs::Run{.text = std::move(item)}}});
    return Block{std::move(out)};
}

const RevisionStamp kComparisonStamp{.author = "R", .timestamp = "T"};

TEST(DocumentComparison, BodyShowsDifferencesAsMarks) {
    struct Case {
        const char* name;
        std::vector<Block> base;
        std::vector<Block> revised;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"identical bodies stay unmarked", {para("a b"), table("x", "y")}, {para("a b"), table("x", "y")},
         "P[a b] T[[P[x];P[y]]]"},
        {"empty base: everything inserted, pictures unmarked", {}, {para("novo"), image("m.png"), Block{SectionBreak{}}},
         "P[novo{ins:R@T}] I(m.png 1x1) S"},
        {"empty revised: markable blocks deleted, others dropped", {para("velho"), image("m.png"), list({"i"}, 1), table("x", "y"), Block{PageBreak{}}}, {},
         "P[velho{del:R@T}] L(numbered #1)[0:i{del:R@T}] T[[P[x{del:R@T}];P[y{del:R@T}]]]"},
        {"changed paragraph between unchanged ones", {para("um"), para("the black cat"), para("dois")},
         {para("um"), para("the white cat"), para("dois")},
         "P[um] P[the |black{del:R@T}|white{ins:R@T}| cat] P[dois]"},
        {"paragraph became a heading with the same text", {para("Título")}, {heading("Título")}, "H1[Título]"},
        {"paragraph became a heading with new text", {para("Velho título")}, {heading("Novo título")},
         "H1[Velho{del:R@T}|Novo{ins:R@T}| título]"},
        {"a table with one changed cell is replaced whole", {table("a", "b")}, {table("a", "c")},
         "T[[P[a{del:R@T}];P[b{del:R@T}]]] T[[P[a{ins:R@T}];P[c{ins:R@T}]]]"},
        {"a replaced picture shows only the new one", {image("old.png")}, {image("new.png")}, "I(new.png 1x1)"},
        {"a changed paragraph and table, too different to pair", {para("alfa beta"), table("a", "b")},
         {para("gama delta"), table("a", "c")},
         "P[alfa beta{del:R@T}] T[[P[a{del:R@T}];P[b{del:R@T}]]] P[gama delta{ins:R@T}] T[[P[a{ins:R@T}];P[c{ins:R@T}]]]"},
        {"a changed paragraph and table, similar enough to pair the paragraph", {para("alfa beta gama"), table("a", "b")},
         {para("alfa beta delta"), table("a", "c")},
         "P[alfa beta |gama{del:R@T}|delta{ins:R@T}] T[[P[a{del:R@T}];P[b{del:R@T}]]] T[[P[a{ins:R@T}];P[c{ins:R@T}]]]"},
        {"a list and a paragraph with the same words never pair", {list({"um dois"}, 1)}, {para("um dois")},
         "L(numbered #1)[0:um dois{del:R@T}] P[um dois{ins:R@T}]"},
        {"one list item reworded, one removed", {list({"primeiro", "segundo item", "terceiro"}, 1)},
         {list({"primeiro", "segundo elemento"}, 2)},
         "L(numbered #2)[0:primeiro;0:segundo |item{del:R@T}|elemento{ins:R@T};0:terceiro{del:R@T}]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(build_comparison_document(c.base, c.revised, kComparisonStamp)), c.expected);
    }
}

TEST(DocumentComparison, ChangedParagraphTakesRevisedPropertiesAndPlainRuns) {
    Paragraph revised{.runs = {docs::Run{.text = "novo ", .bold = true}, docs::Run{.text = "texto", .italic = true}},
                      .alignment = ParagraphAlignment::Center,
                      .style_id = "Citação",
                      .bookmarks = {BookmarkMarker{BookmarkStart{1, "marca"}, 0}}};
    Paragraph base{.runs = {docs::Run{.text = "velho texto", .underline = true}}, .style_id = "Normal"};
    const auto body = build_comparison_document({Block{base}}, {Block{revised}}, kComparisonStamp);
    ASSERT_EQ(body.size(), 1U);
    const auto& out = std::get<Paragraph>(body[0].value);
    EXPECT_EQ(out.style_id, "Citação");
    EXPECT_EQ(out.alignment, ParagraphAlignment::Center);
    EXPECT_TRUE(out.bookmarks.empty());
    EXPECT_EQ(describe(body), "P(Citação)^1[velho{del:R@T}|novo{ins:R@T}| texto]");

    // Formatting alone is no change: the revised paragraph comes through with its runs.
    Paragraph reformatted = base;
    reformatted.runs[0].bold = true;
    EXPECT_EQ(build_comparison_document({Block{base}}, {Block{reformatted}}, kComparisonStamp), std::vector<Block>{Block{reformatted}});
}

TEST(DocumentComparison, UnchangedBlocksBetweenDistantEditsKeepTheirFormatting) {
    // 2,100 blocks: too many for exact anchors, so everything between the two edits is paired
    // one for one.
    std::vector<Block> base;
    for (int i = 0; i < 2100; ++i) {
        base.push_back(Block{Paragraph{.runs = {docs::Run{.text = "linha " + std::to_string(i), .bold = true}},
                                       .bookmarks = {BookmarkMarker{BookmarkStart{1, "m"}, 0}}}});
    }
    base.push_back(list({"um", "dois"}, 1));
    std::vector<Block> revised = base;
    std::get<Paragraph>(revised[0].value).runs[0].text = "linha zero";
    std::get<List>(revised.back().value).items[1].runs[0].text = "três";
    const auto body = build_comparison_document(base, revised, kComparisonStamp);
    ASSERT_EQ(body.size(), revised.size());
    EXPECT_EQ(describe({body[0]}), "P[linha |0{del:R@T}|zero{ins:R@T}]");
    for (std::size_t i = 1; i < 2100; ++i) {
        if (body[i] != revised[i]) {
            ADD_FAILURE() << "bloco " << i << ": " << describe({body[i]});
            break;
        }
    }
    EXPECT_EQ(describe({body.back()}), "L(numbered #1)[0:um;0:dois{del:R@T}|três{ins:R@T}]");
}

TEST(DocumentComparison, MarksAlreadyInTheInputs) {
    const Revision earlier{.type = RevisionType::Insertion, .author = "Antes"};
    Block kept{Paragraph{.runs = {docs::Run{.text = "igual", .revision = earlier}}}};
    Block gone{Paragraph{.runs = {docs::Run{.text = "sai", .revision = earlier}}}};
    Block added{Paragraph{.runs = {docs::Run{.text = "entra", .revision = Revision{.type = RevisionType::Deletion, .author = "Antes"}}}}};
    Block other{Paragraph{.runs = {docs::Run{.text = "outra", .revision = earlier}}}};
    // sai, entra and outra share no word: no pair, so a deletion and two insertions.
    EXPECT_EQ(describe(build_comparison_document({kept, gone}, {kept, added, other}, kComparisonStamp)),
              "P[igual{ins:Antes}] P[sai{del:R@T}] P[entra{ins:R@T}] P[outra{ins:R@T}]");
    // A changed paragraph gets new runs: the marks it had are gone.
    Block reworded{Paragraph{.runs = {docs::Run{.text = "sai já", .revision = earlier}}}};
    EXPECT_EQ(describe(build_comparison_document({gone}, {reworded}, kComparisonStamp)), "P[sai| já{ins:R@T}]");
}

TEST(DocumentComparison, ResultFieldsComeFromTheRevisedDocument) {
    Document base;
    base.blocks = {para("texto base")};
    base.numbering = {{1, {NumberingLevel{.format = "decimal"}}}, {7, {NumberingLevel{.format = "bullet"}}}};
    base.watermark = "BASE";
    Document revised;
    revised.blocks = {para("texto revisto")};
    revised.numbering = {{1, {NumberingLevel{.format = "lowerRoman"}}}};
    revised.watermark = "REVISTO";
    revised.protection = DocumentProtection{.edit = ProtectionEdit::ReadOnly, .enforced = true};
    revised.read_only_recommended = true;
    revised.format_changes = {FormatChangeAnchor{}};
    const Document base_before = base;
    const Document revised_before = revised;

    const Document result = compare_documents(base, revised, "Ana", std::nullopt);
    EXPECT_EQ(result.watermark, "REVISTO");
    ASSERT_EQ(result.numbering.size(), 2U);
    EXPECT_EQ(result.numbering.at(1).front().format, "lowerRoman");
    EXPECT_EQ(result.numbering.at(7).front().format, "bullet");
    EXPECT_FALSE(result.protection);
    EXPECT_FALSE(result.read_only_recommended);
    EXPECT_TRUE(result.format_changes.empty());
    // Without a time, no mark carries one.
    EXPECT_EQ(describe(result.blocks), "P[texto |base{del:Ana}|revisto{ins:Ana}]");
    EXPECT_EQ(base, base_before);
    EXPECT_EQ(revised, revised_before);
}

std::string package_of(std::vector<Block> blocks) {
    Document document;
    document.blocks = std::move(blocks);
    auto package = api::serialize_docx_for_autosave(document, std::nullopt, nullptr);
    EXPECT_TRUE(package.has_value());
    return package ? *package : std::string();
}

TEST(DocumentComparison, ComparesTwoFilesWithOneStamp) {
    ondrel::testing::TempDir dir;
    ondrel::testing::write_file(dir / "base.docx",
                                package_of({heading("Relatório"), para("O gato preto dorme."), para("Fim.")}));
    ondrel::testing::write_file(dir / "revisto.docx",
                                package_of({heading("Relatório"), para("O gato branco dorme."), para("Fim."),
                                            para("Nova linha.")}));
    const time::ManualClock clock(time::UtcTime{1741944413, 500'000'000});

    struct AuthorCase {
        std::optional<std::string_view> given;
        std::string recorded;
    };
    for (const AuthorCase& c : {AuthorCase{std::nullopt, "Comparação"}, AuthorCase{"", "Comparação"},
                                AuthorCase{"   ", "Comparação"}, AuthorCase{"  Daz  ", "Daz"}}) {
        SCOPED_TRACE(c.recorded);
        auto result = compare_docx_files(dir / "base.docx", dir / "revisto.docx", c.given, nullptr, clock);
        ASSERT_TRUE(result.has_value()) << result.error().message();
        const std::string mark = "@2025-03-14T09:26:53Z";
        EXPECT_EQ(describe(result->blocks),
                  "H1[Relatório] P[O gato |preto{del:" + c.recorded + mark + "}|branco{ins:" + c.recorded +
                      mark + "}| dorme.] P[Fim.] P[Nova linha.{ins:" + c.recorded + mark + "}]");
    }

    // The result saves with its marks, and the reader finds them again.
    auto result = compare_docx_files(dir / "base.docx", dir / "revisto.docx", "Ana", nullptr, clock);
    ASSERT_TRUE(result.has_value());
    auto saved = api::serialize_docx_for_autosave(*result, std::nullopt, nullptr);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    auto reread = reader::parse_docx(*saved);
    ASSERT_TRUE(reread.has_value()) << reread.error();
    EXPECT_EQ(describe(reread->document.blocks), describe(result->blocks));
}

TEST(DocumentComparison, AFileThatDoesNotOpenEndsTheComparison) {
    ondrel::testing::TempDir dir;
    ondrel::testing::write_file(dir / "ok.docx", package_of({para("texto")}));
    auto missing_base = compare_docx_files(dir / "nao-existe.docx", dir / "ok.docx", std::nullopt, nullptr);
    ASSERT_FALSE(missing_base.has_value());
    EXPECT_NE(missing_base.error().message().find("nao-existe.docx"), std::string::npos) << missing_base.error().message();

    ondrel::testing::write_file(dir / "lixo.docx", "isto não é um pacote");
    auto broken_revised = compare_docx_files(dir / "ok.docx", dir / "lixo.docx", std::nullopt, nullptr);
    ASSERT_FALSE(broken_revised.has_value());
    EXPECT_FALSE(broken_revised.error().message().empty());
}

}  // namespace
}  // namespace ondrel::docs::compare
