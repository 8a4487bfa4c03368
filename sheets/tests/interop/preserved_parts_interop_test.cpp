// Files that other programs wrote with pictures, notes, a chart and a validation (openpyxl,
// python3-xlsxwriter, LibreOffice re-saving the xlsxwriter file, Gnumeric converting it), opened
// by our reader and saved unedited by our writer. Every part the model does not own comes back
// with the same uncompressed bytes, the package passes the strict checker, and openpyxl and
// LibreOffice still see the pictures, the charts and the notes. After one note is added and one
// deleted, openpyxl reads exactly the notes of the model.
#include "core/tests/interop/zip_tools.hpp"
#include "core/zip/package.hpp"
#include "serde/json.hpp"
#include "sheets/model/a1.hpp"
#include "sheets/reader/reader.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace ondrel::sheets::writer {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;

const std::string kScript = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/preserved_parts_workbook.py";
const std::string kNotesScript = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/notes_links_workbook.py";
const std::string kChecker = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/xlsx_package_check.py";

std::string soffice(const std::filesystem::path& profile) {
    return "timeout 180 soffice -env:UserInstallation=file://" + profile.string() + " --headless ";
}

// The source files, made once for every test of the suite (LibreOffice is slow to start).
class PreservedPartsInterop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir;
        const auto& d = dir_->path();
        const auto py = "timeout 120 /usr/bin/python3 " + sh(kScript);
        made_ = run(py + " openpyxl " + sh(d / "openpyxl.xlsx")).status == 0 &&
                run(py + " xlsxwriter " + sh(d / "xlsxwriter.xlsx")).status == 0 &&
                run("timeout 120 ssconvert " + sh(d / "xlsxwriter.xlsx") + " " + sh(d / "gnumeric.xlsx")).status == 0 &&
                run(soffice(d / "profile") + "--convert-to xlsx --outdir " + sh(d / "lo") + " " + sh(d / "xlsxwriter.xlsx"))
                        .status == 0;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(made_) << "the source files could not be made"; }

    static std::vector<std::filesystem::path> sources() {
        const auto& d = dir_->path();
        return {d / "openpyxl.xlsx", d / "xlsxwriter.xlsx", d / "lo" / "xlsxwriter.xlsx", d / "gnumeric.xlsx"};
    }
    static const std::filesystem::path& scratch() { return dir_->path(); }

private:
    static inline ScratchDir* dir_ = nullptr;
    static inline bool made_ = false;
};

Workbook open_file(const std::filesystem::path& file) {
    auto read = reader::read_workbook(std::make_shared<const std::string>(slurp(file)), std::nullopt);
    EXPECT_TRUE(read) << (read ? "" : read.error().display());
    return read ? std::move(*read) : Workbook{};
}

std::filesystem::path save(const Workbook& wb, const std::filesystem::path& to) {
    auto bytes = write_workbook(wb);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    spill(to, bytes ? *bytes : std::string());
    return to;
}

std::map<std::string, std::string> entries_of(const std::filesystem::path& file) {
    std::map<std::string, std::string> out;
    auto package = zip::open_package_file(file);
    EXPECT_TRUE(package) << file;
    if (!package) return out;
    for (const zip::Entry& e : package->entries()) {
        if (auto bytes = zip::read_zip_entry(*package, e.name)) out[e.name] = std::move(*bytes);
    }
    return out;
}

serde::Json openpyxl_report(const std::filesystem::path& file) {
    const auto ran = run("timeout 120 /usr/bin/python3 " + sh(kScript) + " report " + sh(file));
    EXPECT_EQ(ran.status, 0) << ran.output;
    auto json = serde::parse_json(ran.output);
    EXPECT_TRUE(json) << ran.output;
    return json ? std::move(*json) : serde::Json{};
}

// How many times LibreOffice's flat export of the file holds each marker.
std::map<std::string, std::size_t> libreoffice_sees(const std::filesystem::path& file, const std::filesystem::path& out) {
    const auto converted = run(soffice(out / "profile") + "--convert-to fods --outdir " + sh(out) + " " + sh(file));
    EXPECT_EQ(converted.status, 0) << converted.output;
    const std::string fods = slurp(out / (file.stem().string() + ".fods"));
    std::map<std::string, std::size_t> seen;
    for (const std::string marker : {"<draw:image", "<office:annotation", "<draw:object"}) {
        for (std::size_t at = fods.find(marker); at != std::string::npos; at = fods.find(marker, at + 1)) ++seen[marker];
    }
    return seen;
}

TEST_F(PreservedPartsInterop, UneditedSaveKeepsEveryPartTheModelDoesNotOwn) {
    for (const auto& source : sources()) {
        SCOPED_TRACE(source.string());
        const Workbook wb = open_file(source);
        const auto saved = save(wb, source.parent_path() / ("salvo-" + source.filename().string()));
        const auto before = entries_of(source);
        const auto after = entries_of(saved);
        ASSERT_FALSE(wb.preserved_parts.parts.empty());
        for (const auto& [name, bytes] : wb.preserved_parts.parts) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(after.contains(name));
            EXPECT_EQ(after.at(name), before.at(name));
        }
        // Every picture and drawing of the source is among them.
        for (const auto& [name, bytes] : before) {
            if (!name.starts_with("xl/media/") && !name.starts_with("xl/drawings/") && !name.starts_with("xl/charts/")) continue;
            if (name.ends_with(".rels")) continue;
            SCOPED_TRACE(name);
            EXPECT_TRUE(wb.preserved_parts.parts.contains(name));
        }
        const auto checked = run("/usr/bin/python3 " + sh(kChecker) + " " + sh(saved));
        EXPECT_EQ(checked.status, 0) << checked.output;
        EXPECT_TRUE(sheets::testing::same_json(openpyxl_report(saved), openpyxl_report(source)))
            << serde::to_json_text(openpyxl_report(saved)) << "\n" << serde::to_json_text(openpyxl_report(source));
    }
}

