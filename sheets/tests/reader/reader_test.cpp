#include "sheets/reader/reader.hpp"

#include "core/fidelity.hpp"
#include "sheets/external_links.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::reader {
namespace {

using styles::testing::Entries;
using styles::testing::make_package;

struct SheetFixture {
    std::string name;
    std::string data;  // rows of the cell block; empty: the part is missing
    std::string state = "";
};

std::string worksheet(const std::string& rows, const std::string& after = "") {
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" + rows + "</sheetData>" + after + "</worksheet>";
}

constexpr const char* kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
    "<fonts count=\"2\"><font><sz val=\"11\"/></font><font><b/><sz val=\"11\"/></font></fonts>"
    "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
    "<borders count=\"1\"><border/></borders>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" applyFont=\"1\"/></cellXfs></styleSheet>";

// A package of the given sheets; `workbook_head` goes before the sheet list.
std::shared_ptr<const std::string> package(const std::vector<SheetFixture>& sheets, const std::string& workbook_head = "",
                                           Entries extra = {}) {
    std::string wb = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                     workbook_head + "<sheets>";
    std::vector<styles::testing::Rel> rels;
    Entries entries;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string id = "rId" + std::to_string(i + 1);
        wb += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" + id + "\"" +
              (sheets[i].state.empty() ? "" : " state=\"" + sheets[i].state + "\"") + "/>";
        const std::string path = "worksheets/sheet" + std::to_string(i + 1) + ".xml";
        rels.push_back({id, path});
        if (!sheets[i].data.empty()) entries.emplace_back("xl/" + path, worksheet(sheets[i].data));
    }
    wb += "</sheets></workbook>";
    entries.emplace_back("xl/workbook.xml", wb);
    entries.emplace_back("xl/_rels/workbook.xml.rels", styles::testing::workbook_rels(rels));
    entries.emplace_back("xl/styles.xml", kStyles);
    for (auto& e : extra) entries.push_back(std::move(e));
    return make_package(entries);
}

const Cell& cell(const Workbook& wb, std::size_t sheet, std::size_t r, std::size_t c) {
    return wb.sheets.at(sheet).rows->at(r).cells.at(c);
}

TEST(ReadWorkbook, WholeOpenReadsEverySheetWithStylesStringsAndDates) {
    std::vector<SheetFixture> sheets;
    for (int i = 0; i < 6; ++i) {
        sheets.push_back({"Aba" + std::to_string(i),
                          "<row r=\"1\"><c r=\"A1\"><v>" + std::to_string(i) + "</v></c><c r=\"B1\" t=\"s\"><v>" +
                              std::to_string(i % 2) + "</v></c><c r=\"C1\" s=\"1\"><v>45000</v></c>"
                              "<c r=\"D1\" s=\"2\"/></row>"});
    }
    sheets[3].state = "hidden";
    auto bytes = package(sheets, "<workbookPr date1904=\"1\"/><bookViews><workbookView activeTab=\"2\"/></bookViews>",
                         {{"xl/sharedStrings.xml", "<sst><si><t>par</t></si><si><t>ímpar</t></si></sst>"}});
    auto wb = read_workbook(bytes, std::nullopt);
    ASSERT_TRUE(wb) << wb.error().display();
    ASSERT_EQ(wb->sheets.size(), 6u);
    EXPECT_TRUE(wb->date1904);
    EXPECT_EQ(wb->active_sheet, 2u);
    for (std::size_t i = 0; i < 6; ++i) {
        const Sheet& s = wb->sheets[i];
        EXPECT_EQ(s.name, "Aba" + std::to_string(i));
        EXPECT_TRUE(s.rows_loaded);
        EXPECT_EQ(s.max_col, 4u);
        EXPECT_EQ(cell(*wb, i, 0, 0).value, CellValue::number(static_cast<double>(i)));
        EXPECT_EQ(cell(*wb, i, 0, 1).value, CellValue::string(i % 2 ? "ímpar" : "par"));
        EXPECT_EQ(cell(*wb, i, 0, 2).value, CellValue::datetime("2027-03-16T00:00:00"));
        ASSERT_TRUE(cell(*wb, i, 0, 3).format);
        EXPECT_TRUE(cell(*wb, i, 0, 3).format->format.bold);
    }
    EXPECT_EQ(wb->sheets[3].visibility, SheetVisibility::hidden);
    ASSERT_TRUE(wb->default_font);  // no cellStyles: the first cell format's font
    EXPECT_EQ(wb->default_font->font_size, 11.0);
    // Cells of one style share one format record across sheets and workers.
    EXPECT_EQ(cell(*wb, 0, 0, 3).format.get(), cell(*wb, 5, 0, 3).format.get());
}

