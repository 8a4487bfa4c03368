// The definedNames block of the saved workbook part: qualified references, kept built-in names,
// print areas and titles, named ranges with their escaping, advanced-filter names, the block's
// place, the filterMode flag, and sheet-scoped names following their sheets when preview sheets
// are left out of the file.
#include "sheets/xml_postprocess/defined_names.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include "core/fidelity.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

constexpr std::string_view kBook = R"(<workbook xmlns="m"><sheets><sheet name="A" sheetId="1"/></sheets><calcPr/></workbook>)";

std::string saved_workbook_part(const Workbook& wb) {
    auto p = package({{"xl/workbook.xml", std::string(kBook)}});
    EXPECT_TRUE(inject_named_ranges_into_workbook_xml(p, wb));
    return text(p, "xl/workbook.xml");
}

std::string block_of(const std::string& workbook_xml) {
    const auto a = workbook_xml.find("<definedNames>");
    const auto b = workbook_xml.find("</definedNames>");
    return a == std::string::npos ? std::string() : workbook_xml.substr(a + 14, b - a - 14);
}

Sheet named(std::string name) {
    Sheet s;
    s.name = std::move(name);
    s.rows_loaded = true;
    return s;
}

TEST(DefinedNamesXml, QualifiedReferences) {
    const struct {
        std::string sheet, want;
    } cases[] = {
        {"Plan1", "Plan1!A1:B2"},         {"Vendas 2024", "'Vendas 2024'!A1:B2"}, {"O'Brien", "'O''Brien'!A1:B2"},
        {"2024", "'2024'!A1:B2"},         {"Previsão", "'Previsão'!A1:B2"},       {"_base.dados", "_base.dados!A1:B2"},
        {"", "!A1:B2"},                   {"T3", "'T3'!A1:B2"},                   {"XFD1", "'XFD1'!A1:B2"},
        {"R1C1", "'R1C1'!A1:B2"},         {"rc", "'rc'!A1:B2"},                   {"Total1", "Total1!A1:B2"},
        {"ABCD1", "ABCD1!A1:B2"},
    };
    for (const auto& c : cases) EXPECT_EQ(sheet_qualified_ref(c.sheet, "A1:B2"), c.want) << c.sheet;
    EXPECT_TRUE(defined_name_has_text(R"(<definedName name="x">A1</definedName>)"));
    EXPECT_FALSE(defined_name_has_text(R"(<definedName name="x">  </definedName>)"));
    EXPECT_FALSE(defined_name_has_text(R"(<definedName name="x"/>)"));
}

