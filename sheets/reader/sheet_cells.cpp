#include "sheets/reader/sheet_cells.hpp"

#include "core/text/utf8.hpp"
#include "core/time/civil.hpp"
#include "core/xml/escape.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/formula/translation.hpp"
#include "sheets/model/a1.hpp"
#include "sheets/model/cell_ref.hpp"
#include "sheets/reader/shared_formula.hpp"
#include "sheets/styles/num_format.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace ondrel::sheets::reader {
namespace {

using xml::EventKind;

struct SharedAnchor {
    std::string text;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
};

// What one `c` element said, gathered until its end tag.
struct PendingCell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::string type;
    std::optional<std::uint32_t> style;
    std::optional<std::string> value_text;  // `v`, entity-resolved
    bool in_value = false;
    bool has_formula = false;
    bool in_formula = false;
    std::string formula_text;
    std::string formula_type;
    std::optional<std::string> formula_ref;
    std::optional<std::string> shared_index;
    std::optional<StringItem> inline_item;
    std::optional<std::string> inline_text;
    std::optional<std::vector<TextRun>> inline_runs;
};

// The shared string index of a `t="s"` cell: decimal digits, blanks around them allowed.
std::optional<std::uint64_t> shared_string_index(std::string_view v) { return detail::parse_u64(text::trim(v)); }

bool true_flag(const std::optional<std::string>& v) { return v && (*v == "1" || *v == "true"); }

class CellBlockReader {
public:
    explicit CellBlockReader(const CellReadContext& context) : context_(context) {}

    Result<SheetCells, std::string> run(std::string_view text);

private:
    Result<void, std::string> on_event(const xml::Event& ev, std::size_t depth);
    Result<void, std::string> start_row(const xml::Event& ev);
    Result<void, std::string> start_cell(const xml::Event& ev);
    void start_formula(const xml::Event& ev);
    Result<void, std::string> finish_cell();
    Result<CellValue, std::string> cell_value(const PendingCell& c) const;
    bool is_date_style(std::uint32_t style);
    Result<void, std::string> place(std::uint32_t row, std::uint32_t col, Cell cell);

    const CellReadContext& context_;
    SheetCells out_;
    std::optional<PendingCell> cell_;
    std::size_t cell_depth_ = 0;
    std::int64_t row_ = -1;
    std::int64_t col_ = -1;
    std::uint64_t slots_ = 0;
    std::unordered_map<std::string, SharedAnchor> shared_;
    std::vector<std::int8_t> date_styles_;  // -1 unknown, 0 no, 1 yes
};

Result<SheetCells, std::string> CellBlockReader::run(std::string_view text) {
    xml::Reader reader(text);
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(ev.error().message());
        if (ev->kind == EventKind::EndOfInput) break;
        if (auto step = on_event(*ev, reader.depth()); !step) return std::unexpected(step.error());
    }
    if (reader.depth() != 0) return std::unexpected(std::string("XML termina com elementos abertos"));
    return std::move(out_);
}

Result<void, std::string> CellBlockReader::on_event(const xml::Event& ev, std::size_t depth) {
    if (cell_) {
        PendingCell& c = *cell_;
        if (ev.kind == EventKind::EndTag && depth + 1 == cell_depth_) return finish_cell();
        if (c.inline_item) {
            if (ev.kind == EventKind::EndTag && ev.local_name() == "is") {
                c.inline_text = c.inline_item->take_text();
                c.inline_runs = c.inline_item->take_runs();
                c.inline_item.reset();
            } else {
                c.inline_item->on_event(ev);
            }
            return {};
        }
        switch (ev.kind) {
        case EventKind::StartTag:
            if (ev.local_name() == "v") {
                c.in_value = true;
                c.value_text.emplace();
            } else if (ev.local_name() == "f") {
                start_formula(ev);
                c.in_formula = true;
            } else if (ev.local_name() == "is") {
                c.inline_item.emplace();
            }
            return {};
        case EventKind::EmptyTag:
            if (ev.local_name() == "f") start_formula(ev);
            if (ev.local_name() == "v") c.value_text.emplace();
            if (ev.local_name() == "is") c.inline_text.emplace();
            return {};
        case EventKind::EndTag:
            c.in_value = false;
            c.in_formula = false;
            return {};
        case EventKind::Text:
        case EventKind::CData: {
            std::string piece = ev.kind == EventKind::Text ? xml::unescape(ev.body) : std::string(ev.body);
            if (c.in_value) *c.value_text += piece;
            if (c.in_formula) c.formula_text += piece;
            return {};
        }
        default:
            return {};
        }
    }
    if (ev.kind != EventKind::StartTag && ev.kind != EventKind::EmptyTag) return {};
    const std::string_view name = ev.local_name();
    if (name == "row") return start_row(ev);
    if (name == "c") {
        if (auto started = start_cell(ev); !started) return started;
        cell_depth_ = depth;
        if (ev.kind == EventKind::EmptyTag) return finish_cell();
        return {};
    }
    if (name == "mergeCell") {
        const auto ref = detail::attr_text(ev, "ref");
        if (!ref) return {};
        if (auto range = parse_a1_range(*ref)) {
            out_.merges.push_back(MergeRange{range->first.row, range->first.col, range->last.row, range->last.col});
        }
    }
    return {};
}