TEST_F(PreservedPartsInterop, LibreOfficeStillSeesThePicturesAndTheNotes) {
    for (const auto& source : sources()) {
        SCOPED_TRACE(source.string());
        const auto saved = save(open_file(source), scratch() / "lo-check" / ("salvo-" + source.filename().string()));
        const auto theirs = libreoffice_sees(source, scratch() / "lo-source" / source.parent_path().filename());
        const auto ours = libreoffice_sees(saved, scratch() / "lo-saved");
        EXPECT_GT(theirs.count("<draw:image") ? theirs.at("<draw:image") : 0, 0u);
        EXPECT_GT(theirs.count("<office:annotation") ? theirs.at("<office:annotation") : 0, 0u);
        EXPECT_EQ(ours, theirs);
    }
}

TEST_F(PreservedPartsInterop, AddedAndDeletedNotesAreWhatOpenpyxlReads) {
    for (const auto& source : sources()) {
        SCOPED_TRACE(source.string());
        Workbook wb = open_file(source);
        ASSERT_FALSE(wb.sheets.empty());
        auto& notes = wb.sheets[0].cell_comments;
        ASSERT_FALSE(notes.empty());
        notes.erase(notes.begin());
        notes.push_back(CellComment{6, 2, "Nota nova & <conferida>", "Eva", std::nullopt});
        const auto saved = save(wb, scratch() / "edited" / source.parent_path().filename() / source.filename());
        const auto checked = run("/usr/bin/python3 " + sh(kChecker) + " " + sh(saved));
        EXPECT_EQ(checked.status, 0) << checked.output;

        const serde::Json report = openpyxl_report(saved);
        const auto sheets = sheets::testing::list(report);
        ASSERT_EQ(sheets.size(), wb.sheets.size());
        for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
            std::map<std::string, std::string> model;
            for (const CellComment& c : wb.sheets[s].cell_comments) model[format_cell_ref(c.row, c.col)] = c.text;
            std::map<std::string, std::string> theirs;
            for (const serde::Json& n : sheets::testing::list(sheets::testing::at(sheets[s], "notes"))) {
                const auto pair = sheets::testing::list(n);
                ASSERT_EQ(pair.size(), 2u);
                theirs[sheets::testing::text_of(pair[0]).value_or("")] = sheets::testing::text_of(pair[1]).value_or("");
            }
            EXPECT_EQ(theirs, model) << "sheet " << s;
        }
        // The notes' drawing stays well-formed XML and shows exactly the notes left.
        const auto ran = run("timeout 60 /usr/bin/python3 " + sh(kScript) + " vmlnotes " + sh(saved));
        ASSERT_EQ(ran.status, 0) << ran.output;
        const auto drawings = serde::parse_json(ran.output);
        ASSERT_TRUE(drawings) << ran.output;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
        for (const CellComment& c : notes) expected.emplace_back(c.row, c.col);
        std::sort(expected.begin(), expected.end());
        std::vector<std::pair<std::uint32_t, std::uint32_t>> shown;
        for (const serde::JsonMember& drawing : drawings->members()) {
            for (const serde::Json& cell : sheets::testing::list(drawing.value)) {
                const auto rc = sheets::testing::list(cell);
                shown.emplace_back(static_cast<std::uint32_t>(*rc[0].get_f64()), static_cast<std::uint32_t>(*rc[1].get_f64()));
            }
        }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected) << ran.output;
    }
}

// A workbook whose formulas read another one (LibreOffice writes it from a flat ODS file): the
// external link parts come back as they were and the workbook lists them in the same order, so
// "[1]" still names the same file.
TEST_F(PreservedPartsInterop, LinkedWorkbooksKeepTheirPartsAndOrder) {
    const auto dir = scratch() / "links";
    std::filesystem::create_directories(dir);
    const auto made = run("timeout 120 /usr/bin/python3 " + sh(kNotesScript) + " links " + sh(dir));
    ASSERT_EQ(made.status, 0) << made.output;
    const auto converted = run(soffice(dir / "profile") + "--convert-to xlsx --outdir " + sh(dir / "lo") + " " + sh(dir / "contas.fods"));
    ASSERT_EQ(converted.status, 0) << converted.output;
    const auto source = dir / "lo" / "contas.xlsx";
    const Workbook wb = open_file(source);
    ASSERT_FALSE(wb.preserved_parts.external_link_parts.empty());
    const auto saved = save(wb, dir / "salvo.xlsx");
    const auto before = entries_of(source);
    const auto after = entries_of(saved);
    for (const std::string& part : wb.preserved_parts.external_link_parts) {
        SCOPED_TRACE(part);
        ASSERT_TRUE(after.contains(part));
        EXPECT_EQ(after.at(part), before.at(part));
    }
    const auto checked = run("/usr/bin/python3 " + sh(kChecker) + " " + sh(saved));
    EXPECT_EQ(checked.status, 0) << checked.output;
    const auto targets = [&](const std::filesystem::path& file) {
        const auto ran = run("timeout 120 /usr/bin/python3 " + sh(kScript) + " links " + sh(file));
        EXPECT_EQ(ran.status, 0) << ran.output;
        return ran.output;
    };
    const std::string theirs = targets(source);
    EXPECT_NE(theirs.find("fonte"), std::string::npos) << theirs;
    EXPECT_EQ(targets(saved), theirs);
}

}  // namespace
}  // namespace ondrel::sheets::writer