TEST(DefinedNamesXml, Block) {
    Workbook none;
    none.sheets = {named("A")};
    EXPECT_FALSE(has_defined_names_to_write(none));

    Workbook total;
    total.sheets = {named("A")};
    total.named_ranges = make_named_ranges({NamedRange{"Total", "=SOMA(A!$A$1:$A$3)", std::nullopt, false, ""}});
    auto p = package({{"xl/workbook.xml",
                       R"(<workbook><sheets/><definedNames><definedName name="_xlnm._FilterDatabase" localSheetId="0" hidden="1">A!$A$1:$B$2</definedName><definedName name="Total">A!$A$1</definedName></definedNames></workbook>)"}});
    ASSERT_TRUE(inject_named_ranges_into_workbook_xml(p, total));
    EXPECT_EQ(text(p, "xl/workbook.xml"),
              R"(<workbook><sheets/><definedNames><definedName name="_xlnm._FilterDatabase" localSheetId="0" hidden="1">A!$A$1:$B$2</definedName><definedName name="Total">SUM(A!$A$1:$A$3)</definedName></definedNames></workbook>)");

    Workbook names;
    names.sheets = {named("A")};
    names.named_ranges = make_named_ranges({NamedRange{"a&b\"", "=\"<x>\"", 3, true, R"( comment="c")"}});
    EXPECT_EQ(block_of(saved_workbook_part(names)),
              R"(<definedName name="a&amp;b&quot;" localSheetId="3" hidden="1" comment="c">"&lt;x&gt;"</definedName>)");

    // Print areas: a modelled area for sheet 1 drops the kept areas; none modelled keeps them.
    const std::string kept = R"(<definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">A!$A$1:$B$2</definedName>)"
                             R"(<definedName name="_xlnm.Print_Area" localSheetId="1">'B c'!$A$1:$C$3</definedName>)"
                             R"(<definedName name="_xlnm.Print_Titles" localSheetId="0">A!$1:$1</definedName>)"
                             R"(<definedName name="_xlnm.Print_Titles" localSheetId="1"/></definedNames>)";
    Workbook areas;
    areas.sheets = {named("A"), named("B c")};
    areas.workbook_xml_raw = kept;
    EXPECT_EQ(block_of(saved_workbook_part(areas)),
              R"(<definedName name="_xlnm.Print_Area" localSheetId="0">A!$A$1:$B$2</definedName>)"
              R"(<definedName name="_xlnm.Print_Area" localSheetId="1">'B c'!$A$1:$C$3</definedName>)"
              R"(<definedName name="_xlnm.Print_Titles" localSheetId="1"/>)");
    areas.sheets[1].page_setup = PageSetup{};
    areas.sheets[1].page_setup->print_area = "$A$1:$D$4";
    EXPECT_EQ(block_of(saved_workbook_part(areas)),
              R"(<definedName name="_xlnm.Print_Titles" localSheetId="1"/>)"
              R"(<definedName name="_xlnm.Print_Area" localSheetId="1">'B c'!$A$1:$D$4</definedName>)");
    // An area that still reads as the kept name keeps the kept element, whatever it held more.
    areas.sheets[1].page_setup->print_area = "$A$1:$C$3";
    EXPECT_EQ(block_of(saved_workbook_part(areas)),
              R"(<definedName name="_xlnm.Print_Area" localSheetId="1">'B c'!$A$1:$C$3</definedName>)"
              R"(<definedName name="_xlnm.Print_Titles" localSheetId="1"/>)");

    Workbook titles;
    titles.sheets = {named("Vendas 2024")};
    titles.sheets[0].page_setup = PageSetup{};
    titles.sheets[0].page_setup->print_titles = PrintTitles{" $1:$2 ", "$A:$A", ""};
    EXPECT_EQ(block_of(saved_workbook_part(titles)),
              R"(<definedName name="_xlnm.Print_Titles" localSheetId="0">'Vendas 2024'!$1:$2,'Vendas 2024'!$A:$A</definedName>)");
}