TEST(ReadWorkbook, ProgressiveOpenReadsOneSheetAndPlaceholdersTheRest) {
    const std::vector<SheetFixture> sheets{{"A", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                        {"B", "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"},
                                        {"C", "<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>", "veryHidden"}};
    const auto bytes = package(sheets);
    struct Case {
        std::size_t only;
        std::vector<bool> loaded;
    };
    for (const Case& c : std::vector<Case>{{1, {false, true, false}}, {5, {false, false, false}}}) {
        auto wb = read_workbook(bytes, c.only);
        ASSERT_TRUE(wb) << wb.error().display();
        ASSERT_EQ(wb->sheets.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(wb->sheets[i].name, sheets[i].name);
            EXPECT_EQ(wb->sheets[i].rows_loaded, c.loaded[i]) << c.only << " " << i;
            EXPECT_EQ(wb->sheets[i].rows.empty(), !c.loaded[i]);
        }
        EXPECT_EQ(wb->sheets[2].visibility, SheetVisibility::very_hidden);
    }
}

TEST(ReadWorkbook, MissingSheetPartIsSkippedInAWholeOpenAndAPlaceholderInAProgressiveOne) {
    const auto bytes = package({{"A", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}, {"Gone", ""}});
    auto whole = read_workbook(bytes, std::nullopt);
    ASSERT_TRUE(whole) << whole.error().display();
    ASSERT_EQ(whole->sheets.size(), 1u);
    auto one = read_workbook(bytes, 1);
    ASSERT_TRUE(one) << one.error().display();
    ASSERT_EQ(one->sheets.size(), 2u);
    EXPECT_FALSE(one->sheets[1].rows_loaded);
}

TEST(ReadWorkbook, BadInputEndsTheOpenWithItsText) {
    struct Case {
        std::shared_ptr<const std::string> bytes;
        std::string starts;
    };
    const std::vector<Case> cases{
        {std::make_shared<const std::string>("not a zip at all"), "falha ao abrir .xlsx via leitor de células: falha ao ler zip"},
        {package({{"A", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                  {"Quebrada", "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>talvez</v></c></row>"}}),
         "falha ao ler planilha Quebrada: célula A1: valor lógico inválido: \"talvez\""},
        {package({{"A", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"}}, "",
                 {{"xl/sharedStrings.xml", "<sst><si><t>x</si></sst>"}}),
         "falha ao abrir .xlsx via leitor de células: xl/sharedStrings.xml: sharedStrings: "},
    };
    for (const Case& c : cases) {
        auto wb = read_workbook(c.bytes, std::nullopt);
        ASSERT_FALSE(wb) << c.starts;
        EXPECT_TRUE(wb.error().display().starts_with(c.starts)) << wb.error().display();
    }
}

TEST(ReadWorkbook, HyperlinksGoOnExistingRowsAndAnUnreadableOneRefusesTheOpen) {
    const std::string data = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    const std::string links = "<hyperlinks><hyperlink ref=\"C1\" location=\"Aba!A1\"/>"
                              "<hyperlink ref=\"A5\" location=\"x\"/><hyperlink ref=\"B1\" r:id=\"rId1\"/></hyperlinks>";
    auto with_rels = [&](const std::string& rels) {
        std::string wb = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Aba\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
        return make_package({{"xl/workbook.xml", wb},
                             {"xl/_rels/workbook.xml.rels", styles::testing::workbook_rels({{"rId1", "worksheets/s.xml"}})},
                             {"xl/worksheets/s.xml",
                              "<worksheet xmlns:r=\"r\"><sheetData>" + data + "</sheetData>" + links + "</worksheet>"},
                             {"xl/worksheets/_rels/s.xml.rels", rels}});
    };
    auto good = read_workbook(
        with_rels("<Relationships><Relationship Id=\"rId1\" Type=\"x/hyperlink\" Target=\"https://a.b/\"/></Relationships>"),
        std::nullopt);
    ASSERT_TRUE(good) << good.error().display();
    const auto& row = good->sheets[0].rows->at(0).cells;
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[1].hyperlink(), "https://a.b/");
    EXPECT_EQ(row[2].hyperlink(), "#Aba!A1");
    EXPECT_EQ(good->sheets[0].rows->size(), 1u);  // the link on row 5 creates no row

    auto refused = read_workbook(with_rels("<Relationships><Relationship></Relationships>"), std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, SheetReadError::Kind::FeatureLoss);
    EXPECT_TRUE(refused.error().display().starts_with(
        "BUG-299: hyperlinks (`<hyperlink>` do worksheet) em xl/worksheets/s.xml nao pode ser lido (XML mal-formado em "
        "xl/worksheets/_rels/s.xml.rels: leitor XML rels: "))
        << refused.error().display();
}

// A one-sheet workbook whose worksheet ends with `after_data`, with an external reference and a
// persons part beside it when `with_workbook_parts`.
std::shared_ptr<const std::string> parts_package(const std::string& after_data, Entries sheet_parts,
                                                 bool with_workbook_parts) {
    std::string wb = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Aba\" sheetId=\"1\" r:id=\"rId1\"/></sheets>";
    std::string rels = "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (with_workbook_parts) {
        wb += "<externalReferences><externalReference r:id=\"rId7\"/></externalReferences>";
        rels += "<Relationship Id=\"rId7\" Type=\"x/externalLink\" Target=\"externalLinks/externalLink1.xml\"/>"
                "<Relationship Id=\"rId8\" Type=\"x/person\" Target=\"persons/person.xml\"/>";
    }
    Entries entries{{"xl/workbook.xml", wb + "</workbook>"},
                    {"xl/_rels/workbook.xml.rels", rels + "</Relationships>"},
                    {"xl/worksheets/sheet1.xml",
                     worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>", after_data)}};
    if (with_workbook_parts) {
        entries.emplace_back("xl/externalLinks/externalLink1.xml",
                             "<externalLink xmlns:r=\"r\"><externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"Dados\"/>"
                             "</sheetNames><sheetDataSet><sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"A1\"><v>42.5</v></cell>"
                             "</row></sheetData></sheetDataSet></externalBook></externalLink>");
        entries.emplace_back("xl/externalLinks/_rels/externalLink1.xml.rels",
                             "<Relationships><Relationship Id=\"rId1\" Type=\"x/externalLinkPath\" Target=\"fonte.xlsx\" "
                             "TargetMode=\"External\"/></Relationships>");
        entries.emplace_back("xl/persons/person.xml",
                             "<personList><person displayName=\"Carla\" id=\"{P1}\" userId=\"carla\"/></personList>");
    }
    for (auto& e : sheet_parts) entries.push_back(std::move(e));
    return make_package(entries);
}

TEST(ReadWorkbook, NotesIgnoredErrorsExternalLinksAndPersonsComeWithTheWorkbook) {
    const std::string ignored = "<ignoredErrors><ignoredError sqref=\"A1\" numberStoredAsText=\"1\"/></ignoredErrors>";
    const Entries notes{
        {"xl/worksheets/_rels/sheet1.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"x/comments\" Target=\"../comments1.xml\"/></Relationships>"},
        {"xl/comments1.xml", "<comments><authors><author>Ana</author></authors><commentList><comment ref=\"B1\" "
                             "authorId=\"0\"><text><t>Conferir</t></text></comment></commentList></comments>"}};
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole open" : "progressive open");
        auto read = read_workbook(parts_package(ignored, notes, true), whole ? std::nullopt : std::optional<std::size_t>(0));
        ASSERT_TRUE(read) << read.error().display();
        const Sheet& sheet = read->sheets.at(0);
        EXPECT_EQ(sheet.cell_comments, (std::vector<CellComment>{{0, 1, "Conferir", "Ana", std::nullopt}}));
        EXPECT_EQ(sheet.ignored_errors_raw, ignored);
        ASSERT_EQ(read->external_links.size(), 1u);
        EXPECT_EQ(read->external_links[0].file_name, "fonte.xlsx");
        EXPECT_EQ(external_cached_value(read->external_links, 1, "Dados", 0, 0), CellValue::number(42.5));
        EXPECT_EQ(read->preserved_parts.external_link_parts, std::vector<std::string>{"xl/externalLinks/externalLink1.xml"});
        EXPECT_EQ(read->persons, (std::vector<Person>{{"{P1}", "Carla", "carla", std::nullopt}}));
    }
    // A comments part that cannot be parsed costs the notes, not the workbook.
    FidelityScope scope;
    auto broken = read_workbook(
        parts_package("", {notes[0], {"xl/comments1.xml", "<comments><commentList></comments>"}}, false), std::nullopt);
    ASSERT_TRUE(broken) << broken.error().display();
    EXPECT_TRUE(broken->sheets.at(0).cell_comments.empty());
    EXPECT_TRUE(broken->external_links.empty());
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "comentarios_nao_lidos");
}

// The cell reader refuses a malformed worksheet by itself; what reaches the hyperlinks step damaged
// is a block that reads whole but breaks once the cell block is cut out around it (here a literal
// end of the cell block inside an attribute value).
TEST(ReadWorkbook, DamagedHyperlinksBlockRefusesOnlyWhenALinkIsThere) {
    struct Case {
        std::string after_data;
        bool refused;
    };
    const std::vector<Case> cases{
        {"<hyperlinks><hyperlink ref=\"A1\" location=\"&lt;/sheetData>\"/></hyperlinks>", false},
        {"<hyperlinks><hyperlink ref=\"A1\" location=\"</sheetData>\"/></hyperlinks>", true},
        {"<hyperlinks><link ref=\"A1\" location=\"</sheetData>\"/></hyperlinks>", false},
    };
    for (const Case& c : cases) {
        auto read = read_workbook(parts_package(c.after_data, {}, false), std::nullopt);
        EXPECT_EQ(!read, c.refused) << c.after_data << (read ? "" : read.error().display());
        if (c.refused && !read) {
            EXPECT_TRUE(read.error().display().starts_with(
                "BUG-299: hyperlinks (`<hyperlink>` do worksheet) em xl/worksheets/sheet1.xml nao pode ser lido (XML "
                "mal-formado em xl/worksheets/sheet1.xml: leitor XML hyperlinks: "))
                << read.error().display();
        }
    }
}

TEST(ReadWorkbook, PartStoredInAnotherCaseIsFound) {
    std::string wb = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    auto bytes = make_package({{"xl/workbook.xml", wb},
                               {"xl/_rels/workbook.xml.rels", styles::testing::workbook_rels({{"rId1", "worksheets/sheet1.xml"}})},
                               {"xl/worksheets/Sheet1.xml", worksheet("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>")}});
    auto read = read_workbook(bytes, std::nullopt);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_EQ(read->sheets.size(), 1u);
    EXPECT_EQ(cell(*read, 0, 0, 0).value, CellValue::number(7));
}

TEST(ReadWorkbook, CalculationPropertiesAndBuiltInNames) {
    const std::vector<SheetFixture> sheets{{"A", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}};
    const std::string names =
        "<definedNames><definedName name=\"taxa\">A!$A$1</definedName>"
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">A!$A$1:$B$2</definedName>"
        "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">A!$A$1:$A$9</definedName>"
        "</definedNames><calcPr calcId=\"1\" iterate=\" TRUE \" iterateCount=\"7\" iterateDelta=\"1e-4\" "
        "calcMode=\"Manual\" fullCalcOnLoad=\"0\"/>";
    // The fixture puts the head before <sheets>; names and calcPr come after it in real files,
    // and the scans do not depend on the order.
    auto wb = read_workbook(package(sheets, names), std::nullopt);
    ASSERT_TRUE(wb) << wb.error().display();
    EXPECT_TRUE(wb->calc.iterate);
    EXPECT_EQ(wb->calc.iterate_count, 7u);
    EXPECT_EQ(wb->calc.iterate_delta, 1e-4);
    EXPECT_EQ(wb->calc.calc_mode, CalcMode::manual);
    EXPECT_EQ(wb->calc.full_calc_on_load, false);
    EXPECT_EQ(wb->calc.calc_on_save, std::nullopt);
    EXPECT_EQ(wb->workbook_xml_raw,
              "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">A!$A$1:$B$2</definedName>"
              "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">A!$A$1:$A$9</definedName>"
              "</definedNames>");
    ASSERT_EQ(wb->named_ranges->size(), 1u);
    EXPECT_EQ(wb->named_ranges->at(0).name, "taxa");

    auto plain = read_workbook(package(sheets), std::nullopt);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->calc, CalcProperties{});
    EXPECT_EQ(plain->workbook_xml_raw, std::nullopt);
}

TEST(ReadWorkbook, SharedStringsFoundThroughTheWorkbookRelationships) {
    std::string wb = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string rels =
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/s.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"/xl/strings/table.xml\"/></Relationships>";
    auto bytes = make_package({{"xl/workbook.xml", wb},
                               {"xl/_rels/workbook.xml.rels", rels},
                               {"xl/worksheets/s.xml", worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")},
                               {"xl/strings/table.xml", "<sst><si><t>achado</t></si></sst>"}});
    auto read = read_workbook(bytes, std::nullopt);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(cell(*read, 0, 0, 0).value, CellValue::string("achado"));
}

TEST(ReadWorkbook, ErrorTexts) {
    EXPECT_EQ(SheetReadError::read_failure("Plan1", "x").display(), "falha ao ler planilha Plan1: x");
    EXPECT_EQ(SheetReadError::feature_loss("rich text", "xl/sharedStrings.xml", "erro").display(),
              "BUG-299: rich text em xl/sharedStrings.xml nao pode ser lido (erro). A abertura foi RECUSADA de "
              "proposito: seguir com esse conteudo vazio faria o proximo save gravar um arquivo SEM ele, apagando o "
              "dado do usuario em silencio e sem undo.");
}

TEST(ReadWorkbook, DateSystemComesFromWorkbookPrOnly) {
    const std::vector<SheetFixture> sheets{{"A", "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c></row>"}};
    auto plain = read_workbook(package(sheets, "<fileVersion appName=\"date1904\"/><workbookPr/>"), std::nullopt);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->date1904);
    EXPECT_EQ(cell(*plain, 0, 0, 0).value, CellValue::datetime("1899-12-30T00:00:00"));
}

TEST(ReadWorkbook, StylesFailureDegradesAndReachesTheFidelityReport) {
    FidelityScope scope;
    std::string wb = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    auto pkg = make_package({{"xl/workbook.xml", wb},
                             {"xl/_rels/workbook.xml.rels", styles::testing::workbook_rels({{"rId1", "worksheets/s.xml"}})},
                             {"xl/worksheets/s.xml", worksheet("<row r=\"1\"><c r=\"A1\" s=\"2\"><v>1</v></c></row>")},
                             {"xl/styles.xml", "<styleSheet><cellXfs></styleSheet>"}});
    auto read = read_workbook(pkg, std::nullopt);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(cell(*read, 0, 0, 0).value, CellValue::number(1));
    EXPECT_FALSE(cell(*read, 0, 0, 0).format);
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "estilos_nao_lidos");
}

