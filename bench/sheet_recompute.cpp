// One session through the command dispatcher on a workbook of 1,000,000 cells (100,000 rows of 9
// numbers on "Dados", 100,000 formulas on "Calc" reading them):
//
//   bench_sheet_recompute [ROUNDS]
//
// prints, for a one-cell edit of Dados!A1, the answer time and the payload size of
// `recompute_after_edit` sent whole and sent with the untouched sheet, the names and every row but
// the edited one left out (best of ROUNDS, 5 by default); then the time of `save_xlsx` of the same
// workbook beside LibreOffice headless converting the opened file .xlsx to .xlsx, LibreOffice's
// start-up (the conversion of a one-cell file) subtracted.
#include "platform/headless/headless_host.hpp"
#include "serde/serde.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/api/save.hpp"
#include "sheets/formula/dependency/recalc_after_edit.hpp"
#include "sheets/model/edit_records.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/tests/invoke_in_process.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;
using namespace ondrel;
using serde::Json;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100'000;
constexpr int kNumberCols = 9;

sheets::Workbook model() {
    sheets::Workbook wb = sheets::default_workbook();
    std::vector<sheets::Row> dados(kRows);
    std::vector<sheets::Row> calc(kRows);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kNumberCols; ++c) dados[r].cells.emplace_back(sheets::CellValue::number(r + c * 0.5));
        sheets::Cell formula(sheets::CellValue::number(r * 2.0));
        formula.formula = fmt::format("Dados!A{}*2", r + 1);
        calc[r].cells.push_back(std::move(formula));
    }
    sheets::Sheet a = sheets::new_sheet("Dados");
    a.rows = sheets::RowList(std::move(dados));
    sheets::Sheet b = sheets::new_sheet("Calc");
    b.rows = sheets::RowList(std::move(calc));
    wb.sheets.push_back(std::move(a));
    wb.sheets.push_back(std::move(b));
    return wb;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double run_soffice(const stdfs::path& profile, const stdfs::path& file, const stdfs::path& out) {
    const std::string command = fmt::format(
        "HOME='{}' soffice -env:UserInstallation=file://{} --headless --norestore --convert-to xlsx --outdir '{}' '{}' "
        ">/dev/null 2>&1",
        profile.string(), profile.string(), out.string(), file.string());
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "soffice falhou\n");
    return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const stdfs::path dir = stdfs::temp_directory_path() / fmt::format("bench-recompute-{}", ::getpid());
    stdfs::create_directories(dir);
    const std::string path = (dir / "livro.xlsx").string();
    {
        std::ofstream(path, std::ios::binary) << *sheets::api::serialize_xlsx_for_autosave(model());
    }

    auto host = std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    host->state().manage(std::make_shared<storage::DbState>(std::move(*storage::open_database(dir))));
    host->state().emplace<app::sheets_cache::WorkbookCache>();
    host->state().emplace<sheets::formula::dependency::SharedDependencyGraphCache>();
    app::commands::Dispatcher dispatcher{[](std::function<void()> f) { f(); }};
    const auto call = [&](const std::string& command, Json args) {
        auto reply = app::testing::invoke_in_process(*host, dispatcher, command, std::move(args));
        if (!reply || reply->kind == platform::Reply::Kind::Error) {
            std::fprintf(stderr, "%s falhou: %s\n", command.c_str(), reply ? reply->json.substr(0, 300).c_str() : "");
            std::exit(1);
        }
        return reply->json;
    };

    const std::string opened = call("open_xlsx", Json::object({{"path", path}}));
    sheets::Workbook wb = *serde::from_json<sheets::Workbook>(*serde::parse_json(opened));
    sheets::Row first = (*wb.sheets[0].rows)[0];
    first.cells[0].value = sheets::CellValue::number(7);
    const Json edited = Json::array({Json::object({{"sheet", "Dados"}, {"row", 0}, {"col", 0}})});

    sheets::Workbook full = wb;
    full.sheets[0].rows.make_mut()[0] = first;
    const Json full_args = Json::object({{"workbook", *serde::parse_json(serde::to_json(full))}, {"path", path}, {"edited", edited}});

    sheets::Workbook reduced = wb;
    for (auto& sheet : reduced.sheets) {
        sheet.rows = sheets::RowList();
        sheet.rows_loaded = false;
    }
    reduced.named_ranges = sheets::make_named_ranges();
    sheets::AbaParcial patch{"Dados", static_cast<std::uint64_t>(kRows), {{0, first}}, {}};
    const Json reduced_args = Json::object({{"workbook", *serde::parse_json(serde::to_json(reduced))},
                                            {"path", path},
                                            {"edited", edited},
                                            {"abasComLinhasOmitidas", Json::array({"Dados", "Calc"})},
                                            {"linhasEditadas", *serde::parse_json(serde::to_json(std::vector{patch}))},
                                            {"namedRangesOmitidos", true}});

    const auto best_of = [&](const Json& args) {
        double best = 1e18;
        for (int i = 0; i < rounds; ++i) {
            const std::string text = serde::to_json_text(args);  // the front end writes its JSON every call
            const auto start = Clock::now();
            call("recompute_after_edit", *serde::parse_json(text));
            best = std::min(best, ms_since(start));
        }
        return best;
    };
    const std::size_t full_bytes = serde::to_json_text(full_args).size();
    const std::size_t reduced_bytes = serde::to_json_text(reduced_args).size();
    const double full_ms = best_of(full_args);
    const double reduced_ms = best_of(reduced_args);
    std::printf("recompute_after_edit inteiro:  %9.1f ms  %10zu bytes\n", full_ms, full_bytes);
    std::printf("recompute_after_edit omitido:  %9.1f ms  %10zu bytes  (%.3f do tempo, %.5f do tamanho)\n", reduced_ms,
                reduced_bytes, reduced_ms / full_ms, static_cast<double>(reduced_bytes) / full_bytes);

    const Json save_args = Json::object({{"path", (dir / "salvo.xlsx").string()}, {"sourcePath", path},
                                         {"workbook", *serde::parse_json(opened)}});
    double save_ms = 1e18;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        call("save_xlsx", save_args);
        save_ms = std::min(save_ms, ms_since(start));
    }
    const stdfs::path profile = dir / "lo-perfil";
    const stdfs::path tiny = dir / "um.xlsx";
    {
        sheets::Workbook one = sheets::api::new_workbook();
        std::ofstream(tiny, std::ios::binary) << *sheets::api::serialize_xlsx_for_autosave(one);
    }
    run_soffice(profile, tiny, dir / "lo");  // first start creates the profile
    double startup = 1e18;
    double whole = 1e18;
    for (int i = 0; i < std::min(rounds, 3); ++i) {
        startup = std::min(startup, run_soffice(profile, tiny, dir / "lo"));
        whole = std::min(whole, run_soffice(profile, path, dir / "lo"));
    }
    std::printf("save_xlsx:                     %9.1f ms\n", save_ms);
    std::printf("LibreOffice .xlsx -> .xlsx:    %9.1f ms  (%.1f ms inteiro, %.1f ms de partida)\n", whole - startup, whole,
                startup);
    stdfs::remove_all(dir);
    return 0;
}
