// Notes, hyperlinks and a link to another workbook written by openpyxl, notes with a thread of comments added to that package by the test's script, and
// formulas that read a second workbook, written by LibreOffice from flat ODS files the script
// builds, opened by the reader. The cells those records hang on must come through whole, and the
// linking formulas must keep their reference to the other book and the values LibreOffice
// cached for them, as the cells' JSON writer gives them. The notes, hyperlinks and linked books
// the open reads must be what openpyxl reads of the same file, and the workbook's JSON must carry
// them as the records the files' input makes of them.
#include "core/tests/interop/zip_tools.hpp"
#include "core/zip/package.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "sheets/model/a1.hpp"
#include "sheets/reader/reader.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ondrel::sheets::reader {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;

const std::string kNotesScript = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/notes_links_workbook.py";

// A cell as the script wrote it: its A1 address and the JSON members its record must carry.
struct ExpectedCell {
    std::string_view a1;
    std::string_view member;
    std::string_view json;
};

// The cells of the notes workbook (the thread sits on C4).
const ExpectedCell kNotedCells[] = {
    {"A1", "value", R"({"type":"string","value":"Receita"})"},
    {"B2", "value", R"({"type":"number","value":1250.5})"},
    {"C4", "value", R"({"type":"string","value":"Custo"})"},
};

// The linking cells: LibreOffice names the other book [1] and keeps the values the ODS cached.
const ExpectedCell kLinkingCells[] = {
    {"A1", "formula", R"("[1]Dados!A1*2")"},
    {"A1", "value", R"({"type":"number","value":85})"},
    {"B1", "formula", R"("[1]Dados!B1")"},
    {"B1", "value", R"({"type":"string","value":"Preço"})"},
};

Result<Workbook, SheetReadError> open_file(const std::filesystem::path& file) {
    return read_workbook(std::make_shared<const std::string>(slurp(file)), std::nullopt);
}

void expect_cells(const Sheet& sheet, std::span<const ExpectedCell> cells) {
    for (const ExpectedCell& e : cells) {
        SCOPED_TRACE(std::string(e.a1) + " " + std::string(e.member));
        const auto addr = parse_a1_cell(e.a1);
        ASSERT_TRUE(addr);
        const Cell* cell = cell_at(sheet, addr->row, addr->col);
        ASSERT_NE(cell, nullptr);
        const std::string text = serde::to_json(*cell);
        const auto ours = serde::parse_json(text);
        const auto expected = serde::parse_json(e.json);
        ASSERT_TRUE(ours && expected) << text;
        EXPECT_TRUE(testing::same_json(testing::at(*ours, e.member), *expected)) << text;
    }
}

// Runs the script's `what` (notes, threaded, links) into `out`.
void make(std::string_view what, const std::filesystem::path& out) {
    const auto made = run("timeout 120 /usr/bin/python3 " + sh(kNotesScript) + " " + std::string(what) + " " + sh(out));
    ASSERT_EQ(made.status, 0) << made.output;
}

std::string json_text(std::string_view s) { return serde::to_json(std::string(s)); }

std::string json_value(const CellValue& v) {
    if (v.is_number()) return serde::to_json(v.as_number());
    if (v.is_bool()) return v.as_bool() ? "true" : "false";
    return json_text(v.text());
}

// Our open of the file in the shape of the script's report.
std::string our_report(const Workbook& wb) {
    const Sheet& sheet = wb.sheets.at(0);
    std::vector<CellComment> notes = sheet.cell_comments;
    std::ranges::sort(notes, {}, [](const CellComment& n) { return std::pair{n.row, n.col}; });
    std::string out = "{\"notes\":[";
    for (const CellComment& n : notes) {
        out += (out.back() == '[' ? "[" : ",[") + json_text(format_cell_ref(n.row, n.col)) + "," + json_text(n.text) +
               "," + json_text(n.author) + "]";
    }
    out += "],\"links\":[";
    for (std::uint32_t r = 0; r < sheet.rows->size(); ++r) {
        const auto& cells = sheet.rows->at(r).cells;
        for (std::uint32_t c = 0; c < cells.size(); ++c) {
            if (!cells[c].hyperlink()) continue;
            out += (out.back() == '[' ? "[" : ",[") + json_text(format_cell_ref(r, c)) + "," + json_text(*cells[c].hyperlink()) + "]";
        }
    }
    out += "],\"external\":[";
    for (const ExternalLink& link : wb.external_links) {
        if (out.back() != '[') out += ",";
        out += "{\"target\":" + json_text(link.target) + ",\"sheets\":[";
        std::string cells;
        for (std::size_t s = 0; s < link.sheets.size(); ++s) {
            out += (s ? "," : "") + json_text(link.sheets[s].name);
            for (const ExternalCachedCell& cell : link.sheets[s].cells) {
                cells += (cells.empty() ? "[" : ",[") + std::to_string(s) + "," + json_text(format_cell_ref(cell.row, cell.col)) +
                         "," + json_value(cell.value) + "]";
            }
        }
        out += "],\"cells\":[" + cells + "]}";
    }
    return out + "]}";
}

