// Workbooks written by python3-xlsxwriter, openpyxl and LibreOffice, opened through the workbook
// API, sent through the front end's JSON form (which drops every block the model does not own),
// edited there (a sheet renamed, two swapped, one deleted, one copied) and saved with the
// reconciliation. openpyxl and LibreOffice then read what we wrote.
#include "core/tests/interop/zip_tools.hpp"
#include "core/zip/archive.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "sheets/api/memory_estimate.hpp"
#include "sheets/api/open.hpp"
#include "sheets/api/save.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"
#include "sheets/vba.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_ref_rename.hpp"
#include "storage/tests/schema_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;
using sheets::testing::at;
using sheets::testing::list;
using sheets::testing::text_of;

const std::string kApiScript = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/workbook_api_workbook.py";
const std::string kCheckScript = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/xlsx_package_check.py";

std::filesystem::path written_by(const std::filesystem::path& dir, const std::string& writer) {
    const auto path = dir / (writer + ".xlsx");
    const auto made = run("/usr/bin/python3 " + sh(kApiScript) + " " + writer + " " + sh(path));
    EXPECT_EQ(made.status, 0) << made.output;
    return path;
}

std::string soffice(const std::filesystem::path& dir) {
    return "timeout 180 soffice -env:UserInstallation=file://" + (dir / "profile").string() + " --headless ";
}

std::filesystem::path libreoffice_resave(const std::filesystem::path& dir, const std::filesystem::path& source) {
    const auto out = dir / "lo";
    const auto converted = run(soffice(dir) + "--convert-to xlsx --outdir " + sh(out) + " " + sh(source));
    EXPECT_EQ(converted.status, 0) << converted.output;
    return out / source.filename();
}

// LibreOffice's CSV of every sheet, by sheet name.
std::map<std::string, std::string> libreoffice_csv(const std::filesystem::path& dir, const std::filesystem::path& file,
                                                   const std::vector<std::string>& sheets) {
    const auto out = dir / ("csv-" + file.stem().string());
    const auto converted =
        run(soffice(dir) + "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' "
                           "--outdir " + sh(out) + " " + sh(file));
    EXPECT_EQ(converted.status, 0) << converted.output;
    std::map<std::string, std::string> csv;
    for (const std::string& sheet : sheets) csv[sheet] = slurp(out / (file.stem().string() + "-" + sheet + ".csv"));
    return csv;
}

serde::Json report_of(const std::filesystem::path& file) {
    const auto report = run("/usr/bin/python3 -W ignore " + sh(kApiScript) + " report " + sh(file));
    EXPECT_EQ(report.status, 0) << report.output;
    auto json = serde::parse_json(report.output);
    EXPECT_TRUE(json) << report.output;
    return json ? std::move(*json) : serde::Json();
}

std::vector<std::string> titles_of(const serde::Json& report) {
    std::vector<std::string> titles;
    for (const auto& sheet : list(at(report, "sheets"))) titles.push_back(text_of(at(sheet, "title")).value_or(""));
    return titles;
}

const serde::Json& sheet_report(const serde::Json& report, std::string_view title) {
    for (const auto& sheet : list(at(report, "sheets"))) {
        if (text_of(at(sheet, "title")) == title) return sheet;
    }
    static const serde::Json kNone;
    ADD_FAILURE() << "no sheet " << title;
    return kNone;
}

// The workbook as the front end sends it back: its JSON form, read again.
Workbook through_front_end(const Workbook& workbook) {
    auto back = serde::from_json_text<Workbook>(serde::to_json(workbook));
    EXPECT_TRUE(back) << "JSON round trip";
    return back ? std::move(*back) : Workbook{};
}

std::size_t position_of(const Workbook& workbook, std::string_view name) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        if (workbook.sheets[i].name == name) return i;
    }
    ADD_FAILURE() << "no sheet " << name;
    return 0;
}