Result<void, std::string> CellBlockReader::start_row(const xml::Event& ev) {
    col_ = -1;
    const auto r = detail::attr_text(ev, "r");
    if (!r) {
        ++row_;
    } else {
        const auto n = detail::parse_u32(*r);
        if (!n || *n == 0 || *n > kGridRows) return std::unexpected(fmt::format("linha inválida: r=\"{}\"", *r));
        row_ = static_cast<std::int64_t>(*n) - 1;
    }
    if (row_ >= static_cast<std::int64_t>(kGridRows)) return std::unexpected(std::string("linhas além do limite do XLSX"));
    return {};
}

Result<void, std::string> CellBlockReader::start_cell(const xml::Event& ev) {
    PendingCell c;
    // One walk over the attributes: this runs once per cell of the sheet.
    static constexpr std::array<std::string_view, 3> kNames{"r", "t", "s"};
    const auto raw = detail::raw_attrs(ev, kNames);
    const auto decoded = [&](std::size_t i) -> std::optional<std::string> {
        if (!raw[i]) return std::nullopt;
        return detail::decode_attr_value(*raw[i]);
    };
    if (auto r = decoded(0)) {
        const auto pos = parse_sheet_cell_ref(*r);
        if (!pos || pos->row >= kGridRows || pos->col >= kGridCols) {
            return std::unexpected(fmt::format("referência de célula inválida: r=\"{}\"", *r));
        }
        c.row = pos->row;
        c.col = pos->col;
        row_ = pos->row;
    } else {
        if (row_ < 0) row_ = 0;
        if (col_ + 1 >= static_cast<std::int64_t>(kGridCols)) {
            return std::unexpected(std::string("colunas além do limite do XLSX"));
        }
        c.row = static_cast<std::uint32_t>(row_);
        c.col = static_cast<std::uint32_t>(col_ + 1);
    }
    col_ = c.col;
    if (auto t = decoded(1)) c.type = std::move(*t);
    if (auto style = decoded(2)) c.style = detail::parse_u32(*style);
    cell_ = std::move(c);
    return {};
}

void CellBlockReader::start_formula(const xml::Event& ev) {
    PendingCell& c = *cell_;
    c.has_formula = true;
    c.formula_type = detail::attr_text(ev, "t").value_or("");
    c.formula_ref = detail::attr_text(ev, "ref");
    c.shared_index = detail::attr_text(ev, "si");
    if (c.formula_type != "dataTable") return;
    auto r1 = detail::attr_text(ev, "r1");
    if (!c.formula_ref || !r1) return;
    DataTable table;
    table.range = *c.formula_ref;
    table.r1 = std::move(*r1);
    table.r2 = detail::attr_text(ev, "r2");
    table.dt2d = true_flag(detail::attr_text(ev, "dt2D"));
    table.dtr = true_flag(detail::attr_text(ev, "dtr"));
    table.del1 = true_flag(detail::attr_text(ev, "del1"));
    table.del2 = true_flag(detail::attr_text(ev, "del2"));
    out_.data_tables.push_back(std::move(table));
}

bool CellBlockReader::is_date_style(std::uint32_t style) {
    if (style >= context_.formats.size()) return false;
    if (date_styles_.size() != context_.formats.size()) date_styles_.assign(context_.formats.size(), -1);
    if (date_styles_[style] < 0) {
        const FormatHandle& f = context_.formats[style];
        date_styles_[style] = f && f->format.num_format && styles::is_date_format(*f->format.num_format) ? 1 : 0;
    }
    return date_styles_[style] == 1;
}

Result<CellValue, std::string> CellBlockReader::cell_value(const PendingCell& c) const {
    const std::string_view t = c.type;
    if (t == "inlineStr") return c.inline_text ? CellValue::string(*c.inline_text) : CellValue::empty();
    if (!c.value_text) {
        return c.inline_text && t.empty() ? CellValue::string(*c.inline_text) : CellValue::empty();
    }
    const std::string& v = *c.value_text;
    if (t == "s") {
        const auto index = shared_string_index(v);
        if (!index || *index >= context_.strings.texts.size()) {
            return std::unexpected(fmt::format("índice de texto compartilhado inexistente: \"{}\"", v));
        }
        return CellValue::string(context_.strings.texts[*index]);
    }
    if (t == "str") return CellValue::string(v);
    if (t == "b") {
        if (v == "1" || v == "true") return CellValue::boolean(true);
        if (v == "0" || v == "false") return CellValue::boolean(false);
        return std::unexpected(fmt::format("valor lógico inválido: \"{}\"", v));
    }
    if (t == "e") return CellValue::error(v);
    if (t == "d") return v.empty() ? CellValue::empty() : CellValue::datetime(v);
    if (t.empty() || t == "n") {
        if (v.empty()) return CellValue::empty();
        const auto n = detail::parse_f64(v);
        if (!n) return std::unexpected(fmt::format("número inválido: \"{}\"", v));
        return CellValue::number(*n);
    }
    return std::unexpected(fmt::format("tipo de célula desconhecido: t=\"{}\"", t));
}