// What openpyxl reads of `file` equals what the open reads.
void expect_openpyxl_agrees(const std::filesystem::path& file, const Workbook& ours) {
    const auto theirs = run("timeout 120 /usr/bin/python3 " + sh(kNotesScript) + " report " + sh(file));
    ASSERT_EQ(theirs.status, 0) << theirs.output;
    const std::string mine = our_report(ours);
    const auto a = serde::parse_json(theirs.output);
    const auto b = serde::parse_json(mine);
    ASSERT_TRUE(a && b) << theirs.output << "\n" << mine;
    EXPECT_TRUE(testing::same_json(*a, *b)) << "openpyxl: " << theirs.output << "\nours:     " << mine;
}

TEST(NotesLinksInterop, OpenpyxlNotesHyperlinksAndLinkedBooksOpenWhole) {
    ScratchDir dir;
    const auto file = dir / "parts.xlsx";
    make("parts", file);
    auto read = open_file(file);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_EQ(read->external_links.size(), 1u);
    EXPECT_EQ(read->external_links[0].path, "C:/Dados/Livro 1.xlsx");
    EXPECT_FALSE(read->sheets.at(0).cell_comments.empty());
    expect_openpyxl_agrees(file, *read);
}

// Notes that Gnumeric and LibreOffice write from their own formats open with the texts and authors
// openpyxl reads; LibreOffice's runs (one of them bold) are kept as markup for the save.
TEST(NotesLinksInterop, GnumericAndLibreOfficeNotesOpenAsOpenpyxlReadsThem) {
    ScratchDir dir;
    make("gnumeric", dir.path());
    make("lonotes", dir.path());
    const auto gnumeric = run("timeout 120 ssconvert " + sh(dir / "notas.gnumeric") + " " + sh(dir / "gnumeric.xlsx"));
    ASSERT_EQ(gnumeric.status, 0) << gnumeric.output;
    const auto lo = run("timeout 120 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                        " --headless --convert-to xlsx --outdir " + sh(dir / "lo") + " " + sh(dir / "notas.fods"));
    ASSERT_EQ(lo.status, 0) << lo.output;
    for (const auto& file : {dir / "gnumeric.xlsx", dir / "lo" / "notas.xlsx"}) {
        SCOPED_TRACE(file.string());
        auto read = open_file(file);
        ASSERT_TRUE(read) << read.error().display();
        EXPECT_EQ(read->sheets.at(0).cell_comments.size(), 2u);
        expect_openpyxl_agrees(file, *read);
    }
    auto lo_read = open_file(dir / "lo" / "notas.xlsx");
    ASSERT_TRUE(lo_read);
    const auto& notes = lo_read->sheets.at(0).cell_comments;
    const auto bold = std::ranges::find_if(notes, [](const CellComment& n) { return n.row == 0 && n.col == 0; });
    ASSERT_NE(bold, notes.end());
    ASSERT_TRUE(bold->rich_text_xml);
    EXPECT_NE(bold->rich_text_xml->find("<b val=\"true\"/>"), std::string::npos) << *bold->rich_text_xml;
    EXPECT_NE(bold->rich_text_xml->find(">conferido</t>"), std::string::npos) << *bold->rich_text_xml;
}

TEST(NotesLinksInterop, NotesAndThreadedCommentsLeaveTheirCellsWhole) {
    ScratchDir dir;
    for (const std::string_view what : {"notes", "threaded"}) {
        SCOPED_TRACE(what);
        const auto file = dir / (std::string(what) + ".xlsx");
        make(what, file);
        auto read = open_file(file);
        ASSERT_TRUE(read) << read.error().display();
        ASSERT_EQ(read->sheets.size(), 1u);
        EXPECT_EQ(read->sheets[0].name, "Notas");
        expect_cells(read->sheets[0], kNotedCells);
        EXPECT_EQ(read->sheets[0].cell_comments.size(), 3u);
        expect_openpyxl_agrees(file, *read);
    }
}

TEST(NotesLinksInterop, LibreOfficeLinkingFormulasKeepTheOtherBookAndTheirCachedValues) {
    ScratchDir dir;
    make("links", dir.path());
    const auto converted = run("timeout 120 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                               " --headless --convert-to xlsx --outdir " + sh(dir / "lo") + " " + sh(dir / "contas.fods"));
    ASSERT_EQ(converted.status, 0) << converted.output;
    const auto file = dir / "lo" / "contas.xlsx";
    // The link itself must be in the package, or the formulas below would not be linking ones.
    const auto package = zip::open_package_file(file);
    ASSERT_TRUE(package);
    ASSERT_TRUE(zip::zip_entry_exists(*package, "xl/externalLinks/externalLink1.xml"));
    auto read = open_file(file);
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_FALSE(read->sheets.empty());
    EXPECT_EQ(read->sheets[0].name, "Contas");
    expect_cells(read->sheets[0], kLinkingCells);
    // LibreOffice writes the link's sheet names but no cached cells (it does not load the other
    // book while converting); the openpyxl-written link above carries cached values.
    ASSERT_EQ(read->external_links.size(), 1u);
    EXPECT_EQ(read->external_links[0].file_name, "fonte.fods");
    expect_openpyxl_agrees(file, *read);
}


// The opened workbook's JSON: a member and the JSON the
// script's input makes of it. Notes and persons come from openpyxl's package (the persons part is
// the script's addition beside its thread); the linked books from openpyxl, whose link carries its
// cached cells, and from LibreOffice, whose link carries the other book's sheet names only.
struct ExpectedRecords {
    std::string_view what;  // the script's workbook; "links" is the one LibreOffice converts
    std::string_view path;  // keys and array positions from the workbook down, "/"-separated
    std::string_view json;
};

const ExpectedRecords kWorkbookRecords[] = {
    {"notes",
     "sheets/0/cell_comments",
     R"([{"row":0,"col":0,"text":"Valores em reais","author":"Ana Souza"},
         {"row":1,"col":1,"text":"Conferir com o extrato\nde março","author":"Bruno"},
         {"row":5,"col":3,"text":"Célula vazia comentada","author":"Ana Souza"}])"},
    {"threaded",
     "persons",
     R"([{"id":"{6A1B0C2D-0000-4000-8000-000000000001}","display_name":"Carla Dias","user_id":"carla","provider_id":"None"},
         {"id":"{6A1B0C2D-0000-4000-8000-000000000002}","display_name":"Davi Lima","user_id":"davi","provider_id":"None"}])"},
    {"parts",
     "sheets/0/cell_comments",
     R"([{"row":0,"col":0,"text":"Fonte: <interna> & revisada","author":"Ana Souza"},
         {"row":3,"col":2,"text":"  dois espaços\ne linha  ","author":"Bruno"}])"},
    {"parts",
     "external_links",
     R"([{"index":1,"target":"file:///C:/Dados/Livro%201.xlsx","path":"C:/Dados/Livro 1.xlsx","file_name":"Livro 1.xlsx",
          "sheets":[{"name":"Resumo"},
                    {"name":"Dados","cells":[{"row":0,"col":0,"value":{"type":"number","value":42.5}},
                                             {"row":0,"col":1,"value":{"type":"string","value":"Preço"}},
                                             {"row":1,"col":0,"value":{"type":"bool","value":true}},
                                             {"row":1,"col":1,"value":{"type":"error","value":"#N/A"}}]}]}])"},
    // Converted beside the book it links to, so LibreOffice names it by its bare file name.
    {"links",
     "external_links",
     R"([{"index":1,"target":"fonte.fods","path":"fonte.fods","file_name":"fonte.fods","sheets":[{"name":"Dados"}]}])"},
};