// What the user does in the front end: "Base" renamed, "Extra" deleted, "Resumo" and "Notas"
// swapped, "Vendas" copied to the end. The front end keeps its visible names' scopes and
// references in step and never sees the hidden names.
void edit_like_the_front_end(Workbook& workbook) {
    std::vector<std::optional<std::uint32_t>> moved(workbook.sheets.size());
    xml_postprocess::RenameMap renames;
    Sheet& base = workbook.sheets[position_of(workbook, "Base")];
    xml_postprocess::record_sheet_rename(renames, base.name, "Base Nova");
    base.name = "Base Nova";
    workbook.sheets.erase(workbook.sheets.begin() + static_cast<std::ptrdiff_t>(position_of(workbook, "Extra")));
    std::swap(workbook.sheets[position_of(workbook, "Resumo")], workbook.sheets[position_of(workbook, "Notas")]);
    Sheet copy = workbook.sheets[position_of(workbook, "Vendas")];
    copy.name = "Vendas (2)";
    copy.source_name = "[copia]Vendas";
    xml_postprocess::RenameMap to_copy;
    xml_postprocess::record_sheet_rename(to_copy, "Vendas", copy.name);
    xml_postprocess::rename_sheet_refs_in_sheet(copy, to_copy);
    workbook.sheets.push_back(std::move(copy));
    const std::vector<std::string> opened = {"Vendas", "Base", "Extra", "Resumo", "Notas"};
    for (std::size_t j = 0; j < opened.size(); ++j) {
        for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
            if (workbook.sheets[i].source_name == opened[j]) moved[j] = static_cast<std::uint32_t>(i);
        }
    }
    std::vector<NamedRange> names;
    for (NamedRange name : *workbook.named_ranges) {
        if (name.hidden) continue;
        if (name.local_sheet_id) {
            if (*name.local_sheet_id >= moved.size() || !moved[*name.local_sheet_id]) continue;
            name.local_sheet_id = moved[*name.local_sheet_id];
        }
        if (auto renamed = xml_postprocess::rename_sheet_refs_in_formula(name.range, renames)) name.range = *renamed;
        names.push_back(std::move(name));
    }
    workbook.named_ranges = make_named_ranges(std::move(names));
}

