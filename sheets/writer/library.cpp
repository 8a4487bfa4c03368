// The XLSX writer library behind our own types; see library.hpp for what this layer adds.
#include "sheets/writer/library.hpp"

#include "sheets/model/a1.hpp"
#include "sheets/writer/future_functions.hpp"
#include "sheets/writer/xml_safe_text.hpp"

#include <xlsxwriter.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fmt/format.h>

namespace ondrel::sheets::writer {

namespace {

static_assert(LXW_ALIGN_VERTICAL_TOP == 8 && LXW_BORDER_SLANT_DASH_DOT == 13 &&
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

}  // namespace ondrel::sheets::writer
