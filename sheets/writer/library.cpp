// The XLSX writer library behind our own types; see library.hpp for what this layer adds.
#include "sheets/writer/library.hpp"

#include "core/xml/escape.hpp"
#include "sheets/model/a1.hpp"
#include "sheets/writer/future_functions.hpp"
#include "sheets/writer/xml_safe_text.hpp"

#include <xlsxwriter.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fmt/format.h>

namespace ondrel::sheets::writer {

namespace {

static_assert(LXW_PATTERN_GRAY_0625 == 18 && LXW_ALIGN_VERTICAL_TOP == 8 && LXW_BORDER_SLANT_DASH_DOT == 13 &&
              LXW_UNDERLINE_DOUBLE_ACCOUNTING == 4 && LXW_DIAGONAL_BORDER_UP_DOWN == 3);

LibraryError library_error(lxw_error code) {
    return LibraryError{static_cast<int>(code), lxw_strerror(code)};
}

// The text as the library may take it (see xml_safe_text.hpp); `spare` holds a repaired copy.
const char* safe(const std::string& text, std::string& spare, bool keep_controls) {
    auto fixed = xml_safe_text(text, keep_controls);
    if (!fixed) return text.c_str();
    spare = std::move(*fixed);
    return spare.c_str();
}

// Refusals that this layer adds; the library has no code for them.
LibraryError own_error(std::string text) { return LibraryError{-1, std::move(text)}; }

std::unexpected<LibraryError> fail(lxw_error code) { return std::unexpected(library_error(code)); }

LibWorksheet::Expected check(lxw_error code) {
    if (code == LXW_NO_ERROR) return {};
    return fail(code);
}

uint8_t lxw_halign(HAlign a) {
    switch (a) {
        case HAlign::none: return LXW_ALIGN_NONE;
        case HAlign::left: return LXW_ALIGN_LEFT;
        case HAlign::center: return LXW_ALIGN_CENTER;
        case HAlign::right: return LXW_ALIGN_RIGHT;
        case HAlign::fill: return LXW_ALIGN_FILL;
        case HAlign::justify: return LXW_ALIGN_JUSTIFY;
        case HAlign::center_across: return LXW_ALIGN_CENTER_ACROSS;
        case HAlign::distributed: return LXW_ALIGN_DISTRIBUTED;
    }
    return LXW_ALIGN_NONE;
}

uint8_t lxw_valign(VAlign a) {
    switch (a) {
        case VAlign::none: return LXW_ALIGN_NONE;
        case VAlign::top: return LXW_ALIGN_VERTICAL_TOP;
        case VAlign::bottom: return LXW_ALIGN_VERTICAL_BOTTOM;
        case VAlign::center: return LXW_ALIGN_VERTICAL_CENTER;
        case VAlign::justify: return LXW_ALIGN_VERTICAL_JUSTIFY;
        case VAlign::distributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    }
    return LXW_ALIGN_NONE;
}

// Our border and underline enumerations follow the library's numbering (checked above).
void apply(lxw_format* f, const LibFormat& x) {
    if (x.bold) format_set_bold(f);
    if (x.italic) format_set_italic(f);
    if (x.underline != Underline::none) format_set_underline(f, static_cast<uint8_t>(x.underline));
    if (x.strike) format_set_font_strikeout(f);
    std::string spare;
    if (x.font_scheme) format_set_font_scheme(f, safe(*x.font_scheme, spare, false));
    if (x.script == Script::superscript) format_set_font_script(f, LXW_FONT_SUPERSCRIPT);
    if (x.script == Script::subscript) format_set_font_script(f, LXW_FONT_SUBSCRIPT);
    if (x.font_family) format_set_font_family(f, *x.font_family);
    if (x.font_charset) format_set_font_charset(f, *x.font_charset);
    if (x.font_color) format_set_font_color(f, *x.font_color);
    if (x.bg_color) format_set_bg_color(f, *x.bg_color);
    if (x.pattern != FillPattern::none) format_set_pattern(f, static_cast<uint8_t>(x.pattern));
    if (x.fg_color) format_set_fg_color(f, *x.fg_color);
    if (x.align != HAlign::none) format_set_align(f, lxw_halign(x.align));
    if (x.valign != VAlign::none) format_set_align(f, lxw_valign(x.valign));
    if (x.num_format) format_set_num_format(f, safe(*x.num_format, spare, false));
    if (x.font_name) format_set_font_name(f, safe(*x.font_name, spare, false));
    if (x.font_size) format_set_font_size(f, *x.font_size);
    const auto side = [f](const Side& s, void (*style)(lxw_format*, uint8_t), void (*color)(lxw_format*, lxw_color_t)) {
        if (s.style != BorderStyle::none) style(f, static_cast<uint8_t>(s.style));
        if (s.color) color(f, *s.color);
    };
    side(x.top, format_set_top, format_set_top_color);
    side(x.right, format_set_right, format_set_right_color);
    side(x.bottom, format_set_bottom, format_set_bottom_color);
    side(x.left, format_set_left, format_set_left_color);
    if (x.diagonal_type != DiagonalType::none) format_set_diag_type(f, static_cast<uint8_t>(x.diagonal_type));
    side(x.diagonal, format_set_diag_border, format_set_diag_color);
    if (x.text_wrap) format_set_text_wrap(f);
    if (x.rotation) format_set_rotation(f, *x.rotation);
    if (x.indent != 0) format_set_indent(f, x.indent);
    if (x.shrink) format_set_shrink(f);
    if (x.unlocked) format_set_unlocked(f);
    if (x.hidden) format_set_hidden(f);
}

struct ColumnState {
    std::optional<double> pixels;
    bool hidden = false;
    std::optional<std::uint32_t> format;
    bool operator==(const ColumnState&) const = default;
};

struct RowState {
    std::optional<double> height;
    bool hidden = false;
    std::optional<std::uint32_t> format;
};

struct Merge {
    std::uint32_t first_row, last_row;
    std::uint16_t first_col, last_col;
};

struct SheetState {
    lxw_worksheet* ws = nullptr;
    bool has_autofilter = false;
    std::string name;
    bool very_hidden = false;
    std::map<std::uint16_t, ColumnState> columns;
    std::map<std::uint32_t, RowState> rows;
    std::vector<Merge> merges;
};

}  // namespace

struct LibWorkbook::State {
    int fd = -1;
    lxw_workbook* wb = nullptr;
    std::vector<SheetState> sheets;
    std::vector<LibFormat> formats;
    std::vector<lxw_format*> handles;
    std::map<LibFormat, std::uint32_t> ids;

