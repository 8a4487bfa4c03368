// Fields found by the raw scans and handed to the runs of the opened document.
#include <gtest/gtest.h>

#include "docs/reader/field_reader.hpp"
#include "docs/reader/parse_docx.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::reader {
namespace {

namespace wt = wml::testing;

std::string fld(std::string_view type) { return R"(<w:r><w:fldChar w:fldCharType=")" + std::string(type) + R"("/></w:r>)"; }
std::string instr(std::string_view text) {
    return R"(<w:r><w:instrText xml:space="preserve">)" + std::string(text) + "</w:instrText></w:r>";
}
std::string t(std::string_view text) { return R"(<w:r><w:t xml:space="preserve">)" + std::string(text) + "</w:t></w:r>"; }

TEST(FieldReader, SimpleFields) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const std::vector<std::pair<std::string, Pairs>> cases = {
        {R"(<w:fldSimple w:instr=" PAGE "/>)", {{" PAGE ", ""}}},
        {R"(<w:fldSimple w:instr=""><w:r><w:t>1</w:t></w:r></w:fldSimple>)", {}},
        {R"(<w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r><w:r><w:t xml:space="preserve">2 </w:t></w:r></w:fldSimple>)",
         {{"PAGE", "12 "}}},
        {R"(<w:fldSimple w:instr="IF &amp;lt; &quot;a&quot;"><w:r><w:t>a&amp;b</w:t></w:r></w:fldSimple>)",
         {{"IF &lt; \"a\"", "a&b"}}},
        {R"(<w:fldSimple w:instr="A"><w:r><w:t>x</w:t></w:r><w:fldSimple w:instr="B"><w:r><w:t>y</w:t></w:r></w:fldSimple></w:fldSimple>)",
         {{"A", "xy"}}},
        {R"(<w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r>)", {}},
    };
    for (const auto& [xml, expected] : cases) EXPECT_EQ(extract_simple_fields(xml), expected) << xml;
}

TEST(FieldReader, ComplexFields) {
    struct Case {
        std::string name;
        std::string paragraphs;
        bool keep_xe;
        std::vector<ScannedField> expected;
    };
    const std::vector<Case> cases = {
        {"nested IF around PAGE",
         "<w:p>" + fld("begin") + instr("IF ") + fld("begin") + instr("PAGE") + fld("separate") + t("3") + fld("end") +
             instr(" = 3 \"x\"") + fld("separate") + t("x") + fld("end") + "</w:p>",
         false,
         {{"PAGE", "3", 0}, {"IF  = 3 \"x\"", "x", 0}}},
        {"no result is dropped", "<w:p>" + fld("begin") + instr("DATE") + fld("end") + "</w:p>", false, {}},
        {"index entry without result kept only when asked",
         "<w:p>" + fld("begin") + instr(" XE \"termo\" ") + fld("end") + "</w:p>", true,
         {{" XE \"termo\" ", "", 0}}},
        {"index entry dropped in headers", "<w:p>" + fld("begin") + instr("XE \"t\"") + fld("end") + "</w:p>", false,
         {}},
        {"end without begin", "<w:p>" + fld("end") + t("a") + "</w:p>", false, {}},
        {"spanning paragraphs 3 to 5",
         "<w:p/><w:p/><w:p/><w:p>" + fld("begin") + instr("TOC") + fld("separate") + t("a") + "</w:p><w:p>" + t("b") +
             "</w:p><w:p>" + t("c") + fld("end") + "</w:p>",
         false,
         {{"TOC", "abc", 3}}},
        {"instruction entity decoded once",
         "<w:p>" + fld("begin") + instr("QUOTE &amp;lt;") + fld("separate") + t("&lt;") + fld("end") + "</w:p>", false,
         {{"QUOTE &lt;", "<", 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_complex_fields("<w:hdr>" + c.paragraphs + "</w:hdr>", "<w:hdr", "</w:hdr>", c.keep_xe),
                  c.expected)
            << c.name;
    }
}

TEST(FieldReader, HeaderSimpleFieldsCountEveryParagraph) {
    const std::string story = R"(<w:hdr><w:p/><w:tbl><w:tr><w:tc><w:p><w:fldSimple w:instr="PAGE"><w:r><w:t>2</w:t></w:r>)"
                              R"(</w:fldSimple></w:p></w:tc></w:tr></w:tbl></w:hdr>)";
    EXPECT_EQ(parse_simple_fields(story, "<w:hdr", "</w:hdr>"), (std::vector<ScannedField>{{"PAGE", "2", 1}}));
    EXPECT_TRUE(parse_simple_fields("<w:hdr><w:p/></w:hdr>", "<w:hdr", "</w:hdr>").empty());
}

TEST(FieldReader, PageFieldKinds) {
    const std::vector<std::pair<std::optional<std::string>, std::optional<PageFieldKind>>> cases = {
        {std::nullopt, std::nullopt},
        {" page \\* roman", PageFieldKind::Page},
        {"NUMPAGES", PageFieldKind::NumPages},
        {"SectionPages", PageFieldKind::SectionPages},
        {"PAGEREF x", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& [instruction, kind] : cases) EXPECT_EQ(page_field_kind(instruction), kind) << instruction.value_or("-");
}

// (text, field_instr) of the runs of each paragraph of the opened body.
std::vector<std::vector<std::pair<std::string, std::string>>> field_runs_after_open(std::string_view body) {
    std::vector<std::vector<std::pair<std::string, std::string>>> out;
    auto parsed = parse_docx(wt::package(body));
    if (!parsed) return out;
    for (const Block& block : parsed->document.blocks) {
        const auto* p = std::get_if<Paragraph>(&block.value);
        if (p == nullptr) continue;
        auto& row = out.emplace_back();
        for (const Run& run : p->runs) row.emplace_back(run.text, run.field_instr.value_or(""));
    }
    return out;
}

TEST(FieldReader, OpenPutsFieldsOnRuns) {
    using Rows = std::vector<std::vector<std::pair<std::string, std::string>>>;
    const std::string page_field = R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>7</w:t></w:r></w:fldSimple>)";
    const std::vector<std::tuple<std::string, std::string, Rows>> cases = {
        {"simple field result run", "<w:p>" + t("Página ") + page_field + "</w:p>",
         {{{"Página ", ""}, {"7", " PAGE "}}}},
        {"field in a table cell gives nothing",
         "<w:tbl><w:tr><w:tc><w:p>" + page_field + "</w:p></w:tc></w:tr></w:tbl><w:p>" + t("a") + "</w:p>",
         {{{"a", ""}}}},
        {"index entry on the first empty run",
         "<w:p>" + t("termo") + fld("begin") + instr(" XE \"termo\" ") + fld("end") + "</w:p><w:p>" + page_field + "</w:p>",
         {{{"termo", ""}, {"", "XE \"termo\""}, {"", ""}, {"", ""}}, {{"7", " PAGE "}}}},
    };
    for (const auto& [name, body, expected] : cases) EXPECT_EQ(field_runs_after_open(body), expected) << name;
}

}  // namespace
}  // namespace ondrel::docs::reader
