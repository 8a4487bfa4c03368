// Charts, a picture and tables written by openpyxl, and the same file re-saved by LibreOffice,
// opened by our reader and saved unedited: openpyxl still finds every chart of its kind, the
// picture and each table with its range; the package passes the strict checker; and LibreOffice,
// re-saving our file, still holds the charts and the tables.
#include "core/tests/interop/zip_tools.hpp"
#include "serde/json.hpp"
#include "sheets/reader/reader.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::writer {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;

const std::string kChartsTablesScript = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/charts_tables_workbook.py";
const std::string kChartsTablesChecker = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/xlsx_package_check.py";

std::string charts_soffice(const std::filesystem::path& profile) {
    return "timeout 180 soffice -env:UserInstallation=file://" + profile.string() + " --headless ";
}

std::filesystem::path lo_resave(const std::filesystem::path& file, const std::filesystem::path& out) {
    const auto converted = run(charts_soffice(out / "profile") + "--convert-to xlsx --outdir " + sh(out) + " " + sh(file));
    EXPECT_EQ(converted.status, 0) << converted.output;
    return out / file.filename();
}

serde::Json charts_tables_report(const std::filesystem::path& file) {
    const auto ran = run("timeout 120 /usr/bin/python3 " + sh(kChartsTablesScript) + " report " + sh(file));
    EXPECT_EQ(ran.status, 0) << ran.output;
    auto json = serde::parse_json(ran.output);
    EXPECT_TRUE(json) << ran.output;
    return json ? std::move(*json) : serde::Json{};
}

std::filesystem::path open_and_save(const std::filesystem::path& source, const std::filesystem::path& to) {
    auto read = reader::read_workbook(std::make_shared<const std::string>(slurp(source)), std::nullopt);
    EXPECT_TRUE(read) << (read ? "" : read.error().display());
    auto bytes = write_workbook(read ? *read : Workbook{});
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    spill(to, bytes ? *bytes : std::string());
    return to;
}

TEST(ChartsTablesInterop, UneditedSaveKeepsChartsPictureAndTables) {
    const ScratchDir dir;
    const auto& d = dir.path();
    const auto made = run("timeout 120 /usr/bin/python3 " + sh(kChartsTablesScript) + " make " + sh(d / "openpyxl.xlsx"));
    ASSERT_EQ(made.status, 0) << made.output;
    const std::filesystem::path sources[] = {d / "openpyxl.xlsx", lo_resave(d / "openpyxl.xlsx", d / "lo")};

    for (const auto& source : sources) {
        SCOPED_TRACE(source.string());
        const serde::Json theirs = charts_tables_report(source);
        ASSERT_NE(serde::to_json_text(theirs).find("PieChart"), std::string::npos);
        ASSERT_NE(serde::to_json_text(theirs).find("TabCustos"), std::string::npos);

        const auto saved = open_and_save(source, source.parent_path() / ("salvo-" + source.filename().string()));
        const auto checked = run("/usr/bin/python3 " + sh(kChartsTablesChecker) + " " + sh(saved));
        EXPECT_EQ(checked.status, 0) << checked.output;
        const serde::Json ours = charts_tables_report(saved);
        EXPECT_TRUE(sheets::testing::same_json(ours, theirs)) << serde::to_json_text(ours) << "\n" << serde::to_json_text(theirs);

        // LibreOffice's re-save of our file: the charts and the tables are still there.
        const auto again = lo_resave(saved, source.parent_path() / "lo-de-salvo");
        const serde::Json resaved = charts_tables_report(again);
        EXPECT_TRUE(sheets::testing::same_json(resaved, theirs)) << serde::to_json_text(resaved) << "\n" << serde::to_json_text(theirs);
    }
}

}  // namespace
}  // namespace ondrel::sheets::writer