Result<void, std::string> CellBlockReader::finish_cell() {
    PendingCell c = std::move(*cell_);
    cell_.reset();
    Cell cell;
    if (c.style && *c.style < context_.formats.size()) cell.format = context_.formats[*c.style];
    auto value = cell_value(c);
    if (!value) return std::unexpected(fmt::format("célula {}: {}", format_cell_ref(c.row, c.col), value.error()));
    cell.value = std::move(*value);
    if (cell.value.is_number() && c.style && is_date_style(*c.style)) {
        if (auto text = serial_to_datetime_text(cell.value.as_number(), context_.date1904)) {
            cell.value = CellValue::datetime(std::move(*text));
        }
    }

    std::string file_formula = std::move(c.formula_text);
    if (c.formula_type == "shared" && c.shared_index) {
        if (!file_formula.empty()) {
            shared_.insert_or_assign(*c.shared_index, SharedAnchor{file_formula, c.row, c.col});
        } else if (auto anchor = shared_.find(*c.shared_index); anchor != shared_.end()) {
            file_formula = shift_formula_text(anchor->second.text,
                                              static_cast<std::int32_t>(c.row) - static_cast<std::int32_t>(anchor->second.row),
                                              static_cast<std::int32_t>(c.col) - static_cast<std::int32_t>(anchor->second.col));
        }
    }
    if (!file_formula.empty()) cell.formula = formula::formula_to_pt_br(file_formula).to_string();
    if (c.formula_type == "array" && c.formula_ref) cell.array_formula_mut() = ArrayFormula{*c.formula_ref};
    if (c.inline_runs) cell.rich_text_mut() = std::move(c.inline_runs);
    if (c.type == "s" && cell.value.is_string()) {
        const auto index = shared_string_index(*c.value_text);
        if (const auto& runs = context_.strings.runs[*index]) cell.rich_text_mut() = *runs;
    }
    const bool keep = !cell.value.is_empty() || cell.formula || cell.format || cell.extras();
    if (!keep) return {};
    return place(c.row, c.col, std::move(cell));
}

Result<void, std::string> CellBlockReader::place(std::uint32_t row, std::uint32_t col, Cell cell) {
    auto& rows = out_.rows;
    if (row >= rows.size()) {
        slots_ += row + 1 - rows.size();
        if (slots_ > context_.max_cell_slots) return std::unexpected(std::string("planilha grande demais para a memória"));
        rows.resize(row + 1);
    }
    auto& cells = rows[row].cells;
    if (col >= cells.size()) {
        slots_ += col + 1 - cells.size();
        if (slots_ > context_.max_cell_slots) return std::unexpected(std::string("planilha grande demais para a memória"));
        cells.resize(col + 1);
    }
    cells[col] = std::move(cell);
    return {};
}

}  // namespace

Result<SheetCells, std::string> read_sheet_cells(std::string_view sheet_xml, const CellReadContext& context) {
    return CellBlockReader(context).run(sheet_xml);
}

std::optional<std::string> serial_to_datetime_text(double serial, bool date1904) {
    if (std::isnan(serial)) serial = 0;
    if (std::fabs(serial) > 4e6) return std::nullopt;  // beyond year 9999 either way
    const double whole = std::trunc(serial);
    const auto days = static_cast<std::int64_t>(whole);
    const auto seconds = static_cast<std::int64_t>(std::round((serial - whole) * 86400.0));
    const time::CivilDate base = date1904 ? time::CivilDate{1904, 1, 1} : time::CivilDate{1899, 12, 30};
    std::int64_t total = (time::days_from_civil(base) + days) * 86400 + seconds;
    std::int64_t day = total / 86400;
    std::int64_t second_of_day = total % 86400;
    if (second_of_day < 0) {
        second_of_day += 86400;
        --day;
    }
    const auto date = time::civil_from_days(day);
    if (!date || date->year < 0 || date->year > 9999) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", date->year, date->month, date->day, second_of_day / 3600,
                       (second_of_day / 60) % 60, second_of_day % 60);
}

}  // namespace ondrel::sheets::reader
