// The workbook API on a large file (8 sheets, 1,000,000 cells, 200 MB of pictures, written by
// python3-xlsxwriter with bench/sheets_workbook_api_make.py):
//
//   bench_sheets_workbook_api FILE            in-process timings: the full open, the progressive
//                                             open to its preview, the reconciliation of a workbook
//                                             back from the front end against its opening snapshot,
//                                             and the save it precedes
//   bench_sheets_workbook_api open FILE       the full open alone            (whole-process peaks:
//   bench_sheets_workbook_api snapshot FILE   the full open and its snapshot  the snapshot's cost)
//   bench_sheets_workbook_api open-save FILE OUT
//                                             open and reconciled save, as one process, to time
//                                             beside another program's conversion of the same file
#include "bench/best_time.hpp"
#include "sheets/api/cell_window.hpp"
#include "sheets/api/memory_estimate.hpp"
#include "sheets/api/open.hpp"
#include "sheets/api/reconcile.hpp"
#include "sheets/api/save.hpp"
#include "storage/migrations.hpp"
#include "storage/sqlite/connection.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace ondrel;
using namespace ondrel::sheets;

storage::sqlite::Connection database() {
    auto db = storage::sqlite::Connection::open_in_memory();
    if (!db || !storage::run_migrations(*db)) {
        std::fprintf(stderr, "banco em memória indisponível\n");
        std::exit(1);
    }
    return std::move(*db);
}

Workbook opened(const std::filesystem::path& path, storage::sqlite::Connection& db) {
    auto workbook = api::open_xlsx(path, db);
    if (!workbook) {
        std::fprintf(stderr, "%s\n", workbook.error().message().c_str());
        std::exit(1);
    }
    return std::move(*workbook);
}

// What the JSON form leaves of a workbook: no kept package, no raw XML blocks. The rows stay
// shared, as the front end's cells would be read into new rows anyway.
Workbook as_sent_back(const Workbook& workbook) {
    Workbook sent = workbook;
    sent.preserved_parts = PreservedParts{};
    sent.workbook_xml_raw.reset();
    for (Sheet& sheet : sent.sheets) {
        sheet.print_setup_raw.reset();
        sheet.scenarios_raw.reset();
        sheet.data_validations_raw.reset();
        sheet.worksheet_ext_lst_raw.reset();
        sheet.ignored_errors_raw.reset();
    }
    return sent;
}

int in_process(const std::filesystem::path& path) {
    auto db = database();
    std::size_t sheets = 0;
    const double full = bench::best_ms(2, [&] { sheets = opened(path, db).sheets.size(); });
    std::size_t preview_rows = 0;
    const double progressive = bench::best_ms(3, [&] {
        auto open = api::open_xlsx_progressive(path, db);
        if (!open) std::exit(1);
        auto [preview, dropped] = workbook_preview(std::move(open->workbook), open->aba, 100, 30, true);
        preview_rows = preview.sheets.at(open->aba).rows.size();
    });
    std::printf("abertura completa: %.0f ms (%zu abas)\n", full, sheets);
    std::printf("abertura progressiva até a prévia: %.0f ms (%zu linhas), %.1f%% da completa\n", progressive,
                preview_rows, 100.0 * progressive / full);

    Workbook workbook = opened(path, db);
    const Workbook snapshot = opening_snapshot(workbook);
    const Workbook sent = as_sent_back(workbook);
    const auto out = std::filesystem::temp_directory_path() / "bench_sheets_workbook_api.xlsx";
    std::optional<Workbook> reconciled;
    const double reconcile = bench::best_ms(3, [&] {
        auto done = reconcile_with_opening_snapshot(sent, &snapshot, path);
        if (!done) std::exit(1);
        reconciled = std::move(*done);
    });
    const double save = bench::best_ms(2, [&] {
        if (!api::save_xlsx(out, *reconciled, db)) std::exit(1);
    });
    std::printf("reconciliação: %.3f ms; gravação: %.0f ms; a reconciliação soma %.4f%% à gravação\n", reconcile, save,
                100.0 * reconcile / save);
    std::filesystem::remove(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (argc == 2) return in_process(argv[1]);
    if (mode == "open" && argc == 3) {
        auto db = database();
        return opened(argv[2], db).sheets.empty() ? 1 : 0;
    }
    if (mode == "snapshot" && argc == 3) {
        auto db = database();
        const Workbook workbook = opened(argv[2], db);
        const Workbook snapshot = opening_snapshot(workbook);
        return snapshot.sheets.size() == workbook.sheets.size() ? 0 : 1;
    }
    if (mode == "open-save" && argc == 4) {
        auto db = database();
        Workbook workbook = opened(argv[2], db);
        const Workbook snapshot = opening_snapshot(workbook);
        auto saved = save_xlsx_reconciled(argv[3], &snapshot, std::filesystem::path(argv[2]), std::move(workbook), db);
        if (!saved) std::fprintf(stderr, "%s\n", saved.error().message().c_str());
        return saved ? 0 : 1;
    }
    std::fprintf(stderr, "uso: %s FILE | open FILE | snapshot FILE | open-save FILE OUT\n", argv[0]);
    return 2;
}
