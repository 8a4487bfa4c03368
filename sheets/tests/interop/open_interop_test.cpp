// One content set (numbers, non-ASCII text, booleans, errors, dates, formulas with and without
// cached values, rich text, merges, hyperlinks, array formulas, several sheets) written by openpyxl and by
// python3-xlsxwriter, and re-saved by LibreOffice and Gnumeric, opened whole and progressively.
// Our values must equal what openpyxl reads with data_only=True, and our formulas its formula
// texts once translated to the display form.
#include "core/tests/interop/zip_tools.hpp"
#include "serde/json.hpp"
#include "sheets/formula/translation.hpp"
#include "sheets/model/a1.hpp"
#include "sheets/reader/reader.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::reader {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using testing::at;

const std::string kScript = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/open_workbook.py";

std::filesystem::path write_with(const std::filesystem::path& dir, const std::string& writer) {
    const auto path = dir / (writer + ".xlsx");
    const auto made = run("/usr/bin/python3 " + sh(kScript) + " " + writer + " " + sh(path));
    EXPECT_EQ(made.status, 0) << made.output;
    return path;
}

std::filesystem::path libreoffice_resave(const std::filesystem::path& dir, const std::filesystem::path& source) {
    const auto out = dir / "lo";
    const auto converted = run("timeout 120 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                               " --headless --convert-to xlsx --outdir " + sh(out) + " " + sh(source));
    EXPECT_EQ(converted.status, 0) << converted.output;
    return out / source.filename();
}

std::filesystem::path gnumeric_resave(const std::filesystem::path& dir, const std::filesystem::path& source) {
    const auto out = dir / "gnumeric.xlsx";
    const auto converted = run("timeout 120 ssconvert " + sh(source) + " " + sh(out));
    EXPECT_EQ(converted.status, 0) << converted.output;
    return out;
}

// Our value against openpyxl's: an error cell is text to openpyxl.
void expect_same_value(const Cell* ours, const serde::Json& theirs, const std::string& where) {
    if (theirs.is_null()) {
        EXPECT_TRUE(!ours || ours->value.is_empty()) << where;
        return;
    }
    ASSERT_NE(ours, nullptr) << where;
    const CellValue& v = ours->value;
    if (const auto* n = theirs.find("number")) {
        ASSERT_TRUE(v.is_number()) << where;
        EXPECT_DOUBLE_EQ(v.as_number(), n->as_f64()) << where;
    } else if (const auto* b = theirs.find("bool")) {
        ASSERT_TRUE(v.is_bool()) << where;
        EXPECT_EQ(v.as_bool(), b->get_bool()) << where;
    } else if (const auto* d = theirs.find("datetime")) {
        EXPECT_EQ(v, CellValue::datetime(*testing::text_of(*d))) << where;
    } else if (const auto* s = theirs.find("string")) {
        EXPECT_TRUE(v.is_string() || v.is_error()) << where;
        EXPECT_EQ(v.text(), *testing::text_of(*s)) << where;
    } else {
        ADD_FAILURE() << where << ": unexpected report value";
    }
}

void compare_with_openpyxl(const std::filesystem::path& file, const std::string& label) {
    SCOPED_TRACE(label);
    const auto report = run("/usr/bin/python3 -W ignore " + sh(kScript) + " report " + sh(file));
    ASSERT_EQ(report.status, 0) << report.output;
    const auto json = serde::parse_json(report.output);
    ASSERT_TRUE(json) << report.output;
    const auto bytes = std::make_shared<const std::string>(slurp(file));
    auto whole = read_workbook(bytes, std::nullopt);
    ASSERT_TRUE(whole) << whole.error().display();
    const auto sheets = testing::list(at(*json, "sheets"));
    ASSERT_EQ(whole->sheets.size(), sheets.size());
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const Sheet& sheet = whole->sheets[s];
        EXPECT_EQ(sheet.name, *testing::text_of(at(sheets[s], "name")));
        for (const serde::Json& item : testing::list(at(sheets[s], "cells"))) {
            const auto row = static_cast<std::uint64_t>(at(item, "row").as_f64());
            const auto col = static_cast<std::uint64_t>(at(item, "col").as_f64());
            const std::string where = sheet.name + "!" + *testing::text_of(at(item, "ref"));
            const Cell* ours = cell_at(sheet, row, col);
            expect_same_value(ours, at(item, "value"), where);
            if (const auto formula = testing::text_of(at(item, "formula"))) {
                ASSERT_NE(ours, nullptr) << where;
                std::string_view body = *formula;
                while (!body.empty() && body.front() == '=') body.remove_prefix(1);
                EXPECT_EQ(ours->formula, formula::formula_to_pt_br(body).to_string()) << where;
            }
            if (const auto link = testing::text_of(at(item, "hyperlink"))) {
                ASSERT_NE(ours, nullptr) << where;
                EXPECT_EQ(ours->hyperlink(), *link) << where;
            }
            if (const auto array_ref = testing::text_of(at(item, "array_ref"))) {
                ASSERT_TRUE(ours && ours->array_formula()) << where;
                EXPECT_EQ(ours->array_formula()->range, *array_ref) << where;
            }
        }
        std::vector<std::string> merges;
        for (const MergeRange& m : sheet.merges) {
            merges.push_back(format_cell_ref(m.start_row, m.start_col) + ":" + format_cell_ref(m.end_row, m.end_col));
        }
        std::vector<std::string> their_merges;
        for (const serde::Json& m : testing::list(at(sheets[s], "merges"))) their_merges.push_back(*testing::text_of(m));
        EXPECT_EQ(merges, their_merges) << sheet.name;
    }
    // The progressive open of the second sheet gives the same sheet as the whole open.
    auto second = read_workbook(bytes, 1);
    ASSERT_TRUE(second) << second.error().display();
    ASSERT_EQ(second->sheets.size(), whole->sheets.size());
    EXPECT_FALSE(second->sheets[0].rows_loaded);
    EXPECT_EQ(second->sheets[1], whole->sheets[1]);
}

TEST(OpenInterop, OpenpyxlWorkbook) {
    ScratchDir dir;
    compare_with_openpyxl(write_with(dir.path(), "openpyxl"), "openpyxl");
}

TEST(OpenInterop, XlsxwriterWorkbookWithRichText) {
    ScratchDir dir;
    const auto file = write_with(dir.path(), "xlsxwriter");
    compare_with_openpyxl(file, "xlsxwriter");
    auto wb = read_workbook(std::make_shared<const std::string>(slurp(file)), std::nullopt);
    ASSERT_TRUE(wb);
    const Cell* rich = cell_at(wb->sheets[0], 0, 10);
    ASSERT_TRUE(rich && rich->rich_text());
    const auto& runs = *rich->rich_text();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].text, "negrito");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[3].text, "vermelho");
    EXPECT_TRUE(runs[3].italic);
    EXPECT_EQ(runs[3].color, "FF0000");
}

TEST(OpenInterop, LibreOfficeResave) {
    ScratchDir dir;
    compare_with_openpyxl(libreoffice_resave(dir.path(), write_with(dir.path(), "xlsxwriter")), "LibreOffice");
}

TEST(OpenInterop, GnumericResave) {
    ScratchDir dir;
    compare_with_openpyxl(gnumeric_resave(dir.path(), write_with(dir.path(), "xlsxwriter")), "Gnumeric");
}

}  // namespace
}  // namespace ondrel::sheets::reader