TEST(WorkbookApiInterop, EditedSheetsKeepTheirBlocksAndNames) {
    ScratchDir dir;
    const auto from_xlsxwriter = written_by(dir.path(), "xlsxwriter");
    const std::vector<std::pair<std::string, std::filesystem::path>> sources = {
        {"xlsxwriter", from_xlsxwriter},
        {"openpyxl", written_by(dir.path(), "openpyxl")},
        {"libreoffice", libreoffice_resave(dir.path(), from_xlsxwriter)},
    };
    auto db = storage::testing::migrated_database();
    const std::vector<std::string> opened_sheets = {"Vendas", "Base", "Extra", "Resumo", "Notas"};
    const std::vector<std::string> saved_sheets = {"Vendas", "Base Nova", "Notas", "Resumo", "Vendas (2)"};
    for (const auto& [label, source] : sources) {
        SCOPED_TRACE(label);
        auto opened = api::open_xlsx(source, db);
        ASSERT_TRUE(opened) << opened.error().message();
        const Workbook snapshot = opening_snapshot(*opened);
        Workbook edited = through_front_end(*opened);
        edit_like_the_front_end(edited);
        const auto target = dir.path() / "salvos" / (label + ".xlsx");
        std::filesystem::create_directories(target.parent_path());
        auto saved = save_xlsx_reconciled(target, &snapshot, source, std::move(edited), db);
        ASSERT_TRUE(saved) << saved.error().message();

        const auto checked = run("/usr/bin/python3 " + sh(kCheckScript) + " " + sh(target));
        EXPECT_EQ(checked.status, 0) << checked.output;
        const serde::Json report = report_of(target);
        ASSERT_EQ(titles_of(report), saved_sheets);
        struct Name {
            std::string name;
            std::optional<std::int64_t> scope;
            bool hidden;
            std::string value;
            bool operator==(const Name&) const = default;
        };
        std::vector<Name> names;
        for (const auto& n : list(at(report, "names"))) {
            const auto& scope = at(n, "scope");
            names.push_back({text_of(at(n, "name")).value_or(""),
                             scope.is_null() ? std::nullopt : std::optional<std::int64_t>(scope.as_i64()),
                             at(n, "hidden").get_bool().value_or(false), text_of(at(n, "value")).value_or("")});
        }
        const auto has = [&](const Name& wanted) {
            return std::find(names.begin(), names.end(), wanted) != names.end();
        };
        const auto named = [&](std::string_view name) {
            return std::count_if(names.begin(), names.end(), [&](const Name& n) { return n.name == name; });
        };
        EXPECT_EQ(named("_xlnm._FilterDatabase"), 1);
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const Name& n) {
            return n.name == "_xlnm._FilterDatabase" && n.scope == 0 && n.hidden;
        }));
        EXPECT_TRUE(has({"Local", 1, false, "'Base Nova'!$B$2:$B$5"}));
        EXPECT_TRUE(has({"DasNotas", 2, false, "Notas!$B$2"}));
        EXPECT_TRUE(has({"Geral", std::nullopt, false, "Vendas!$B$2"}));
        EXPECT_EQ(named("DaExtra"), 0);

        // Two charts of their own, one picture shared by both drawings.
        EXPECT_EQ(list(at(report, "chart_parts")).size(), 2u);
        EXPECT_EQ(list(at(report, "media")).size(), 1u);
        for (const char* copy : {"Vendas", "Vendas (2)"}) {
            SCOPED_TRACE(copy);
            const serde::Json& sheet = sheet_report(report, copy);
            EXPECT_EQ(at(sheet, "charts").as_i64(), 1);
            EXPECT_EQ(at(sheet, "images").as_i64(), 1);
            const auto validations = list(at(sheet, "validations"));
            ASSERT_EQ(validations.size(), 1u);
            EXPECT_EQ(text_of(at(validations[0], "formula1")),
                      xml_postprocess::quote_sheet_name(copy) + "!$A$2:$A$5");
        }

        // LibreOffice computes the same values as from the source, sheet for sheet.
        const auto before = libreoffice_csv(dir.path(), source, opened_sheets);
        const auto after = libreoffice_csv(dir.path(), target, saved_sheets);
        for (const auto& [now, was] : std::vector<std::pair<std::string, std::string>>{
                 {"Vendas", "Vendas"}, {"Base Nova", "Base"}, {"Notas", "Notas"}, {"Resumo", "Resumo"}, {"Vendas (2)", "Vendas"}}) {
            EXPECT_FALSE(before.at(was).empty()) << was;
            EXPECT_EQ(after.at(now), before.at(was)) << now;
        }
    }
}

TEST(WorkbookApiInterop, ProgressiveOpenSavesUnloadedSheetsFromTheSource) {
    ScratchDir dir;
    const auto source = written_by(dir.path(), "xlsxwriter");
    auto db = storage::testing::migrated_database();
    auto opened = api::open_xlsx_progressive(source, db);
    ASSERT_TRUE(opened) << opened.error().message();
    const Workbook snapshot = opening_snapshot(opened->workbook);
    const Workbook sent = through_front_end(opened->workbook);
    ASSERT_FALSE(sent.sheets.at(1).rows_loaded);

    const auto target = dir.path() / "progressivo.xlsx";
    auto saved = save_xlsx_reconciled(target, &snapshot, source, sent, db);
    ASSERT_TRUE(saved) << saved.error().message();
    const serde::Json theirs = report_of(source);
    const serde::Json ours = report_of(target);
    ASSERT_EQ(titles_of(ours), titles_of(theirs));
    for (const std::string& title : titles_of(theirs)) {
        EXPECT_EQ(serde::to_json_text(at(sheet_report(ours, title), "cells")),
                  serde::to_json_text(at(sheet_report(theirs, title), "cells")))
            << title;
    }

    // Another program replaces the source: the unloaded sheets are refused, nothing is written.
    const auto replacement = written_by(dir.path(), "openpyxl");
    std::filesystem::rename(replacement, source);
    const auto refused_target = dir.path() / "recusado.xlsx";
    auto refused = save_xlsx_reconciled(refused_target, &snapshot, source, sent, db);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(std::holds_alternative<SheetsError::SourceChanged>(refused.error().v)) << refused.error().message();
    EXPECT_FALSE(std::filesystem::exists(refused_target));
}

