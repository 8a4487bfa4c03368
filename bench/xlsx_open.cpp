// Whole-process timing of an .xlsx open, for comparison with other programs doing the same job:
//
//   bench_xlsx_open open FILE       whole open (every sheet on workers); prints seconds and cells
//   bench_xlsx_open first FILE      progressive open: time until the first sheet is in memory
//   bench_xlsx_open inflate FILE    the floor: inflate every part and pull every XML event of it
//
// Files come from bench/xlsx_open_workbooks.py (python3-xlsxwriter).
#include "core/xml/reader.hpp"
#include "core/zip/package.hpp"
#include "sheets/reader/reader.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace ondrel;

std::shared_ptr<const std::string> slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return std::make_shared<const std::string>(s.str());
}

std::size_t count_cells(const sheets::Workbook& wb) {
    std::size_t n = 0;
    for (const auto& sheet : wb.sheets) {
        for (const auto& row : sheet.rows.get()) {
            for (const auto& cell : row.cells) n += cell.value.is_empty() ? 0 : 1;
        }
    }
    return n;
}

int inflate_and_tokenize(const std::shared_ptr<const std::string>& bytes) {
    auto package = zip::open_package(bytes);
    if (!package) return 1;
    std::size_t events = 0;
    for (const zip::Entry& entry : package->entries()) {
        const std::string& name = entry.name;
        if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
        auto part = zip::read_zip_entry(*package, name);
        if (!part) return 1;
        xml::Reader reader(*part);
        for (auto ev = reader.next(); ev && ev->kind != xml::EventKind::EndOfInput; ev = reader.next()) ++events;
    }
    std::printf("events %zu\n", events);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s open|first|inflate ARQUIVO.xlsx\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const auto start = std::chrono::steady_clock::now();
    const auto bytes = slurp(argv[2]);
    int status = 0;
    if (mode == "inflate") {
        status = inflate_and_tokenize(bytes);
    } else {
        const std::optional<std::size_t> only =
            mode == "first" ? std::optional<std::size_t>(sheets::reader::initial_sheet_index(bytes)) : std::nullopt;
        auto wb = sheets::reader::read_workbook(bytes, only);
        if (!wb) {
            std::fprintf(stderr, "%s\n", wb.error().display().c_str());
            return 1;
        }
        std::printf("sheets %zu cells %zu\n", wb->sheets.size(), count_cells(*wb));
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s %.3f s\n", mode.c_str(), secs);
    return status;
}