TEST(DefinedNamesXml, AdvancedFiltersAndPlaces) {
    Workbook wb;
    wb.sheets = {named("X"), named("Y"), named("Plan1")};
    wb.sheets[2].auto_filter = AutoFilter{"a1:d20", {}, std::nullopt, std::nullopt, AdvancedFilter{"Plan1!$F$1:$G$2", std::nullopt, false}};
    wb.sheets[1].auto_filter = AutoFilter{"A:D", {}, std::nullopt, std::nullopt, AdvancedFilter{"Y!$F$1", "Y!$K$1", false}};
    EXPECT_EQ(block_of(saved_workbook_part(wb)),
              R"(<definedName name="_xlnm._FilterDatabase" localSheetId="1" hidden="1">Y!A:D</definedName>)"
              R"(<definedName name="_xlnm.Extract" localSheetId="1">Y!$K$1</definedName>)"
              R"(<definedName name="_xlnm.Criteria" localSheetId="1">Y!$F$1</definedName>)"
              R"(<definedName name="_xlnm._FilterDatabase" localSheetId="2" hidden="1">Plan1!$A$1:$D$20</definedName>)"
              R"(<definedName name="_xlnm.Criteria" localSheetId="2">Plan1!$F$1:$G$2</definedName>)");

    Workbook total;
    total.sheets = {named("A")};
    total.named_ranges = make_named_ranges({NamedRange{"T", "=1", std::nullopt, false, ""}});
    const struct {
        std::string name, book, want;
    } places[] = {
        {"self-closed sheets", R"(<workbook><sheets/><calcPr/></workbook>)",
         R"(<workbook><sheets/><definedNames><definedName name="T">1</definedName></definedNames><calcPr/></workbook>)"},
        {"before the end", R"(<workbook><x/></workbook>)",
         R"(<workbook><x/><definedNames><definedName name="T">1</definedName></definedNames></workbook>)"},
    };
    for (const auto& c : places) {
        auto p = package({{"xl/workbook.xml", c.book}});
        ASSERT_TRUE(inject_named_ranges_into_workbook_xml(p, total));
        EXPECT_EQ(text(p, "xl/workbook.xml"), c.want) << c.name;
    }
    auto odd = package({{"xl/workbook.xml", "<book><definedNames/></book>"}});
    FidelityScope scope;
    ASSERT_TRUE(inject_named_ranges_into_workbook_xml(odd, total));
    EXPECT_EQ(text(odd, "xl/workbook.xml"), "<book></book>");
    EXPECT_EQ(scope.take_fidelity_report().size(), 1u);

    EXPECT_EQ(add_filter_mode("<worksheet><sheetPr><tabColor/></sheetPr></worksheet>"),
              R"(<worksheet><sheetPr filterMode="1"><tabColor/></sheetPr></worksheet>)");
    EXPECT_EQ(add_filter_mode(R"(<worksheet><sheetPr filterMode="0"/></worksheet>)"), R"(<worksheet><sheetPr filterMode="0"/></worksheet>)");
    EXPECT_EQ(add_filter_mode(R"(<worksheet xmlns="m"><sheetData/></worksheet>)"),
              R"(<worksheet xmlns="m"><sheetPr filterMode="1"/><sheetData/></worksheet>)");
}

// A preview sheet is not written: the names scoped to the sheets after it follow them, and its
// own names are dropped and reported.
TEST(DefinedNamesXml, ScopesFollowTheWrittenSheets) {
    Workbook wb;
    wb.sheets = {named("A"), named("Prévia"), named("C")};
    wb.previas_de_dados.push_back(PreviaDeDados{"Prévia", "b", 1});
    wb.named_ranges = make_named_ranges({NamedRange{"naC", "=C!$A$1", 2, false, ""},
                                         NamedRange{"naPrevia", "=1", 1, false, ""},
                                         NamedRange{"global", "=2", std::nullopt, false, ""}});
    wb.workbook_xml_raw = R"(<definedNames><definedName name="_xlnm.Print_Area" localSheetId="2">C!$A$1:$B$2</definedName>)"
                          R"(<definedName name="_xlnm._FilterDatabase" localSheetId="1" hidden="1">x</definedName></definedNames>)";
    FidelityScope scope;
    const auto bytes = writer::write_workbook(wb);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto archive = zip::Archive::open(std::make_shared<const std::string>(*bytes));
    const std::string book = zip::read_zip_entry(*archive, "xl/workbook.xml").value_or("");
    EXPECT_NE(book.find(R"(<definedName name="naC" localSheetId="1">C!$A$1</definedName>)"), std::string::npos) << book;
    EXPECT_NE(book.find(R"(<definedName name="global">2</definedName>)"), std::string::npos);
    EXPECT_EQ(book.find("naPrevia"), std::string::npos);
    EXPECT_EQ(book.find("_FilterDatabase"), std::string::npos);
    EXPECT_NE(book.find(R"(<definedName name="_xlnm.Print_Area" localSheetId="1">C!$A$1:$B$2</definedName>)"), std::string::npos)
        << book;
    const auto report = scope.take_fidelity_report();
    EXPECT_EQ(std::count_if(report.begin(), report.end(), [](const FidelityWarning& w) { return w.kind == "nome_definido_descartado"; }), 2);
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