    ~State() {
        if (wb != nullptr) lxw_workbook_free(wb);
        if (fd >= 0) ::close(fd);
    }

    lxw_format* handle(std::optional<FormatId> f) const { return f ? handles[f->index] : nullptr; }

    // The format of a row or column.
    lxw_format* mark_used(std::uint32_t index) {
        used[index] = true;
        return handles[index];
    }

    // The format for a cell write; cells of quote-prefixed formats are remembered for the patch.
    lxw_format* use(std::optional<FormatId> f, std::size_t sheet, std::uint32_t row, std::uint16_t col) {
        if (!f) return nullptr;
        used[f->index] = true;
        if (formats[f->index].quote_prefix) quote_cells.push_back(QuoteCell{f->index, sheet, row, col});
        return handles[f->index];
    }

    struct QuoteCell {
        std::uint32_t format;
        std::size_t sheet;
        std::uint32_t row;
        std::uint16_t col;
    };
    std::vector<QuoteCell> quote_cells;
    std::vector<bool> used;  // per format: some cell, row or column carries it
    std::vector<CfRulePatch> cf_rules;
    std::map<std::uint32_t, CfDxfPatch> cf_dxfs;
    std::set<std::uint32_t> dxf_conflicts;
    std::string path() const { return fmt::format("/proc/self/fd/{}", fd); }
};

double date_serial(const CivilDateTime& value, bool date1904) {
    lxw_datetime dt{value.year, value.month, value.day, value.hour, value.minute, value.second};
    return lxw_datetime_to_excel_date_epoch(&dt, date1904 ? 1 : 0);
}

// ---------------------------------------------------------------- workbook

LibWorkbook::LibWorkbook(std::unique_ptr<State> state) : state_(std::move(state)) {}
LibWorkbook::LibWorkbook(LibWorkbook&&) noexcept = default;
LibWorkbook& LibWorkbook::operator=(LibWorkbook&&) noexcept = default;
LibWorkbook::~LibWorkbook() = default;

std::expected<LibWorkbook, LibraryError> LibWorkbook::create() {
    auto state = std::make_unique<State>();
    // The library writes to a file name only; an anonymous in-memory file gives us the bytes
    // without touching the disk.
    state->fd = ::memfd_create("ondrel-xlsx", MFD_CLOEXEC);
    if (state->fd < 0) return std::unexpected(own_error(fmt::format("memfd_create: {}", std::strerror(errno))));
    const std::string path = state->path();
    state->wb = workbook_new(path.c_str());
    if (state->wb == nullptr) return fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    return LibWorkbook(std::move(state));
}

LibWorkbook::Added LibWorkbook::add_worksheet(std::optional<std::string_view> name) {
    std::optional<LibraryError> refused;
    lxw_worksheet* ws = nullptr;
    if (name) {
        const std::string text(*name);
        if (text.find('\0') != std::string::npos || xml_safe_text(text, false)) {
            refused = library_error(LXW_ERROR_INVALID_SHEETNAME_CHARACTER);
        } else if (const lxw_error e = workbook_validate_sheet_name(state_->wb, text.c_str()); e != LXW_NO_ERROR) {
            refused = library_error(e);
        } else {
            ws = workbook_add_worksheet(state_->wb, text.c_str());
        }
    }
    if (ws == nullptr) ws = workbook_add_worksheet(state_->wb, nullptr);
    SheetState sheet;
    sheet.ws = ws;
    sheet.name = ws != nullptr && ws->name != nullptr ? ws->name : "";
    state_->sheets.push_back(std::move(sheet));
    return Added{LibWorksheet(this, state_->sheets.size() - 1), std::move(refused)};
}

std::size_t LibWorkbook::worksheet_count() const { return state_->sheets.size(); }

std::optional<LibWorksheet> LibWorkbook::worksheet(std::size_t index) {
    if (index >= state_->sheets.size()) return std::nullopt;
    return LibWorksheet(this, index);
}

FormatId LibWorkbook::format(const LibFormat& format) {
    if (const auto it = state_->ids.find(format); it != state_->ids.end()) return FormatId{it->second};
    lxw_format* f = workbook_add_format(state_->wb);
    apply(f, format);
    const auto id = static_cast<std::uint32_t>(state_->formats.size());
    state_->formats.push_back(format);
    state_->handles.push_back(f);
    state_->used.push_back(false);
    state_->ids.emplace(format, id);
    return FormatId{id};
}

const LibFormat& LibWorkbook::format_of(FormatId id) const { return state_->formats.at(id.index); }

void LibWorkbook::patch_dxf(std::uint32_t dxf_index, const CfDxfPatch& patch) {
    const auto [it, added] = state_->cf_dxfs.emplace(dxf_index, patch);
    if (!added && it->second != patch) state_->dxf_conflicts.insert(dxf_index);
}

namespace {

// One library call per run of neighbouring columns in the same state.
lxw_error flush_columns(LibWorkbook::State& st, const SheetState& sheet) {
    auto it = sheet.columns.begin();
    while (it != sheet.columns.end()) {
        const std::uint16_t first = it->first;
        std::uint16_t last = first;
        const ColumnState& state = it->second;
        auto next = std::next(it);
        while (next != sheet.columns.end() && next->first == last + 1 && next->second == state) {
            last = next->first;
            ++next;
        }
        lxw_row_col_options options{};
        options.hidden = state.hidden ? 1 : 0;
        lxw_format* f = state.format ? st.mark_used(*state.format) : nullptr;
        const lxw_error e =
            state.pixels ? worksheet_set_column_pixels_opt(sheet.ws, first, last,
                                                           static_cast<uint32_t>(*state.pixels), f, &options)
                         : worksheet_set_column_opt(sheet.ws, first, last, LXW_DEF_COL_WIDTH, f, &options);
        if (e != LXW_NO_ERROR) return e;
        it = next;
    }
    return LXW_NO_ERROR;
}

lxw_error flush_rows(LibWorkbook::State& st, const SheetState& sheet) {
    for (const auto& [row, state] : sheet.rows) {
        lxw_row_col_options options{};
        options.hidden = state.hidden ? 1 : 0;
        lxw_format* f = state.format ? st.mark_used(*state.format) : nullptr;
        const lxw_error e =
            worksheet_set_row_opt(sheet.ws, row, state.height.value_or(LXW_DEF_ROW_HEIGHT), f, &options);
        if (e != LXW_NO_ERROR) return e;
    }
    return LXW_NO_ERROR;
}

std::expected<std::string, LibraryError> read_all(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::unexpected(own_error(fmt::format("fstat: {}", std::strerror(errno))));
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::unexpected(own_error(fmt::format("pread: {}", std::strerror(errno))));
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace

namespace {

// The library keys its xf records on the properties it knows, so a quote-prefixed format and an
// equal one without the flag share one xf. An xf only quote-prefixed formats use gets the flag in
// place; a shared one is copied for the quote-prefixed cells.
void collect_quote_prefix(LibWorkbook::State& st, LibraryPatches& patches) {
    // A format that found its xf already registered does not store the index: ask for it.
    std::set<int32_t> plain;
    for (std::size_t i = 0; i < st.formats.size(); ++i)
        if (!st.formats[i].quote_prefix && st.used[i]) plain.insert(lxw_format_get_xf_index(st.handles[i]));
    std::set<std::uint32_t> in_place;
    std::map<std::uint32_t, QuotePrefixClone> clones;
    for (std::size_t i = 0; i < st.formats.size(); ++i) {
        if (!st.formats[i].quote_prefix) continue;
        // Asking registers a format no cell used, which costs one unused xf and nothing else.
        const int32_t xf = lxw_format_get_xf_index(st.handles[i]);
        if (xf < 0) continue;
        if (plain.contains(xf)) clones[static_cast<std::uint32_t>(xf)].xf = static_cast<std::uint32_t>(xf);
        else in_place.insert(static_cast<std::uint32_t>(xf));
    }
    for (const auto& cell : st.quote_cells) {
        const auto it = clones.find(static_cast<std::uint32_t>(lxw_format_get_xf_index(st.handles[cell.format])));
        if (it != clones.end()) it->second.cells.emplace_back(cell.sheet, format_cell_ref(cell.row, cell.col));
    }
    patches.quote_prefix_xfs.assign(in_place.begin(), in_place.end());
    for (auto& [xf, clone] : clones) patches.quote_prefix_clones.push_back(std::move(clone));
}

}  // namespace

std::expected<SavedPackage, LibraryError> LibWorkbook::save() {
    State& st = *state_;
    if (st.wb == nullptr) return std::unexpected(own_error("pasta de trabalho já gravada"));
    SavedPackage out;
    for (std::size_t i = 0; i < st.sheets.size(); ++i) {
        const SheetState& sheet = st.sheets[i];
        if (const lxw_error e = flush_columns(st, sheet); e != LXW_NO_ERROR) return fail(e);
        if (const lxw_error e = flush_rows(st, sheet); e != LXW_NO_ERROR) return fail(e);
        if (sheet.very_hidden) out.patches.very_hidden_sheets.push_back(i);
    }
    collect_quote_prefix(st, out.patches);
    out.patches.cf_rules = std::move(st.cf_rules);
    for (auto& [index, patch] : st.cf_dxfs)
        if (patch.has_work()) out.patches.cf_dxfs.emplace(index, std::move(patch));
    out.patches.dxf_conflicts.assign(st.dxf_conflicts.begin(), st.dxf_conflicts.end());
    lxw_workbook* wb = std::exchange(st.wb, nullptr);  // closing frees it, whatever the outcome
    if (const lxw_error e = workbook_close(wb); e != LXW_NO_ERROR) return fail(e);
    auto bytes = read_all(st.fd);
    if (!bytes) return std::unexpected(bytes.error());
    out.bytes = std::move(*bytes);
    return out;
}

// ---------------------------------------------------------------- worksheet

namespace {

SheetState& sheet_of(LibWorkbook::State& st, std::size_t index) { return st.sheets[index]; }

LibWorksheet::Expected check_col(std::uint32_t col) {
    if (col > kMaxCol) return fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    return {};
}

LibWorksheet::Expected check_cell(std::uint32_t row, std::uint32_t col) {
    if (row > kMaxRow || col > kMaxCol) return fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    return {};
}

}  // namespace

const std::string& LibWorksheet::name() const { return book_->state_->sheets[index_].name; }

LibWorksheet::Expected LibWorksheet::set_column_pixels(std::uint16_t col, double pixels) {
    if (auto ok = check_col(col); !ok) return ok;
    sheet_of(*book_->state_, index_).columns[col].pixels = pixels;
    return {};
}

LibWorksheet::Expected LibWorksheet::hide_column(std::uint16_t col) {
    if (auto ok = check_col(col); !ok) return ok;
    sheet_of(*book_->state_, index_).columns[col].hidden = true;
    return {};
}

LibWorksheet::Expected LibWorksheet::set_column_range_format(std::uint16_t first, std::uint16_t last, FormatId format) {
    if (first > last) return fail(LXW_ERROR_PARAMETER_VALIDATION);
    if (auto ok = check_col(last); !ok) return ok;
    auto& columns = sheet_of(*book_->state_, index_).columns;
    for (std::uint32_t c = first; c <= last; ++c) columns[static_cast<std::uint16_t>(c)].format = format.index;
    return {};
}

LibWorksheet::Expected LibWorksheet::set_row_height(std::uint32_t row, double points) {
    if (row > kMaxRow) return fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    sheet_of(*book_->state_, index_).rows[row].height = points;
    return {};
}

LibWorksheet::Expected LibWorksheet::hide_row(std::uint32_t row) {
    if (row > kMaxRow) return fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    sheet_of(*book_->state_, index_).rows[row].hidden = true;
    return {};
}

LibWorksheet::Expected LibWorksheet::set_row_format(std::uint32_t row, FormatId format) {
    if (row > kMaxRow) return fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    sheet_of(*book_->state_, index_).rows[row].format = format.index;
    return {};
}

void LibWorksheet::set_default_row_height(double points) {
    worksheet_set_default_row(sheet_of(*book_->state_, index_).ws, points, 0);
}

LibWorksheet::Expected LibWorksheet::merge_range(std::uint32_t first_row, std::uint16_t first_col, std::uint32_t last_row,
                                           std::uint16_t last_col) {
    if (first_row > last_row || first_col > last_col)
        return std::unexpected(own_error("intervalo de mesclagem com início depois do fim"));
    if (auto ok = check_cell(last_row, last_col); !ok) return ok;
    SheetState& sheet = sheet_of(*book_->state_, index_);
    for (const Merge& m : sheet.merges) {
        const bool rows_meet = first_row <= m.last_row && m.first_row <= last_row;
        const bool cols_meet = first_col <= m.last_col && m.first_col <= last_col;
        if (rows_meet && cols_meet)
            return std::unexpected(own_error("intervalo de mesclagem sobreposto a outro já mesclado"));
    }
    if (auto ok = check(worksheet_merge_range(sheet.ws, first_row, first_col, last_row, last_col, "", nullptr)); !ok)
        return ok;
    sheet.merges.push_back(Merge{first_row, last_row, first_col, last_col});
    return {};
}

LibWorksheet::Expected LibWorksheet::freeze_panes(std::uint32_t row, std::uint32_t col) {
    if (auto ok = check_cell(row, col); !ok) return ok;
    worksheet_freeze_panes(sheet_of(*book_->state_, index_).ws, row, static_cast<lxw_col_t>(col));
    return {};
}

void LibWorksheet::hide_gridlines() { worksheet_gridlines(sheet_of(*book_->state_, index_).ws, LXW_HIDE_ALL_GRIDLINES); }

void LibWorksheet::hide(bool very_hidden) {
    SheetState& sheet = sheet_of(*book_->state_, index_);
    worksheet_hide(sheet.ws);
    sheet.very_hidden = very_hidden;
}

void LibWorksheet::set_tab_color(std::uint32_t rgb) { worksheet_set_tab_color(sheet_of(*book_->state_, index_).ws, rgb); }

void LibWorksheet::set_zoom(std::uint16_t percent) { worksheet_set_zoom(sheet_of(*book_->state_, index_).ws, percent); }

void LibWorksheet::activate() {
    SheetState& sheet = sheet_of(*book_->state_, index_);
    worksheet_activate(sheet.ws);
    sheet.very_hidden = false;
}

LibWorksheet::Expected LibWorksheet::write_string(std::uint32_t row, std::uint16_t col, const std::string& text,
                                            std::optional<FormatId> f) {
    std::string spare;
    return check(worksheet_write_string(sheet_of(*book_->state_, index_).ws, row, col, safe(text, spare, true),
                                        book_->state_->use(f, index_, row, col)));
}

LibWorksheet::Expected LibWorksheet::write_number(std::uint32_t row, std::uint16_t col, double value,
                                            std::optional<FormatId> f) {
    return check(worksheet_write_number(sheet_of(*book_->state_, index_).ws, row, col, value,
                                        book_->state_->use(f, index_, row, col)));
}

LibWorksheet::Expected LibWorksheet::write_boolean(std::uint32_t row, std::uint16_t col, bool value,
                                             std::optional<FormatId> f) {
    return check(worksheet_write_boolean(sheet_of(*book_->state_, index_).ws, row, col, value ? 1 : 0,
                                         book_->state_->use(f, index_, row, col)));
}

LibWorksheet::Expected LibWorksheet::write_blank(std::uint32_t row, std::uint16_t col, std::optional<FormatId> f) {
    if (auto ok = check_cell(row, col); !ok) return ok;
    return check(
        worksheet_write_blank(sheet_of(*book_->state_, index_).ws, row, col, book_->state_->use(f, index_, row, col)));
}

LibWorksheet::Expected LibWorksheet::write_formula(std::uint32_t row, std::uint16_t col, std::string_view formula,
                                             const std::string& cached_result, std::optional<FormatId> f) {
    const std::string text = add_future_prefixes(formula);
    std::string spare_formula, spare_result;
    return check(worksheet_write_formula_str(sheet_of(*book_->state_, index_).ws, row, col,
                                             safe(text, spare_formula, false), book_->state_->use(f, index_, row, col),
                                             safe(cached_result, spare_result, false)));
}

LibWorksheet::Expected LibWorksheet::write_array_formula(std::uint32_t first_row, std::uint16_t first_col,
                                                   std::uint32_t last_row, std::uint16_t last_col,
                                                   std::string_view formula, std::optional<FormatId> f) {
    const std::string text = add_future_prefixes(formula);
    std::string spare;
    return check(worksheet_write_array_formula(sheet_of(*book_->state_, index_).ws, first_row, first_col, last_row,
                                               last_col, safe(text, spare, false), book_->state_->use(f, index_, first_row, first_col)));
}

LibWorksheet::Expected LibWorksheet::write_url(std::uint32_t row, std::uint16_t col, std::string_view target,
                                         std::string_view display, std::optional<FormatId> f) {
    const std::string url(target);
    const std::string text(display);
    std::string spare_url, spare_text;
    return check(worksheet_write_url_opt(sheet_of(*book_->state_, index_).ws, row, col, safe(url, spare_url, false),
                                         book_->state_->use(f, index_, row, col),
                                         text.empty() ? nullptr : safe(text, spare_text, true), nullptr));
}

LibWorksheet::Expected LibWorksheet::write_rich_string(std::uint32_t row, std::uint16_t col,
                                                 std::span<const RichSegment> segments, std::optional<FormatId> f) {
    std::vector<std::string> texts;
    texts.reserve(segments.size());
    std::vector<lxw_rich_string_tuple> tuples;
    tuples.reserve(segments.size());
    for (const RichSegment& s : segments) {
        texts.emplace_back(s.text);
        if (auto fixed = xml_safe_text(texts.back(), true)) texts.back() = std::move(*fixed);
        tuples.push_back(lxw_rich_string_tuple{book_->state_->handles[s.format.index], texts.back().data()});
    }
    std::vector<lxw_rich_string_tuple*> list;
    for (auto& t : tuples) list.push_back(&t);
    list.push_back(nullptr);
    return check(worksheet_write_rich_string(sheet_of(*book_->state_, index_).ws, row, col, list.data(),
                                             book_->state_->use(f, index_, row, col)));
}


// ---------------------------------------------------------------- conditional formats and filters

namespace {

constexpr std::array<std::pair<std::string_view, uint8_t>, 17> kIconStyles{{
    {"3Arrows", LXW_CONDITIONAL_ICONS_3_ARROWS_COLORED},
    {"3ArrowsGray", LXW_CONDITIONAL_ICONS_3_ARROWS_GRAY},
    {"3Flags", LXW_CONDITIONAL_ICONS_3_FLAGS},
    {"3TrafficLights1", LXW_CONDITIONAL_ICONS_3_TRAFFIC_LIGHTS_UNRIMMED},
    {"3TrafficLights2", LXW_CONDITIONAL_ICONS_3_TRAFFIC_LIGHTS_RIMMED},
    {"3Signs", LXW_CONDITIONAL_ICONS_3_SIGNS},
    {"3Symbols", LXW_CONDITIONAL_ICONS_3_SYMBOLS_CIRCLED},
    {"3Symbols2", LXW_CONDITIONAL_ICONS_3_SYMBOLS_UNCIRCLED},
    {"4Arrows", LXW_CONDITIONAL_ICONS_4_ARROWS_COLORED},
    {"4ArrowsGray", LXW_CONDITIONAL_ICONS_4_ARROWS_GRAY},
    {"4RedToBlack", LXW_CONDITIONAL_ICONS_4_RED_TO_BLACK},
    {"4Rating", LXW_CONDITIONAL_ICONS_4_RATINGS},
    {"4TrafficLights", LXW_CONDITIONAL_ICONS_4_TRAFFIC_LIGHTS},
    {"5Arrows", LXW_CONDITIONAL_ICONS_5_ARROWS_COLORED},
    {"5ArrowsGray", LXW_CONDITIONAL_ICONS_5_ARROWS_GRAY},
    {"5Rating", LXW_CONDITIONAL_ICONS_5_RATINGS},
    {"5Quarters", LXW_CONDITIONAL_ICONS_5_QUARTERS},
}};

std::optional<uint8_t> icon_style(std::string_view name) {
    for (const auto& [key, style] : kIconStyles)
        if (key == name) return style;
    return std::nullopt;
}

constexpr std::array<std::string_view, 6> kThresholdTypes{"min", "num", "percent", "percentile", "formula", "max"};

// A percent or percentile outside 0 to 100 is not a threshold the library takes.
bool threshold_in_range(const CfThreshold& t) {
    if (t.type != CfThreshold::Type::percent && t.type != CfThreshold::Type::percentile) return true;
    char* end = nullptr;
    const double v = std::strtod(t.value.c_str(), &end);
    return end != t.value.c_str() && *end == '\0' && v >= 0 && v <= 100;
}

// Sets one position of a colour scale or data bar when the library takes the threshold there.
void set_threshold(const std::optional<CfThreshold>& t, bool takes_min, bool takes_max, uint8_t& type, char*& value) {
    if (!t || !threshold_in_range(*t)) return;
    if (t->type == CfThreshold::Type::min && !takes_min) return;
    if (t->type == CfThreshold::Type::max && !takes_max) return;
    type = static_cast<uint8_t>(static_cast<int>(t->type) + LXW_CONDITIONAL_RULE_TYPE_MINIMUM);
    if (t->type != CfThreshold::Type::min && t->type != CfThreshold::Type::max) value = const_cast<char*>(t->value.c_str());
}

std::string icon_set_xml(std::string_view name, const std::vector<CfThreshold>& icons) {
    std::string out = fmt::format("<iconSet iconSet=\"{}\">", name);
    for (const CfThreshold& t : icons) {
        out += fmt::format("<cfvo type=\"{}\" val=\"{}\"/>", kThresholdTypes[static_cast<std::size_t>(t.type)],
                           xml::escape_attribute(t.value));
    }
    return out + "</iconSet>";
}

uint8_t lxw_type(LibConditionalFormat::Type t) {
    using T = LibConditionalFormat::Type;
    switch (t) {
        case T::cell: return LXW_CONDITIONAL_TYPE_CELL;
        case T::formula: return LXW_CONDITIONAL_TYPE_FORMULA;
        case T::duplicate: return LXW_CONDITIONAL_TYPE_DUPLICATE;
        case T::unique: return LXW_CONDITIONAL_TYPE_UNIQUE;
        case T::top: return LXW_CONDITIONAL_TYPE_TOP;
        case T::bottom: return LXW_CONDITIONAL_TYPE_BOTTOM;
        case T::average: return LXW_CONDITIONAL_TYPE_AVERAGE;
        case T::color_scale_2: return LXW_CONDITIONAL_2_COLOR_SCALE;
        case T::color_scale_3: return LXW_CONDITIONAL_3_COLOR_SCALE;
        case T::data_bar: return LXW_CONDITIONAL_DATA_BAR;
        case T::icon_set: return LXW_CONDITIONAL_TYPE_ICON_SETS;
    }
    return LXW_CONDITIONAL_TYPE_NONE;
}

}  // namespace

bool library_icon_set(std::string_view name) { return icon_style(name).has_value(); }

std::string library_formula(std::string_view text) {
    if (text.starts_with('{')) text.remove_prefix(1);
    if (text.starts_with('=')) text.remove_prefix(1);
    if (text.ends_with('}')) text.remove_suffix(1);
    if (text.find("_xlfn.") != std::string_view::npos) return std::string(text);
    return add_future_prefixes(text);
}

std::expected<AddedCfRule, LibraryError> LibWorksheet::add_conditional_format(std::uint32_t first_row,
                                                                              std::uint16_t first_col,
                                                                              std::uint32_t last_row,
                                                                              std::uint16_t last_col,
                                                                              const LibConditionalFormat& rule) {
    using T = LibConditionalFormat::Type;
    LibWorkbook::State& st = *book_->state_;
    SheetState& sheet = sheet_of(st, index_);
    if (first_row > kMaxRow || last_row > kMaxRow || first_col > kMaxCol || last_col > kMaxCol)
        return fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    std::optional<uint8_t> icons;
    if (rule.type == T::icon_set) {
        icons = icon_style(rule.icon_set);
        if (!icons) return std::unexpected(own_error(fmt::format("conjunto de ícones desconhecido: {}", rule.icon_set)));
        const std::size_t wanted = static_cast<std::size_t>(rule.icon_set.front() - '0');
        if (!rule.icons.empty() && rule.icons.size() != wanted)
            return std::unexpected(own_error(
                fmt::format("o conjunto {} pede {} limites, não {}", rule.icon_set, wanted, rule.icons.size())));
    }
    lxw_conditional_format cf{};
    cf.type = lxw_type(rule.type);
    std::string spare_value, spare_value2;
    const char* value = safe(rule.value, spare_value, false);
    switch (rule.type) {
        case T::cell:
            cf.criteria = static_cast<uint8_t>(static_cast<int>(rule.criterion) + LXW_CONDITIONAL_CRITERIA_EQUAL_TO);
            if (rule.criterion == CfCriterion::between || rule.criterion == CfCriterion::not_between) {
                cf.min_value_string = const_cast<char*>(value);
                cf.max_value_string = const_cast<char*>(safe(rule.value2, spare_value2, false));
            } else {
                cf.value_string = const_cast<char*>(value);
            }
            break;
        case T::formula: cf.value_string = const_cast<char*>(value); break;
        case T::top:
        case T::bottom:
            cf.value = rule.rank;
            if (rule.percent) cf.criteria = LXW_CONDITIONAL_CRITERIA_TOP_OR_BOTTOM_PERCENT;
            break;
        case T::average:
            cf.criteria = static_cast<uint8_t>(static_cast<int>(rule.average) + LXW_CONDITIONAL_CRITERIA_AVERAGE_ABOVE);
            break;
        case T::color_scale_2:
        case T::color_scale_3: {
            const bool three = rule.type == T::color_scale_3;
            cf.min_color = rule.min_color.value_or(three ? 0xF8696B : 0xFFEF9C);
            if (three) cf.mid_color = rule.mid_color.value_or(0xFFEB84);
            cf.max_color = rule.max_color.value_or(0x63BE7B);
            set_threshold(rule.min, false, false, cf.min_rule_type, cf.min_value_string);
            set_threshold(rule.mid, false, false, cf.mid_rule_type, cf.mid_value_string);
            set_threshold(rule.max, false, false, cf.max_rule_type, cf.max_value_string);
            break;
        }
        case T::data_bar:
            if (rule.bar_color) {
                cf.bar_color = *rule.bar_color;
                cf.bar_border_color = *rule.bar_color;
            }
            cf.bar_only = rule.bar_only ? 1 : 0;
            set_threshold(rule.min, true, false, cf.min_rule_type, cf.min_value_string);
            set_threshold(rule.max, false, true, cf.max_rule_type, cf.max_value_string);
            break;
        case T::icon_set: cf.icon_style = *icons; break;
        case T::duplicate:
        case T::unique: break;
    }
    std::string spare_range;
    if (rule.multi_range) cf.multi_range = const_cast<char*>(safe(*rule.multi_range, spare_range, false));
    cf.stop_if_true = rule.stop_if_true ? 1 : 0;
    if (rule.format) cf.format = st.handles[rule.format->index];
    if (auto ok = check(worksheet_conditional_format_range(sheet.ws, first_row, first_col, last_row, last_col, &cf)); !ok)
        return std::unexpected(ok.error());
    AddedCfRule added;
    added.priority = sheet.ws->dxf_priority;
    if (rule.format) {
        const int32_t dxf = lxw_format_get_dxf_index(cf.format);
        if (dxf >= 0) added.dxf_index = static_cast<std::uint32_t>(dxf);
    }
    if (rule.type == T::icon_set && !rule.icons.empty())
        st.cf_rules.push_back(CfRulePatch{index_, added.priority, std::nullopt, icon_set_xml(rule.icon_set, rule.icons)});
    if ((rule.type == T::top || rule.type == T::bottom) && rule.rank != 10)
        st.cf_rules.push_back(CfRulePatch{index_, added.priority, rule.rank, {}});
    return added;
}

LibWorksheet::Expected LibWorksheet::set_autofilter(std::uint32_t first_row, std::uint16_t first_col,
                                                    std::uint32_t last_row, std::uint16_t last_col) {
    SheetState& sheet = sheet_of(*book_->state_, index_);
    if (first_row > kMaxRow || last_row > kMaxRow || first_col > kMaxCol || last_col > kMaxCol)
        return fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    if (auto ok = check(worksheet_autofilter(sheet.ws, first_row, first_col, last_row, last_col)); !ok) return ok;
    sheet.has_autofilter = true;
    return {};
}

LibWorksheet::Expected LibWorksheet::filter_column(std::uint16_t col, std::span<const FilterRule> rules) {
    SheetState& sheet = sheet_of(*book_->state_, index_);
    if (rules.empty() || rules.size() > 2) return std::unexpected(own_error("um filtro personalizado tem uma ou duas condições"));
    std::array<lxw_filter_rule, 2> lxw{};
    std::array<std::string, 2> spare;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        lxw[i].criteria = static_cast<uint8_t>(static_cast<int>(rules[i].criterion) + LXW_FILTER_CRITERIA_EQUAL_TO);
        if (rules[i].number) lxw[i].value = *rules[i].number;
        else lxw[i].value_string = const_cast<char*>(safe(rules[i].text, spare[i], false));
    }
    if (rules.size() == 1) return check(worksheet_filter_column(sheet.ws, col, &lxw[0]));
    return check(worksheet_filter_column2(sheet.ws, col, &lxw[0], &lxw[1], LXW_FILTER_OR));
}

LibWorksheet::Expected LibWorksheet::filter_list(std::uint16_t col, std::span<const std::string> values) {
    SheetState& sheet = sheet_of(*book_->state_, index_);
    std::vector<std::string> texts(values.begin(), values.end());
    std::vector<char*> list;
    for (std::string& t : texts) {
        if (auto fixed = xml_safe_text(t, false)) t = std::move(*fixed);
        list.push_back(t.data());
    }
    list.push_back(nullptr);
    return check(worksheet_filter_list(sheet.ws, col, list.data()));
}

}  // namespace ondrel::sheets::writer