TEST(ReadWorkbook, FidelityItemsOfSheetWorkersReachTheCaller) {
    FidelityScope scope;
    const std::string gradient_cf =
        "<conditionalFormatting sqref=\"A1\"><cfRule type=\"nonsenseRule\" priority=\"1\"/></conditionalFormatting>";
    auto bytes = package({{"A", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                          {"B", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" + gradient_cf + "<sheetData>"}});
    auto read = read_workbook(bytes, std::nullopt);
    ASSERT_TRUE(read) << read.error().display();
    const auto report = scope.take_fidelity_report();
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0].location, "xl/worksheets/sheet2.xml");
}

TEST(InitialSheetIndex, VisibleActiveTabOrZero) {
    const std::vector<SheetFixture> sheets{{"A", "<row/>"}, {"B", "<row/>"}, {"C", "<row/>", "hidden"}};
    struct Case {
        std::string head;
        std::size_t want;
    };
    const std::vector<Case> cases{
        {"<bookViews><workbookView activeTab=\"1\"/></bookViews>", 1},
        {"<bookViews><workbookView activeTab=\"2\"/></bookViews>", 0},
        {"<bookViews><workbookView activeTab=\"9\"/></bookViews>", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(initial_sheet_index(package(sheets, c.head)), c.want) << c.head;
    EXPECT_EQ(initial_sheet_index(std::make_shared<const std::string>("nope")), 0u);
}

}  // namespace
}  // namespace ondrel::sheets::reader