TEST(NotesLinksInterop, OpenedWorkbookJsonCarriesTheNotePersonAndLinkRecords) {
    ScratchDir dir;
    make("links", dir.path());
    const auto converted = run("timeout 120 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                               " --headless --convert-to xlsx --outdir " + sh(dir.path()) + " " + sh(dir / "contas.fods"));
    ASSERT_EQ(converted.status, 0) << converted.output;
    std::filesystem::rename(dir / "contas.xlsx", dir / "links.xlsx");
    for (const std::string_view what : {"notes", "threaded", "parts"}) make(what, dir / (std::string(what) + ".xlsx"));
    for (const ExpectedRecords& e : kWorkbookRecords) {
        SCOPED_TRACE(std::string(e.what) + ": " + std::string(e.path));
        auto read = open_file(dir / (std::string(e.what) + ".xlsx"));
        ASSERT_TRUE(read) << read.error().display();
        const std::string text = serde::to_json(*read);
        const auto ours = serde::parse_json(text);
        const auto expected = serde::parse_json(e.json);
        ASSERT_TRUE(ours && expected) << e.json;
        const serde::Json& got = testing::member_at(*ours, e.path);
        EXPECT_TRUE(testing::same_json(got, *expected)) << serde::to_json(got);
    }
}

}  // namespace
}  // namespace ondrel::sheets::reader