TEST(WorkbookApiInterop, MacroProjectFollowsTheTargetExtension) {
    ScratchDir dir;
    const auto vba = dir.path() / "vbaProject.bin";
    std::string project = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    for (int i = 0; i < 600; ++i) project.push_back(static_cast<char>(i * 7));
    spill(vba, project);
    const auto source = dir.path() / "macros.xlsm";
    const auto made = run("/usr/bin/python3 " + sh(kApiScript) + " xlsm " + sh(source) + " " + sh(vba));
    ASSERT_EQ(made.status, 0) << made.output;
    auto db = storage::testing::migrated_database();
    auto opened = api::open_xlsx(source, db);
    ASSERT_TRUE(opened) << opened.error().message();
    const Workbook snapshot = opening_snapshot(*opened);

    const auto entries_of = [](const std::filesystem::path& file) {
        auto entries = writer::PackageEntries::read(slurp(file));
        EXPECT_TRUE(entries);
        return entries ? std::optional<writer::PackageEntries>(std::move(*entries)) : std::nullopt;
    };
    const auto text = [](std::optional<writer::PackageEntries>& entries, const std::string& name) {
        if (!entries || !entries->contains(name)) return std::string();
        auto bytes = entries->bytes(name);
        return bytes && *bytes ? std::string(**bytes) : std::string();
    };

    const auto as_xlsm = dir.path() / "salvo.xlsm";
    ASSERT_TRUE(save_xlsx_reconciled(as_xlsm, &snapshot, source, through_front_end(*opened), db));
    auto kept = entries_of(as_xlsm);
    ASSERT_TRUE(kept && kept->contains("xl/vbaProject.bin"));
    EXPECT_EQ(text(kept, "xl/vbaProject.bin"), project);
    EXPECT_NE(text(kept, "[Content_Types].xml").find(kMacroEnabledWorkbookType), std::string::npos);
    EXPECT_NE(text(kept, "xl/_rels/workbook.xml.rels").find("vbaProject.bin"), std::string::npos);

    const auto as_xlsx = dir.path() / "salvo.xlsx";
    ASSERT_TRUE(save_xlsx_reconciled(as_xlsx, &snapshot, source, through_front_end(*opened), db));
    auto plain = entries_of(as_xlsx);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->contains("xl/vbaProject.bin"));
    const std::string types = text(plain, "[Content_Types].xml");
    // The default content type of the .bin extension may stay; the part's override may not.
    EXPECT_EQ(types.find("/xl/vbaProject.bin"), std::string::npos) << types;
    EXPECT_EQ(types.find(kMacroEnabledWorkbookType), std::string::npos) << types;
    EXPECT_NE(types.find(kPlainWorkbookType), std::string::npos) << types;
    EXPECT_EQ(text(plain, "xl/_rels/workbook.xml.rels").find("vbaProject"), std::string::npos);
    const auto csv = libreoffice_csv(dir.path(), as_xlsx, {"Macro"});
    EXPECT_EQ(csv.at("Macro"), "Macro,42\n");
}

}  // namespace
}  // namespace ondrel::sheets
