// Saving a workbook of 50,000 rows × 20 columns (numbers, texts, 10% formulas, a date column, a
// bold header) as XLSX, as a whole process, for timing from outside beside its peers:
//
//   bench_xlsx_save ours OUT.xlsx         our writer, no post-processing step
//   bench_xlsx_save ours-manual OUT.xlsx  our writer with manual calculation (one step)
//   bench_xlsx_save ours-formats OUT.xlsx our writer with 1,000 conditional-format rules and a
//                                         colour filter besides (their passes run)
//   bench_xlsx_save ours-rules OUT.xlsx   the same without the colour filter
//   bench_xlsx_save ours-32 OUT.xlsx      the same cells over 32 sheets
//   bench_xlsx_save ours-32-setup OUT.xlsx  32 sheets, each with protection, validations and
//                                         print setup (their passes run)
//   bench_xlsx_save plain OUT.xlsx        the same cells through the C library directly
//   bench_xlsx_save csv OUT.csv           the same values as CSV, for a spreadsheet program to convert
//
// The plain mode is the yardstick the writer is held to, so this file alone, besides the writer's
// adapter, calls the library itself.
#include "sheets/writer/workbook_writer.hpp"

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <string>

namespace {

using namespace ondrel::sheets;

constexpr int kRows = 50000;
constexpr int kCols = 20;
constexpr double kFirstDay = 45292;  // 2024-01-01

double number_at(int r, int c) { return r * 0.5 + c; }
std::string text_at(int r, int c) { return fmt::format("texto {} {}", r % 997, c); }
std::string iso_at(int r) {
    const int day = r % 28 + 1;
    const int month = r / 28 % 12 + 1;
    return fmt::format("2024-{:02}-{:02}", month, day);
}
double serial_at(int r) {
    static constexpr int kBefore[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};  // 2024 is leap
    return kFirstDay + kBefore[r / 28 % 12] + (r % 28);
}
// Columns 18 and 19 hold formulas: 2 of 20 columns.
double sum_at(int r) {
    double s = 0;
    for (int c = 1; c <= 9; ++c) s += number_at(r, c);
    return s;
}

constexpr int kRules = 1000;

// 1,000 cell-value rules over blocks of 50 rows of column B, in ten fills (every tenth also
// centred, so that the differential-format pass has work), and a colour filter on column C.
void add_formats(Sheet& sheet, bool filter) {
    static constexpr const char* kFills[] = {"FFC7CE", "C6EFCE", "FFEB9C", "DDEBF7", "FCE4D6",
                                             "E2EFDA", "FFF2CC", "D9E1F2", "EDEDED", "F8CBAD"};
    for (int i = 0; i < kRules; ++i) {
        CfCellIs rule;
        rule.op = CfOperator::greater_than;
        rule.formula1 = std::to_string(i);
        rule.format.background_color = kFills[i % 10];
        if (i % 10 == 0) rule.format.align_horizontal = "center";
        ConditionalFormatRule r;
        r.range = fmt::format("B{}:B{}", 2 + i * 50, 51 + i * 50);
        r.priority = static_cast<std::uint32_t>(i + 1);
        r.kind = rule;
        sheet.conditional_formats.push_back(std::move(r));
    }
    if (!filter) return;
    FilterColumn colour;
    colour.col_id = 2;
    colour.color = ColorFilter{true, "FFFF00", std::nullopt};
    sheet.auto_filter = AutoFilter{fmt::format("A1:T{}", kRows + 1), {colour}, std::nullopt, std::nullopt, std::nullopt};
}

Workbook model(bool manual, int formats = 0) {
    CellFormat bold;
    bold.bold = true;
    const FormatHandle header = make_format(bold);
    std::vector<Row> rows(kRows + 1);
    for (int c = 0; c < kCols; ++c) {
        Cell cell(CellValue::string(fmt::format("Coluna {}", c)));
        cell.format = header;
        rows[0].cells.push_back(std::move(cell));
    }
    for (int r = 1; r <= kRows; ++r) {
        auto& cells = rows[r].cells;
        cells.reserve(kCols);
        cells.emplace_back(CellValue::datetime(iso_at(r)));
        for (int c = 1; c <= 9; ++c) cells.emplace_back(CellValue::number(number_at(r, c)));
        for (int c = 10; c <= 17; ++c) cells.emplace_back(CellValue::string(text_at(r, c)));
        Cell twice(CellValue::number(number_at(r, 1) * 2));
        twice.formula = fmt::format("B{}*2", r + 1);
        cells.push_back(std::move(twice));
        Cell sum(CellValue::number(sum_at(r)));
        sum.formula = fmt::format("SOMA(B{0}:J{0})", r + 1);
        cells.push_back(std::move(sum));
    }
    Sheet sheet;
    sheet.name = "Dados";
    sheet.rows = RowList(std::move(rows));
    sheet.rows_loaded = true;
    if (formats > 0) add_formats(sheet, formats > 1);
    Workbook wb;
    wb.sheets.push_back(std::move(sheet));
    if (manual) wb.calc.calc_mode = CalcMode::manual;
    return wb;
}

// The cells of the model spread over 32 sheets, each optionally protected, validated and set up
// for printing.
Workbook thirty_two(bool setup) {
    Workbook whole = model(false);
    const auto& rows = whole.sheets[0].rows.get();
    constexpr std::size_t kSheets = 32;
    const std::size_t per = (rows.size() + kSheets - 1) / kSheets;
    Workbook wb;
    for (std::size_t i = 0; i < kSheets; ++i) {
        std::vector<Row> part;
        part.push_back(rows[0]);
        for (std::size_t r = std::max<std::size_t>(1, i * per); r < std::min(rows.size(), (i + 1) * per); ++r) part.push_back(rows[r]);
        Sheet sheet;
        sheet.name = fmt::format("Dados {}", i + 1);
        sheet.rows = RowList(std::move(part));
        sheet.rows_loaded = true;
        if (setup) {
            SheetProtection protection;
            protection.sheet = true;
            protection.algorithm_name = "SHA-512";
            protection.hash_value = "aGFzaA==";
            protection.salt_value = "c2Fs";
            protection.spin_count = 100000;
            sheet.protection = protection;
            DataValidation list;
            list.type = "list";
            list.sqref = "K2:K2000";
            list.formula1 = "\"sim;não\"";
            DataValidation whole_number;
            whole_number.type = "whole";
            whole_number.op = "between";
            whole_number.sqref = "B2:B2000";
            whole_number.formula1 = "0";
            whole_number.formula2 = "100000";
            sheet.data_validations = {list, whole_number};
            PageSetup page;
            page.orientation = Orientation::landscape;
            page.paper_size = 9;
            page.margins = PageMargins{0.5, 0.5, 1, 1, 0.3, 0.3};
            page.print_area = "$A$1:$T$100";
            page.print_titles = PrintTitles{"$1:$1", std::nullopt, ""};
            sheet.page_setup = page;
        }
        wb.sheets.push_back(std::move(sheet));
    }
    return wb;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Besides the whole process, each mode prints the time of the save alone (model or values ready).
int save(const char* out, const Workbook& wb);

int ours(const char* out, bool manual, int formats = 0) { return save(out, model(manual, formats)); }

int save(const char* out, const Workbook& wb) {
    const auto start = std::chrono::steady_clock::now();
    const auto bytes = ondrel::sheets::writer::write_workbook(wb);
    std::fprintf(stderr, "save %.3f s\n", seconds_since(start));
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
        return 1;
    }
    std::ofstream(out, std::ios::binary).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    return 0;
}

int plain(const char* out) {
    const auto start = std::chrono::steady_clock::now();
    lxw_workbook* wb = workbook_new(out);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Dados");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int c = 0; c < kCols; ++c)
        worksheet_write_string(ws, 0, c, fmt::format("Coluna {}", c).c_str(), bold);
    for (int r = 1; r <= kRows; ++r) {
        worksheet_write_number(ws, r, 0, serial_at(r), date);
        for (int c = 1; c <= 9; ++c) worksheet_write_number(ws, r, c, number_at(r, c), nullptr);
        for (int c = 10; c <= 17; ++c) worksheet_write_string(ws, r, c, text_at(r, c).c_str(), nullptr);
        worksheet_write_formula_num(ws, r, 18, fmt::format("=B{}*2", r + 1).c_str(), nullptr, number_at(r, 1) * 2);
        worksheet_write_formula_num(ws, r, 19, fmt::format("=SUM(B{0}:J{0})", r + 1).c_str(), nullptr, sum_at(r));
    }
    const bool ok = workbook_close(wb) == LXW_NO_ERROR;
    std::fprintf(stderr, "save %.3f s\n", seconds_since(start));
    return ok ? 0 : 1;
}

int csv(const char* out) {
    std::ofstream f(out, std::ios::binary);
    for (int c = 0; c < kCols; ++c) f << (c ? "," : "") << "Coluna " << c;
    f << '\n';
    for (int r = 1; r <= kRows; ++r) {
        f << iso_at(r);
        for (int c = 1; c <= 9; ++c) f << ',' << number_at(r, c);
        for (int c = 10; c <= 17; ++c) f << ',' << text_at(r, c);
        f << ",=B" << r + 1 << "*2,=SUM(B" << r + 1 << ":J" << r + 1 << ")\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s ours|ours-manual|ours-rules|ours-formats|ours-32|ours-32-setup|plain|csv SAIDA\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "ours") return ours(argv[2], false);
    if (mode == "ours-manual") return ours(argv[2], true);
    if (mode == "ours-rules") return ours(argv[2], false, 1);
    if (mode == "ours-formats") return ours(argv[2], false, 2);
    if (mode == "ours-32") return save(argv[2], thirty_two(false));
    if (mode == "ours-32-setup") return save(argv[2], thirty_two(true));
    if (mode == "plain") return plain(argv[2]);
    if (mode == "csv") return csv(argv[2]);
    std::fprintf(stderr, "modo desconhecido: %s\n", mode.c_str());
    return 2;
}
